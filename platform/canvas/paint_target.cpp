/*
 * Draws pictures into off-screen images and lays them behind a widget's own painting by filtering
 * its paint events. A drawing call converts its coordinates to pixels through twips, paints on the
 * kept or the transient image with a painter left open between calls, and adds the area to a dirty
 * rectangle that one queued call hands to update(). The next paint event then shows the picture,
 * the kept image and the transient image, in that order. Whatever reads or replaces an image has
 * to call endPainting() first, and a reader of the kept image also settleClear().
 */
#include "canvas/paint_target.h"

#include <QEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace tv
{

namespace
{

constexpr double kTwipsPerInch = 1440.0;

// Any other type gives a null pixmap, which PaintPicture answers with false.
QPixmap pixmapFrom(const QVariant& picture)
{
    switch (picture.metaType().id()) {
    case QMetaType::QPixmap:
        return picture.value<QPixmap>();
    case QMetaType::QImage:
        return QPixmap::fromImage(picture.value<QImage>());
    default:
        return {};
    }
}

} // namespace

PaintTarget::PaintTarget(QWidget* widget, const QString& name)
    : QObject(widget), m_widget(widget), m_name(name)
{
    // A null widget is accepted: drawing then returns false and the scale sizes are 0.
    if (widget)
        widget->installEventFilter(this);
}

PaintTarget::~PaintTarget()
{
    endPainting();
}

void PaintTarget::Cls()
{
    // The open painter may be on m_transient, which is replaced below.
    endPainting();
    if (m_autoRedraw && !m_backing.isNull()) {
        m_clearPending = true;
        // Forgets what was painted after an earlier Cls that is still pending; otherwise those
        // pixels would count as new and survive this one.
        m_paintedSinceCls = QRegion();
        m_paintedRun = QRect();
    }
    m_transient = QImage();
    if (m_widget)
        markDirty(m_widget->rect());
}

bool PaintTarget::PaintPicture(const QVariant& picture, double x, double y)
{
    const QPixmap pixmap = pixmapFrom(picture);
    if (pixmap.isNull() || !m_widget)
        return false;
    const QPoint at = toPixels(x, y).toPoint();
    const QRect drawn(at, pixmap.deviceIndependentSize().toSize());
    // One painter stays open across a run of calls; it is ended before anything reads the
    // image or changes how drawing is kept.
    QPainter& painter = painterOn(m_autoRedraw ? m_backing : m_transient);
    if (m_autoRedraw && m_clearPending) {
        // An opaque picture of the image's own pixel ratio replaces every pixel under it;
        // under any other, the part not yet painted since Cls is cleared first.
        const bool replaces =
            !pixmap.hasAlphaChannel() && pixmap.devicePixelRatio() == m_backing.devicePixelRatio();
        if (!replaces) {
            // The painter is shared with later calls, so its mode has to be restored. Source mode
            // is what makes the fill clear: blending a transparent colour over the old pixels
            // would leave them unchanged.
            painter.save();
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            for (const QRect& stale : QRegion(drawn) - paintedSinceCls())
                painter.fillRect(stale, Qt::transparent);
            painter.restore();
        }
        // Recorded only after the subtraction above; the other way round, the picture's own area
        // would count as painted and its old pixels would show through.
        addPainted(drawn);
    }
    painter.drawPixmap(at, pixmap);
    // Drawing is relative to the contents rectangle, while update() takes widget coordinates.
    markDirty(drawn.translated(m_widget->contentsRect().topLeft()));
    return true;
}

void PaintTarget::setScaleMode(int mode)
{
    if (mode < User || mode > Centimeters)
        return;
    // Has to run before m_scaleMode changes, because twipsPerUnit() depends on it. Going from
    // Pixels at 15 twips to User fixes the unit at 15, whatever the DPI becomes later.
    if (mode == User)
        m_unitTwips = twipsPerUnit(); // a user scale starts as the current one
    m_scaleMode = mode;
}

void PaintTarget::setAutoRedraw(bool on)
{
    // Neither image is emptied here, and a pending clear stays pending until the kept image is
    // next read.
    endPainting();
    m_autoRedraw = on;
}

// Goes from pixels to twips to units: 200 pixels at 15 twips each are 3000 twips, or 150 in
// points.
double PaintTarget::scaleWidth() const
{
    if (!m_widget)
        return 0.0;
    return m_widget->contentsRect().width() * twipsPerPixel().width() / twipsPerUnit().width();
}

double PaintTarget::scaleHeight() const
{
    if (!m_widget)
        return 0.0;
    return m_widget->contentsRect().height() * twipsPerPixel().height() / twipsPerUnit().height();
}

void PaintTarget::setPicture(const QPixmap& picture)
{
    m_picture = picture;
    if (m_widget)
        markDirty(m_widget->rect());
}

qulonglong PaintTarget::hWnd() const
{
    // Unlike winId(), effectiveWinId() does not force a native window into being.
    return m_widget ? qulonglong(m_widget->effectiveWinId()) : 0;
}

QImage PaintTarget::backingImage() const
{
    endPainting();
    settleClear();
    return m_backing;
}

// Tiles 64 wide at x = 0, 64 and 128 make one run: the second has left 64, equal to right() + 1 =
// 63 + 1. A tile that leaves a gap, or has another top or height, moves the run into the region
// and starts a new one.
void PaintTarget::addPainted(const QRect& rect)
{
    const QRect run = m_paintedRun;
    if (run.isValid() && rect.top() == run.top() && rect.height() == run.height() &&
        rect.left() >= run.left() && rect.left() <= run.right() + 1) {
        m_paintedRun.setRight(std::max(run.right(), rect.right()));
        return;
    }
    m_paintedSinceCls += run;
    m_paintedRun = rect;
}

// Folds the open run in first; without that, the latest row of tiles would be missing and
// settleClear() would wipe it.
const QRegion& PaintTarget::paintedSinceCls() const
{
    if (m_paintedRun.isValid()) {
        m_paintedSinceCls += m_paintedRun;
        m_paintedRun = QRect();
    }
    return m_paintedSinceCls;
}

void PaintTarget::settleClear() const
{
    if (!m_clearPending)
        return;
    // An image takes one painter at a time, and another is opened on it below.
    endPainting();
    m_clearPending = false;
    // Empty when the pictures painted since Cls cover the whole image, so a full wallpaper costs
    // no clearing. It must be computed before the region and run are reset.
    const QRegion stale = QRegion(QRect(QPoint(0, 0), m_backing.deviceIndependentSize().toSize())) -
                          paintedSinceCls();
    m_paintedSinceCls = QRegion();
    m_paintedRun = QRect();
    if (stale.isEmpty() || m_backing.isNull())
        return;
    // Through a painter, so a large image is cleared by Qt's worker threads.
    QPainter clear(&m_backing);
    clear.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& rect : stale)
        clear.fillRect(rect, Qt::transparent);
}

