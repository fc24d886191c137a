// The EMF+ records of a file that carries nothing else to draw.

#include "wallpaper/emfplus_player.h"

#include "wallpaper/gdi_player.h"
#include "wallpaper/record_types.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <optional>

namespace vorn::metafile
{

// Reads the drawing records packed inside a metafile's comment records and paints them through
// QPainter. A comment that passes the identifier test is walked record by record; the dispatcher
// either changes state kept from one comment to the next (object table, world and page transforms,
// clip, saved states) or builds a path and hands it to the fill or stroke helper. Those helpers
// look up the brush or pen, apply the clip in image pixels, then paint under the combined
// transform. The header record has to come first: until it marks the file as not dual, other
// records are ignored. Objects likewise have to be stored before a drawing record names them by
// number.
bool PlusPlayer::carries(const View& comment)
{
    // The data size at 8 counts the identifier at 12, so at least 4 bytes are needed before the
    // identifier means anything.
    return comment.u32(8) >= 4 && comment.u32(12) == kEmfPlusId;
}

// Walks the records from offset 16, just past the identifier. A malformed record ends this comment
// quietly and still returns true, keeping what was drawn before it; false means only that the
// budget ran out.
bool PlusPlayer::play(const View& comment, const Budget& budget)
{
    // A GetDC lets plain records draw only until the next EMF+ comment, so the permission lapses
    // here, before any record can grant it again.
    m_afterGetDc = false;
    // The end is the smaller of the declared and the real size. The sum is done in 64 bits so that
    // a huge declared size cannot wrap.
    const qsizetype end = std::min<qint64>(12 + qint64(comment.u32(8)), comment.size());
    int played = 0;
    for (qsizetype at = 16; at + 12 <= end;) {
        const quint16 type = comment.u16(at);
        const quint16 flags = comment.u16(at + 2);
        const qint64 size = comment.u32(at + 4);
        const qint64 dataSize = comment.u32(at + 8);
        // A size of at least 12 guarantees that the loop advances, and the data must fit inside
        // its own record. With size 16 and data size 4, the data starts at +12 and the next record
        // at +16.
        if (size < 12 || size > end - at || dataSize > size - 12)
            break;
        // The budget is asked at the 32nd, 64th, 96th record and so on, which keeps the check
        // cheap for long runs of small records.
        if ((++played & 31) == 0 && budget.spent())
            return false;
        record(type, flags, comment.sub(at + 12, qsizetype(dataSize)));
        at += qsizetype(size);
    }
    return true;
}

bool PlusPlayer::finite(std::initializer_list<double> values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// Reads six floats in QTransform's order: m11, m12, m21, m22, dx, dy. The overrun test comes after
// the reads, so a record too short for all six gives no matrix instead of a partly filled one.
std::optional<QTransform> PlusPlayer::matrix(const View& d, qsizetype at)
{
    const QTransform m(d.f32(at), d.f32(at + 4), d.f32(at + 8), d.f32(at + 12), d.f32(at + 16),
                       d.f32(at + 20));
    if (d.overrun() || !finite({m.m11(), m.m12(), m.m21(), m.m22(), m.dx(), m.dy()}))
        return std::nullopt;
    return m;
}

QBrush PlusPlayer::brushAt(const View& d, qsizetype at)
{
    switch (d.u32(at + 4)) {
    case 0:
        return QBrush(argb(d.u32(at + 8)));
    case 1:
        return QBrush(argb(d.u32(at + 12)));
    case 3:
        return QBrush(argb(d.u32(at + 16)));
    case 4: {
        const QRectF rect(d.f32(at + 16), d.f32(at + 20), d.f32(at + 24), d.f32(at + 28));
        // A gradient cannot be placed on a rectangle that is not finite, so the first colour is
        // used as a solid fill.
        if (!finite({rect.x(), rect.y(), rect.width(), rect.height()}))
            return QBrush(argb(d.u32(at + 32)));
        // The gradient line follows the rectangle's top edge, so the colour varies with x alone
        // until a brush transform turns it. Outside the rectangle the two colours repeat.
        QLinearGradient gradient(rect.topLeft(), QPointF(rect.right(), rect.top()));
        gradient.setColorAt(0, argb(d.u32(at + 32)));
        gradient.setColorAt(1, argb(d.u32(at + 36)));
        gradient.setSpread(QGradient::RepeatSpread);
        QBrush brush(gradient);
        // The matrix is present only when this bit is set. If it cannot be read, the brush keeps
        // the plain horizontal gradient.
        if (d.u32(at + 8) & 0x02) // its own transform
            if (const auto m = matrix(d, at + 48))
                brush.setTransform(*m);
        return brush;
    }
    // Other brush types become plain gray, so the shape still appears.
    default:
        return QBrush(Qt::gray);
    }
}

// Decodes a pen whose optional fields are packed in flag-bit order from offset 20, with its brush
// right after the last one. Each field present must move the position on, even when its value is
// not used, or the brush is read from the wrong place. With flags 0x22 the start cap is at 20, the
// dash style at 24 and the brush at 28.
QPen PlusPlayer::penAt(const View& d)
{
    const quint32 flags = d.u32(8);
    const double width = d.f32(16);
    qsizetype at = 20;
    QPen pen;
    // A negative width counts by its size. A width that is not finite becomes 0, which Qt draws as
    // a line one pixel wide whatever the transform.
    pen.setWidthF(std::isfinite(width) ? std::clamp(std::abs(width), 0.0, 1e9) : 0.0);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    if (flags & 0x01)
        at += 24;
    const auto cap = [](quint32 value) {
        return value == 1 ? Qt::SquareCap : value == 2 ? Qt::RoundCap : Qt::FlatCap;
    };
    // QPen has a single cap style for both ends, so the start cap serves for both and the end cap
    // below is only stepped over.
    if (flags & 0x02) {
        pen.setCapStyle(cap(d.u32(at)));
        at += 4;
    }
    if (flags & 0x04)
        at += 4;
    if (flags & 0x08) {
        const quint32 join = d.u32(at);
        pen.setJoinStyle(join == 1 ? Qt::BevelJoin : join == 2 ? Qt::RoundJoin : Qt::MiterJoin);
        at += 4;
    }
    if (flags & 0x10) {
        const double limit = d.f32(at);
        if (std::isfinite(limit))
            pen.setMiterLimit(std::clamp(limit, 1.0, 100.0));
        at += 4;
    }
    quint32 style = 0;
    if (flags & 0x20) {
        style = d.u32(at);
        at += 4;
    }
    if (flags & 0x40)
        at += 4;
    if (flags & 0x80)
        at += 4;
    QList<qreal> dashes;
    if (flags & 0x100) {
        const quint32 count = d.u32(at);
        // At most 16 dash lengths are kept, but the position moves past the whole array: a count
        // of 20 advances it by 4 + 20 * 4 = 84 bytes. The limit on the count keeps that sum small
        // for absurd values.
        for (quint32 i = 0; i < count && i < 16; ++i) {
            const double length = d.f32(at + 4 + qsizetype(i) * 4);
            if (std::isfinite(length))
                dashes << std::clamp(length, 1e-3, 1e6);
        }
        at += 4 + qsizetype(std::min<quint32>(count, 1u << 20)) * 4;
    }
    if (flags & 0x200)
        at += 4;
    if (flags & 0x400)
        at += 4 + qsizetype(std::min<quint32>(d.u32(at), 1u << 20)) * 4;
    // These two fields are a byte length followed by that many bytes, unlike the array before
    // them, whose count is of 4-byte items.
    if (flags & 0x800)
        at += 4 + qsizetype(std::min<quint32>(d.u32(at), 1u << 24));
    if (flags & 0x1000)
        at += 4 + qsizetype(std::min<quint32>(d.u32(at), 1u << 24));
    switch (style) {
    case 1:
        pen.setStyle(Qt::DashLine);
        break;
    case 2:
        pen.setStyle(Qt::DotLine);
        break;
    case 3:
        pen.setStyle(Qt::DashDotLine);
        break;
    case 4:
        pen.setStyle(Qt::DashDotDotLine);
        break;
    case 5:
        // Qt's dash pattern is made of dash and gap pairs, so an odd or empty list is not used and
        // the line stays solid. A length dropped above for not being finite can make the list odd.
        if (dashes.size() >= 2 && dashes.size() % 2 == 0)
            pen.setDashPattern(dashes);
        break;
    default:
        break;
    }
    pen.setBrush(brushAt(d, at));
    return pen;
}

// Gives either all the points or none: an empty polygon stands for a zero or excessive count, data
// that is too short, relative points, or a single coordinate that is not finite. Callers need only
// test for emptiness.
QPolygonF PlusPlayer::pointsAt(const View& d, qsizetype at, qint64 count, quint32 flags)
{
    QPolygonF points;
    const qsizetype each = (flags & 0x4000) ? 4 : 8;
    // The count is limited before it is multiplied, so the byte length passed to the bounds check
    // cannot overflow.
    if ((flags & 0x0800) || count <= 0 || count > gdi::kMaxShapePoints ||
        !d.has(at, qsizetype(count) * each))
        return points;
    points.reserve(qsizetype(count));
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype p = at + i * each;
        const QPointF point =
            each == 4 ? QPointF(d.i16(p), d.i16(p + 2)) : QPointF(d.f32(p), d.f32(p + 4));
        if (!finite({point.x(), point.y()}))
            return {};
        points << point;
    }
    return points;
}

// The four values are x, y, width and height, not two corners. A float rectangle with a value that
// is not finite becomes a null one.
QRectF PlusPlayer::rectAt(const View& d, qsizetype at, quint32 flags)
{
    if (flags & 0x4000)
        return QRectF(d.i16(at), d.i16(at + 2), d.i16(at + 4), d.i16(at + 6));
    const QRectF rect(d.f32(at), d.f32(at + 4), d.f32(at + 8), d.f32(at + 12));
    return finite({rect.x(), rect.y(), rect.width(), rect.height()}) ? rect : QRectF();
}

// Reads a path object: count at 4, its own flags at 8, points from 12, then one type byte per
// point. With 4 compressed points the types start at 12 + 4 * 4 = 28.
QPainterPath PlusPlayer::pathAt(const View& d)
{
    const qint64 count = d.u32(4);
    const quint32 flags = d.u32(8);
    const QPolygonF points = pointsAt(d, 12, count, flags);
    const qsizetype typesAt = 12 + points.size() * ((flags & 0x4000) ? 4 : 8);
    QPainterPath path;
    if (points.isEmpty() || !d.has(typesAt, points.size()))
        return path;
    for (qsizetype i = 0; i < points.size(); ++i) {
        const quint8 type = d.u8(typesAt + i);
        const bool started = path.elementCount() > 0;
        // The low three bits are the point's type: 0 starts a figure, 3 belongs to a Bézier curve,
        // and the rest are lines. A curve takes this point and the next two; if fewer remain, the
        // point becomes a line. A path that does not open with a start point gets one here.
        if ((type & 0x07) == 3 && i + 2 < points.size() && started) {
            path.cubicTo(points[i], points[i + 1], points[i + 2]);
            i += 2;
        } else if ((type & 0x07) == 0 || !started) {
            path.moveTo(points[i]);
        } else {
            path.lineTo(points[i]);
        }
        // After a curve the index has moved to its last point, so the closing bit is read from
        // there. Types 0, 3, 3, 0x83 give a move, one curve and a close.
        if (d.u8(typesAt + i) & 0x80)
            path.closeSubpath();
    }
    return path;
}

QPainterPath PlusPlayer::arcPath(const QRectF& rect, double start, double sweep, bool pie)
{
    QPainterPath path;
    if (!finite({start, sweep}) || rect.isEmpty())
        return path;
    // QPainterPath's angles run counter-clockwise and are the ellipse's parameter.
    const auto parameter = [&rect](double degrees) {
        const double a = qDegreesToRadians(std::fmod(degrees, 360.0));
        return qRadiansToDegrees(
            std::atan2(rect.width() * std::sin(a), rect.height() * std::cos(a)));
    };
    const double from = parameter(start);
    // The converted angles lie between -180 and 180, so their difference can come out with the
    // wrong sign; a full turn is added or taken away to match the sweep. On a circle, start 90 and
    // sweep 180 give -90 - 90 = -180, corrected to 180. Sweeps of 360 or more become one full
    // turn, as their ends would otherwise meet at a smaller span.
    double span = std::fmod(parameter(start + sweep) - from, 360.0);
    if (std::abs(sweep) >= 360)
        span = sweep > 0 ? 360 : -360;
    else if (sweep >= 0 && span < 0)
        span += 360;
    else if (sweep < 0 && span > 0)
        span -= 360;
    // A pie starts at the centre, so that arcTo draws the first radius by itself and closing adds
    // the second. An open arc must move to its own start, or a stray line would lead to it.
    if (pie)
        path.moveTo(rect.center());
    else
        path.arcMoveTo(rect, -from);
    path.arcTo(rect, -from, -span);
    if (pie)
        path.closeSubpath();
    return path;
}

// Builds the whole mapping from world units to image pixels. QTransform products apply from left
// to right: world, then page scale, then device to image. The unit is held in inches, with 0
// meaning no conversion; at 96 dots per inch a point is 96 / 72 = 1.33 pixels.
QTransform PlusPlayer::toImage() const
{
    // Page units in device pixels: pixels, points, inches, document units, millimetres.
    double unit = 1;
    switch (m_pageUnit) {
    case 3:
        unit = 1.0 / 72;
        break;
    case 4:
        unit = 1;
        break;
    case 5:
        unit = 1.0 / 300;
        break;
    case 6:
        unit = 1 / 25.4;
        break;
    default:
        unit = 0; // pixels
        break;
    }
    const double sx = (unit ? unit * m_dpi.width() : 1) * m_pageScale;
    const double sy = (unit ? unit * m_dpi.height() : 1) * m_pageScale;
    return m_world * QTransform::fromScale(sx, sy) * m_deviceToImage;
}

// The one place where object numbers from the file are checked: a number of 64 or more, or a slot
// holding another kind, gives null. The pointer refers to the table itself, so storing a new
// object in that slot changes what it points to.
const PlusPlayer::Object* PlusPlayer::object(quint32 id, Kind kind) const
{
    if (id >= kObjects || m_objects[id].kind != kind)
        return nullptr;
    return &m_objects[id];
}

std::optional<QBrush> PlusPlayer::brushOf(quint16 flags, quint32 id) const
{
    if (flags & 0x8000)
        return QBrush(argb(id));
    if (const Object* o = object(id, Kind::Brush))
        return o->brush;
    return std::nullopt;
}

// Clipping comes before the transform is set, because the clip is in image pixels and applying it
// resets the transform. The save and restore pair keeps both from reaching later drawing.
void PlusPlayer::fill(const QPainterPath& path, const std::optional<QBrush>& brush)
{
    if (!brush || path.isEmpty())
        return;
    m_painter.save();
    clip();
    m_painter.setTransform(toImage());
    m_painter.fillPath(path, *brush);
    m_painter.restore();
}

void PlusPlayer::draw(const QPainterPath& path, quint32 penId)
{
    const Object* o = object(penId, Kind::Pen);
    if (!o || path.isEmpty())
        return;
    m_painter.save();
    clip();
    m_painter.setTransform(toImage());
    // drawPath also fills with the current brush, so it is cleared to leave only the stroke.
    m_painter.setBrush(Qt::NoBrush);
    m_painter.setPen(o->pen);
    m_painter.drawPath(path);
    m_painter.restore();
}

void PlusPlayer::clip()
{
    if (!m_clip)
        return;
    m_painter.resetTransform();
    // Intersecting keeps any clip the painter already had, instead of replacing it.
    m_painter.setClipPath(*m_clip, Qt::IntersectClip);
}

// The shape is mapped to image pixels at once, so later changes of the world or page transform do
// not move a clip already set.
void PlusPlayer::combineClip(const QPainterPath& shape, int mode)
{
    const QPainterPath path = toImage().map(shape);
    if (mode == 0 || (mode == 1 && !m_clip)) {
        m_clip = path;
        return;
    }
    // With no clip set, the whole image stands for the current one. Excluding a shape then leaves
    // the image minus that shape.
    QPainterPath everything;
    everything.addRect(QRectF(0, 0, m_painter.device()->width(), m_painter.device()->height()));
    const QPainterPath current = m_clip ? *m_clip : everything;
    // Path set operations grow costly with the number of elements, hence the limit. Past it, modes
    // other than intersect leave the clip as it was.
    if (current.elementCount() + path.elementCount() > 4096) {
        if (mode == 1)
            m_clip = path;
        return;
    }
    switch (mode) {
    case 1:
        m_clip = current.intersected(path);
        break;
    case 2:
        m_clip = current.united(path);
        break;
    case 3:
        m_clip = current.united(path).subtracted(current.intersected(path));
        break;
    case 4:
        m_clip = current.subtracted(path);
        break;
    case 5:
        m_clip = path.subtracted(current);
        break;
    default:
        break;
    }
}

// With a world scale of 2 and a translation by 10, the origin lands at 20 when the translation is
// put before, and at 10 when it is appended.
void PlusPlayer::transform(const QTransform& m, quint16 flags)
{
    // Appended (0x2000) applies after the current transform, else before it.
    m_world = (flags & 0x2000) ? m_world * m : m * m_world;
}

// Carries out one record; d holds only its data, without the 12-byte header. The low byte of the
// flags is often an object number, while the upper bits change meaning with the record type.
void PlusPlayer::record(quint16 type, quint16 flags, const View& d)
{
    if (type == emfplus::Header) { // header: the dual flag, the reference's dots per inch
        m_plusOnly = !(flags & 0x0001);
        // Both values must lie between 1 and 99999, else the earlier resolution stays, which is 96
        // at the start.
        if (d.u32(8) > 0 && d.u32(12) > 0 && d.u32(8) < 100000 && d.u32(12) < 100000)
            m_dpi = QSizeF(d.u32(8), d.u32(12));
        return;
    }
    // This also drops records that come before any header, since the flag starts out false.
    if (!m_plusOnly)
        return;
    switch (type) {
    case emfplus::GetDc: // GetDC: plain records follow
        m_afterGetDc = true;
        break;
    case emfplus::Object: { // object: id, kind; continued objects (too large for one) are skipped
        const quint32 id = flags & 0xff;
        if (id >= kObjects || (flags & 0x8000))
            break;
        // A fresh object replaces the slot entirely. A kind not handled here is stored as None, so
        // later records cannot draw with what the slot held before.
        Object o;
        switch ((flags >> 8) & 0x7f) {
        case 1:
            o.kind = Kind::Brush;
            o.brush = brushAt(d, 0);
            break;
        case 2:
            o.kind = Kind::Pen;
            o.pen = penAt(d);
            break;
        case 3: {
            // Paths alive at once hold no more points than one shape may have.
            qsizetype alive = 0;
            // The slot being replaced is left out of the sum, as its old path is about to go.
            for (int i = 0; i < kObjects; ++i)
                if (quint32(i) != id)
                    alive += m_objects[i].path.elementCount();
            o.kind = Kind::Path;
            o.path = pathAt(d);
            // Over the limit the slot still becomes a path, but an empty one, which the fill and
            // stroke helpers skip.
            if (alive + o.path.elementCount() > gdi::kMaxShapePoints)
                o.path = QPainterPath();
            break;
        }
        default:
            break;
        }
        m_objects[id] = o;
        break;
    }
    case emfplus::Clear: { // clear
        m_painter.save();
        m_painter.resetTransform();
        // Source mode writes the colour with its alpha instead of blending, so a transparent
        // colour really empties the image.
        m_painter.setCompositionMode(QPainter::CompositionMode_Source);
        m_painter.fillRect(QRect(0, 0, m_painter.device()->width(), m_painter.device()->height()),
                           argb(d.u32(0)));
        m_painter.restore();
        break;
    }
    case emfplus::FillRects:   // fill rectangles: brush, count, rectangles
    case emfplus::DrawRects: { // draw rectangles: count, rectangles
        const bool filled = type == emfplus::FillRects;
        // The filled form has a 4-byte brush field in front, which shifts the count and the
        // rectangles by 4.
        const qsizetype at = filled ? 8 : 4;
        const qint64 count = d.u32(filled ? 4 : 0);
        const qsizetype each = (flags & 0x4000) ? 8 : 16;
        if (count > gdi::kMaxShapePoints || !d.has(at, qsizetype(count) * each))
            break;
        QPainterPath path;
        for (qsizetype i = 0; i < count; ++i)
            path.addRect(rectAt(d, at + i * each, flags));
        if (filled)
            fill(path, brushOf(flags, d.u32(0)));
        else
            draw(path, flags & 0xff);
        break;
    }
    case emfplus::FillPolygon: { // fill polygon: brush, count, points
        QPainterPath path;
        path.addPolygon(pointsAt(d, 8, d.u32(4), flags));
        path.closeSubpath();
        fill(path, brushOf(flags, d.u32(0)));
        break;
    }
    case emfplus::DrawLines: { // draw lines: count, points; closed when 0x2000
        const QPolygonF points = pointsAt(d, 4, d.u32(0), flags);
        QPainterPath path;
        path.addPolygon(points);
        if (flags & 0x2000)
            path.closeSubpath();
        draw(path, flags & 0xff);
        break;
    }
    case emfplus::FillEllipse:   // fill ellipse: brush, rectangle
    case emfplus::DrawEllipse: { // draw ellipse: rectangle
        QPainterPath path;
        path.addEllipse(rectAt(d, type == emfplus::FillEllipse ? 4 : 0, flags));
        if (type == emfplus::FillEllipse)
            fill(path, brushOf(flags, d.u32(0)));
        else
            draw(path, flags & 0xff);
        break;
    }
    case emfplus::FillPie: // fill pie: brush, start and sweep angles, rectangle
        fill(arcPath(rectAt(d, 12, flags), d.f32(4), d.f32(8), true), brushOf(flags, d.u32(0)));
        break;
    case emfplus::DrawPie: // draw pie: start and sweep angles, rectangle
    case emfplus::DrawArc: // draw arc
        draw(arcPath(rectAt(d, 8, flags), d.f32(0), d.f32(4), type == emfplus::DrawPie),
             flags & 0xff);
        break;
    case emfplus::FillPath: // fill path: the path's id in the flags, then the brush
        if (const Object* o = object(flags & 0xff, Kind::Path))
            fill(o->path, brushOf(flags, d.u32(0)));
        break;
    case emfplus::DrawPath: // draw path: the path's id in the flags, then the pen's
        if (const Object* o = object(flags & 0xff, Kind::Path))
            draw(o->path, d.u32(0));
        break;
    case emfplus::Save: // save: the state's number
        // Past 1024 saved states further saves are ignored, which bounds the memory a file can
        // claim.
        if (m_saved.size() < kMaxSaved)
            m_saved.push_back({d.u32(0), m_world, m_pageUnit, m_pageScale, m_clip});
        break;
    case emfplus::Restore: { // restore the state of that number, and drop those saved after it
        const quint32 which = d.u32(0);
        // The search runs from the newest state back, so of two with the same number the later one
        // wins. With 1, 2 and 3 saved, restoring 2 leaves only 1. An unknown number changes
        // nothing.
        for (std::size_t i = m_saved.size(); i-- > 0;) {
            if (m_saved[i].number == which) {
                m_world = m_saved[i].world;
                m_pageUnit = m_saved[i].pageUnit;
                m_pageScale = m_saved[i].pageScale;
                m_clip = m_saved[i].clip;
                m_saved.resize(i);
                break;
            }
        }
        break;
    }
    case emfplus::SetWorldTransform: // set world transform
        // A matrix that cannot be read leaves the current transform in place.
        if (const auto m = matrix(d, 0))
            m_world = *m;
        break;
    case emfplus::ResetWorldTransform: // reset it
        m_world = QTransform();
        break;
    case emfplus::MultiplyWorldTransform: // multiply it
        if (const auto m = matrix(d, 0))
            transform(*m, flags);
        break;
    case emfplus::TranslateWorldTransform: { // translate
        const double dx = d.f32(0);
        const double dy = d.f32(4);
        if (finite({dx, dy}))
            transform(QTransform::fromTranslate(dx, dy), flags);
        break;
    }
    case emfplus::ScaleWorldTransform: { // scale
        const double sx = d.f32(0);
        const double sy = d.f32(4);
        if (finite({sx, sy}))
            transform(QTransform::fromScale(sx, sy), flags);
        break;
    }
    case emfplus::RotateWorldTransform: { // rotate, degrees
        const double angle = d.f32(0);
        if (finite({angle}))
            transform(QTransform().rotate(std::fmod(angle, 360.0)), flags);
        break;
    }
    case emfplus::SetPageTransform: { // page transform: the unit in the flags, then the scale
        const double scale = d.f32(0);
        m_pageUnit = flags & 0xff;
        // A scale of 0 would flatten the whole drawing to a point, so it is replaced by 1, as is
        // one that is not finite.
        m_pageScale = finite({scale}) && scale != 0 ? scale : 1;
        break;
    }
    case emfplus::ResetClip: // reset the clip
        m_clip.reset();
        break;
    case emfplus::SetClipRect: { // clip by a rectangle: the combination in the flags
        QPainterPath shape;
        // Zero flags make the rectangle read as floats, whatever the record's own flags say.
        // Normalizing turns a negative width or height into the same area with positive ones.
        shape.addRect(rectAt(d, 0, 0).normalized());
        combineClip(shape, (flags >> 8) & 0xf);
        break;
    }
    case emfplus::SetClipPath: // clip by a path object
        if (const Object* o = object(flags & 0xff, Kind::Path))
            combineClip(o->path, (flags >> 8) & 0xf);
        break;
    case emfplus::DrawBeziers: { // draw Béziers: count, points (a start, then three a curve)
        const QPolygonF points = pointsAt(d, 4, d.u32(0), flags);
        QPainterPath path;
        if (points.size() >= 4) {
            path.moveTo(points[0]);
            // Each curve starts where the last one ended, so 7 points give two curves, from i = 1
            // and i = 4. Leftover points that do not make up a full three are dropped.
            for (qsizetype i = 1; i + 2 < points.size(); i += 3)
                path.cubicTo(points[i], points[i + 1], points[i + 2]);
        }
        draw(path, flags & 0xff);
        break;
    }
    default:
        break; // text, images, regions and the rest are not drawn
    }
}

} // namespace vorn::metafile
