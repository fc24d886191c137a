#pragma once

#include <QImage>
#include <QRect>
#include <algorithm>
#include <vector>

// Raster operations as GDI defines them: each result bit is looked up in a truth table by the
// bits of the pattern (the brush or pen), the source (a bitmap) and the destination.
#pragma GCC visibility push(hidden)

namespace vorn::gdi
{

// ROP2 (pen and brush mix) modes.
constexpr int R2_BLACK = 1;
constexpr int R2_NOP = 11;
constexpr int R2_COPYPEN = 13;
constexpr int R2_WHITE = 16;

// Raster operations of the blitting records: the table is the third byte.
constexpr unsigned SRCCOPY = 0x00CC0020;
constexpr unsigned SRCPAINT = 0x00EE0086; // source OR destination
constexpr unsigned SRCAND = 0x008800C6;
constexpr unsigned SRCINVERT = 0x00660046;
constexpr unsigned PATCOPY = 0x00F00021;
constexpr unsigned PATINVERT = 0x005A0049;
constexpr unsigned DSTINVERT = 0x00550009;
constexpr unsigned BLACKNESS = 0x00000042;
constexpr unsigned WHITENESS = 0x00FF0062;

inline quint8 ropTable(unsigned rop)
{
    return quint8((rop >> 16) & 0xff);
}

// The table of a ROP2 mode (1 to 16) as a table of three operands, the source playing no part.
quint8 rop2Table(int mode);

// Whether the table reads the source, or the pattern.
bool usesSource(quint8 table);
bool usesPattern(quint8 table);

// Each bit of the result from the bits of pattern, source and destination: bit
// (p << 2 | s << 1 | d) of the table.
quint32 ternaryOp(quint8 table, quint32 pattern, quint32 source, quint32 destination);

#pragma GCC visibility pop

// What raster operations left on pixels nothing else has drawn on. GDI combines with the
// screen beneath, which a picture cannot know: an operation that only flips the destination's
// bits (XOR, NOT and the like) is kept as the bits it flips, so that a pair of them, as drawing
// programs write to clip a fill to a shape, leaves the background showing. Rows are held only
// once a pixel of theirs is flipped.
class Unpainted
{
public:
    explicit Unpainted(QSize size) : m_size(size), m_rows(std::size_t(std::max(0, size.height())))
    {
    }
    quint32 flips(int x, int y) const;
    void setFlips(int x, int y, quint32 bits);
    // Pixels still empty with bits flipped are drawn as those bits over black.
    void settle(QImage& device) const;

private:
    QSize m_size;
    std::vector<std::vector<quint32>> m_rows;
};

#pragma GCC visibility push(hidden)

// Combines the pixels of device within area where coverage is drawn: pattern and source are
// the size of area (a null source reads as black). A destination nothing was drawn on reads as
// its flipped bits over an unknown background (unpainted) or, without unpainted or where the
// result needs the background's own bits, as black; every pixel whose result is known becomes
// opaque, as on a screen.
void combinePixels(QImage& device, const QRect& area, const QImage& coverage, const QImage& pattern,
                   const QImage& source, quint8 table, Unpainted* unpainted = nullptr);

// Fills from a pixel: with surface, the pixels of that colour connected to it; else those
// connected to it up to the border colour. Pixels outside clip (when not null) stay. An
// empty pixel is of no colour.
void floodFill(QImage& device, QPoint start, QRgb colour, bool surface, QRgb fill,
               const QImage& clip);

} // namespace vorn::gdi

#pragma GCC visibility pop
