// Windows metafiles: their records, played on the GDI player.

#include "wallpaper/wmf_reader.h"

#include "wallpaper/codepage.h"
#include "wallpaper/gdi_player.h"
#include "wallpaper/gdi_raster.h"
#include "wallpaper/record_types.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <optional>

namespace vorn::metafile
{

namespace
{

using gdi::Object;

constexpr quint32 kPlaceableKey = 0x9AC6CDD7;

struct WmfLayout {
    qsizetype start = 0; // first byte of the metafile header
    QRectF frame;        // logical units
    double unitsPerInch = 1440;
};

std::optional<WmfLayout> wmfLayout(const View& file)
{
    WmfLayout layout;
    if (file.u32(0) == kPlaceableKey) {
        layout.start = 22;
        const double left = file.i16(6);
        const double top = file.i16(8);
        const double right = file.i16(10);
        const double bottom = file.i16(12);
        layout.frame = QRectF(QPointF(left, top), QPointF(right, bottom));
        layout.unitsPerInch = file.u16(14);
        if (layout.unitsPerInch <= 0)
            return std::nullopt;
    }
    const qsizetype h = layout.start;
    if (!file.has(h, 18))
        return std::nullopt;
    const quint16 type = file.u16(h);
    const quint16 headerWords = file.u16(h + 2);
    const quint16 version = file.u16(h + 4);
    if (file.overrun() || (type != 1 && type != 2) || headerWords != 9 ||
        (version != 0x0100 && version != 0x0300))
        return std::nullopt;
    // The header's size field is not trusted: writers count it in words, in bytes, with or
    // without the placeable header, or leave it 0. Records are played until the end record or
    // the file's end, whichever comes first.
    return layout;
}

QPolygonF wmfPoints(const View& r, qsizetype at, qsizetype count)
{
    QPolygonF points;
    if (count > gdi::kMaxShapePoints || !r.has(at, count * 4))
        return points;
    points.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        points << QPointF(r.i16(at + 4 * i), r.i16(at + 4 * i + 2));
    return points;
}

// Rectangles come bottom, right, top, left.
QRectF wmfRect(const View& r, qsizetype at)
{
    return QRectF(QPointF(r.i16(at + 6), r.i16(at + 4)), QPointF(r.i16(at + 2), r.i16(at)));
}

Object wmfFont(const View& r)
{
    Object object;
    object.kind = Object::Kind::Font;
    object.font.height = r.i16(0);
    object.font.escapement = r.i16(4);
    object.font.weight = r.i16(8);
    object.font.italic = r.u8(10) != 0;
    object.font.underline = r.u8(11) != 0;
    object.font.strikeOut = r.u8(12) != 0;
    object.font.charset = r.u8(13);
    object.font.face =
        gdi::decodeText(r.bytes(18, std::min<qsizetype>(32, r.size() - 18)), object.font.charset);
    return object;
}

// A region object: its header, then scans of rectangles between a top and a bottom.
Object wmfRegion(const View& r)
{
    Object object;
    object.kind = Object::Kind::Region;
    const qsizetype scans = r.u16(10);
    qsizetype at = 22;
    for (qsizetype i = 0; i < scans && r.has(at, 8); ++i) {
        const qsizetype count = r.u16(at);
        const double top = r.i16(at + 2);
        const double bottom = r.i16(at + 4);
        if (object.region.size() + count / 2 > gdi::kMaxShapePoints || !r.has(at + 6, count * 2))
            break;
        for (qsizetype j = 0; j + 1 < count; j += 2)
            object.region << QRectF(QPointF(r.i16(at + 6 + 2 * j), top),
                                    QPointF(r.i16(at + 8 + 2 * j), bottom));
        at += 8 + count * 2;
    }
    // A region of no scans is its bounds.
    if (scans == 0)
        object.region << QRectF(QPointF(r.i16(14), r.i16(16)), QPointF(r.i16(18), r.i16(20)));
    return object;
}

// The device-dependent bitmap of the old blitting records: type, width, height, bytes a row,
// planes, bits a pixel, then rows top down. Monochrome and true-colour bitmaps are read.
QImage wmfBitmap16(const View& r, qsizetype at)
{
    const qint64 width = r.i16(at + 2);
    const qint64 height = r.i16(at + 4);
    const qint64 rowBytes = r.i16(at + 6);
    const int planes = r.u8(at + 8);
    const int bits = r.u8(at + 9);
    const qsizetype data = at + 10;
    if (width <= 0 || height <= 0 || planes != 1 || width * height > gdi::kMaxBitmapPixels ||
        rowBytes * 8 < width * bits || !r.has(data, qsizetype(rowBytes * height)))
        return {};
    if (bits != 1 && bits != 24 && bits != 32)
        return {};
    QImage image(int(width), int(height), QImage::Format_RGB32);
    if (image.isNull())
        return {};
    for (int y = 0; y < image.height(); ++y) {
        const qsizetype row = data + qsizetype(y) * qsizetype(rowBytes);
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (bits == 1) {
                line[x] =
                    (r.u8(row + x / 8) >> (7 - x % 8)) & 1 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
            } else {
                const qsizetype p = row + qsizetype(x) * (bits / 8);
                line[x] = qRgb(r.u8(p + 2), r.u8(p + 1), r.u8(p));
            }
        }
    }
    return image;
}

// Clipping and the region records.
bool playWmfClipOrRegion(gdi::Player& player, quint16 function, const View& r)
{
    switch (function) {
    case wmr::IntersectClipRect:
        player.intersectClipRect(wmfRect(r, 0));
        return true;
    case wmr::ExcludeClipRect:
        player.excludeClipRect(wmfRect(r, 0));
        return true;
    case wmr::SelectClipRegion:
        player.selectClipObject(r.u16(0));
        return true;
    case wmr::OffsetClipRgn: // y, x
        player.offsetClip(QPointF(r.i16(2), r.i16(0)));
        return true;
    case wmr::FillRegion: // region, brush
        player.objectRegion(r.u16(0), gdi::RegionUse::Fill, r.u16(2));
        return true;
    case wmr::PaintRegion:
        player.objectRegion(r.u16(0), gdi::RegionUse::Paint);
        return true;
    case wmr::InvertRegion:
        player.objectRegion(r.u16(0), gdi::RegionUse::Invert);
        return true;
    case wmr::FrameRegion: // region, brush, height, width
        player.objectRegion(r.u16(0), gdi::RegionUse::Frame, r.u16(2), QSizeF(r.i16(6), r.i16(4)));
        return true;
    default:
        return false;
    }
}

// Pixels, fills and bitmaps, each through its raster operation. A blitting record without a
// bitmap has one more word before the destination and draws with the brush alone.
bool playWmfRaster(gdi::Player& player, quint16 function, const View& r)
{
    const auto withoutBitmap = [&](qsizetype words) { return r.size() == words * 2; };
    switch (function) {
    case wmr::SetPixel: // colour, y, x
        player.setPixel(QPointF(r.i16(6), r.i16(4)), gdi::colourRef(r.u32(0)));
        return true;
    case wmr::FloodFill: // colour, y, x: up to a border of the colour
        player.floodFill(QPointF(r.i16(6), r.i16(4)), gdi::colourRef(r.u32(0)), false);
        return true;
    case wmr::ExtFloodFill: // mode, colour, y, x
        player.floodFill(QPointF(r.i16(8), r.i16(6)), gdi::colourRef(r.u32(2)), r.u16(0) == 1);
        return true;
    case wmr::PatBlt: // rop, height, width, y, x
        player.patBlt(QRectF(r.i16(10), r.i16(8), r.i16(6), r.i16(4)), r.u32(0));
        return true;
    case wmr::BitBlt:
    case wmr::DibBitBlt: { // rop, source y, x, [reserved], height, width, destination y, x
        const qsizetype at = withoutBitmap(9) ? 2 : 0;
        const QRectF destination(r.i16(at + 14), r.i16(at + 12), r.i16(at + 10), r.i16(at + 8));
        const QRectF source(QPointF(r.i16(6), r.i16(4)), destination.size());
        const QImage bitmap = at ? QImage()
                              : function == wmr::BitBlt
                                  ? wmfBitmap16(r, 16)
                                  : gdi::decodeDib(r.bytes(16, r.size() - 16));
        player.stretchDib(destination, bitmap, source, r.u32(0));
        return true;
    }
    case wmr::StretchBlt:
    case wmr::DibStretchBlt: { // rop, source h, w, y, x, [reserved], destination h, w, y, x
        const qsizetype at = withoutBitmap(11) ? 2 : 0;
        const QRectF source(r.i16(10), r.i16(8), r.i16(6), r.i16(4));
        const QRectF destination(r.i16(at + 18), r.i16(at + 16), r.i16(at + 14), r.i16(at + 12));
        const QImage bitmap = at ? QImage()
                              : function == wmr::StretchBlt
                                  ? wmfBitmap16(r, 20)
                                  : gdi::decodeDib(r.bytes(20, r.size() - 20));
        player.stretchDib(destination, bitmap, source, r.u32(0));
        return true;
    }
    case wmr::StretchDib: { // rop, usage, source h, w, y, x, destination h, w, y, x, bitmap
        const QRectF source(r.i16(12), r.i16(10), r.i16(8), r.i16(6));
        const QRectF destination(r.i16(20), r.i16(18), r.i16(16), r.i16(14));
        player.stretchDib(destination, gdi::decodeDib(r.bytes(22, r.size() - 22)), source,
                          r.u32(0));
        return true;
    }
    case wmr::SetDibToDev: { // usage, scans, first scan, source y, x, height, width,
                             // destination y, x, bitmap
        const QRectF source(r.i16(8), r.i16(6), r.i16(12), r.i16(10));
        const QRectF destination(QPointF(r.i16(16), r.i16(14)), source.size());
        player.stretchDib(destination, gdi::decodeDib(r.bytes(18, r.size() - 18)), source,
                          gdi::SRCCOPY);
        return true;
    }
    default:
        return false;
    }
}

void playWmfRecord(gdi::Player& player, quint16 function, const View& r)
{
    switch (function) {
    case wmr::SetBkColor:
        player.setBkColour(gdi::colourRef(r.u32(0)));
        break;
    case wmr::SetBkMode:
        player.setBkMode(r.u16(0));
        break;
    case wmr::SetMapMode:
        player.setMapMode(r.u16(0));
        break;
    case wmr::SetPolyFillMode:
        player.setPolyFillMode(r.u16(0));
        break;
    case wmr::SetTextColor:
        player.setTextColour(gdi::colourRef(r.u32(0)));
        break;
    case wmr::SetTextAlign:
        player.setTextAlign(r.u16(0));
        break;
    case wmr::SetWindowOrg:
        player.setWindowOrg(QPointF(r.i16(2), r.i16(0)));
        break;
    case wmr::SetWindowExt:
        player.setWindowExt(QSizeF(r.i16(2), r.i16(0)));
        break;
    case wmr::SetViewportOrg:
        player.setViewportOrg(QPointF(r.i16(2), r.i16(0)));
        break;
    case wmr::SetViewportExt:
        player.setViewportExt(QSizeF(r.i16(2), r.i16(0)));
        break;
    case wmr::SaveDc:
        player.saveDc();
        break;
    case wmr::RestoreDc:
        player.restoreDc(r.i16(0));
        break;
    case wmr::MoveTo:
        player.moveTo(QPointF(r.i16(2), r.i16(0)));
        break;
    case wmr::LineTo:
        player.lineTo(QPointF(r.i16(2), r.i16(0)));
        break;
    case wmr::Rectangle:
        player.rectangle(wmfRect(r, 0));
        break;
    case wmr::Ellipse:
        player.ellipse(wmfRect(r, 0));
        break;
    case wmr::Arc: // end y, x, start y, x, then the box (bottom, right, top, left)
    case wmr::Chord:
    case wmr::Pie:
        player.arc(wmfRect(r, 8), QPointF(r.i16(6), r.i16(4)), QPointF(r.i16(2), r.i16(0)),
                   function == wmr::Arc     ? gdi::Player::ArcKind::Arc
                   : function == wmr::Chord ? gdi::Player::ArcKind::Chord
                                            : gdi::Player::ArcKind::Pie);
        break;
    case wmr::RoundRect: // corner height, corner width, then the rectangle
        player.roundRect(wmfRect(r, 4), QSizeF(r.i16(2), r.i16(0)));
        break;
    case wmr::Polygon:
        player.polygon(wmfPoints(r, 2, r.i16(0)));
        break;
    case wmr::Polyline:
        player.polyline(wmfPoints(r, 2, r.i16(0)));
        break;
    case wmr::PolyPolygon: {
        const qsizetype count = r.u16(0);
        QList<QPolygonF> polygons;
        qsizetype at = 2 + 2 * count;
        qsizetype total = 0;
        for (qsizetype i = 0; i < count && !r.overrun(); ++i) {
            const qsizetype points = r.u16(2 + 2 * i);
            total += points;
            if (total > gdi::kMaxShapePoints)
                return;
            polygons << wmfPoints(r, at, points);
            at += 4 * points;
        }
        player.polyPolygon(polygons);
        break;
    }
    case wmr::TextOut: { // length, text (padded to a word), y, x
        const qsizetype length = r.i16(0);
        const qsizetype padded = (length + 1) & ~qsizetype(1);
        const QString text = gdi::decodeText(r.bytes(2, length), player.font().charset);
        player.textOut(QPointF(r.i16(2 + padded + 2), r.i16(2 + padded)), text);
        break;
    }
    case wmr::ExtTextOut: { // y, x, length, options, [rectangle], text
        const qsizetype length = r.i16(4);
        const unsigned options = r.u16(6);
        qsizetype at = 8;
        QRectF rect;
        if (options & (gdi::ETO_OPAQUE | gdi::ETO_CLIPPED)) {
            rect = QRectF(QPointF(r.i16(8), r.i16(10)), QPointF(r.i16(12), r.i16(14)));
            at += 8;
        }
        const QString text = gdi::decodeText(r.bytes(at, length), player.font().charset);
        player.textOut(QPointF(r.i16(2), r.i16(0)), text, options, rect);
        break;
    }
    case wmr::CreatePenIndirect: { // style, width (a point), colour
        Object object;
        object.kind = Object::Kind::Pen;
        object.pen.style = r.u16(0);
        object.pen.width = r.i16(2);
        object.pen.colour = gdi::colourRef(r.u32(6));
        player.createObject(object);
        break;
    }
    case wmr::CreateBrushIndirect: { // style, colour, hatch
        Object object;
        object.kind = Object::Kind::Brush;
        object.brush.style = r.u16(0);
        object.brush.colour = gdi::colourRef(r.u32(2));
        object.brush.hatch = r.u16(6);
        player.createObject(object);
        break;
    }
    case wmr::DibCreatePatternBrush: { // style, colour usage, bitmap
        Object object;
        object.kind = Object::Kind::Brush;
        object.brush.style = 5;
        object.brush.colour = Qt::gray;
        object.brush.pattern = gdi::decodeDib(r.bytes(4, r.size() - 4));
        player.createObject(object);
        break;
    }
    case wmr::CreateFontIndirect:
        player.createObject(wmfFont(r));
        break;
    case wmr::CreatePalette:
    case wmr::CreatePatternBrush:
        player.createObject(Object{}); // takes a slot all the same
        break;
    case wmr::CreateRegion:
        player.createObject(wmfRegion(r));
        break;
    case wmr::SelectObject:
        player.selectObject(r.u16(0));
        break;
    case wmr::DeleteObject:
        player.deleteObject(r.u16(0));
        break;
    case wmr::SetRop2:
        player.setRop2(r.u16(0));
        break;
    case wmr::OffsetWindowOrg: // y, x
        player.offsetWindowOrg(QPointF(r.i16(2), r.i16(0)));
        break;
    case wmr::OffsetViewportOrg:
        player.offsetViewportOrg(QPointF(r.i16(2), r.i16(0)));
        break;
    case wmr::ScaleWindowExt: // y denominator, y numerator, x denominator, x numerator
        player.scaleWindowExt(r.i16(6), r.i16(4), r.i16(2), r.i16(0));
        break;
    case wmr::ScaleViewportExt:
        player.scaleViewportExt(r.i16(6), r.i16(4), r.i16(2), r.i16(0));
        break;
    default:
        // Palettes, escapes and the rest draw nothing here.
        playWmfClipOrRegion(player, function, r) || playWmfRaster(player, function, r);
        break;
    }
}

} // namespace

