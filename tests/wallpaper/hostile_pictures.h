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

// An A4 page with `count` records that each work on every pixel of the page through the
// pixels themselves: rectangles in XOR mode, or flood fills of the whole page.
inline QByteArray manyPixelRecordsEmf(int count, bool floodFills)
{
    Bytes body;
    body.u32(20).u32(12).u32(7); // SETROP2 XOR
    for (int i = 0; i < count; ++i) {
        if (floodFills) // from the middle, up to a border of a colour never drawn
            body.u32(53).u32(24).i32(397).i32(561).u32(0x00123456u + quint32(i % 2)).u32(0);
        else
            body.u32(43).u32(24).i32(0).i32(0).i32(794).i32(1123);
    }
    body.u32(14).u32(20).u32(0).u32(16).u32(20);
    const QByteArray bytes = body.bytes();
    return emfHeader(21000, 29700, quint32(88 + bytes.size()), quint32(count) + 3).bytes() + bytes;
}

// An A4 page and one gradient-fill record of `count` shaded triangles each covering half the
// page: the budget has to stop it within its one record.
inline QByteArray manyTrianglesEmf(int count)
{
    Bytes b;
    b.u32(118).u32(quint32(36 + 3 * 16 + 12 * count));
    b.i32(0).i32(0).i32(794).i32(1123).u32(3).u32(quint32(count)).u32(2);
    b.i32(0).i32(0).u16(0xff00).u16(0).u16(0).u16(0);
    b.i32(794).i32(0).u16(0).u16(0xff00).u16(0).u16(0);
    b.i32(0).i32(1123).u16(0).u16(0).u16(0xff00).u16(0);
    for (int i = 0; i < count; ++i)
        b.u32(0).u32(1).u32(2);
    b.u32(14).u32(20).u32(0).u32(16).u32(20);
    const QByteArray body = b.bytes();
    return emfHeader(21000, 29700, quint32(88 + body.size()), 3).bytes() + body;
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

inline quint32 floatBits(float value)
{
    quint32 bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// Records of curves and paths on a 240-pixel square: pie, chord and arc in both directions,
// arc-to and angle arc from the current position, text added to a path then widened and
// filled, a pen with its own dashes.
inline QByteArray curvesEmf()
{
    Bytes b;
    int records = 0;
    const auto rec = [&](quint32 type, std::initializer_list<quint32> values) {
        b.u32(type).u32(quint32(8 + 4 * values.size()));
        for (quint32 v : values)
            b.u32(v);
        ++records;
    };
    ++records; // the font, ahead of these
    rec(37, {3});
    rec(95, {2, 0, 0, 0, 0, 0x00010207, 4, 0, 0, 0, 3, 9, 3, 5}); // dashed pen
    rec(37, {2});
    rec(39, {1, 0, 0x0000ff, 0}); // red brush
    rec(37, {1});
    for (quint32 direction : {1u, 2u}) {
        rec(57, {direction});
        rec(47, {20, 20, 120, 120, 120, 70, 70, 20});
        rec(46, {120, 20, 220, 120, 170, 20, 120, 70});
        rec(45, {20, 120, 120, 220, 120, 170, 70, 120});
        rec(27, {130, 230});
        rec(55, {120, 120, 220, 220, 220, 170, 170, 120});
        rec(41, {170, 170, 40, floatBits(30), floatBits(-200)});
    }
    Bytes font;
    font.u32(82).u32(8 + 4 + 92).u32(3).i32(-40).i32(0).i32(0).i32(0).i32(700).u32(0).u32(0);
    for (char c : QByteArray("DejaVu Sans").leftJustified(32, '\0'))
        font.u16(quint16(c));
    rec(38, {4, 0, 3, 0, 0}); // a solid pen for the path
    rec(37, {4});
    rec(59, {});
    b.u32(84).u32(76 + 8).u32(0).u32(0).u32(0xffffffff).u32(0xffffffff).u32(1).u32(0).u32(0);
    b.u32(10).u32(100).u32(4).u32(76).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0);
    b.u16('P').u16('a').u16('t').u16('h');
    ++records;
    rec(47, {20, 20, 220, 220, 220, 120, 120, 20});
    rec(60, {});
    rec(66, {});
    rec(63, {0, 0, 0, 0});
    rec(14, {0, 16, 20});
    const QByteArray body = font.bytes() + b.bytes();
    return emfHeader(6350, 6350, quint32(88 + body.size()), quint32(records + 2)).bytes() + body;
}

// EMF+ records only (a header saying so): clear, brush, pen and path objects; filled rectangles,
// polygon, path, ellipse and pie; drawn lines, rectangles, path, ellipse, pie and arc; transforms;
// clipping; saved and restored state; then GetDC and a plain rectangle.
inline QByteArray emfPlusOnlyEmf()
{
    Bytes p;
    const auto rec = [&p](quint16 type, quint16 flags, std::initializer_list<quint32> data) {
        p.u16(type).u16(flags).u32(quint32(12 + 4 * data.size())).u32(quint32(4 * data.size()));
        for (quint32 v : data)
            p.u32(v);
    };
    const auto f = floatBits;
    rec(0x4001, 0, {0xDBC01002, 0, 96, 96});
    rec(0x4009, 0, {0x20FFFFFF});
    rec(0x4008, 0x0100, {0xDBC01002, 0, 0xFFFF0000});
    rec(0x4008, 0x0101,
        {0xDBC01002, 4, 0x02, 0, f(0), f(0), f(100), f(50), 0xFFFF0000, 0xFF0000FF, 0, 0, f(0),
         f(1), f(-1), f(0), f(10), f(10)});
    rec(0x4008, 0x0202,
        {0xDBC01002, 0, 0x12A, 2, f(3), 0, 1, 5, 2, f(2), f(1), 0xDBC01002, 0, 0xFF00FF00});
    rec(0x4008, 0x0303,
        {0xDBC01002, 5, 0, f(10), f(10), f(100), f(10), f(120), f(60), f(80), f(90), f(10), f(10),
         0x03030100, 0x00000083});
    rec(0x4008, 0x0304, {0xDBC01002, 3, 0x4000, 0x00140014, 0x001400C8, 0x00C800C8, 0x00810100});
    rec(0x400A, 0, {0, 2, f(20), f(20), f(60), f(60), f(100), f(100), f(20), f(20)});
    rec(0x400A, 0x4001, {1, 1, 0x00140014, 0x00280028});
    rec(0x400B, 0x0002, {1, f(30), f(30), f(50), f(50)});
    rec(0x400C, 0x8000, {0xFF00FFFF, 3, f(10), f(200), f(100), f(200), f(50), f(230)});
    rec(0x400D, 0x2002, {3, f(150), f(150), f(200), f(150), f(175), f(200)});
    rec(0x4025, 0, {7});
    rec(0x402F, 0, {f(30)});
    rec(0x402E, 0x2000, {f(2), f(0.5f)});
    rec(0x402D, 0, {f(10), f(20)});
    rec(0x4014, 0x0003, {1});
    rec(0x4015, 0x0004, {2});
    rec(0x4026, 0, {7});
    rec(0x402C, 0x2000, {f(1), f(0), f(0), f(1), f(5), f(5)});
    rec(0x4030, 0x0006, {f(1)});
    rec(0x400E, 0x8000, {0xFF808080, f(10), f(10), f(20), f(20)});
    rec(0x400F, 0x0002, {f(30), f(30), f(20), f(20)});
    rec(0x402A, 0, {f(1), f(0), f(0), f(1), f(0), f(0)});
    rec(0x402B, 0, {});
    rec(0x4010, 0x8000, {0xFF8000FF, f(30), f(-200), f(150), f(10), f(60), f(30)});
    rec(0x4011, 0x0002, {f(0), f(400), f(150), f(50), f(60), f(30)});
    rec(0x4012, 0x0002, {f(45), f(90), f(150), f(90), f(60), f(30)});
    rec(0x4032, 0x0100, {f(0), f(0), f(200), f(200)});
    rec(0x4033, 0x0203, {});
    rec(0x4019, 0x0002, {4, f(10), f(10), f(50), f(90), f(90), f(10), f(120), f(60)});
    rec(0x4031, 0, {});
    rec(0x4004, 0, {});
    const QByteArray plus = p.bytes();
    Bytes b;
    b.u32(70).u32(quint32(16 + plus.size())).u32(quint32(4 + plus.size())).u32(0x2B464D45);
    QByteArray body = b.bytes() + plus;
    Bytes rest;
    rest.u32(43).u32(24).i32(100).i32(100).i32(200).i32(200);
    rest.u32(14).u32(20).u32(0).u32(16).u32(20);
    body += rest.bytes();
    return emfHeader(6350, 6350, quint32(88 + body.size()), 4).bytes() + body;
}

} // namespace hostile
