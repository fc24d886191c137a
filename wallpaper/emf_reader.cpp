// Enhanced metafiles: their records, played on the GDI player, and the EMF+ records of a
// file that carries nothing else, played on the EMF+ player.

#include "wallpaper/emf_reader.h"

#include "wallpaper/codepage.h"
#include "wallpaper/emfplus_player.h"
#include "wallpaper/gdi_player.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace vorn::metafile
{

namespace
{

using gdi::Object;

constexpr quint32 kEmfSignature = 0x464D4520; // " EMF"

QRectF emfRect(const View& r, qsizetype at)
{
    return QRectF(QPointF(r.i32(at), r.i32(at + 4)), QPointF(r.i32(at + 8), r.i32(at + 12)));
}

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

void playEmfRecord(gdi::Player& player, quint32 type, const View& r, const Budget& budget)
{
    // r holds the whole record; parameters start at 8.
    switch (type) {
    case 2: // POLYBEZIER
    case 85:
        player.polyBezier(emfPoly(r, type == 2), false);
        break;
    case 5: // POLYBEZIERTO
    case 88:
        player.polyBezier(emfPoly(r, type == 5), true);
        break;
    case 3: // POLYGON
    case 86:
        player.polygon(emfPoly(r, type == 3));
        break;
    case 4: // POLYLINE
    case 87:
        player.polyline(emfPoly(r, type == 4));
        break;
    case 6: // POLYLINETO
    case 89:
        player.polylineTo(emfPoly(r, type == 6));
        break;
    case 7: // POLYPOLYLINE
    case 90:
        player.polyPolyline(emfPolyPoly(r, type == 7));
        break;
    case 8: // POLYPOLYGON
    case 91:
        player.polyPolygon(emfPolyPoly(r, type == 8));
        break;
    case 9: // SETWINDOWEXTEX
        player.setWindowExt(QSizeF(r.i32(8), r.i32(12)));
        break;
    case 10: // SETWINDOWORGEX
        player.setWindowOrg(QPointF(r.i32(8), r.i32(12)));
        break;
    case 11: // SETVIEWPORTEXTEX
        player.setViewportExt(QSizeF(r.i32(8), r.i32(12)));
        break;
    case 12: // SETVIEWPORTORGEX
        player.setViewportOrg(QPointF(r.i32(8), r.i32(12)));
        break;
    case 17: // SETMAPMODE
        player.setMapMode(r.i32(8));
        break;
    case 18: // SETBKMODE
        player.setBkMode(r.i32(8));
        break;
    case 19: // SETPOLYFILLMODE
        player.setPolyFillMode(r.i32(8));
        break;
    case 22: // SETTEXTALIGN
        player.setTextAlign(r.u32(8));
        break;
    case 24: // SETTEXTCOLOR
        player.setTextColour(gdi::colourRef(r.u32(8)));
        break;
    case 25: // SETBKCOLOR
        player.setBkColour(gdi::colourRef(r.u32(8)));
        break;
    case 27: // MOVETOEX
        player.moveTo(QPointF(r.i32(8), r.i32(12)));
        break;
    case 54: // LINETO
        player.lineTo(QPointF(r.i32(8), r.i32(12)));
        break;
    case 33: // SAVEDC
        player.saveDc();
        break;
    case 34: // RESTOREDC
        player.restoreDc(r.i32(8));
        break;
    case 37: { // SELECTOBJECT: stock objects have the top bit set
        const quint32 handle = r.u32(8);
        if (handle & 0x80000000u)
            player.selectStockObject(handle & 0x7fffffffu);
        else
            player.selectObject(handle);
        break;
    }
    case 40: // DELETEOBJECT
        player.deleteObject(r.u32(8));
        break;
    case 38: { // CREATEPEN: handle, style, width (a point), colour
        Object object;
        object.kind = Object::Kind::Pen;
        object.pen.style = r.u32(12);
        object.pen.width = r.i32(16);
        object.pen.colour = gdi::colourRef(r.u32(24));
        player.createObjectAt(r.u32(8), object);
        break;
    }
    case 95: { // EXTCREATEPEN: handle, bitmap offsets and sizes, style, width, brush, colour
        Object object;
        object.kind = Object::Kind::Pen;
        object.pen.style = r.u32(28) & 0xf;
        object.pen.endsAndJoins = (r.u32(28) & 0x00010000u) ? r.u32(28) & 0xff00 : 0;
        object.pen.width = (r.u32(28) & 0x00010000u) ? double(r.u32(32)) : 0.0;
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
        break;
    }
    case 39: { // CREATEBRUSHINDIRECT: handle, style, colour, hatch
        Object object;
        object.kind = Object::Kind::Brush;
        object.brush.style = r.u32(12);
        object.brush.colour = gdi::colourRef(r.u32(16));
        object.brush.hatch = r.u32(20);
        player.createObjectAt(r.u32(8), object);
        break;
    }
    case 94: { // CREATEDIBPATTERNBRUSHPT: handle, usage, bitmap header and bits
        Object object;
        object.kind = Object::Kind::Brush;
        object.brush.style = 5;
        object.brush.colour = Qt::gray;
        object.brush.pattern = emfBitmap(r, 16, 24);
        player.createObjectAt(r.u32(8), object);
        break;
    }
    case 82: { // EXTCREATEFONTINDIRECTW: handle, then the logical font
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
        break;
    }
    case 48: // SELECTPALETTE
    case 49: // CREATEPALETTE
        break;
    case 59: // BEGINPATH
        player.beginPath();
        break;
    case 60: // ENDPATH
        player.endPath();
        break;
    case 61: // CLOSEFIGURE
        player.closeFigure();
        break;
    case 62: // FILLPATH
        player.fillPath();
        break;
    case 63: // STROKEANDFILLPATH
        player.strokeAndFillPath();
        break;
    case 64: // STROKEPATH
        player.strokePath();
        break;
    case 68: // ABORTPATH
        player.abortPath();
        break;
    case 67: // SELECTCLIPPATH: the mode
        player.selectClipPath(r.i32(8));
        break;
    case 30: // INTERSECTCLIPRECT
        player.intersectClipRect(emfRect(r, 8));
        break;
    case 29: // EXCLUDECLIPRECT
        player.excludeClipRect(emfRect(r, 8));
        break;
    case 75: { // EXTSELECTCLIPRGN: region size, mode, region (header, then rectangles)
        const quint32 regionSize = r.u32(8);
        const int mode = r.i32(12);
        QList<QRectF> rects;
        if (regionSize >= 32 && r.has(16, regionSize)) {
            const qint64 count = r.u32(24);
            if (count <= gdi::kMaxShapePoints && r.has(48, qsizetype(count) * 16))
                for (qsizetype i = 0; i < count; ++i)
                    rects << emfRect(r, 48 + i * 16);
        }
        player.selectClipRegion(rects, mode);
        break;
    }
    case 35:   // SETWORLDTRANSFORM
    case 36: { // MODIFYWORLDTRANSFORM: the transform, then the mode
        const QTransform xform(r.f32(8), r.f32(12), r.f32(16), r.f32(20), r.f32(24), r.f32(28));
        const bool finite = std::isfinite(xform.m11()) && std::isfinite(xform.m12()) &&
                            std::isfinite(xform.m21()) && std::isfinite(xform.m22()) &&
                            std::isfinite(xform.dx()) && std::isfinite(xform.dy());
        const int mode = type == 35 ? 4 : r.i32(32);
        if (finite || mode == 1)
            player.modifyWorldTransform(xform, mode);
        break;
    }
    case 58: { // SETMITERLIMIT: a whole number, though some writers store a float
        const quint32 bits = r.u32(8);
        const double limit = bits < 0x10000 ? double(bits) : double(r.f32(8));
        if (std::isfinite(limit))
            player.setMiterLimit(limit);
        break;
    }
    case 42: // ELLIPSE
        player.ellipse(emfRect(r, 8));
        break;
    case 45:   // ARC: box, start, end
    case 46:   // CHORD
    case 47:   // PIE
    case 55: { // ARCTO
        const auto kind = type == 45   ? gdi::Player::ArcKind::Arc
                          : type == 46 ? gdi::Player::ArcKind::Chord
                          : type == 47 ? gdi::Player::ArcKind::Pie
                                       : gdi::Player::ArcKind::ArcTo;
        player.arc(emfRect(r, 8), QPointF(r.i32(24), r.i32(28)), QPointF(r.i32(32), r.i32(36)),
                   kind);
        break;
    }
    case 41: // ANGLEARC: centre, radius, start and sweep angles
        player.angleArc(QPointF(r.i32(8), r.i32(12)), r.u32(16), r.f32(20), r.f32(24));
        break;
    case 57: // SETARCDIRECTION
        player.setArcDirection(r.i32(8));
        break;
    case 66: // WIDENPATH
        player.widenPath();
        break;
    case 65: // FLATTENPATH: curves drawn as curves draw the same as their flattened lines
        break;
    case 43: // RECTANGLE
        player.rectangle(emfRect(r, 8));
        break;
    case 44: // ROUNDRECT
        player.roundRect(emfRect(r, 8), QSizeF(r.i32(24), r.i32(28)));
        break;
    case 83:   // EXTTEXTOUTA
    case 84: { // EXTTEXTOUTW: bounds, mode, scales, then the text record
        const QPointF reference(r.i32(36), r.i32(40));
        const qint64 chars = r.u32(44);
        const quint32 offset = r.u32(48);
        const unsigned options = r.u32(52);
        const QRectF rect = emfRect(r, 56);
        const QString text =
            type == 84
                ? utf16(r, offset, qsizetype(std::min<qint64>(chars, r.size())))
                : gdi::decodeText(r.bytes(offset, qsizetype(std::min<qint64>(chars, r.size()))),
                                  player.font().charset);
        player.textOut(reference, text, options, rect);
        break;
    }
    case 81: { // STRETCHDIBITS: bounds, destination x y, source x y w h, bitmap, rop, size
        const QRectF destination(r.i32(24), r.i32(28), r.i32(72), r.i32(76));
        const QRectF source(r.i32(32), r.i32(36), r.i32(40), r.i32(44));
        player.stretchDib(destination, emfBitmap(r, 48, 56), source, r.u32(68));
        break;
    }
    case 80: { // SETDIBITSTODEVICE: bounds, destination x y, source x y w h, bitmap
        const QRectF source(r.i32(32), r.i32(36), r.i32(40), r.i32(44));
        const QRectF destination(QPointF(r.i32(24), r.i32(28)), source.size());
        player.stretchDib(destination, emfBitmap(r, 48, 56), source, 0x00CC0020);
        break;
    }
    case 77: { // STRETCHBLT: bounds, destination x y w h, rop, source x y, transform, colour,
               // usage, bitmap, source w h
        const QRectF destination(r.i32(24), r.i32(28), r.i32(32), r.i32(36));
        const QRectF source(r.i32(44), r.i32(48), r.i32(100), r.i32(104));
        player.stretchDib(destination, emfBitmap(r, 84, 92), source, r.u32(40));
        break;
    }
    case 118: { // GRADIENTFILL: bounds, vertices, shapes, mode; the vertices, then the shapes
        const qint64 vertices = r.u32(24);
        const qint64 shapes = r.u32(28);
        const quint32 mode = r.u32(32);
        const qint64 each = mode == 2 ? 12 : 8;
        if (vertices > gdi::kMaxShapePoints || shapes > gdi::kMaxShapePoints ||
            !r.has(36, qsizetype(vertices * 16 + shapes * each)))
            break;
        const auto point = [&r](qint64 i) {
            return QPointF(r.i32(36 + qsizetype(i) * 16), r.i32(40 + qsizetype(i) * 16));
        };
        const auto colour = [&r](qint64 i) { // 16 bits a channel
            const qsizetype at = 44 + qsizetype(i) * 16;
            return QColor(r.u16(at) >> 8, r.u16(at + 2) >> 8, r.u16(at + 4) >> 8);
        };
        const qsizetype shapesAt = 36 + qsizetype(vertices) * 16;
        // One record may hold a million shapes: the budget is checked between them too.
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
        break;
    }
    case 114: { // ALPHABLEND: as STRETCHBLT, with a blend function for the raster operation
        const QRectF destination(r.i32(24), r.i32(28), r.i32(32), r.i32(36));
        const QRectF source(r.i32(44), r.i32(48), r.i32(100), r.i32(104));
        const quint32 blend = r.u32(40); // operation, flags, constant alpha, alpha format
        const bool perPixel = ((blend >> 24) & 0xff) == 1;
        player.alphaBlend(destination, emfBitmap(r, 84, 92, perPixel), source,
                          int((blend >> 16) & 0xff));
        break;
    }
    case 76: { // BITBLT: as STRETCHBLT without the source size
        const QRectF destination(r.i32(24), r.i32(28), r.i32(32), r.i32(36));
        const QRectF source(QPointF(r.i32(44), r.i32(48)), destination.size());
        player.stretchDib(destination, emfBitmap(r, 84, 92), source, r.u32(40));
        break;
    }
    default:
        break; // palettes, comments and the rest draw nothing here
    }
}

} // namespace

bool isEmf(const View& file)
{
    return file.u32(0) == 1 && file.u32(40) == kEmfSignature && !file.overrun();
}

DrawnMetafile renderEmf(const View& file, double dotsPerInch, const DrawLimits& limits)
{
    if (!isEmf(file))
        return {};
    const quint32 headerSize = file.u32(4);
    const quint32 total = file.u32(48);
    // A file shorter than its header says was cut short.
    if (headerSize < 88 || total > quint32(file.size()) || headerSize > total)
        return {};
    const QRectF frame = emfRect(file, 24); // hundredths of a millimetre
    const QSizeF devicePixels(file.i32(72), file.i32(76));
    const QSizeF deviceMillimetres(file.i32(80), file.i32(84));
    QSizeF mmPerPixel(25.4 / 96, 25.4 / 96);
    if (devicePixels.width() > 0 && devicePixels.height() > 0 && deviceMillimetres.width() > 0 &&
        deviceMillimetres.height() > 0)
        mmPerPixel = QSizeF(deviceMillimetres.width() / devicePixels.width(),
                            deviceMillimetres.height() / devicePixels.height());

    QRectF frameMm(frame.left() / 100, frame.top() / 100, frame.width() / 100,
                   frame.height() / 100);
    if (frameMm.width() <= 0 || frameMm.height() <= 0) {
        // No frame: the bounds, in device pixels, give it.
        const QRectF bounds = emfRect(file, 8);
        frameMm =
            QRectF(bounds.left() * mmPerPixel.width(), bounds.top() * mmPerPixel.height(),
                   bounds.width() * mmPerPixel.width(), bounds.height() * mmPerPixel.height());
    }
    const QSizeF natural = frameMm.size() / 25.4 * dotsPerInch;
    if (!drawableSize(natural))
        return {};

    // Records must run, whole, to the end-of-file record. A first pass checks them; nothing
    // is kept per record.
    qsizetype at = headerSize;
    bool ended = false;
    while (at + 8 <= qsizetype(total)) {
        const quint32 type = file.u32(at);
        const quint32 size = file.u32(at + 4);
        if (size < 8 || size % 4 != 0 || size > total - at)
            return {};
        if (type == 14) {
            ended = true;
            break;
        }
        at += size;
    }
    if (!ended)
        return {};
    const qsizetype end = at;

    QImage image = canvasFor(natural, limits.shown);
    if (image.isNull())
        return {};
    // Device pixels of the reference device to millimetres, then the frame onto the image.
    const QSizeF whole = roundedSize(natural);
    QTransform deviceToImage;
    deviceToImage.scale(whole.width() / frameMm.width(), whole.height() / frameMm.height());
    deviceToImage.translate(-frameMm.left(), -frameMm.top());
    deviceToImage = QTransform::fromScale(mmPerPixel.width(), mmPerPixel.height()) * deviceToImage;

    {
        QPainter painter(&image);
        gdi::Player player(painter, deviceToImage);
        player.setDeviceMillimetres(mmPerPixel);
        player.reserveObjects(file.u16(56));
        PlusPlayer plus(painter, deviceToImage);
        const Budget budget(limits);
        for (at = headerSize; at < end;) {
            if (budget.spent())
                return {};
            const quint32 type = file.u32(at);
            const quint32 size = file.u32(at + 4);
            const View record = file.sub(at, size);
            at += size;
            if (type == 70 && PlusPlayer::carries(record)) {
                if (!plus.play(record, budget))
                    return {};
            } else if (plus.drawsPlainRecords()) {
                playEmfRecord(player, type, record, budget);
            }
        }
        // A record of many shapes stops when the budget runs out: the picture is unfinished.
        if (budget.spent())
            return {};
        player.finish();
    }
    return {image, natural};
}

} // namespace vorn::metafile
