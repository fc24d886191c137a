#pragma once

// Small metafiles that ask for far more than they show: a frame of 16,384 pixels a side in a
// few bytes, and a file of page-sized shapes enough to keep a painter busy for minutes.
#include <QByteArray>
#include <QtEndian>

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

} // namespace hostile
