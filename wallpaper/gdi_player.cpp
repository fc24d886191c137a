#include "wallpaper/gdi_player.h"

#include "wallpaper/bmp_reader.h"
#include "wallpaper/gdi_raster.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtEndian>
#include <QtMath>
#include <algorithm>
#include <cmath>

namespace vorn::gdi
{

namespace
{

// Deeper save stacks and larger object tables than any real picture needs are refused, so a
// hostile file cannot make the player grow without bound.
constexpr std::size_t kMaxSaved = 1024;
constexpr std::size_t kMaxObjects = 65536;

Qt::BrushStyle hatchStyle(unsigned hatch)
{
    switch (hatch) {
    case 0:
        return Qt::HorPattern;
    case 1:
        return Qt::VerPattern;
    case 2:
        return Qt::FDiagPattern;
    case 3:
        return Qt::BDiagPattern;
    case 4:
        return Qt::CrossPattern;
    default:
        return Qt::DiagCrossPattern;
    }
}

// Millimetres per logical unit of the fixed mapping modes; their y axis points up.
double fixedModeMillimetres(int mode)
{
    switch (mode) {
    case MM_LOMETRIC:
        return 0.1;
    case MM_HIMETRIC:
        return 0.01;
    case MM_LOENGLISH:
        return 0.254;
    case MM_HIENGLISH:
        return 0.0254;
    case MM_TWIPS:
        return 25.4 / 1440;
    default:
        return 0;
    }
}

// Where the line from a box's centre through a point meets the ellipse in it, as the angle of
// that point's parameter in degrees, counter-clockwise as drawn (y down), 0 at three o'clock:
// the angles QPainterPath's arcs take.
double arcAngle(const QRectF& box, QPointF point)
{
    const QPointF centre = box.center();
    const double rx = std::max(box.width() / 2, 1e-9);
    const double ry = std::max(box.height() / 2, 1e-9);
    return -qRadiansToDegrees(
        std::atan2((point.y() - centre.y()) / ry, (point.x() - centre.x()) / rx));
}

// The image with every pixel of one colour made transparent.
QImage withoutPixels(const QImage& image, QRgb colour)
{
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x)
            if ((line[x] | 0xff000000u) == (colour | 0xff000000u))
                line[x] = 0;
    }
    return result;
}

} // namespace

QColor colourRef(unsigned value)
{
    // A palette index (flag 0x01) has no palette to look in here: it draws black.
    if ((value >> 24) == 1)
        return Qt::black;
    return QColor(int(value & 0xff), int((value >> 8) & 0xff), int((value >> 16) & 0xff));
}

QImage decodeDib(const QByteArray& dib, int bitsOffset, bool alpha)
{
    // Blending bitmaps carry premultiplied alpha in their fourth byte, which a plain bitmap
    // leaves unused: those are read here, the rest by the bitmap reader. Rows run bottom up
    // unless the height is negative.
    const auto* data = reinterpret_cast<const uchar*>(dib.constData());
    const bool blending = alpha && dib.size() >= 40 && qFromLittleEndian<quint32>(data) >= 40 &&
                          qFromLittleEndian<quint32>(data) <= quint32(dib.size()) &&
                          qFromLittleEndian<quint16>(data + 14) == 32 &&
                          qFromLittleEndian<quint32>(data + 16) == 0;
    if (!blending)
        return bmp::decodeDib(dib, bitsOffset, kMaxBitmapPixels);
    const quint32 headerSize = qFromLittleEndian<quint32>(data);
    const qint64 width = std::abs(qint64(qFromLittleEndian<qint32>(data + 4)));
    const qint64 height = std::abs(qint64(qFromLittleEndian<qint32>(data + 8)));
    const qint64 bits = bitsOffset >= 0 ? bitsOffset : headerSize;
    if (width == 0 || height == 0 || width * height > kMaxBitmapPixels || bits > dib.size() ||
        width * 4 * height > dib.size() - bits)
        return {};
    QImage image(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    const bool topDown = qFromLittleEndian<qint32>(data + 8) < 0;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = data + bits + qint64(topDown ? y : image.height() - 1 - y) * width * 4;
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const uchar* p = row + qint64(x) * 4;
            const int a = p[3];
            // Colour never above its alpha, as premultiplied pixels must be.
            line[x] =
                qRgba(std::min<int>(p[2], a), std::min<int>(p[1], a), std::min<int>(p[0], a), a);
        }
    }
    return image;
}

Player::Player(QPainter& painter, const QTransform& deviceToImage)
    : m_painter(painter), m_deviceToImage(deviceToImage)
{
    m_painter.setRenderHint(QPainter::Antialiasing);
    m_painter.setRenderHint(QPainter::TextAntialiasing);
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform);
}

void Player::fixViewport(const QRectF& viewport, const QRectF& window)
{
    m_fixedViewport = true;
    m_dc.mapMode = MM_ANISOTROPIC;
    m_dc.viewportOrg = viewport.topLeft();
    m_dc.viewportExt = viewport.size();
    m_dc.windowOrg = window.topLeft();
    m_dc.windowExt = window.size();
}

