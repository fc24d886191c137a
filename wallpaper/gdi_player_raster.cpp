// The player's drawing through the pixels themselves: mix modes and raster operations over
// layers of what a record draws, single pixels, flood fills and regions.

#include "wallpaper/gdi_player.h"
#include "wallpaper/gdi_raster.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace vorn::gdi
{

// The record takes its size from the device of the first call. Later calls hand back that same
// object and ignore their argument, so the flips gathered so far last until end().
Unpainted* Player::unpainted(const QImage& device)
{
    if (!m_unpainted)
        m_unpainted = std::make_unique<Unpainted>(device.size());
    return m_unpainted.get();
}

// Settling comes last because it turns the flipped pixels opaque: a held-back bitmap drawn after
// it would combine with black instead of the unknown background. Without a raster operation there
// is no record and nothing to settle.
void Player::end()
{
    finish();
    auto* device = dynamic_cast<QImage*>(m_painter.device());
    if (m_unpainted && device)
        m_unpainted->settle(*device);
}

// Pixel (0, 0) of the layer is area's top left corner, and whatever paint leaves untouched keeps
// alpha 0, which combinePixels() reads as not covered. A layer that can't be allocated comes back
// null; combinePixels() then refuses it because its size differs from area's.
template <typename Paint> QImage Player::layer(const QRect& area, bool clipped, Paint paint)
{
    QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const QTransform base = QTransform::fromTranslate(-area.left(), -area.top());
    painter.setTransform(base);
    // The clip is in image pixels, so it has to be set while the painter carries just the shift to
    // the layer. It stays in place when paint sets a transform of its own afterwards.
    if (clipped && m_dc.clip)
        painter.setClipPath(*m_dc.clip);
    paint(painter, base);
    return image;
}

QRect Player::layerArea(const QRectF& imageRect) const
{
    // Rounds outwards, so x from 2.3 to 5.1 takes pixels 2 to 5, then cuts to the image: a huge
    // shape costs no layer larger than the picture. An empty clip leaves an empty area, which
    // callers take as nothing to draw.
    QRect area = imageRect.toAlignedRect() &
                 QRect(0, 0, m_painter.device()->width(), m_painter.device()->height());
    if (m_dc.clip)
        area &= m_dc.clip->boundingRect().toAlignedRect();
    return area;
}

void Player::mixPath(const QPainterPath& shape, bool fill, bool outline)
{
    auto* device = dynamic_cast<QImage*>(m_painter.device());
    if (!device || m_dc.rop2 == R2_NOP)
        return;
    const quint8 table = rop2Table(m_dc.rop2);
    const QTransform map = logicalToImage();
    QPainterPath path = shape;
    path.setFillRule(fillRule());
    // The fill and the outline mix one after the other, as two drawings.
    bool hollow = false;
    const QBrush brush = qtBrush(m_dc.brush, hollow);
    if (fill && !hollow) {
        const QRect area = layerArea(map.map(path).boundingRect());
        if (!area.isEmpty()) {
            // The gaps of a hatched brush get the background colour in opaque mode. Otherwise the
            // colour is invalid, for gaps that stay out of the mix.
            const QColor background =
                m_dc.brush.style == 2 && m_dc.bkOpaque ? m_dc.bkColour : QColor();
            const QImage drawn = layer(area, true, [&](QPainter& p, const QTransform& base) {
                paintFill(p, path, map, base, brush, false, background);
            });
            // The layer serves twice: its alpha says which pixels take part, its colours are the
            // pattern operand. A pen or brush has no source, hence the null image.
            combinePixels(*device, area, drawn, drawn, QImage(), table, unpainted(*device));
        }
    }
    if (outline && m_dc.pen.style != 5) {
        const QPen pen = qtPen();
        // The square root of the determinant is the mean scale of the map: a pen 3 wide under a
        // scale of 2 by 8 reaches sqrt(16) * 3 = 12 pixels. At least one pixel is added, since a
        // level line has bounds of no height and would give an empty area.
        const double reach = std::max(1.0, pen.widthF() * std::sqrt(std::abs(map.determinant())));
        const QRect area =
            layerArea(map.map(path).boundingRect().adjusted(-reach, -reach, reach, reach));
        if (!area.isEmpty()) {
            const QTransform toImage = penTransform();
            const QImage drawn = layer(area, true, [&](QPainter& p, const QTransform& base) {
                p.setTransform(toImage * base);
                p.setPen(pen);
                p.setBrush(Qt::NoBrush);
                p.drawPath(path);
            });
            combinePixels(*device, area, drawn, drawn, QImage(), table, unpainted(*device));
        }
    }
}

// Filling the rectangle directly bypasses the mix mode. What is held back is drawn first so that
// the pixel lands on top of it.
void Player::setPixel(QPointF point, QColor colour)
{
    finish();
    const QPointF at = logicalToImage().map(point);
    // One pixel of the reference device, however many of the image that is.
    const double w = std::max(1.0, std::round(std::abs(m_deviceToImage.m11())));
    const double h = std::max(1.0, std::round(std::abs(m_deviceToImage.m22())));
    // Comes before save(): m_appliedClip remembers which clip the painter has, and a clip set
    // after save() would be lost at restore() while still counted as applied.
    applyClip();
    m_painter.save();
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.fillRect(QRectF(std::floor(at.x()), std::floor(at.y()), w, h), colour);
    m_painter.restore();
}

void Player::floodFill(QPointF point, QColor colour, bool surface)
{
    finish();
    auto* device = dynamic_cast<QImage*>(m_painter.device());
    if (!device || m_dc.brush.style == 1)
        return;
    const QPointF at = logicalToImage().map(point);
    // The finite test has to precede the conversions to int, which are undefined for infinities
    // and NaN.
    if (!std::isfinite(at.x()) || !std::isfinite(at.y()) || !device->rect().contains(at.toPoint()))
        return;
    QImage clip;
    if (m_dc.clip) {
        clip = QImage(device->size(), QImage::Format_ARGB32_Premultiplied);
        // Gives up instead of going on, because a null mask means no clipping to the fill and the
        // colour would run past the clip.
        if (clip.isNull())
            return;
        clip.fill(Qt::transparent);
        QPainter painter(&clip);
        painter.fillPath(*m_dc.clip, Qt::white);
    }
    // The namespace is needed: the plain name would find this method, not the free function. The
    // brush gives just its colour here, so a hatched or pattern brush fills solid.
    gdi::floodFill(*device, QPoint(int(std::floor(at.x())), int(std::floor(at.y()))), colour.rgb(),
                   surface, m_dc.brush.colour.rgb(), clip);
}

// Handle 0x80000004 is stock number 4, black; 0x80000005 is the hollow brush, of style 1. Other
// stock numbers, empty slots and objects of another kind give no brush, and drawRegion() then
// draws nothing.
std::optional<Brush> Player::brushOf(quint32 handle) const
{
    if (handle & 0x80000000u) { // stock brushes: white, light grey, grey, dark grey, black, null
        static const QColor greys[] = {Qt::white, QColor(0xc0, 0xc0, 0xc0),
                                       QColor(0x80, 0x80, 0x80), QColor(0x40, 0x40, 0x40),
                                       Qt::black};
        const unsigned stock = handle & 0x7fffffffu;
        if (stock <= 4)
            return Brush{0, greys[stock], 0, {}};
        if (stock == 5)
            return Brush{1, Qt::white, 0, {}};
        return std::nullopt;
    }
    if (handle >= m_objects.size() || !m_objects[handle] ||
        m_objects[handle]->kind != Object::Kind::Brush)
        return std::nullopt;
    return m_objects[handle]->brush;
}

void Player::deviceRegion(const QList<QRectF>& deviceRects, RegionUse use, quint32 brush,
                          QSizeF frame)
{
    QPainterPath path;
    // Normalized rectangles all wind the same way, so under the winding rule overlapping ones
    // join; with mixed directions their overlap could cancel out into a hole.
    for (const QRectF& rect : deviceRects)
        path.addRect(rect.normalized());
    path.setFillRule(Qt::WindingFill);
    drawRegion(m_deviceToImage.map(path), use, brush, frame);
}

// Differs from deviceRegion() in its units: the slot's rectangles are logical, so they pass
// through the mapping in force now, not the one at the region's creation.
void Player::objectRegion(std::size_t slot, RegionUse use, quint32 brush, QSizeF frame)
{
    if (slot >= m_objects.size() || !m_objects[slot] ||
        m_objects[slot]->kind != Object::Kind::Region)
        return;
    QPainterPath path;
    for (const QRectF& rect : m_objects[slot]->region)
        path.addRect(rect.normalized());
    path.setFillRule(Qt::WindingFill);
    drawRegion(logicalToImage().map(path), use, brush, frame);
}

void Player::drawRegion(const QPainterPath& imagePath, RegionUse use, quint32 brushHandle,
                        QSizeF frame)
{
    finish();
    // The size is checked before simplified() and the path operations below, whose cost grows
    // steeply with the number of elements.
    if (imagePath.isEmpty() || imagePath.elementCount() > kMaxClipElements)
        return;
    QPainterPath area = imagePath.simplified();
    if (use == RegionUse::Frame) {
        // The band inside the edges: what is left when the region is moved by the frame's
        // width each way across and its height each way down is the inside.
        const QTransform map = logicalToImage();
        // The absolute value covers axes that run backwards, and the minimum keeps a frame of zero
        // width visible as one pixel.
        const double w = std::max(1.0, std::abs(frame.width() * map.m11()));
        const double h = std::max(1.0, std::abs(frame.height() * map.m22()));
        QPainterPath inside = area;
        // For a region from x = 0 to 100 and w = 10 the moves leave 10 to 90, so the bands are 0
        // to 10 and 90 to 100. A region narrower than twice w has no inside left and is painted
        // whole.
        for (const QPointF by : {QPointF(w, 0), QPointF(-w, 0), QPointF(0, h), QPointF(0, -h)})
            inside = inside.intersected(area.translated(by));
        area = area.subtracted(inside);
    }
    if (use == RegionUse::Invert) {
        auto* device = dynamic_cast<QImage*>(m_painter.device());
        const QRect bounds = layerArea(area.boundingRect());
        if (!device || bounds.isEmpty())
            return;
        // White serves just to mark coverage, as the inversion depends on the destination alone.
        // On empty pixels it records flips instead of painting, so inverting the same region twice
        // leaves them as they were.
        const QImage drawn = layer(
            bounds, true, [&](QPainter& p, const QTransform&) { p.fillPath(area, Qt::white); });
        combinePixels(*device, bounds, drawn, drawn, QImage(), ropTable(DSTINVERT),
                      unpainted(*device));
        return;
    }
    const std::optional<Brush> brush = use == RegionUse::Paint ? m_dc.brush : brushOf(brushHandle);
    if (!brush)
        return;
    applyClip();
    bool hollow = false;
    const QBrush qbrush = qtBrush(*brush, hollow);
    m_painter.save();
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    // The area is in image pixels already, hence the two identity transforms.
    paintFill(m_painter, area, QTransform(), QTransform(), qbrush, hollow,
              brush->style == 2 && m_dc.bkOpaque ? m_dc.bkColour : QColor());
    m_painter.restore();
}

// Builds up to three layers over the same area, one for each operand besides the destination, and
// lets the table combine them pixel by pixel.
void Player::rasterBitmap(const QRectF& destination, const QImage& image, const QRectF& source,
                          quint8 table)
{
    auto* device = dynamic_cast<QImage*>(m_painter.device());
    bool hollow = false;
    const QBrush brush = qtBrush(m_dc.brush, hollow);
    // A hollow brush paints nothing, whatever the operation does with it.
    if (!device || (usesPattern(table) && hollow))
        return;
    const QTransform map = logicalToImage();
    const QRectF target = destination.normalized();
    const QRect area = layerArea(map.mapRect(target));
    if (area.isEmpty())
        return;
    QPainterPath box;
    box.addRect(target);
    // Only this layer is clipped: it alone decides which pixels change, so clipping the operands
    // too would add nothing.
    const QImage coverage = layer(area, true, [&](QPainter& p, const QTransform& base) {
        p.setTransform(map * base);
        p.fillPath(box, Qt::white);
    });
    // Made even when the table ignores the pattern, because combinePixels() rejects a pattern
    // whose size differs from the area. Left transparent, it reads as black.
    const QImage pattern = layer(area, false, [&](QPainter& p, const QTransform& base) {
        if (usesPattern(table))
            paintFill(p, box, map, base, brush, false,
                      m_dc.brush.style == 2 && m_dc.bkOpaque ? m_dc.bkColour : QColor());
    });
    QImage drawnSource;
    if (usesSource(table) && !image.isNull()) {
        // A negative width or height asks for a mirrored picture. Normalizing the target lost that
        // sign, so the image itself is flipped.
        const QImage drawn = image.mirrored(destination.width() < 0, destination.height() < 0);
        QRectF from = source.normalized();
        // An empty source rectangle stands for the whole bitmap.
        if (from.isEmpty())
            from = drawn.rect();
        drawnSource = layer(area, false, [&](QPainter& p, const QTransform& base) {
            p.setTransform(map * base);
            p.drawImage(target, drawn, from);
        });
    }
    combinePixels(*device, area, coverage, pattern, drawnSource, table, unpainted(*device));
}

} // namespace vorn::gdi
