#include "metafile.h"

#include "codepage.h"
#include "gdi_player.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtEndian>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <optional>
#include <vector>

namespace vorn
{

namespace
{

using gdi::Object;

constexpr quint32 kPlaceableKey = 0x9AC6CDD7;
constexpr quint32 kEmfSignature = 0x464D4520; // " EMF"

// A bounds-checked view of little-endian values. A read past the end gives 0 and marks the
// view as overrun, so a record that lies about its size is skipped rather than trusted.
class View
{
public:
    View(const uchar* data, qsizetype size) : m_data(data), m_size(size) {}

    qsizetype size() const { return m_size; }
    bool overrun() const { return m_overrun; }
    bool has(qsizetype offset, qsizetype count) const
    {
        return offset >= 0 && count >= 0 && offset <= m_size && count <= m_size - offset;
    }
    quint8 u8(qsizetype at) const { return read<quint8>(at); }
    quint16 u16(qsizetype at) const { return read<quint16>(at); }
    qint16 i16(qsizetype at) const { return read<qint16>(at); }
    quint32 u32(qsizetype at) const { return read<quint32>(at); }
    qint32 i32(qsizetype at) const { return read<qint32>(at); }
    float f32(qsizetype at) const
    {
        const quint32 bits = u32(at);
        float value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    QByteArray bytes(qsizetype at, qsizetype count) const
    {
        if (!has(at, count)) {
            m_overrun = true;
            return {};
        }
        return QByteArray(reinterpret_cast<const char*>(m_data + at), count);
    }
    View sub(qsizetype at, qsizetype count) const
    {
        if (!has(at, count))
            return View(nullptr, 0);
        return View(m_data + at, count);
    }

private:
    template <typename T> T read(qsizetype at) const
    {
        if (!has(at, sizeof(T))) {
            m_overrun = true;
            return 0;
        }
        return qFromLittleEndian<T>(m_data + at);
    }

    const uchar* m_data;
    qsizetype m_size;
    mutable bool m_overrun = false;
};

View viewOf(const QByteArray& bytes)
{
    return View(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size());
}

// The natural size in pixels of a frame, when it is one that can be drawn.
bool drawableSize(QSizeF size)
{
    return size.width() >= 1 && size.height() >= 1 && size.width() <= kMaxMetafileSide &&
           size.height() <= kMaxMetafileSide;
}

QSizeF roundedSize(QSizeF size)
{
    return QSizeF(std::lround(size.width()), std::lround(size.height()));
}

// The image the shown part of a picture is drawn into: never more than the picture, nor more
// than what is shown.
QImage canvasFor(QSizeF natural, QSize shown)
{
    QSize size(int(std::lround(natural.width())), int(std::lround(natural.height())));
    if (!shown.isEmpty())
        size = size.boundedTo(shown);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    return image;
}

// The processor time of the calling thread.
qint64 threadCpuNs()
{
    timespec now = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Whether a drawing has run out of time or been told to stop; checked between records.
class Budget
{
public:
    explicit Budget(const DrawLimits& limits)
        : m_limits(limits), m_endNs(threadCpuNs() + qint64(limits.budgetMs) * 1000000)
    {
    }
    bool spent() const
    {
        return (m_limits.stop && m_limits.stop->load(std::memory_order_relaxed)) ||
               threadCpuNs() > m_endNs;
    }

private:
    const DrawLimits& m_limits;
    qint64 m_endNs;
};

QString utf16(const View& record, qsizetype at, qsizetype chars)
{
    QString text;
    for (qsizetype i = 0; i < chars && record.has(at + 2 * i, 2); ++i)
        text += QChar(record.u16(at + 2 * i));
    return text;
}

// ---- Windows metafiles ----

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

bool isWmf(const View& file)
{
    return wmfLayout(file).has_value();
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

// ---- Enhanced metafiles ----

bool isEmf(const View& file)
{
    return file.u32(0) == 1 && file.u32(40) == kEmfSignature && !file.overrun();
}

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

// ---- EMF+ records, carried in comments ----

constexpr quint32 kEmfPlusId = 0x2B464D45; // "EMF+"

// Plays the EMF+ records of a file that holds nothing else to draw. A "dual" file carries the
// same drawing in plain records too: those are drawn and its EMF+ records are left alone. In
// a file of EMF+ records only, its plain records draw only between a GetDC record and the
// next EMF+ records, as the format has it.
class PlusPlayer
{
public:
    PlusPlayer(QPainter& painter, const QTransform& deviceToImage)
        : m_painter(painter), m_deviceToImage(deviceToImage)
    {
    }
    bool drawsPlainRecords() const { return !m_plusOnly || m_afterGetDc; }
    // Whether a comment record holds EMF+ records.
    static bool carries(const View& comment)
    {
        return comment.u32(8) >= 4 && comment.u32(12) == kEmfPlusId;
    }
    // Plays a comment's EMF+ records; false when the budget ran out among them.
    bool play(const View& comment, const Budget& budget)
    {
        m_afterGetDc = false;
        const qsizetype end = std::min<qint64>(12 + qint64(comment.u32(8)), comment.size());
        int played = 0;
        for (qsizetype at = 16; at + 12 <= end;) {
            const quint16 type = comment.u16(at);
            const quint16 flags = comment.u16(at + 2);
            const qint64 size = comment.u32(at + 4);
            const qint64 dataSize = comment.u32(at + 8);
            if (size < 12 || size > end - at || dataSize > size - 12)
                break;
            if ((++played & 31) == 0 && budget.spent())
                return false;
            record(type, flags, comment.sub(at + 12, qsizetype(dataSize)));
            at += qsizetype(size);
        }
        return true;
    }

private:
    enum class Kind { None, Brush, Pen, Path };
    struct Object {
        Kind kind = Kind::None;
        QBrush brush;
        QPen pen;
        QPainterPath path;
    };
    static constexpr int kObjects = 64;
    static constexpr std::size_t kMaxSaved = 1024;

    static bool finite(std::initializer_list<double> values)
    {
        return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
    }

    static QColor argb(quint32 value) { return QColor::fromRgba(value); }

    static std::optional<QTransform> matrix(const View& d, qsizetype at)
    {
        const QTransform m(d.f32(at), d.f32(at + 4), d.f32(at + 8), d.f32(at + 12), d.f32(at + 16),
                           d.f32(at + 20));
        if (d.overrun() || !finite({m.m11(), m.m12(), m.m21(), m.m22(), m.dx(), m.dy()}))
            return std::nullopt;
        return m;
    }

    // A brush object at a place in the data: solid, hatched (its fore colour), a linear
    // gradient between its two colours, or a path gradient (its centre colour).
    static QBrush brushAt(const View& d, qsizetype at)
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
            if (!finite({rect.x(), rect.y(), rect.width(), rect.height()}))
                return QBrush(argb(d.u32(at + 32)));
            QLinearGradient gradient(rect.topLeft(), QPointF(rect.right(), rect.top()));
            gradient.setColorAt(0, argb(d.u32(at + 32)));
            gradient.setColorAt(1, argb(d.u32(at + 36)));
            gradient.setSpread(QGradient::RepeatSpread);
            QBrush brush(gradient);
            if (d.u32(at + 8) & 0x02) // its own transform
                if (const auto m = matrix(d, at + 48))
                    brush.setTransform(*m);
            return brush;
        }
        default:
            return QBrush(Qt::gray);
        }
    }

