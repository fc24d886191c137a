// Windows metafiles: their records, played on the GDI player.

#include "wallpaper/wmf_reader.h"

#include "wallpaper/codepage.h"
#include "wallpaper/gdi_player.h"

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

void playWmfRecord(gdi::Player& player, quint16 function, const View& r)
{
    switch (function) {
    case 0x0201: // SETBKCOLOR
        player.setBkColour(gdi::colourRef(r.u32(0)));
        break;
    case 0x0102: // SETBKMODE
        player.setBkMode(r.u16(0));
        break;
    case 0x0103: // SETMAPMODE
        player.setMapMode(r.u16(0));
        break;
    case 0x0106: // SETPOLYFILLMODE
        player.setPolyFillMode(r.u16(0));
        break;
    case 0x0209: // SETTEXTCOLOR
        player.setTextColour(gdi::colourRef(r.u32(0)));
        break;
    case 0x012E: // SETTEXTALIGN
        player.setTextAlign(r.u16(0));
        break;
    case 0x020B: // SETWINDOWORG
        player.setWindowOrg(QPointF(r.i16(2), r.i16(0)));
        break;
    case 0x020C: // SETWINDOWEXT
        player.setWindowExt(QSizeF(r.i16(2), r.i16(0)));
        break;
    case 0x020D: // SETVIEWPORTORG
        player.setViewportOrg(QPointF(r.i16(2), r.i16(0)));
        break;
    case 0x020E: // SETVIEWPORTEXT
        player.setViewportExt(QSizeF(r.i16(2), r.i16(0)));
        break;
    case 0x001E: // SAVEDC
        player.saveDc();
        break;
    case 0x0127: // RESTOREDC
        player.restoreDc(r.i16(0));
        break;
    case 0x0214: // MOVETO
        player.moveTo(QPointF(r.i16(2), r.i16(0)));
        break;
    case 0x0213: // LINETO
        player.lineTo(QPointF(r.i16(2), r.i16(0)));
        break;
    case 0x041B: // RECTANGLE
        player.rectangle(wmfRect(r, 0));
        break;
    case 0x0418: // ELLIPSE
        player.ellipse(wmfRect(r, 0));
        break;
    case 0x0817: // ARC: end y, x, start y, x, then the box (bottom, right, top, left)
    case 0x0830: // CHORD
    case 0x081A: // PIE
        player.arc(wmfRect(r, 8), QPointF(r.i16(6), r.i16(4)), QPointF(r.i16(2), r.i16(0)),
                   function == 0x0817   ? gdi::Player::ArcKind::Arc
                   : function == 0x0830 ? gdi::Player::ArcKind::Chord
                                        : gdi::Player::ArcKind::Pie);
        break;
    case 0x061C: // ROUNDRECT: corner height, corner width, then the rectangle
        player.roundRect(wmfRect(r, 4), QSizeF(r.i16(2), r.i16(0)));
        break;
    case 0x0324: // POLYGON
        player.polygon(wmfPoints(r, 2, r.i16(0)));
        break;
    case 0x0325: // POLYLINE
        player.polyline(wmfPoints(r, 2, r.i16(0)));
        break;
    case 0x0538: { // POLYPOLYGON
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
    case 0x0521: { // TEXTOUT: length, text (padded to a word), y, x
        const qsizetype length = r.i16(0);
        const qsizetype padded = (length + 1) & ~qsizetype(1);
        const QString text = gdi::decodeText(r.bytes(2, length), player.font().charset);
        player.textOut(QPointF(r.i16(2 + padded + 2), r.i16(2 + padded)), text);
        break;
    }
    case 0x0A32: { // EXTTEXTOUT: y, x, length, options, [rectangle], text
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
    case 0x02FA: { // CREATEPENINDIRECT: style, width (a point), colour
        Object object;
        object.kind = Object::Kind::Pen;
        object.pen.style = r.u16(0);
        object.pen.width = r.i16(2);
        object.pen.colour = gdi::colourRef(r.u32(6));
        player.createObject(object);
        break;
    }
    case 0x02FC: { // CREATEBRUSHINDIRECT: style, colour, hatch
        Object object;
        object.kind = Object::Kind::Brush;
        object.brush.style = r.u16(0);
        object.brush.colour = gdi::colourRef(r.u32(2));
        object.brush.hatch = r.u16(6);
        player.createObject(object);
        break;
    }
    case 0x0142: { // DIBCREATEPATTERNBRUSH: style, colour usage, bitmap
        Object object;
        object.kind = Object::Kind::Brush;
        object.brush.style = 5;
        object.brush.colour = Qt::gray;
        object.brush.pattern = gdi::decodeDib(r.bytes(4, r.size() - 4));
        player.createObject(object);
        break;
    }
    case 0x02FB: // CREATEFONTINDIRECT
        player.createObject(wmfFont(r));
        break;
    case 0x00F7:                       // CREATEPALETTE
    case 0x01F9:                       // CREATEPATTERNBRUSH
    case 0x06FF:                       // CREATEREGION
        player.createObject(Object{}); // takes a slot all the same
        break;
    case 0x012D: // SELECTOBJECT
        player.selectObject(r.u16(0));
        break;
    case 0x01F0: // DELETEOBJECT
        player.deleteObject(r.u16(0));
        break;
    case 0x0F43: { // STRETCHDIB: rop, usage, source h, w, y, x, destination h, w, y, x, bitmap
        const QRectF source(r.i16(12), r.i16(10), r.i16(8), r.i16(6));
        const QRectF destination(r.i16(20), r.i16(18), r.i16(16), r.i16(14));
        player.stretchDib(destination, gdi::decodeDib(r.bytes(22, r.size() - 22)), source,
                          r.u32(0));
        break;
    }
    case 0x0B41: { // DIBSTRETCHBLT: rop, source h, w, y, x, destination h, w, y, x, bitmap
        const QRectF source(r.i16(10), r.i16(8), r.i16(6), r.i16(4));
        const QRectF destination(r.i16(18), r.i16(16), r.i16(14), r.i16(12));
        player.stretchDib(destination, gdi::decodeDib(r.bytes(20, r.size() - 20)), source,
                          r.u32(0));
        break;
    }
    case 0x0940: { // DIBBITBLT: rop, source y, x, height, width, destination y, x, bitmap
        const QRectF destination(r.i16(14), r.i16(12), r.i16(10), r.i16(8));
        const QRectF source(QPointF(r.i16(6), r.i16(4)), destination.size());
        player.stretchDib(destination, gdi::decodeDib(r.bytes(16, r.size() - 16)), source,
                          r.u32(0));
        break;
    }
    default:
        break; // palettes, clipping, escapes and the rest draw nothing here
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
        if (function == 0x0000)
            break;
        // A record that runs past the file's end was cut short: the file is damaged.
        if (words < 3 || words * 2 > file.size() - at)
            return {};
        // A plain metafile has no frame of its own: its window gives it.
        const View r = file.sub(at + 6, qsizetype(words * 2 - 6));
        if (layout->start == 0 && function == 0x020C && frame.size().isEmpty())
            frame.setSize(QSizeF(r.i16(2), r.i16(0)));
        if (layout->start == 0 && function == 0x020B && frame.isNull())
            frame.moveTopLeft(QPointF(r.i16(2), r.i16(0)));
        at += qsizetype(words * 2);
    }
    // Without an end record, what follows the last whole record is too short to be one.
    const qsizetype end = at;

    const QSizeF inches(std::abs(frame.width()) / layout->unitsPerInch,
                        std::abs(frame.height()) / layout->unitsPerInch);
    const QSizeF natural = inches * dotsPerInch;
    if (!drawableSize(natural))
        return {};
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
                return {};
            const qsizetype words = qsizetype(file.u32(at));
            playWmfRecord(player, file.u16(at + 4), file.sub(at + 6, words * 2 - 6));
            at += words * 2;
        }
        player.finish();
    }
    return {image, natural};
}

} // namespace vorn::metafile