void Player::setMapMode(int mode)
{
    if (!m_fixedViewport && mode >= MM_TEXT && mode <= MM_ANISOTROPIC)
        m_dc.mapMode = mode;
}

void Player::setWindowOrg(QPointF org)
{
    m_dc.windowOrg = org;
}

void Player::setWindowExt(QSizeF ext)
{
    if (ext.width() != 0 && ext.height() != 0)
        m_dc.windowExt = ext;
}

void Player::setViewportOrg(QPointF org)
{
    if (!m_fixedViewport)
        m_dc.viewportOrg = org;
}

void Player::setViewportExt(QSizeF ext)
{
    if (!m_fixedViewport && ext.width() != 0 && ext.height() != 0)
        m_dc.viewportExt = ext;
}

void Player::offsetViewportOrg(QPointF by)
{
    if (!m_fixedViewport)
        m_dc.viewportOrg += by;
}

namespace
{

// An extent scaled, or nothing when a denominator or the result is 0 or not a number.
std::optional<QSizeF> scaled(QSizeF ext, double xNum, double xDenom, double yNum, double yDenom)
{
    if (xDenom == 0 || yDenom == 0)
        return std::nullopt;
    const QSizeF result(ext.width() * xNum / xDenom, ext.height() * yNum / yDenom);
    if (result.width() == 0 || result.height() == 0 || !std::isfinite(result.width()) ||
        !std::isfinite(result.height()))
        return std::nullopt;
    return result;
}

} // namespace

void Player::scaleWindowExt(double xNum, double xDenom, double yNum, double yDenom)
{
    if (const auto ext = scaled(m_dc.windowExt, xNum, xDenom, yNum, yDenom))
        m_dc.windowExt = *ext;
}

void Player::scaleViewportExt(double xNum, double xDenom, double yNum, double yDenom)
{
    if (m_fixedViewport)
        return;
    if (const auto ext = scaled(m_dc.viewportExt, xNum, xDenom, yNum, yDenom))
        m_dc.viewportExt = *ext;
}

void Player::setRop2(int mode)
{
    if (mode >= R2_BLACK && mode <= R2_WHITE)
        m_dc.rop2 = mode;
}

QTransform Player::logicalToImage() const
{
    double sx = 1;
    double sy = 1;
    switch (m_dc.mapMode) {
    case MM_TEXT:
        break;
    case MM_ISOTROPIC:
    case MM_ANISOTROPIC:
        sx = m_dc.viewportExt.width() / m_dc.windowExt.width();
        sy = m_dc.viewportExt.height() / m_dc.windowExt.height();
        if (m_dc.mapMode == MM_ISOTROPIC) {
            // One unit is as long across as down: the smaller scale wins, signs kept.
            const double scale = std::min(std::abs(sx), std::abs(sy));
            sx = std::copysign(scale, sx);
            sy = std::copysign(scale, sy);
        }
        break;
    default: {
        const double mm = fixedModeMillimetres(m_dc.mapMode);
        sx = mm / m_mmPerDeviceUnit.width();
        sy = -mm / m_mmPerDeviceUnit.height();
        break;
    }
    }
    const QTransform toDevice(sx, 0, 0, sy, m_dc.viewportOrg.x() - m_dc.windowOrg.x() * sx,
                              m_dc.viewportOrg.y() - m_dc.windowOrg.y() * sy);
    return m_dc.world * toDevice * m_deviceToImage;
}

void Player::saveDc()
{
    if (m_saved.size() < kMaxSaved)
        m_saved.push_back(m_dc);
}

void Player::restoreDc(int which)
{
    if (m_saved.empty())
        return;
    // -1 is the last saved state; a positive number counts from the first save.
    std::size_t keep = 0;
    if (which < 0) {
        const std::size_t back = std::size_t(-std::int64_t(which));
        if (back > m_saved.size())
            return;
        keep = m_saved.size() - back;
    } else {
        if (which == 0 || std::size_t(which) > m_saved.size())
            return;
        keep = std::size_t(which) - 1;
    }
    const bool fixed = m_fixedViewport;
    m_dc = m_saved[keep];
    ++m_clipVersion;
    m_fixedViewport = fixed;
    m_saved.resize(keep);
}

void Player::reserveObjects(std::size_t count)
{
    m_objects.resize(std::min(count, kMaxObjects));
}

qint64 Player::patternPixels(const std::optional<Object>& slot)
{
    return slot ? qint64(slot->brush.pattern.width()) * slot->brush.pattern.height() : 0;
}

void Player::store(std::optional<Object>& slot, const Object& object)
{
    m_patternPixels -= patternPixels(slot);
    slot = object;
    // Past the patterns' share, a pattern brush fills with its plain colour.
    const qint64 pixels = patternPixels(slot);
    if (m_patternPixels + pixels > kMaxPatternPixels)
        slot->brush.pattern = QImage();
    else
        m_patternPixels += pixels;
}