QSizeF PaintTarget::twipsPerPixel() const
{
    // A zero or negative side falls through to the DPI, which also keeps the divisors elsewhere
    // from being zero.
    if (m_twipsPerPixel.isValid() && !m_twipsPerPixel.isEmpty())
        return m_twipsPerPixel;
    if (!m_widget)
        return {15.0, 15.0};
    return {kTwipsPerInch / m_widget->logicalDpiX(), kTwipsPerInch / m_widget->logicalDpiY()};
}

void PaintTarget::setTwipsPerPixel(const QSizeF& twips)
{
    m_twipsPerPixel = twips;
}

bool PaintTarget::eventFilter(QObject* watched, QEvent* event)
{
    // The filter runs before the widget's paintEvent(), and passing the event on lets that draw
    // over the background.
    if (watched == m_widget && event->type() == QEvent::Paint)
        paintBackground(); // the widget paints its own content on top
    return QObject::eventFilter(watched, event);
}

// With points at 15 twips per pixel, x = 30 becomes 30 * 20 / 15 = 40 pixels.
QPointF PaintTarget::toPixels(double x, double y) const
{
    const QSizeF unit = twipsPerUnit();
    const QSizeF pixel = twipsPerPixel();
    return {x * unit.width() / pixel.width(), y * unit.height() / pixel.height()};
}

