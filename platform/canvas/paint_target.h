#pragma once

#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QSizeF>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

class QPainter;

namespace tv
{

// The drawing surface of a window or panel, as a wallpaper painter or any other late-bound
// caller sees it: members reached by name through the meta-object system.
//
// Properties (read/write by name with QObject::property / setProperty):
//   ScaleMode   int     unit of coordinates and sizes: 1 twips, 2 points, 3 pixels,
//                       4 characters (120 x 240 twips), 5 inches, 6 millimetres,
//                       7 centimetres; 0 keeps the current scale. Other values are ignored.
//   AutoRedraw  bool    persistent drawing: while on, drawing goes into a backing image kept by
//                       the target and the widget repaints from it; when switched off the image
//                       drawn so far stays as the widget's background and later drawing is
//                       shown until the next repaint only.
//   Name        QString the name given when attaching (read only).
//   Index       int     only on control-array members (IndexedPaintTarget); a target attached
//                       without an index has no such property at all.
//   ScaleWidth, ScaleHeight  double  inner size (the widget's contents rectangle) in the
//                       current unit.
//   Picture     QPixmap the target's own background picture, shown at the top-left corner of
//                       the contents under whatever was drawn.
//   hWnd        qulonglong  native window id of the widget (or of its native parent), 0 when
//                       the window has not been created yet.
// Invokable methods (QMetaObject::invokeMethod by name):
//   void Cls()  clears the drawing: the backing image while AutoRedraw is on, otherwise only
//               what was drawn since it was switched off.
//   bool PaintPicture(QVariant picture, double x, double y)  draws a QPixmap or QImage at its
//               natural size with its top-left corner at (x, y) in the current unit, relative
//               to the contents' top-left corner. False when the picture is empty.
//
// The backing image covers the larger of the widget and its screen, so a window that grows
// after it was painted still shows its wallpaper; it is drawn behind the widget's own
// painting and so behind its child widgets (those that do not fill their own background).
class PaintTarget : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int ScaleMode READ scaleMode WRITE setScaleMode)
    Q_PROPERTY(bool AutoRedraw READ autoRedraw WRITE setAutoRedraw)
    Q_PROPERTY(QString Name READ name CONSTANT)
    Q_PROPERTY(double ScaleWidth READ scaleWidth)
    Q_PROPERTY(double ScaleHeight READ scaleHeight)
    Q_PROPERTY(QPixmap Picture READ picture WRITE setPicture)
    Q_PROPERTY(qulonglong hWnd READ hWnd)

public:
    enum Unit {
        User = 0,
        Twips = 1,
        Points = 2,
        Pixels = 3,
        Characters = 4,
        Inches = 5,
        Millimeters = 6,
        Centimeters = 7
    };

    // Prefer attachPaintTarget(); the target becomes a child of the widget.
    PaintTarget(QWidget* widget, const QString& name);
    ~PaintTarget() override;

    Q_INVOKABLE void Cls();
    Q_INVOKABLE bool PaintPicture(const QVariant& picture, double x, double y);

    int scaleMode() const { return m_scaleMode; }
    void setScaleMode(int mode);
    bool autoRedraw() const { return m_autoRedraw; }
    void setAutoRedraw(bool on);
    QString name() const { return m_name; }
    double scaleWidth() const;
    double scaleHeight() const;
    QPixmap picture() const { return m_picture; }
    void setPicture(const QPixmap& picture);
    qulonglong hWnd() const;

    QWidget* widget() const { return m_widget; }
    // What was kept by persistent drawing, in device pixels (transparent where nothing was
    // drawn); null before the first persistent drawing.
    QImage backingImage() const;
    // Twips per pixel of the widget: 1440 / its logical DPI unless set here (0 restores).
    QSizeF twipsPerPixel() const;
    void setTwipsPerPixel(const QSizeF& twips);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointF toPixels(double x, double y) const;
    QSizeF twipsPerUnit() const;
    QPainter& painterOn(QImage& image);
    void endPainting() const;
    void ensureBacking(QImage& image) const;
    // Clears what a Cls left to clear: the backing image outside what was painted since.
    void settleClear() const;
    void addPainted(const QRect& rect);
    const QRegion& paintedSinceCls() const;
    void paintBackground();
    void markDirty(const QRect& rect);
    void flushDirty();

    QPointer<QWidget> m_widget;
    QString m_name;
    int m_scaleMode = Twips;
    QSizeF m_unitTwips{1.0, 1.0};
    bool m_autoRedraw = false;
    QPixmap m_picture;
    QSizeF m_twipsPerPixel;
    mutable QImage m_backing;   // kept drawing
    mutable QImage m_transient; // drawing with AutoRedraw off, gone after the next repaint
    mutable std::unique_ptr<QPainter> m_painter;
    mutable QImage* m_painting = nullptr;
    // Cls of the backing image is put off: a wallpaper painted next covers most of it, and
    // clearing a 4K image first costs as much again as painting it. Only what was not painted
    // over since is cleared, before anything reads the image.
    mutable bool m_clearPending = false;
    mutable QRegion m_paintedSinceCls; // logical pixels of the backing image
    // The pictures of one row of tiles side by side, added to the region as one rectangle:
    // a region grows slower by a rectangle the more it holds.
    mutable QRect m_paintedRun;
    QRect m_dirty;
    bool m_flushPending = false;
};

// A paint target that is a member of a control array: it has an Index.
class IndexedPaintTarget : public PaintTarget
{
    Q_OBJECT
    Q_PROPERTY(int Index READ index CONSTANT)

public:
    IndexedPaintTarget(QWidget* widget, const QString& name, int index);
    int index() const { return m_index; }

private:
    int m_index;
};

// Gives a widget its paint target (owned by the widget). A widget has at most one: attaching
// again returns the one it has.
PaintTarget* attachPaintTarget(QWidget* widget, const QString& name,
                               std::optional<int> index = std::nullopt);

// The paint target of a widget, or null.
PaintTarget* paintTargetOf(const QWidget* widget);

} // namespace tv