void Player::createObject(const Object& object)
{
    for (auto& slot : m_objects) {
        if (!slot) {
            store(slot, object);
            return;
        }
    }
    if (m_objects.size() < kMaxObjects) {
        m_objects.emplace_back();
        store(m_objects.back(), object);
    }
}

void Player::createObjectAt(std::size_t slot, const Object& object)
{
    if (slot >= kMaxObjects)
        return;
    if (slot >= m_objects.size())
        m_objects.resize(slot + 1);
    store(m_objects[slot], object);
}

void Player::selectObject(std::size_t slot)
{
    if (slot >= m_objects.size() || !m_objects[slot])
        return;
    const Object& object = *m_objects[slot];
    switch (object.kind) {
    case Object::Kind::Pen:
        m_dc.pen = object.pen;
        break;
    case Object::Kind::Brush:
        m_dc.brush = object.brush;
        break;
    case Object::Kind::Font:
        m_dc.font = object.font;
        break;
    case Object::Kind::Region: // selecting a region clips by it
        selectClipObject(slot);
        break;
    case Object::Kind::Other:
        break;
    }
}

void Player::selectStockObject(unsigned stock)
{
    static const QColor greys[] = {Qt::white, QColor(0xc0, 0xc0, 0xc0), QColor(0x80, 0x80, 0x80),
                                   QColor(0x40, 0x40, 0x40), Qt::black};
    if (stock <= 4) {
        m_dc.brush = Brush{0, greys[stock], 0, {}};
    } else if (stock == 5) {
        m_dc.brush = Brush{1, Qt::white, 0, {}};
    } else if (stock == 6 || stock == 7) {
        m_dc.pen = Pen{0, 0, stock == 6 ? QColor(Qt::white) : QColor(Qt::black), 0, {}};
    } else if (stock == 8) {
        m_dc.pen = Pen{5, 0, Qt::black, 0, {}};
    } else if (stock >= 10 && stock <= 17 && stock != 15) {
        m_dc.font = Font{};
    }
}

void Player::deleteObject(std::size_t slot)
{
    if (slot < m_objects.size()) {
        m_patternPixels -= patternPixels(m_objects[slot]);
        m_objects[slot].reset();
    }
}

QPen Player::qtPen() const
{
    const Pen& pen = m_dc.pen;
    QPen qpen(pen.colour);
    qpen.setWidthF(thinPen() ? 0.0 : pen.width); // 0: one pixel, as the records mean it
    // A plain pen wider than one unit is solid whatever its style, as GDI makes it.
    const unsigned style = pen.style & 0xf;
    const bool wide = !pen.geometric && pen.width > 1 && style >= 1 && style <= 4;
    switch (wide ? 0u : style) {
    case 1:
        qpen.setStyle(Qt::DashLine);
        break;
    case 2:
        qpen.setStyle(Qt::DotLine);
        break;
    case 3:
        qpen.setStyle(Qt::DashDotLine);
        break;
    case 4:
        qpen.setStyle(Qt::DashDotDotLine);
        break;
    case 7: { // the pen's own dashes, in logical units (pixels for a one-pixel pen)
        QList<qreal> pattern;
        double total = 0;
        for (double length : pen.dashes) {
            pattern << std::clamp(length / std::max(pen.width, 1.0), 1e-3, 1e6);
            total += length;
        }
        // An odd count repeats with dashes and gaps swapped.
        if (pattern.size() % 2)
            pattern += QList<qreal>(pattern);
        if (total > 0)
            qpen.setDashPattern(pattern);
        else
            qpen.setStyle(Qt::SolidLine);
        break;
    }
    default:
        qpen.setStyle(Qt::SolidLine);
        break;
    }
    switch (pen.endsAndJoins & 0xf00) {
    case 0x100:
        qpen.setCapStyle(Qt::SquareCap);
        break;
    case 0x200:
        qpen.setCapStyle(Qt::FlatCap);
        break;
    default:
        qpen.setCapStyle(Qt::RoundCap);
        break;
    }
    switch (pen.endsAndJoins & 0xf000) {
    case 0x1000:
        qpen.setJoinStyle(Qt::BevelJoin);
        break;
    case 0x2000:
        qpen.setJoinStyle(Qt::MiterJoin);
        qpen.setMiterLimit(std::clamp(m_dc.miterLimit, 1.0, 100.0));
        break;
    default:
        qpen.setJoinStyle(Qt::RoundJoin);
        break;
    }
    return qpen;
}

bool Player::thinPen() const
{
    // A pen of no width is one pixel wide. So is a dashed or dotted pen a unit wide: GDI
    // makes those cosmetic, one pixel whatever the mapping (wider ones it draws solid).
    const Pen& pen = m_dc.pen;
    if (pen.width <= 0)
        return true;
    const unsigned style = pen.style & 0xf;
    if (pen.geometric || style < 1 || style > 4 || pen.width > 1)
        return false;
    const double pixel = std::sqrt(std::abs(logicalToImage().determinant()));
    return !std::isfinite(pixel) || pen.width * pixel < 1;
}

