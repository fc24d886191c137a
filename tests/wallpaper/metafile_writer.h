#pragma once

// Tiny writers of EMF, EMF+ and WMF records for pictures built in the tests: one logical unit
// is one pixel of a 240-pixel square.
#include "tests/wallpaper/hostile_pictures.h"

#include <QColor>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <initializer_list>

// EMF records.
struct Emf {
    hostile::Bytes b;
    int records = 0;
    Emf& rec(quint32 type, std::initializer_list<qint32> values)
    {
        b.u32(type).u32(quint32(8 + 4 * values.size()));
        for (qint32 v : values)
            b.i32(v);
        ++records;
        return *this;
    }
    // A record of 32-bit values followed by raw bytes (a bitmap, a region), padded to words.
    Emf& raw(quint32 type, std::initializer_list<qint32> values, QByteArray tail)
    {
        while (tail.size() % 4)
            tail += '\0';
        b.u32(type).u32(quint32(8 + 4 * values.size() + tail.size()));
        for (qint32 v : values)
            b.i32(v);
        for (qsizetype i = 0; i < tail.size(); i += 4)
            b.u32(qFromLittleEndian<quint32>(tail.constData() + i));
        ++records;
        return *this;
    }
    static qint32 ref(QRgb colour)
    {
        return qint32(qRed(colour) | qGreen(colour) << 8 | qBlue(colour) << 16);
    }
    Emf& noPen() { return rec(37, {qint32(0x80000008)}); }
    Emf& brush(quint32 handle, QRgb colour)
    {
        rec(39, {qint32(handle), 0,
                 qint32(qRed(colour) | qGreen(colour) << 8 | qBlue(colour) << 16), 0});
        return rec(37, {qint32(handle)});
    }
    // A pen: PS_GEOMETRIC with flat ends, the style's low bits, its own dashes if any.
    Emf& pen(quint32 handle, int style, int width, std::initializer_list<qint32> dashes = {})
    {
        QList<qint32> values{qint32(handle),       0, 0, 0, 0, 0x00010200 | style, width, 0, 0, 0,
                             qint32(dashes.size())};
        values += QList<qint32>(dashes);
        b.u32(95).u32(quint32(8 + 4 * values.size()));
        for (qint32 v : values)
            b.i32(v);
        ++records;
        return rec(37, {qint32(handle)});
    }
    // A font of the given character height in DejaVu Sans.
    Emf& font(quint32 handle, int height)
    {
        b.u32(82).u32(8 + 4 + 92).u32(handle);
        b.i32(-height).i32(0).i32(0).i32(0).i32(400).u32(0).u32(0);
        for (QChar c : QStringLiteral("DejaVu Sans").leftJustified(32, QChar(0)))
            b.u16(c.unicode());
        ++records;
        return rec(37, {qint32(handle)});
    }
    // EXTTEXTOUTW of Latin-1 text at a point (its top left, the default alignment).
    Emf& text(QPoint at, const QByteArray& latin1)
    {
        QByteArray padded = latin1;
        while (padded.size() % 2)
            padded += '\0';
        b.u32(84).u32(quint32(76 + 2 * padded.size()));
        b.i32(0).i32(0).i32(-1).i32(-1).u32(1).u32(0).u32(0);
        b.i32(at.x()).i32(at.y()).u32(quint32(latin1.size())).u32(76).u32(0);
        b.i32(0).i32(0).i32(0).i32(0).u32(0);
        for (char c : padded)
            b.u16(quint8(c));
        ++records;
        return *this;
    }
    // A comment holding EMF+ records (whole words).
    Emf& plus(const QByteArray& plusRecords)
    {
        b.u32(70).u32(quint32(16 + plusRecords.size())).u32(quint32(4 + plusRecords.size()));
        b.u32(0x2B464D45);
        for (qsizetype i = 0; i + 4 <= plusRecords.size(); i += 4)
            b.u32(qFromLittleEndian<quint32>(plusRecords.constData() + i));
        ++records;
        return *this;
    }
    static qint32 f(float value)
    {
        qint32 bits;
        std::memcpy(&bits, &value, 4);
        return bits;
    }
    Emf& transform(float m11, float m12, float m21, float m22, float dx, float dy, int mode)
    {
        b.u32(36).u32(36);
        for (float f : {m11, m12, m21, m22, dx, dy}) {
            quint32 bits;
            std::memcpy(&bits, &f, 4);
            b.u32(bits);
        }
        b.i32(mode);
        ++records;
        return *this;
    }
    QByteArray bytes()
    {
        rec(14, {0, 16, 20});
        const QByteArray body = b.bytes();
        return hostile::emfHeader(6350, 6350, quint32(88 + body.size()), quint32(records + 1))
                   .bytes() +
               body;
    }
};