QSizeF PaintTarget::twipsPerUnit() const
{
    switch (m_scaleMode) {
    case Twips:
        return {1.0, 1.0};
    case Points:
        return {20.0, 20.0};
    case Pixels:
        return twipsPerPixel();
    case Characters:
        return {120.0, 240.0};
    case Inches:
        return {kTwipsPerInch, kTwipsPerInch};
    case Millimeters:
        return {kTwipsPerInch / 25.4, kTwipsPerInch / 25.4};
    case Centimeters:
        return {kTwipsPerInch / 2.54, kTwipsPerInch / 2.54};
    default:
        return m_unitTwips;
    }
}

// The reference holds until the next endPainting(). Reusing the painter skips ensureBacking(), so
// the image keeps its size during a run of calls.
QPainter& PaintTarget::painterOn(QImage& image)
{
    if (m_painter && m_painting == &image)
        return *m_painter;
    endPainting();
    ensureBacking(image);
    m_painter = std::make_unique<QPainter>(&image);
    m_painting = &image;
    return *m_painter;
}

void PaintTarget::endPainting() const
{
    m_painter.reset();
    m_painting = nullptr;
}

void PaintTarget::ensureBacking(QImage& image) const
{
    if (!m_widget)
        return;
    QSize logical = m_widget->contentsRect().size();
    if (const QScreen* screen = m_widget->screen())
        logical = logical.expandedTo(screen->size());
    const qreal ratio = m_widget->devicePixelRatioF();
    // Contents of 800 x 600 on a 1920 x 1080 screen at ratio 1.5 need 2880 x 1620 device pixels.
    // An image at least that large is kept, so it never shrinks.
    const QSize device = (QSizeF(logical) * ratio).toSize();
    if (!image.isNull() && image.width() >= device.width() && image.height() >= device.height())
        return;
    QImage grown(device.expandedTo(image.size()), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels until it is filled.
    grown.fill(Qt::transparent);
    if (!image.isNull()) {
        QPainter copy(&grown);
        copy.setCompositionMode(QPainter::CompositionMode_Source);
        copy.drawImage(0, 0, image);
    }
    grown.setDevicePixelRatio(ratio);
    image = grown;
}

void PaintTarget::paintBackground()
{
    endPainting();
    settleClear();
    if (m_picture.isNull() && m_backing.isNull() && m_transient.isNull())
        return;
    QPainter painter(m_widget);
    painter.translate(m_widget->contentsRect().topLeft());
    if (!m_picture.isNull())
        painter.drawPixmap(0, 0, m_picture);
    if (!m_backing.isNull())
        painter.drawImage(0, 0, m_backing);
    if (!m_transient.isNull()) {
        painter.drawImage(0, 0, m_transient);
        m_transient = QImage(); // drawing that is not kept is gone after one showing
    }
}

// The dirty area is a bounding rectangle, so two distant tiles also repaint what lies between
// them. However many calls come before the event loop runs, one flush is queued.
void PaintTarget::markDirty(const QRect& rect)
{
    m_dirty |= rect;
    if (m_flushPending)
        return;
    m_flushPending = true;
    QMetaObject::invokeMethod(this, &PaintTarget::flushDirty, Qt::QueuedConnection);
}

void PaintTarget::flushDirty()
{
    m_flushPending = false;
    if (m_widget && !m_dirty.isEmpty())
        m_widget->update(m_dirty);
    m_dirty = QRect();
}

IndexedPaintTarget::IndexedPaintTarget(QWidget* widget, const QString& name, int index)
    : PaintTarget(widget, name), m_index(index)
{
}

PaintTarget* attachPaintTarget(QWidget* widget, const QString& name, std::optional<int> index)
{
    if (!widget)
        return nullptr;
    // An existing target keeps its own name and index; the arguments are then ignored.
    if (PaintTarget* existing = paintTargetOf(widget))
        return existing;
    if (index)
        return new IndexedPaintTarget(widget, name, *index);
    return new PaintTarget(widget, name);
}

PaintTarget* paintTargetOf(const QWidget* widget)
{
    // The search stops at direct children, so a child widget's target is not taken for this
    // widget's own. Indexed targets match too, through their base class.
    return widget ? widget->findChild<PaintTarget*>(QString(), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

} // namespace tv