QTransform Player::penTransform() const
{
    // A pixel's coordinate names its corner; a line one pixel wide runs through its centre.
    if (thinPen())
        return logicalToImage() * QTransform::fromTranslate(0.5, 0.5);
    return logicalToImage();
}

void Player::applyPen()
{
    if (m_dc.pen.style == 5)
        m_painter.setPen(Qt::NoPen);
    else
        m_painter.setPen(qtPen());
}

void Player::applyClip()
{
    m_painter.setTransform(QTransform());
    // Setting a clip path makes the painter rasterise it: done again only when it changed.
    if (m_appliedClip == m_clipVersion)
        return;
    m_appliedClip = m_clipVersion;
    if (m_dc.clip)
        m_painter.setClipPath(*m_dc.clip);
    else
        m_painter.setClipping(false);
}

void Player::combineClip(const QPainterPath& imagePath, int mode)
{
    ++m_clipVersion;
    if (mode == 5 || (mode == 1 && !m_dc.clip)) { // COPY, or AND with nothing clipped yet
        m_dc.clip = imagePath;
        return;
    }
    QPainterPath everything;
    everything.addRect(QRectF(0, 0, m_painter.device()->width(), m_painter.device()->height()));
    const QPainterPath current = m_dc.clip ? *m_dc.clip : everything;
    // Combining paths costs more than the square of their sizes: past a bound, an AND keeps
    // the newer path and the other combinations keep the clip as it was.
    if (current.elementCount() + imagePath.elementCount() > kMaxClipElements) {
        if (mode == 1)
            m_dc.clip = imagePath;
        return;
    }
    switch (mode) {
    case 1: // AND
        m_dc.clip = current.intersected(imagePath);
        break;
    case 2: // OR
        m_dc.clip = current.united(imagePath);
        break;
    case 3: // XOR
        m_dc.clip = current.united(imagePath).subtracted(current.intersected(imagePath));
        break;
    case 4: // DIFF
        m_dc.clip = current.subtracted(imagePath);
        break;
    default:
        break;
    }
}

void Player::modifyWorldTransform(const QTransform& xform, int mode)
{
    switch (mode) {
    case 1: // identity
        m_dc.world = QTransform();
        break;
    case 2: // the new one applies first
        m_dc.world = xform * m_dc.world;
        break;
    case 3:
        m_dc.world = m_dc.world * xform;
        break;
    case 4:
        m_dc.world = xform;
        break;
    default:
        break;
    }
}

void Player::beginPath()
{
    m_inPath = true;
    m_pathWidened = false;
    m_path = QPainterPath();
    m_path.moveTo(m_dc.position);
}

void Player::abortPath()
{
    m_inPath = false;
    m_pathWidened = false;
    m_path = QPainterPath();
}

void Player::closeFigure()
{
    if (m_inPath)
        m_path.closeSubpath();
}

bool Player::addToPath(const QPainterPath& shape)
{
    if (!m_inPath)
        return false;
    if (m_path.elementCount() + shape.elementCount() <= kMaxShapePoints * 4)
        m_path.addPath(shape);
    return true;
}

void Player::fillPath()
{
    m_inPath = false;
    fillAndStroke(m_path, true, false);
    m_path = QPainterPath();
    m_pathWidened = false;
}

void Player::strokePath()
{
    m_inPath = false;
    stroke(m_path);
    m_path = QPainterPath();
    m_pathWidened = false;
}

void Player::strokeAndFillPath()
{
    m_inPath = false;
    fillAndStroke(m_path);
    m_path = QPainterPath();
    m_pathWidened = false;
}

void Player::widenPath()
{
    m_inPath = false;
    if (m_path.isEmpty())
        return;
    QPen pen = qtPen();
    if (thinPen()) { // a one-pixel pen widens by a pixel of the picture
        const QTransform map = logicalToImage();
        const double pixel = std::sqrt(std::abs(map.determinant()));
        if (!std::isfinite(pixel) || pixel <= 0)
            return;
        pen.setWidthF(1 / pixel);
    }
    // Dashes are cut along the whole path, unclipped: a path far longer than its dashes (a
    // hostile coordinate) is widened without them rather than into millions of pieces.
    if (pen.style() != Qt::SolidLine) {
        double period = 0;
        for (qreal length : pen.dashPattern())
            period += length * pen.widthF();
        if (period <= 0 || m_path.length() / period > 100000)
            pen.setStyle(Qt::SolidLine);
    }
    QPainterPathStroker stroker(pen);
    const QPainterPath widened = stroker.createStroke(m_path);
    if (widened.elementCount() <= kMaxShapePoints * 4) {
        m_path = widened;
        m_pathWidened = true;
    }
}

void Player::selectClipPath(int mode)
{
    m_inPath = false;
    QPainterPath path = m_path;
    path.setFillRule(fillRule());
    combineClip(logicalToImage().map(path), mode);
    m_path = QPainterPath();
    m_pathWidened = false;
}