// EMF+ records: type, flags, then the data (whole words).
struct Plus {
    hostile::Bytes b;
    Plus& rec(quint16 type, quint16 flags, const QByteArray& data)
    {
        b.u16(type).u16(flags).u32(quint32(12 + data.size())).u32(quint32(data.size()));
        for (qsizetype i = 0; i + 4 <= data.size(); i += 4)
            b.u32(qFromLittleEndian<quint32>(data.constData() + i));
        return *this;
    }
    static QByteArray words(std::initializer_list<quint32> values)
    {
        hostile::Bytes d;
        for (quint32 v : values)
            d.u32(v);
        return d.bytes();
    }
    static quint32 f(float value)
    {
        quint32 bits;
        std::memcpy(&bits, &value, 4);
        return bits;
    }
    // The header: dual (plain records draw the same) or EMF+ only; 96 dots per inch.
    Plus& header(bool dual) { return rec(0x4001, dual ? 1 : 0, words({0xDBC01002, 0, 96, 96})); }
    QByteArray bytes() const { return b.bytes(); }
};

// WMF records on a 240-pixel square, one unit a pixel.
struct Wmf {
    QByteArray body;
    Wmf& rec(quint16 function, std::initializer_list<qint16> values)
    {
        hostile::Bytes b;
        b.u32(quint32(3 + values.size())).u16(function);
        for (qint16 v : values)
            b.i16(v);
        body += b.bytes();
        return *this;
    }
    static qint16 low(quint32 value) { return qint16(value & 0xffff); }
    static qint16 high(quint32 value) { return qint16(value >> 16); }
    static quint32 ref(QRgb colour)
    {
        return qRed(colour) | qGreen(colour) << 8 | qBlue(colour) << 16;
    }
    // A record of 16-bit values followed by raw bytes (a bitmap, a region's scans).
    Wmf& raw(quint16 function, std::initializer_list<qint16> values, const QByteArray& tail)
    {
        hostile::Bytes b;
        b.u32(quint32(3 + values.size() + tail.size() / 2)).u16(function);
        for (qint16 v : values)
            b.i16(v);
        body += b.bytes() + tail;
        return *this;
    }
    // A record of a rectangle, given left, top, right, bottom; WMF holds them the other way.
    Wmf& box(quint16 function, int left, int top, int right, int bottom)
    {
        return rec(function, {qint16(bottom), qint16(right), qint16(top), qint16(left)});
    }
    // An object made, selected and its slot freed again, so that the next one takes slot 0.
    Wmf& use(quint16 function, std::initializer_list<qint16> values)
    {
        return rec(function, values).rec(0x012D, {0}).rec(0x01F0, {0});
    }
    Wmf& fill(QRgb colour) { return use(0x02FC, {0, low(ref(colour)), high(ref(colour)), 0}); }
    Wmf& pen(int style, int width, QRgb colour)
    {
        return use(0x02FA, {qint16(style), qint16(width), 0, low(ref(colour)), high(ref(colour))});
    }
    Wmf& noPen() { return pen(5, 0, 0); }
    Wmf& brush(QRgb colour)
    {
        const quint32 ref = qRed(colour) | qGreen(colour) << 8 | qBlue(colour) << 16;
        rec(0x02FC, {0, qint16(ref & 0xffff), qint16(ref >> 16), 0});
        return rec(0x012D, {0});
    }
    QByteArray bytes() const
    {
        hostile::Bytes head;
        head.u32(0x9AC6CDD7).u16(0).i16(0).i16(0).i16(240).i16(240).u16(96).u32(0).u16(0);
        head.u16(1).u16(9).u16(0x0300).u32(0).u16(1).u32(0).u16(0);
        hostile::Bytes end;
        end.u32(3).u16(0);
        return head.bytes() + body + end.bytes();
    }
};

