#pragma once

#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QSize>
#include <QStringList>
#include <QVariant>

// A paint target that records what a late-bound painter does to it. Coordinates and sizes are
// taken as twips, whatever the unit, so geometry reads straight off the records.
class RecordingTarget : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int ScaleMode READ scaleMode WRITE setScaleMode)
    Q_PROPERTY(bool AutoRedraw READ autoRedraw WRITE setAutoRedraw)
    Q_PROPERTY(QString Name READ name)
    Q_PROPERTY(double ScaleWidth READ scaleWidth)
    Q_PROPERTY(double ScaleHeight READ scaleHeight)
    Q_PROPERTY(QVariant Picture READ picture WRITE setPicture)

public:
    explicit RecordingTarget(QString name = QStringLiteral("frmTest"), QObject* parent = nullptr)
        : QObject(parent), m_name(std::move(name))
    {
    }

    mutable QStringList log; // member calls in order; runs of PaintPicture count as one entry
    QList<QPoint> tiles;     // every PaintPicture position
    QSize lastPictureSize;   // pixel size of the last picture painted
    int failFrom = -1;       // PaintPicture fails from this call on (0-based), -1 never
    QSizeF inner{15360.0, 11520.0};

    Q_INVOKABLE void Cls() { log << QStringLiteral("Cls"); }
    Q_INVOKABLE bool PaintPicture(const QVariant& picture, int x, int y)
    {
        if (failFrom >= 0 && tiles.size() >= failFrom) {
            log << QStringLiteral("PaintPicture failed");
            return false;
        }
        if (log.isEmpty() || log.last() != QLatin1String("PaintPicture"))
            log << QStringLiteral("PaintPicture");
        tiles << QPoint(x, y);
        lastPictureSize = picture.value<QPixmap>().size();
        return true;
    }

    int scaleMode() const
    {
        log << QStringLiteral("read ScaleMode");
        return m_scaleMode;
    }
    void setScaleMode(int mode)
    {
        log << QStringLiteral("ScaleMode=%1").arg(mode);
        m_scaleMode = mode;
    }
    bool autoRedraw() const { return m_autoRedraw; }
    void setAutoRedraw(bool on)
    {
        log << QStringLiteral("AutoRedraw=%1").arg(on ? "true" : "false");
        m_autoRedraw = on;
    }
    QString name() const { return m_name; }
    double scaleWidth() const { return inner.width(); }
    double scaleHeight() const { return inner.height(); }
    QVariant picture() const { return m_picture; }
    void setPicture(const QVariant& picture)
    {
        log << QStringLiteral("Picture=%1x%2")
                   .arg(picture.value<QPixmap>().width())
                   .arg(picture.value<QPixmap>().height());
        m_picture = picture;
    }

private:
    QString m_name;
    int m_scaleMode = 3;
    bool m_autoRedraw = false;
    QVariant m_picture;
};

// A control-array member: it has an Index.
class IndexedRecordingTarget : public RecordingTarget
{
    Q_OBJECT
    Q_PROPERTY(int Index READ index)

public:
    IndexedRecordingTarget(const QString& name, int index) : RecordingTarget(name), m_index(index)
    {
    }
    int index() const { return m_index; }

private:
    int m_index;
};

// A target that can only draw: no unit, no persistent drawing, no name, no size, no Cls.
class DrawOnlyTarget : public QObject
{
    Q_OBJECT
public:
    QList<QPoint> tiles;
    Q_INVOKABLE void PaintPicture(const QVariant&, double x, double y)
    {
        tiles << QPoint(int(x), int(y));
    }
};

// A target that keeps settings but cannot draw.
class NoDrawTarget : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int ScaleMode MEMBER scaleMode)
    Q_PROPERTY(bool AutoRedraw MEMBER autoRedraw)
    Q_PROPERTY(QVariant Picture MEMBER picture)
public:
    int scaleMode = 3;
    bool autoRedraw = false;
    QVariant picture;
};