void Player::intersectClipRect(const QRectF& rect)
{
    QPainterPath path;
    path.addRect(rect.normalized());
    combineClip(logicalToImage().map(path), 1);
}

void Player::excludeClipRect(const QRectF& rect)
{
    QPainterPath path;
    path.addRect(rect.normalized());
    combineClip(logicalToImage().map(path), 4);
}

void Player::selectClipRegion(const QList<QRectF>& deviceRects, int mode)
{
    if (deviceRects.isEmpty()) {
        if (mode == 5) {
            m_dc.clip.reset();
            ++m_clipVersion;
        }
        return;
    }
    QPainterPath path;
    for (const QRectF& rect : deviceRects)
        path.addRect(rect.normalized());
    path.setFillRule(Qt::WindingFill);
    combineClip(m_deviceToImage.map(path).simplified(), mode);
}

void Player::selectClipObject(std::size_t slot)
{
    if (slot >= m_objects.size() || !m_objects[slot] ||
        m_objects[slot]->kind != Object::Kind::Region) {
        m_dc.clip.reset();
        ++m_clipVersion;
        return;
    }
    QPainterPath path;
    for (const QRectF& rect : m_objects[slot]->region)
        path.addRect(rect.normalized());
    path.setFillRule(Qt::WindingFill);
    combineClip(logicalToImage().map(path).simplified(), 5);
}

void Player::offsetClip(QPointF logical)
{
    if (!m_dc.clip)
        return;
    const QTransform map = logicalToImage();
    const QPointF by = map.map(logical) - map.map(QPointF(0, 0));
    if (!std::isfinite(by.x()) || !std::isfinite(by.y()))
        return;
    m_dc.clip->translate(by);
    ++m_clipVersion;
}

void Player::stroke(const QPainterPath& path)
{
    if (addToPath(path))
        return;
    finish();
    if (m_dc.rop2 != R2_COPYPEN) {
        mixPath(path, false, true);
        return;
    }
    applyClip();
    m_painter.setTransform(penTransform());
    applyPen();
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawPath(path);
}

QBrush Player::qtBrush(const Brush& brush, bool& hollow) const
{
    hollow = brush.style == 1;
    switch (brush.style) {
    case 2:
        return QBrush(brush.colour, hatchStyle(brush.hatch));
    case 3:
    case 5:
        return brush.pattern.isNull() ? QBrush(brush.colour) : QBrush(brush.pattern);
    default:
        return QBrush(brush.colour);
    }
}

// Fills a path with a brush: toImage takes the path to image pixels, base the image onto the
// painter's device. Hatches lie over the background colour when the background is opaque;
// patterns are laid from the image's corner, not the shape's.
void Player::paintFill(QPainter& painter, const QPainterPath& path, const QTransform& toImage,
                       const QTransform& base, const QBrush& brush, bool hollow, QColor background)
{
    if (hollow)
        return;
    if (brush.style() == Qt::TexturePattern) {
        painter.setTransform(base);
        painter.fillPath(toImage.map(path), brush);
        return;
    }
    painter.setTransform(toImage * base);
    if (background.isValid())
        painter.fillPath(path, background);
    painter.fillPath(path, brush);
}

void Player::fillAndStroke(const QPainterPath& shape, bool fill, bool outline)
{
    if (addToPath(shape))
        return;
    finish();
    if (m_dc.rop2 != R2_COPYPEN) {
        mixPath(shape, fill, outline);
        return;
    }
    QPainterPath path = shape;
    path.setFillRule(fillRule());
    applyClip();
    m_painter.setPen(Qt::NoPen);
    if (fill) {
        bool hollow = false;
        const QBrush brush = qtBrush(m_dc.brush, hollow);
        const QColor background = m_dc.brush.style == 2 && m_dc.bkOpaque ? m_dc.bkColour : QColor();
        paintFill(m_painter, path, logicalToImage(), QTransform(), brush, hollow, background);
    }
    if (!outline)
        return;
    m_painter.setTransform(penTransform());
    applyPen();
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawPath(path);
}

void Player::moveTo(QPointF point)
{
    m_dc.position = point;
    if (m_inPath)
        m_path.moveTo(point);
}

void Player::lineTo(QPointF point)
{
    if (m_inPath) {
        m_path.lineTo(point);
    } else {
        QPainterPath path(m_dc.position);
        path.lineTo(point);
        stroke(path);
    }
    m_dc.position = point;
}

void Player::polyline(const QPolygonF& points)
{
    if (points.size() < 2)
        return;
    QPainterPath path;
    path.addPolygon(points);
    stroke(path);
}

void Player::polylineTo(const QPolygonF& points)
{
    if (points.isEmpty())
        return;
    if (m_inPath) {
        if (m_path.elementCount() + points.size() <= kMaxShapePoints * 4)
            for (const QPointF& point : points)
                m_path.lineTo(point);
    } else {
        QPolygonF line;
        line << m_dc.position << points;
        polyline(line);
    }
    m_dc.position = points.last();
}