// A bitmap of 24 bits a pixel (its rows top first) as a DIB: the 40-byte header, then the rows
// bottom up, each padded to four bytes.
inline QByteArray dib24(const QList<QList<QRgb>>& rows)
{
    const int height = int(rows.size());
    const int width = height ? int(rows.first().size()) : 0;
    const int stride = (width * 3 + 3) & ~3;
    hostile::Bytes header;
    header.u32(40).i32(width).i32(height).u16(1).u16(24).u32(0).u32(quint32(stride * height));
    header.u32(0).u32(0).u32(0).u32(0);
    QByteArray bits;
    for (int y = height - 1; y >= 0; --y) {
        QByteArray row;
        for (QRgb c : rows[y])
            row += char(qBlue(c)), row += char(qGreen(c)), row += char(qRed(c));
        row.resize(stride, '\0');
        bits += row;
    }
    return header.bytes() + bits;
}

// The same rows as the device-dependent bitmap of the old WMF blitting records: type, width,
// height, bytes a row, planes, bits a pixel, then the rows top first.
inline QByteArray bitmap16(const QList<QList<QRgb>>& rows)
{
    const int height = int(rows.size());
    const int width = height ? int(rows.first().size()) : 0;
    const int stride = (width * 3 + 1) & ~1;
    hostile::Bytes header;
    header.u16(0).i16(qint16(width)).i16(qint16(height)).i16(qint16(stride));
    QByteArray bytes = header.bytes();
    bytes += char(1);
    bytes += char(24);
    for (const QList<QRgb>& line : rows) {
        QByteArray row;
        for (QRgb c : line)
            row += char(qBlue(c)), row += char(qGreen(c)), row += char(qRed(c));
        row.resize(stride, '\0');
        bytes += row;
    }
    if (bytes.size() % 2)
        bytes += '\0';
    return bytes;
}

// A WMF region of rectangles, each a scan of its own: the header (an empty chain, the type,
// a count, its size, the scans, the largest, the bounds), then the scans.
inline QByteArray wmfRegion(const QList<QRect>& rects)
{
    QByteArray scans;
    QRect bounds;
    for (const QRect& r : rects) {
        hostile::Bytes scan;
        scan.u16(2).i16(qint16(r.top())).i16(qint16(r.bottom() + 1));
        scan.i16(qint16(r.left())).i16(qint16(r.right() + 1)).u16(2);
        scans += scan.bytes();
        bounds |= r;
    }
    hostile::Bytes head;
    head.u16(0).u16(6).u32(0).i16(qint16(22 + scans.size())).u16(quint16(rects.size())).u16(2);
    head.i16(qint16(bounds.left())).i16(qint16(bounds.top())).i16(qint16(bounds.right() + 1));
    head.i16(qint16(bounds.bottom() + 1));
    return head.bytes() + scans;
}

// An EMF region's data: the 32-byte header, then the rectangles (device units).
inline QByteArray emfRegion(const QList<QRect>& rects)
{
    hostile::Bytes b;
    QRect bounds;
    for (const QRect& r : rects)
        bounds |= r;
    b.u32(32).u32(1).u32(quint32(rects.size())).u32(quint32(16 * rects.size()));
    b.i32(bounds.left()).i32(bounds.top()).i32(bounds.right() + 1).i32(bounds.bottom() + 1);
    for (const QRect& r : rects)
        b.i32(r.left()).i32(r.top()).i32(r.right() + 1).i32(r.bottom() + 1);
    return b.bytes();
}
