#pragma once

// Small metafiles built in the tests: ones that ask for far more than they show (a frame of
// 16,384 pixels a side in a few bytes, page-sized shapes enough to keep a painter busy for
// minutes), and single records of the kinds no fixture file holds.
#include <QByteArray>
#include <QtEndian>
#include <cstring>

namespace hostile
{

class Bytes
{
public:
    Bytes& u16(quint16 value)
    {
        char b[2];
        qToLittleEndian(value, b);
        m_bytes.append(b, 2);
        return *this;
    }
    Bytes& i16(qint16 value) { return u16(quint16(value)); }
    Bytes& u32(quint32 value)
    {
        char b[4];
        qToLittleEndian(value, b);
        m_bytes.append(b, 4);
        return *this;
    }
    Bytes& i32(qint32 value) { return u32(quint32(value)); }
    QByteArray bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// 60 bytes: a placeable WMF whose frame is 32767 units a side at 192 units an inch
// (16,384 pixels at 96 dpi), holding one rectangle.
inline QByteArray largeFrameWmf()
{
    Bytes b;
    b.u32(0x9AC6CDD7).u16(0).i16(0).i16(0).i16(32767).i16(32767).u16(192).u32(0).u16(0);
    b.u16(1).u16(9).u16(0x0300).u32((18 + 14 + 6) / 2).u16(0).u32(7).u16(0);
    b.u32(7).u16(0x041B).i16(20000).i16(20000).i16(100).i16(100); // bottom, right, top, left
    b.u32(3).u16(0);
    return b.bytes();
}

// The enhanced metafile header: frame in hundredths of a millimetre, a 96 dpi device.
inline Bytes emfHeader(qint32 frameRight, qint32 frameBottom, quint32 total, quint32 records)
{
    Bytes b;
    b.u32(1).u32(88);
    b.i32(0).i32(0).i32(frameRight * 96 / 2540).i32(frameBottom * 96 / 2540); // bounds
    b.i32(0).i32(0).i32(frameRight).i32(frameBottom);                         // frame
    b.u32(0x464D4520).u32(0x10000).u32(total).u32(records).u16(1).u16(0);
    b.u32(0).u32(0).u32(0);
    b.i32(1920).i32(1080).i32(508).i32(286); // device: pixels, millimetres
    return b;
}

// 132 bytes: an EMF whose frame is 16,384 pixels a side at 96 dpi, holding one rectangle.
inline QByteArray largeFrameEmf()
{
    const qint32 side = 433486; // 16,384 pixels at 96 dpi, in hundredths of a millimetre
    Bytes b = emfHeader(side, side, 132, 3);
    b.u32(43).u32(24).i32(100).i32(100).i32(15000).i32(15000); // RECTANGLE
    b.u32(14).u32(20).u32(0).u32(16).u32(20);                  // EOF
    return b.bytes();
}

// About 2.4 MB: an A4 page with `count` rectangles each covering the page.
inline QByteArray manyShapesEmf(int count)
{
    const quint32 total = 88 + quint32(count) * 24 + 20;
    Bytes b = emfHeader(21000, 29700, total, quint32(count) + 2);
    QByteArray bytes = b.bytes();
    Bytes shape;
    shape.u32(43).u32(24).i32(0).i32(0).i32(794).i32(1123);
    const QByteArray one = shape.bytes();
    bytes.reserve(total);
    for (int i = 0; i < count; ++i)
        bytes += one;
    Bytes end;
    end.u32(14).u32(20).u32(0).u32(16).u32(20);
    return bytes + end.bytes();
}

// Single-record EMFs of a 240-pixel square, one logical unit a pixel. A gradient fill between
// three vertices (red top left, blue bottom right, red bottom left): mode 0 a rectangle across,
// 1 down, 2 the triangle of all three.
inline QByteArray gradientEmf(int mode)
{
    const bool triangle = mode == 2;
    Bytes b;
    b.u32(118).u32(quint32(36 + 3 * 16 + (triangle ? 12 : 8)));
    b.i32(0).i32(0).i32(240).i32(240).u32(3).u32(1).u32(quint32(mode));
    b.i32(0).i32(0).u16(0xff00).u16(0).u16(0).u16(0);
    b.i32(240).i32(240).u16(0).u16(0).u16(0xff00).u16(0);
    b.i32(0).i32(240).u16(0xff00).u16(0).u16(0).u16(0);
    b.u32(0).u32(1);
    if (triangle)
        b.u32(2);
    b.u32(14).u32(20).u32(0).u32(16).u32(20);
    const QByteArray body = b.bytes();
    return emfHeader(6350, 6350, quint32(88 + body.size()), 3).bytes() + body;
}

// A 2 x 1 bitmap of premultiplied pixels, opaque red and half-transparent blue, alpha-blended
// over the whole square with a constant alpha (0-255).
inline QByteArray alphaBlendEmf(int constantAlpha)
{
    Bytes b;
    b.u32(114).u32(108 + 40 + 8);
    b.i32(0).i32(0).i32(240).i32(240);              // bounds
    b.i32(0).i32(0).i32(240).i32(240);              // destination
    b.u32(quint32(constantAlpha) << 16 | 1u << 24); // blend: over, constant, per-pixel alpha
    b.i32(0).i32(0);                                // source origin
    for (float f : {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f}) {
        quint32 bits;
        std::memcpy(&bits, &f, 4);
        b.u32(bits);
    }
    b.u32(0).u32(0).u32(108).u32(40).u32(148).u32(8).i32(2).i32(1);
    b.u32(40).i32(2).i32(1).u16(1).u16(32).u32(0).u32(8).i32(0).i32(0).u32(0).u32(0);
    b.u32(0xFFFF0000u).u32(0x80000080u); // BGRA: red, alpha 255; blue 128, alpha 128
    b.u32(14).u32(20).u32(0).u32(16).u32(20);
    const QByteArray body = b.bytes();
    return emfHeader(6350, 6350, quint32(88 + body.size()), 3).bytes() + body;
}

} // namespace hostile