void Player::polygon(const QPolygonF& points)
{
    polyPolygon({points});
}

void Player::polyPolygon(const QList<QPolygonF>& polygons)
{
    QPainterPath path;
    for (const QPolygonF& points : polygons) {
        if (points.size() < 2)
            continue;
        path.addPolygon(points);
        path.closeSubpath();
    }
    fillAndStroke(path);
}

void Player::polyPolyline(const QList<QPolygonF>& polylines)
{
    QPainterPath path;
    for (const QPolygonF& points : polylines)
        if (points.size() >= 2)
            path.addPolygon(points);
    stroke(path);
}

void Player::polyBezier(const QPolygonF& points, bool fromCurrent)
{
    QPolygonF all = points;
    if (fromCurrent)
        all.prepend(m_dc.position);
    if (all.size() < 4)
        return;
    if (m_inPath) {
        // Within a path the curve continues the figure, or starts one at its first point.
        if (!fromCurrent)
            m_path.moveTo(all.first());
        if (m_path.elementCount() + all.size() <= kMaxShapePoints * 4)
            for (qsizetype i = 1; i + 2 < all.size(); i += 3)
                m_path.cubicTo(all[i], all[i + 1], all[i + 2]);
    } else {
        QPainterPath path(all.first());
        for (qsizetype i = 1; i + 2 < all.size(); i += 3)
            path.cubicTo(all[i], all[i + 1], all[i + 2]);
        stroke(path);
    }
    if (fromCurrent)
        m_dc.position = all.last();
}

void Player::rectangle(const QRectF& rect)
{
    QPainterPath path;
    path.addRect(rect.normalized());
    fillAndStroke(path);
}

void Player::roundRect(const QRectF& rect, QSizeF corner)
{
    QPainterPath path;
    path.addRoundedRect(rect.normalized(), std::abs(corner.width()) / 2,
                        std::abs(corner.height()) / 2);
    fillAndStroke(path);
}

void Player::ellipse(const QRectF& rect)
{
    QPainterPath path;
    path.addEllipse(rect.normalized());
    fillAndStroke(path);
}

void Player::arc(const QRectF& given, QPointF start, QPointF end, ArcKind kind)
{
    const QRectF box = given.normalized();
    const double from = arcAngle(box, start);
    // Counter-clockwise sweeps are positive: one whole turn at most, and a whole one when
    // start and end fall on the same point.
    double sweep = std::fmod(arcAngle(box, end) - from, 360.0);
    if (m_dc.clockwise) {
        if (sweep >= 0)
            sweep -= 360;
    } else if (sweep <= 0) {
        sweep += 360;
    }
    QPainterPath path;
    switch (kind) {
    case ArcKind::ArcTo:
        if (m_inPath) {
            if (m_path.elementCount() <= kMaxShapePoints * 4)
                m_path.arcTo(box, from, sweep); // continues the figure with a line to the arc
            m_dc.position = m_path.currentPosition();
            return;
        }
        path.moveTo(m_dc.position);
        path.arcTo(box, from, sweep);
        m_dc.position = path.currentPosition();
        stroke(path);
        return;
    case ArcKind::Arc:
        path.arcMoveTo(box, from);
        path.arcTo(box, from, sweep);
        stroke(path);
        return;
    case ArcKind::Chord:
        path.arcMoveTo(box, from);
        path.arcTo(box, from, sweep);
        path.closeSubpath();
        fillAndStroke(path);
        return;
    case ArcKind::Pie:
        path.moveTo(box.center());
        path.arcTo(box, from, sweep);
        path.closeSubpath();
        fillAndStroke(path);
        return;
    }
}