    static QPen penAt(const View& d)
    {
        const quint32 flags = d.u32(8);
        const double width = d.f32(16);
        qsizetype at = 20;
        QPen pen;
        pen.setWidthF(std::isfinite(width) ? std::clamp(std::abs(width), 0.0, 1e9) : 0.0);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        if (flags & 0x01)
            at += 24;
        const auto cap = [](quint32 value) {
            return value == 1 ? Qt::SquareCap : value == 2 ? Qt::RoundCap : Qt::FlatCap;
        };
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
            if (dashes.size() >= 2 && dashes.size() % 2 == 0)
                pen.setDashPattern(dashes);
            break;
        default:
            break;
        }
        pen.setBrush(brushAt(d, at));
        return pen;
    }

    // Points: 16-bit when compressed (0x4000), else floats; relative ones (0x0800) are not
    // drawn.
    static QPolygonF pointsAt(const View& d, qsizetype at, qint64 count, quint32 flags)
    {
        QPolygonF points;
        const qsizetype each = (flags & 0x4000) ? 4 : 8;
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

    static QRectF rectAt(const View& d, qsizetype at, quint32 flags)
    {
        if (flags & 0x4000)
            return QRectF(d.i16(at), d.i16(at + 2), d.i16(at + 4), d.i16(at + 6));
        const QRectF rect(d.f32(at), d.f32(at + 4), d.f32(at + 8), d.f32(at + 12));
        return finite({rect.x(), rect.y(), rect.width(), rect.height()}) ? rect : QRectF();
    }

    static QPainterPath pathAt(const View& d)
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
            if ((type & 0x07) == 3 && i + 2 < points.size() && started) {
                path.cubicTo(points[i], points[i + 1], points[i + 2]);
                i += 2;
            } else if ((type & 0x07) == 0 || !started) {
                path.moveTo(points[i]);
            } else {
                path.lineTo(points[i]);
            }
            if (d.u8(typesAt + i) & 0x80)
                path.closeSubpath();
        }
        return path;
    }

