#pragma once

#include <QImage>
#include <QPixmap>
#include <QVariant>
#include <QWidget>

namespace vorn
{

// A picture box for the control's own pages: a widget that offers the members a late-bound
// painter uses (ScaleMode, AutoRedraw, Name, ScaleWidth, ScaleHeight, Picture, hWnd, Cls,
// PaintPicture). Units are twips (1) or pixels (3). What is drawn is kept in a backing image
// the size of the box and shown over its Picture; the box paints all of itself, so drawing on
// it never repaints what lies beneath.
class PictureBox : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int ScaleMode READ scaleMode WRITE setScaleMode)
    Q_PROPERTY(bool AutoRedraw READ autoRedraw WRITE setAutoRedraw)
    Q_PROPERTY(QString Name READ objectName)
    Q_PROPERTY(double ScaleWidth READ scaleWidth)
    Q_PROPERTY(double ScaleHeight READ scaleHeight)
    Q_PROPERTY(QPixmap Picture READ picture WRITE setPicture)
    Q_PROPERTY(qulonglong hWnd READ hWnd)

public:
    PictureBox(const QString& name, QWidget* parent);

    Q_INVOKABLE void Cls();
    Q_INVOKABLE bool PaintPicture(const QVariant& picture, double x, double y);

    int scaleMode() const { return m_scaleMode; }
    void setScaleMode(int mode);
    bool autoRedraw() const { return m_autoRedraw; }
    void setAutoRedraw(bool on) { m_autoRedraw = on; }
    double scaleWidth() const;
    double scaleHeight() const;
    QPixmap picture() const { return m_picture; }
    void setPicture(const QPixmap& picture);
    qulonglong hWnd() const { return qulonglong(effectiveWinId()); }

    QImage backingImage() const { return m_backing; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double twipsPerPixel() const;
    double unitsPerPixel() const;

    int m_scaleMode = 1;
    bool m_autoRedraw = false;
    QPixmap m_picture;
    QImage m_backing;
};

} // namespace vorn