bool isWmf(const View& file)
{
    return wmfLayout(file).has_value();
}

DrawnMetafile renderWmf(const View& file, double dotsPerInch, const DrawLimits& limits)
{
    const auto layout = wmfLayout(file);
    if (!layout)
        return {};
    const qsizetype h = layout->start;
    const quint16 objects = file.u16(h + 10);

    // Records start after the 18-byte header; each is its size in words, function, parameters.
    // A first pass checks them and finds the frame; nothing is kept per record, so a file of
    // many tiny records costs no memory beyond its own bytes.
    QRectF frame = layout->frame;
    qsizetype at = h + 18;
    while (at + 6 <= file.size()) {
        const qint64 words = file.u32(at);
        const quint16 function = file.u16(at + 4);
        if (function == wmr::Eof)
            break;
        // A record that runs past the file's end was cut short: the file is damaged.
        if (words < 3 || words * 2 > file.size() - at)
            return {};
        // A plain metafile has no frame of its own: its window gives it.
        const View r = file.sub(at + 6, qsizetype(words * 2 - 6));
        if (layout->start == 0 && function == wmr::SetWindowExt && frame.size().isEmpty())
            frame.setSize(QSizeF(r.i16(2), r.i16(0)));
        if (layout->start == 0 && function == wmr::SetWindowOrg && frame.isNull())
            frame.moveTopLeft(QPointF(r.i16(2), r.i16(0)));
        at += qsizetype(words * 2);
    }
    // Without an end record, what follows the last whole record is too short to be one.
    const qsizetype end = at;

    const QSizeF inches(std::abs(frame.width()) / layout->unitsPerInch,
                        std::abs(frame.height()) / layout->unitsPerInch);
    const QSizeF natural = inches * dotsPerInch;
    if (!drawableSize(natural))
        return {QImage(), natural}; // a null image with the size it would have had
    QImage image = canvasFor(natural, limits.shown);
    if (image.isNull())
        return {};
    {
        QPainter painter(&image);
        gdi::Player player(painter, QTransform());
        player.reserveObjects(objects);
        player.fixViewport(QRectF(QPointF(0, 0), roundedSize(natural)), frame);
        const Budget budget(limits);
        for (at = h + 18; at < end;) {
            if (budget.spent())
                return outOfTime();
            const qsizetype words = qsizetype(file.u32(at));
            playWmfRecord(player, file.u16(at + 4), file.sub(at + 6, words * 2 - 6));
            at += words * 2;
        }
        player.end();
    }
    return {image, natural};
}

} // namespace vorn::metafile
