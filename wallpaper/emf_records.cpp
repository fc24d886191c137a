// The records of an enhanced metafile, by family: the device context, objects, shapes, paths
// and clipping, text, bitmaps and gradients. Each family plays the records it knows and says
// whether the record was one of them.

#include "wallpaper/emf_records.h"

#include "wallpaper/codepage.h"
#include "wallpaper/gdi_player.h"
#include "wallpaper/gdi_raster.h"
#include "wallpaper/record_types.h"

#include <algorithm>
#include <cmath>

namespace vorn::metafile
{

namespace
{

using gdi::Object;

QPolygonF emfPoints(const View& r, qsizetype at, qint64 count, bool wide)
{
    QPolygonF points;
    const qsizetype each = wide ? 8 : 4;
    if (count < 0 || count > gdi::kMaxShapePoints || !r.has(at, qsizetype(count) * each))
        return points;
    points.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype p = at + i * each;
        points << (wide ? QPointF(r.i32(p), r.i32(p + 4)) : QPointF(r.i16(p), r.i16(p + 2)));
    }
    return points;
}

// Polygon and polyline records: bounds, count, points.
QPolygonF emfPoly(const View& r, bool wide)
{
    return emfPoints(r, 28, r.u32(24), wide);
}

// Poly-polygon records: bounds, number of polygons, total points, counts, points.
QList<QPolygonF> emfPolyPoly(const View& r, bool wide)
{
    QList<QPolygonF> polygons;
    const qint64 count = r.u32(24);
    if (!r.has(32, qsizetype(std::min<qint64>(count, r.size())) * 4))
        return polygons;
    qsizetype at = 32 + qsizetype(count) * 4;
    qint64 total = 0;
    for (qint64 i = 0; i < count && !r.overrun(); ++i) {
        const qint64 points = r.u32(32 + qsizetype(i) * 4);
        total += points;
        if (total > gdi::kMaxShapePoints)
            return {};
        const QPolygonF polygon = emfPoints(r, at, points, wide);
        if (polygon.isEmpty())
            break;
        polygons << polygon;
        at += qsizetype(points) * (wide ? 8 : 4);
    }
    return polygons;
}

QImage emfBitmap(const View& r, qsizetype headerAt, qsizetype bitsAt, bool alpha = false)
{
    const quint32 offHeader = r.u32(headerAt);
    const quint32 header = r.u32(headerAt + 4);
    const quint32 offBits = r.u32(bitsAt);
    const quint32 bits = r.u32(bitsAt + 4);
    if (header == 0 || !r.has(offHeader, header) || !r.has(offBits, bits))
        return {};
    return gdi::decodeDib(r.bytes(offHeader, header) + r.bytes(offBits, bits), int(header), alpha);
}

// A region's rectangles in device units: its size at sizeAt, the region (a header of 32
// bytes, then the rectangles) at at.
QList<QRectF> emfRegion(const View& r, qsizetype sizeAt, qsizetype at)
{
    QList<QRectF> rects;
    const quint32 regionSize = r.u32(sizeAt);
    if (regionSize >= 32 && r.has(at, regionSize)) {
        const qint64 count = r.u32(at + 8);
        if (count <= gdi::kMaxShapePoints && r.has(at + 32, qsizetype(count) * 16))
            for (qsizetype i = 0; i < count; ++i)
                rects << emfRect(r, at + 32 + i * 16);
    }
    return rects;
}

// Mapping, colours, modes, saved states and the world transform.
bool playState(gdi::Player& player, quint32 type, const View& r)
{
    switch (type) {
    case emr::SetWindowExtEx:
        player.setWindowExt(QSizeF(r.i32(8), r.i32(12)));
        return true;
    case emr::SetWindowOrgEx:
        player.setWindowOrg(QPointF(r.i32(8), r.i32(12)));
        return true;
    case emr::SetViewportExtEx:
        player.setViewportExt(QSizeF(r.i32(8), r.i32(12)));
        return true;
    case emr::SetViewportOrgEx:
        player.setViewportOrg(QPointF(r.i32(8), r.i32(12)));
        return true;
    case emr::SetMapMode:
        player.setMapMode(r.i32(8));
        return true;
    case emr::SetBkMode:
        player.setBkMode(r.i32(8));
        return true;
    case emr::SetPolyFillMode:
        player.setPolyFillMode(r.i32(8));
        return true;
    case emr::SetTextAlign:
        player.setTextAlign(r.u32(8));
        return true;
    case emr::SetTextColor:
        player.setTextColour(gdi::colourRef(r.u32(8)));
        return true;
    case emr::SetBkColor:
        player.setBkColour(gdi::colourRef(r.u32(8)));
        return true;
    case emr::MoveToEx:
        player.moveTo(QPointF(r.i32(8), r.i32(12)));
        return true;
    case emr::SaveDc:
        player.saveDc();
        return true;
    case emr::RestoreDc:
        player.restoreDc(r.i32(8));
        return true;
    case emr::SetWorldTransform:
    case emr::ModifyWorldTransform: { // the transform, then the mode
        const QTransform xform(r.f32(8), r.f32(12), r.f32(16), r.f32(20), r.f32(24), r.f32(28));
        const bool finite = std::isfinite(xform.m11()) && std::isfinite(xform.m12()) &&
                            std::isfinite(xform.m21()) && std::isfinite(xform.m22()) &&
                            std::isfinite(xform.dx()) && std::isfinite(xform.dy());
        const int mode = type == emr::SetWorldTransform ? 4 : r.i32(32);
        if (finite || mode == 1)
            player.modifyWorldTransform(xform, mode);
        return true;
    }
    case emr::SetMiterLimit: { // a whole number, though some writers store a float
        const quint32 bits = r.u32(8);
        const double limit = bits < 0x10000 ? double(bits) : double(r.f32(8));
        if (std::isfinite(limit))
            player.setMiterLimit(limit);
        return true;
    }
    case emr::SetArcDirection:
        player.setArcDirection(r.i32(8));
        return true;
    case emr::SetRop2:
        player.setRop2(r.i32(8));
        return true;
    case emr::ScaleViewportExtEx: // x numerator, x denominator, y numerator, y denominator
        player.scaleViewportExt(r.i32(8), r.i32(12), r.i32(16), r.i32(20));
        return true;
    case emr::ScaleWindowExtEx:
        player.scaleWindowExt(r.i32(8), r.i32(12), r.i32(16), r.i32(20));
        return true;
    default:
        return false;
    }
}

// Pens, brushes and fonts: made, selected and deleted.
bool playObject(gdi::Player& player, quint32 type, const View& r)
{
    switch (type) {
    case emr::SelectObject: { // stock objects have the top bit set
        const quint32 handle = r.u32(8);
        if (handle & 0x80000000u)
            player.selectStockObject(handle & 0x7fffffffu);
        else
            player.selectObject(handle);
        return true;
    }
    case emr::DeleteObject:
        player.deleteObject(r.u32(8));
        return true;
    case emr::CreatePen: { // handle, style, width (a point), colour
        Object object;
        object.kind = Object::Kind::Pen;
        object.pen.style = r.u32(12);
        object.pen.width = r.i32(16);
        object.pen.colour = gdi::colourRef(r.u32(24));
        player.createObjectAt(r.u32(8), object);
        return true;
    }
    case emr::ExtCreatePen: { // handle, bitmap offsets and sizes, style, width, brush, colour
        Object object;
        object.kind = Object::Kind::Pen;
        object.pen.style = r.u32(28) & 0xf;
        object.pen.endsAndJoins = (r.u32(28) & 0x00010000u) ? r.u32(28) & 0xff00 : 0;
        object.pen.width = (r.u32(28) & 0x00010000u) ? double(r.u32(32)) : 0.0;
        object.pen.geometric = (r.u32(28) & 0x00010000u) != 0;
        object.pen.colour = gdi::colourRef(r.u32(40));
        // Its own dashes: a count (at most 16 are meant), then the lengths.
        if (object.pen.style == 7) {
            const quint32 count = r.u32(48);
            if (count <= 16 && r.has(52, qsizetype(count) * 4))
                for (quint32 i = 0; i < count; ++i)
                    object.pen.dashes << double(r.u32(52 + qsizetype(i) * 4));
        }
        if (r.u32(36) == 1) // a hollow brush draws no line
            object.pen.style = 5;
        player.createObjectAt(r.u32(8), object);
        return true;
    }
    case emr::CreateBrushIndirect: { // handle, style, colour, hatch
        Object object;
        object.kind = Object::Kind::Brush;
        object.brush.style = r.u32(12);
        object.brush.colour = gdi::colourRef(r.u32(16));
        object.brush.hatch = r.u32(20);
        player.createObjectAt(r.u32(8), object);
        return true;
    }
    case emr::CreateDibPatternBrushPt: { // handle, usage, bitmap header and bits
        Object object;
        object.kind = Object::Kind::Brush;
        object.brush.style = 5;
        object.brush.colour = Qt::gray;
        object.brush.pattern = emfBitmap(r, 16, 24);
        player.createObjectAt(r.u32(8), object);
        return true;
    }
    case emr::ExtCreateFontIndirectW: { // handle, then the logical font
        Object object;
        object.kind = Object::Kind::Font;
        object.font.height = r.i32(12);
        object.font.escapement = r.i32(20);
        object.font.weight = r.i32(28);
        object.font.italic = r.u8(32) != 0;
        object.font.underline = r.u8(33) != 0;
        object.font.strikeOut = r.u8(34) != 0;
        object.font.charset = r.u8(35);
        QString face = utf16(r, 40, 32);
        face.truncate(face.indexOf(QChar(0)) < 0 ? face.size() : face.indexOf(QChar(0)));
        object.font.face = face;
        player.createObjectAt(r.u32(8), object);
        return true;
    }
    case emr::SelectPalette:
    case emr::CreatePalette:
        return true;
    default:
        return false;
    }
}

// Lines, curves and closed shapes.
bool playShape(gdi::Player& player, quint32 type, const View& r)
{
    switch (type) {
    case emr::PolyBezier:
    case emr::PolyBezier16:
        player.polyBezier(emfPoly(r, type == emr::PolyBezier), false);
        return true;
    case emr::PolyBezierTo:
    case emr::PolyBezierTo16:
        player.polyBezier(emfPoly(r, type == emr::PolyBezierTo), true);
        return true;
    case emr::Polygon:
    case emr::Polygon16:
        player.polygon(emfPoly(r, type == emr::Polygon));
        return true;
    case emr::Polyline:
    case emr::Polyline16:
        player.polyline(emfPoly(r, type == emr::Polyline));
        return true;
    case emr::PolylineTo:
    case emr::PolylineTo16:
        player.polylineTo(emfPoly(r, type == emr::PolylineTo));
        return true;
    case emr::PolyPolyline:
    case emr::PolyPolyline16:
        player.polyPolyline(emfPolyPoly(r, type == emr::PolyPolyline));
        return true;
    case emr::PolyPolygon:
    case emr::PolyPolygon16:
        player.polyPolygon(emfPolyPoly(r, type == emr::PolyPolygon));
        return true;
    case emr::LineTo:
        player.lineTo(QPointF(r.i32(8), r.i32(12)));
        return true;
    case emr::Ellipse:
        player.ellipse(emfRect(r, 8));
        return true;
    case emr::Arc: // box, start, end
    case emr::Chord:
    case emr::Pie:
    case emr::ArcTo: {
        const auto kind = type == emr::Arc     ? gdi::Player::ArcKind::Arc
                          : type == emr::Chord ? gdi::Player::ArcKind::Chord
                          : type == emr::Pie   ? gdi::Player::ArcKind::Pie
                                               : gdi::Player::ArcKind::ArcTo;
        player.arc(emfRect(r, 8), QPointF(r.i32(24), r.i32(28)), QPointF(r.i32(32), r.i32(36)),
                   kind);
        return true;
    }
    case emr::AngleArc: // centre, radius, start and sweep angles
        player.angleArc(QPointF(r.i32(8), r.i32(12)), r.u32(16), r.f32(20), r.f32(24));
        return true;
    case emr::Rectangle:
        player.rectangle(emfRect(r, 8));
        return true;
    case emr::RoundRect:
        player.roundRect(emfRect(r, 8), QSizeF(r.i32(24), r.i32(28)));
        return true;
    default:
        return false;
    }
}

// Paths and the clip.
bool playPathOrClip(gdi::Player& player, quint32 type, const View& r)
{
    switch (type) {
    case emr::BeginPath:
        player.beginPath();
        return true;
    case emr::EndPath:
        player.endPath();
        return true;
    case emr::CloseFigure:
        player.closeFigure();
        return true;
    case emr::FillPath:
        player.fillPath();
        return true;
    case emr::StrokeAndFillPath:
        player.strokeAndFillPath();
        return true;
    case emr::StrokePath:
        player.strokePath();
        return true;
    case emr::AbortPath:
        player.abortPath();
        return true;
    case emr::WidenPath:
        player.widenPath();
        return true;
    case emr::FlattenPath: // curves drawn as curves draw the same as their flattened lines
        return true;
    case emr::SelectClipPath: // the mode
        player.selectClipPath(r.i32(8));
        return true;
    case emr::IntersectClipRect:
        player.intersectClipRect(emfRect(r, 8));
        return true;
    case emr::ExcludeClipRect:
        player.excludeClipRect(emfRect(r, 8));
        return true;
    case emr::ExtSelectClipRgn: // region size, mode, region
        player.selectClipRegion(emfRegion(r, 8, 16), r.i32(12));
        return true;
    case emr::OffsetClipRgn:
        player.offsetClip(QPointF(r.i32(8), r.i32(12)));
        return true;
    case emr::FillRgn: // bounds, region size, brush, region
        player.deviceRegion(emfRegion(r, 24, 32), gdi::RegionUse::Fill, r.u32(28));
        return true;
    case emr::FrameRgn: // bounds, region size, brush, width, height, region
        player.deviceRegion(emfRegion(r, 24, 40), gdi::RegionUse::Frame, r.u32(28),
                            QSizeF(r.i32(32), r.i32(36)));
        return true;
    case emr::InvertRgn: // bounds, region size, region
        player.deviceRegion(emfRegion(r, 24, 28), gdi::RegionUse::Invert);
        return true;
    case emr::PaintRgn:
        player.deviceRegion(emfRegion(r, 24, 28), gdi::RegionUse::Paint);
        return true;
    default:
        return false;
    }
}

bool playText(gdi::Player& player, quint32 type, const View& r)
{
    switch (type) {
    case emr::ExtTextOutA:
    case emr::ExtTextOutW: { // bounds, mode, scales, then the text record
        const QPointF reference(r.i32(36), r.i32(40));
        const qint64 chars = r.u32(44);
        const quint32 offset = r.u32(48);
        const unsigned options = r.u32(52);
        const QRectF rect = emfRect(r, 56);
        const QString text =
            type == emr::ExtTextOutW
                ? utf16(r, offset, qsizetype(std::min<qint64>(chars, r.size())))
                : gdi::decodeText(r.bytes(offset, qsizetype(std::min<qint64>(chars, r.size()))),
                                  player.font().charset);
        player.textOut(reference, text, options, rect);
        return true;
    }
    default:
        return false;
    }
}

// Gradients: a record may hold a million shapes, so the budget is checked between them too.
void gradientFill(gdi::Player& player, const View& r, const Budget& budget)
{
    // Bounds, vertices, shapes, mode; the vertices, then the shapes.
    const qint64 vertices = r.u32(24);
    const qint64 shapes = r.u32(28);
    const quint32 mode = r.u32(32);
    const qint64 each = mode == 2 ? 12 : 8;
    if (vertices > gdi::kMaxShapePoints || shapes > gdi::kMaxShapePoints ||
        !r.has(36, qsizetype(vertices * 16 + shapes * each)))
        return;
    const auto point = [&r](qint64 i) {
        return QPointF(r.i32(36 + qsizetype(i) * 16), r.i32(40 + qsizetype(i) * 16));
    };
    const auto colour = [&r](qint64 i) { // 16 bits a channel
        const qsizetype at = 44 + qsizetype(i) * 16;
        return QColor(r.u16(at) >> 8, r.u16(at + 2) >> 8, r.u16(at + 4) >> 8);
    };
    const qsizetype shapesAt = 36 + qsizetype(vertices) * 16;
    for (qint64 i = 0; i < shapes && !((i & 15) == 0 && budget.spent()); ++i) {
        const qsizetype at = shapesAt + qsizetype(i * each);
        const quint32 a = r.u32(at);
        const quint32 b = r.u32(at + 4);
        const quint32 c = mode == 2 ? r.u32(at + 8) : 0;
        if (a >= vertices || b >= vertices || c >= vertices)
            continue;
        if (mode == 2)
            player.gradientTriangle({point(a), point(b), point(c)},
                                    {colour(a), colour(b), colour(c)});
        else if (mode <= 1)
            player.gradientRect(QRectF(point(a), point(b)), colour(a), colour(b), mode == 0);
    }
}

// Pixels, fills, bitmaps and gradients.
bool playBitmap(gdi::Player& player, quint32 type, const View& r, const Budget& budget)
{
    switch (type) {
    case emr::StretchDiBits: { // bounds, destination x y, source x y w h, bitmap, rop, size
        const QRectF destination(r.i32(24), r.i32(28), r.i32(72), r.i32(76));
        const QRectF source(r.i32(32), r.i32(36), r.i32(40), r.i32(44));
        player.stretchDib(destination, emfBitmap(r, 48, 56), source, r.u32(68));
        return true;
    }
    case emr::SetDiBitsToDevice: { // bounds, destination x y, source x y w h, bitmap
        const QRectF source(r.i32(32), r.i32(36), r.i32(40), r.i32(44));
        const QRectF destination(QPointF(r.i32(24), r.i32(28)), source.size());
        player.stretchDib(destination, emfBitmap(r, 48, 56), source, gdi::SRCCOPY);
        return true;
    }
    case emr::StretchBlt: { // bounds, destination x y w h, rop, source x y, transform, colour,
                            // usage, bitmap, source w h
        const QRectF destination(r.i32(24), r.i32(28), r.i32(32), r.i32(36));
        const QRectF source(r.i32(44), r.i32(48), r.i32(100), r.i32(104));
        player.stretchDib(destination, emfBitmap(r, 84, 92), source, r.u32(40));
        return true;
    }
    case emr::BitBlt: { // as STRETCHBLT without the source size
        const QRectF destination(r.i32(24), r.i32(28), r.i32(32), r.i32(36));
        const QRectF source(QPointF(r.i32(44), r.i32(48)), destination.size());
        player.stretchDib(destination, emfBitmap(r, 84, 92), source, r.u32(40));
        return true;
    }
    case emr::AlphaBlend: { // as STRETCHBLT, with a blend function for the raster operation
        const QRectF destination(r.i32(24), r.i32(28), r.i32(32), r.i32(36));
        const QRectF source(r.i32(44), r.i32(48), r.i32(100), r.i32(104));
        const quint32 blend = r.u32(40); // operation, flags, constant alpha, alpha format
        const bool perPixel = ((blend >> 24) & 0xff) == 1;
        player.alphaBlend(destination, emfBitmap(r, 84, 92, perPixel), source,
                          int((blend >> 16) & 0xff));
        return true;
    }
    case emr::GradientFill:
        gradientFill(player, r, budget);
        return true;
    case emr::SetPixelV: // point, colour
        player.setPixel(QPointF(r.i32(8), r.i32(12)), gdi::colourRef(r.u32(16)));
        return true;
    case emr::ExtFloodFill: // point, colour, mode: 0 up to a border, 1 the surface
        player.floodFill(QPointF(r.i32(8), r.i32(12)), gdi::colourRef(r.u32(16)), r.u32(20) == 1);
        return true;
    default:
        return false;
    }
}

} // namespace

QRectF emfRect(const View& r, qsizetype at)
{
    return QRectF(QPointF(r.i32(at), r.i32(at + 4)), QPointF(r.i32(at + 8), r.i32(at + 12)));
}

void playEmfRecord(gdi::Player& player, quint32 type, const View& r, const Budget& budget)
{
    // Palettes, comments and the rest draw nothing here.
    playState(player, type, r) || playObject(player, type, r) || playShape(player, type, r) ||
        playPathOrClip(player, type, r) || playText(player, type, r) ||
        playBitmap(player, type, r, budget);
}

} // namespace vorn::metafile