void Player::angleArc(QPointF centre, double radius, double startAngle, double sweepAngle)
{
    if (!std::isfinite(radius) || !std::isfinite(startAngle) || !std::isfinite(sweepAngle))
        return;
    const double r = std::abs(radius);
    const QRectF box(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
    const double from = std::fmod(startAngle, 360.0);
    const double sweep = std::clamp(sweepAngle, -360.0, 360.0); // more turns draw the same
    if (m_inPath) {
        if (m_path.elementCount() <= kMaxShapePoints * 4)
            m_path.arcTo(box, from, sweep);
        m_dc.position = m_path.currentPosition();
        return;
    }
    QPainterPath path(m_dc.position);
    path.arcTo(box, from, sweep);
    m_dc.position = path.currentPosition();
    stroke(path);
}

void Player::textOut(QPointF reference, const QString& text, unsigned options, const QRectF& rect)
{
    finish();
    const QTransform map = logicalToImage();
    if (m_dc.textAlign & TA_UPDATECP)
        reference = m_dc.position;

    // Text is never mirrored or stretched by the mapping: only its size follows the y scale.
    const Font& logical = m_dc.font;
    const double scale = std::hypot(map.m12(), map.m22());
    double pixels = std::abs(logical.height) * scale;
    if (logical.height > 0)
        pixels *= 0.85; // a cell height holds the internal leading too
    if (logical.height == 0)
        pixels = 16;
    QFont font(logical.face.isEmpty() ? QStringLiteral("Sans Serif") : logical.face);
    // No real picture writes text larger than its frame; a hostile size must not reach the
    // font engine.
    font.setPixelSize(int(std::clamp(pixels, 1.0, 4096.0)));
    // Weight 0 means the default, normal.
    font.setWeight(QFont::Weight(logical.weight <= 0 ? 400 : std::clamp(logical.weight, 100, 900)));
    font.setItalic(logical.italic);
    font.setUnderline(logical.underline);
    font.setStrikeOut(logical.strikeOut);
    const QFontMetricsF metrics(font);
    const double width = metrics.horizontalAdvance(text);
    const auto moveOn = [&] {
        if (m_dc.textAlign & TA_UPDATECP)
            m_dc.position = reference + QPointF(width / std::max(1e-9, std::abs(map.m11())), 0);
    };

    double dx = 0;
    if ((m_dc.textAlign & TA_CENTER) == TA_CENTER)
        dx = -width / 2;
    else if (m_dc.textAlign & TA_RIGHT)
        dx = -width;
    double dy = metrics.ascent(); // top
    if ((m_dc.textAlign & TA_BASELINE) == TA_BASELINE)
        dy = 0;
    else if (m_dc.textAlign & TA_BOTTOM)
        dy = -metrics.descent();

    QTransform place;
    place.translate(map.map(reference).x(), map.map(reference).y());
    place.rotate(-logical.escapement / 10.0);
    // Text that falls wholly outside what is drawn is not shaped or drawn.
    const QRectF box(dx, dy - metrics.ascent(), width, metrics.height());
    const QRectF device(0, 0, m_painter.device()->width(), m_painter.device()->height());
    if (!place.mapRect(box).intersects(device)) {
        moveOn();
        return;
    }
    // Within a path the glyphs' outlines join the path (in logical units, as the rest of it)
    // instead of being drawn; no background is filled.
    if (m_inPath) {
        bool invertible = false;
        const QTransform toLogical = map.inverted(&invertible);
        if (invertible) {
            QPainterPath glyphs;
            glyphs.addText(QPointF(dx, dy), font, text);
            glyphs = toLogical.map(place.map(glyphs));
            if (m_path.elementCount() + glyphs.elementCount() <= kMaxShapePoints * 4)
                m_path.addPath(glyphs);
        }
        moveOn();
        return;
    }

    applyClip();
    m_painter.save();
    if (options & (ETO_OPAQUE | ETO_CLIPPED)) {
        if (options & ETO_OPAQUE) {
            m_painter.setTransform(map);
            m_painter.fillRect(rect.normalized(), m_dc.bkColour);
        }
        if (options & ETO_CLIPPED) {
            m_painter.setTransform(QTransform());
            m_painter.setClipRect(map.mapRect(rect.normalized()),
                                  m_dc.clip ? Qt::IntersectClip : Qt::ReplaceClip);
        }
    }
    m_painter.setTransform(place);
    m_painter.setFont(font);
    if (m_dc.bkOpaque && !(options & ETO_OPAQUE))
        m_painter.fillRect(QRectF(dx, dy - metrics.ascent(), width, metrics.height()),
                           m_dc.bkColour);
    m_painter.setPen(m_dc.textColour);
    m_painter.drawText(QPointF(dx, dy), text);
    m_painter.restore();
    moveOn();
}

void Player::stretchDib(const QRectF& destination, const QImage& image, const QRectF& source,
                        unsigned rop)
{
    // A transparent bitmap comes as a mask ORed in and the picture ANDed over it at the same
    // place. With no background here to combine with, the pair is drawn as one picture whose
    // opacity is the mask's lightness.
    if (rop == SRCPAINT && !image.isNull()) {
        finish();
        m_pendingMask = PendingMask{destination, image, source};
        return;
    }
    if (rop == SRCAND && m_pendingMask && m_pendingMask->destination == destination &&
        m_pendingMask->image.size() == image.size()) {
        const QImage mask = m_pendingMask->image.convertToFormat(QImage::Format_RGB32);
        QImage combined = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < combined.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(combined.scanLine(y));
            const auto* alpha = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
            for (int x = 0; x < combined.width(); ++x)
                line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), qGray(alpha[x]));
        }
        m_pendingMask.reset();
        drawBitmap(destination, combined, source, SRCCOPY);
        return;
    }
    finish();
    drawBitmap(destination, image, source, rop);
}

void Player::gradientRect(const QRectF& rect, QColor from, QColor to, bool across)
{
    finish();
    applyClip();
    m_painter.setTransform(logicalToImage());
    // The colours run from the rectangle's first corner to its second, as given.
    QLinearGradient gradient(rect.topLeft(), across ? QPointF(rect.right(), rect.top())
                                                    : QPointF(rect.left(), rect.bottom()));
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    m_painter.fillRect(rect.normalized(), gradient);
}