    // Part of the ellipse in a rectangle: angles in degrees clockwise (as drawn) from the x
    // axis, each that of a ray from the centre; a pie closes it through the centre.
    static QPainterPath arcPath(const QRectF& rect, double start, double sweep, bool pie)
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
        double span = std::fmod(parameter(start + sweep) - from, 360.0);
        if (std::abs(sweep) >= 360)
            span = sweep > 0 ? 360 : -360;
        else if (sweep >= 0 && span < 0)
            span += 360;
        else if (sweep < 0 && span > 0)
            span -= 360;
        if (pie)
            path.moveTo(rect.center());
        else
            path.arcMoveTo(rect, -from);
        path.arcTo(rect, -from, -span);
        if (pie)
            path.closeSubpath();
        return path;
    }

    QTransform toImage() const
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

    const Object* object(quint32 id, Kind kind) const
    {
        if (id >= kObjects || m_objects[id].kind != kind)
            return nullptr;
        return &m_objects[id];
    }

    // A brush given by the S flag (0x8000) as a colour, or else as an object.
    std::optional<QBrush> brushOf(quint16 flags, quint32 id) const
    {
        if (flags & 0x8000)
            return QBrush(argb(id));
        if (const Object* o = object(id, Kind::Brush))
            return o->brush;
        return std::nullopt;
    }

    void fill(const QPainterPath& path, const std::optional<QBrush>& brush)
    {
        if (!brush || path.isEmpty())
            return;
        m_painter.save();
        clip();
        m_painter.setTransform(toImage());
        m_painter.fillPath(path, *brush);
        m_painter.restore();
    }

    void draw(const QPainterPath& path, quint32 penId)
    {
        const Object* o = object(penId, Kind::Pen);
        if (!o || path.isEmpty())
            return;
        m_painter.save();
        clip();
        m_painter.setTransform(toImage());
        m_painter.setBrush(Qt::NoBrush);
        m_painter.setPen(o->pen);
        m_painter.drawPath(path);
        m_painter.restore();
    }

    // Within a save of the painter: its clip narrowed to the EMF+ one.
    void clip()
    {
        if (!m_clip)
            return;
        m_painter.resetTransform();
        m_painter.setClipPath(*m_clip, Qt::IntersectClip);
    }

    // Combines a shape (in world units) with the clip: replace 0, intersect 1, union 2, xor 3,
    // exclude 4, complement 5. Shapes too large together are not combined (as for plain
    // records), an intersection then keeps the newer one.
    void combineClip(const QPainterPath& shape, int mode)
    {
        const QPainterPath path = toImage().map(shape);
        if (mode == 0 || (mode == 1 && !m_clip)) {
            m_clip = path;
            return;
        }
        QPainterPath everything;
        everything.addRect(QRectF(0, 0, m_painter.device()->width(), m_painter.device()->height()));
        const QPainterPath current = m_clip ? *m_clip : everything;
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

    void transform(const QTransform& m, quint16 flags)
    {
        // Appended (0x2000) applies after the current transform, else before it.
        m_world = (flags & 0x2000) ? m_world * m : m * m_world;
    }

    void record(quint16 type, quint16 flags, const View& d)
    {
        if (type == 0x4001) { // header: the dual flag, the reference's dots per inch
            m_plusOnly = !(flags & 0x0001);
            if (d.u32(8) > 0 && d.u32(12) > 0 && d.u32(8) < 100000 && d.u32(12) < 100000)
                m_dpi = QSizeF(d.u32(8), d.u32(12));
            return;
        }
        if (!m_plusOnly)
            return;
        switch (type) {
        case 0x4004: // GetDC: plain records follow
            m_afterGetDc = true;
            break;
        case 0x4008: { // object: id, kind; continued objects (too large for one) are skipped
            const quint32 id = flags & 0xff;
            if (id >= kObjects || (flags & 0x8000))
                break;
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
                for (int i = 0; i < kObjects; ++i)
                    if (quint32(i) != id)
                        alive += m_objects[i].path.elementCount();
                o.kind = Kind::Path;
                o.path = pathAt(d);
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
        case 0x4009: { // clear
            m_painter.save();
            m_painter.resetTransform();
            m_painter.setCompositionMode(QPainter::CompositionMode_Source);
            m_painter.fillRect(
                QRect(0, 0, m_painter.device()->width(), m_painter.device()->height()),
                argb(d.u32(0)));
            m_painter.restore();
            break;
        }
        case 0x400A:   // fill rectangles: brush, count, rectangles
        case 0x400B: { // draw rectangles: count, rectangles
            const bool filled = type == 0x400A;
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
        case 0x400C: { // fill polygon: brush, count, points
            QPainterPath path;
            path.addPolygon(pointsAt(d, 8, d.u32(4), flags));
            path.closeSubpath();
            fill(path, brushOf(flags, d.u32(0)));
            break;
        }
        case 0x400D: { // draw lines: count, points; closed when 0x2000
            const QPolygonF points = pointsAt(d, 4, d.u32(0), flags);
            QPainterPath path;
            path.addPolygon(points);
            if (flags & 0x2000)
                path.closeSubpath();
            draw(path, flags & 0xff);
            break;
        }
        case 0x400E:   // fill ellipse: brush, rectangle
        case 0x400F: { // draw ellipse: rectangle
            QPainterPath path;
            path.addEllipse(rectAt(d, type == 0x400E ? 4 : 0, flags));
            if (type == 0x400E)
                fill(path, brushOf(flags, d.u32(0)));
            else
                draw(path, flags & 0xff);
            break;
        }
        case 0x4010: // fill pie: brush, start and sweep angles, rectangle
            fill(arcPath(rectAt(d, 12, flags), d.f32(4), d.f32(8), true), brushOf(flags, d.u32(0)));
            break;
        case 0x4011: // draw pie: start and sweep angles, rectangle
        case 0x4012: // draw arc
            draw(arcPath(rectAt(d, 8, flags), d.f32(0), d.f32(4), type == 0x4011), flags & 0xff);
            break;
        case 0x4014: // fill path: the path's id in the flags, then the brush
            if (const Object* o = object(flags & 0xff, Kind::Path))
                fill(o->path, brushOf(flags, d.u32(0)));
            break;
        case 0x4015: // draw path: the path's id in the flags, then the pen's
            if (const Object* o = object(flags & 0xff, Kind::Path))
                draw(o->path, d.u32(0));
            break;
        case 0x4025: // save: the state's number
            if (m_saved.size() < kMaxSaved)
                m_saved.push_back({d.u32(0), m_world, m_pageUnit, m_pageScale, m_clip});
            break;
        case 0x4026: { // restore the state of that number, and drop those saved after it
            const quint32 which = d.u32(0);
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
        case 0x402A: // set world transform
            if (const auto m = matrix(d, 0))
                m_world = *m;
            break;
        case 0x402B: // reset it
            m_world = QTransform();
            break;
        case 0x402C: // multiply it
            if (const auto m = matrix(d, 0))
                transform(*m, flags);
            break;
        case 0x402D: { // translate
            const double dx = d.f32(0);
            const double dy = d.f32(4);
            if (finite({dx, dy}))
                transform(QTransform::fromTranslate(dx, dy), flags);
            break;
        }
        case 0x402E: { // scale
            const double sx = d.f32(0);
            const double sy = d.f32(4);
            if (finite({sx, sy}))
                transform(QTransform::fromScale(sx, sy), flags);
            break;
        }
        case 0x402F: { // rotate, degrees
            const double angle = d.f32(0);
            if (finite({angle}))
                transform(QTransform().rotate(std::fmod(angle, 360.0)), flags);
            break;
        }
        case 0x4030: { // page transform: the unit in the flags, then the scale
            const double scale = d.f32(0);
            m_pageUnit = flags & 0xff;
            m_pageScale = finite({scale}) && scale != 0 ? scale : 1;
            break;
        }
        case 0x4031: // reset the clip
            m_clip.reset();
            break;
        case 0x4032: { // clip by a rectangle: the combination in the flags
            QPainterPath shape;
            shape.addRect(rectAt(d, 0, 0).normalized());
            combineClip(shape, (flags >> 8) & 0xf);
            break;
        }
        case 0x4033: // clip by a path object
            if (const Object* o = object(flags & 0xff, Kind::Path))
                combineClip(o->path, (flags >> 8) & 0xf);
            break;
        case 0x4019: { // draw Béziers: count, points (a start, then three a curve)
            const QPolygonF points = pointsAt(d, 4, d.u32(0), flags);
            QPainterPath path;
            if (points.size() >= 4) {
                path.moveTo(points[0]);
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

    struct Saved {
        quint32 number;
        QTransform world;
        int pageUnit;
        double pageScale;
        std::optional<QPainterPath> clip;
    };

    QPainter& m_painter;
    QTransform m_deviceToImage;
    bool m_plusOnly = false;
    bool m_afterGetDc = false;
    QSizeF m_dpi{96, 96};
    QTransform m_world;
    int m_pageUnit = 2; // pixels
    double m_pageScale = 1;
    std::optional<QPainterPath> m_clip; // image pixels; none: not clipped
    Object m_objects[kObjects];
    std::vector<Saved> m_saved;
};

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

} // namespace

MetafileFormat metafileFormat(const QByteArray& bytes)
{
    const View file = viewOf(bytes);
    if (isEmf(file))
        return MetafileFormat::Emf;
    if (isWmf(file))
        return MetafileFormat::Wmf;
    return MetafileFormat::None;
}

DrawnMetafile drawMetafile(const QByteArray& bytes, double dotsPerInch, const DrawLimits& limits)
{
    const View file = viewOf(bytes);
    switch (metafileFormat(bytes)) {
    case MetafileFormat::Emf:
        return renderEmf(file, dotsPerInch, limits);
    case MetafileFormat::Wmf:
        return renderWmf(file, dotsPerInch, limits);
    case MetafileFormat::None:
        break;
    }
    return {};
}

QImage renderMetafile(const QByteArray& bytes, double dotsPerInch)
{
    return drawMetafile(bytes, dotsPerInch, DrawLimits{}).image;
}

} // namespace vorn