void Player::gradientTriangle(const QPolygonF& corners, const QList<QColor>& colours)
{
    finish();
    if (corners.size() != 3 || colours.size() != 3)
        return;
    const QPolygonF image = logicalToImage().map(corners);
    const QRectF device(0, 0, m_painter.device()->width(), m_painter.device()->height());
    const QRect covered = image.boundingRect().intersected(device).toAlignedRect();
    const QPointF a = image[0];
    const QPointF b = image[1];
    const QPointF c = image[2];
    const double area = (b.x() - a.x()) * (c.y() - a.y()) - (c.x() - a.x()) * (b.y() - a.y());
    if (covered.isEmpty() || !std::isfinite(area) || std::abs(area) < 1e-6)
        return;

    // Each pixel mixes the corners' colours by its barycentric weights (clamped at the edges,
    // where antialiasing reaches just outside). A large triangle is shaded at a bounded size
    // and stretched: the colours change smoothly, so nothing shows.
    const int w = std::min(covered.width(), kMaxShadingSide);
    const int h = std::min(covered.height(), kMaxShadingSide);
    QImage shade(w, h, QImage::Format_RGB32);
    if (shade.isNull())
        return;
    const double sx = double(covered.width()) / w;
    const double sy = double(covered.height()) / h;
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(shade.scanLine(y));
        const double py = covered.top() + (y + 0.5) * sy;
        for (int x = 0; x < w; ++x) {
            const double px = covered.left() + (x + 0.5) * sx;
            double wa = ((b.x() - px) * (c.y() - py) - (c.x() - px) * (b.y() - py)) / area;
            double wb = ((c.x() - px) * (a.y() - py) - (a.x() - px) * (c.y() - py)) / area;
            double wc = 1 - wa - wb;
            wa = std::max(wa, 0.0);
            wb = std::max(wb, 0.0);
            wc = std::max(wc, 0.0);
            const double sum = std::max(wa + wb + wc, 1e-12);
            const auto mix = [&](int ca, int cb, int cc) {
                return std::clamp(int(std::lround((wa * ca + wb * cb + wc * cc) / sum)), 0, 255);
            };
            line[x] = qRgb(mix(colours[0].red(), colours[1].red(), colours[2].red()),
                           mix(colours[0].green(), colours[1].green(), colours[2].green()),
                           mix(colours[0].blue(), colours[1].blue(), colours[2].blue()));
        }
    }
    QBrush brush(shade);
    brush.setTransform(QTransform::fromScale(sx, sy) *
                       QTransform::fromTranslate(covered.left(), covered.top()));
    applyClip(); // draws in image pixels
    QPainterPath path;
    path.addPolygon(image);
    path.closeSubpath();
    m_painter.fillPath(path, brush);
}

void Player::alphaBlend(const QRectF& destination, const QImage& image, const QRectF& source,
                        int constantAlpha)
{
    finish();
    if (image.isNull())
        return;
    m_painter.save();
    m_painter.setOpacity(std::clamp(constantAlpha, 0, 255) / 255.0);
    drawBitmap(destination, image, source, SRCCOPY);
    m_painter.restore();
}

void Player::finish()
{
    if (!m_pendingMask)
        return;
    const PendingMask mask = *m_pendingMask;
    m_pendingMask.reset();
    drawBitmap(mask.destination, mask.image, mask.source, SRCPAINT);
}

void Player::drawBitmap(const QRectF& destination, const QImage& image, const QRectF& source,
                        unsigned rop)
{
    applyClip();
    const QTransform map = logicalToImage();
    m_painter.setTransform(map);
    const QRectF target = destination.normalized();
    switch (rop) {
    case BLACKNESS:
        m_painter.fillRect(target, Qt::black);
        return;
    case WHITENESS:
        m_painter.fillRect(target, Qt::white);
        return;
    case SRCCOPY:
    case SRCPAINT:
    case SRCAND:
        break;
    default:
        rasterBitmap(destination, image, source, ropTable(rop));
        return;
    }
    if (image.isNull())
        return;
    // Negative extents mirror the bitmap.
    QImage drawn = image.mirrored(destination.width() < 0, destination.height() < 0);
    // A picture has no background under it to combine with: where a combining bitmap would
    // leave what lies below unchanged (black for OR, white for AND), it draws nothing. That
    // keeps the usual mask-then-image pair of a transparent bitmap right.
    if (rop == SRCPAINT)
        drawn = withoutPixels(drawn, qRgb(0, 0, 0));
    else if (rop == SRCAND)
        drawn = withoutPixels(drawn, qRgb(255, 255, 255));
    QRectF from = source.normalized();
    if (from.isEmpty())
        from = drawn.rect();
    m_painter.save();
    // Bitmaps stretch by repeating pixels, as the records' default stretch mode does.
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (rop == SRCAND)
        m_painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    else if (rop == SRCPAINT)
        m_painter.setCompositionMode(QPainter::CompositionMode_Lighten);
    m_painter.drawImage(target, drawn, from);
    m_painter.restore();
}

} // namespace vorn::gdi
