/*
 * Combines pattern, source and destination colours bit by bit through an eight-entry truth table,
 * and fills areas from a starting point. A table's bit i is the result where the pattern bit is
 * i's bit 2, the source bit its bit 1 and the destination bit its bit 0. Pixels of alpha 0 have an
 * unknown background: combinePixels() notes in Unpainted which of its bits are inverted, and
 * settle() later turns those notes into colours over black. Both drawing functions work on
 * premultiplied 32-bit images and leave others untouched.
 */
#include "wallpaper/gdi_raster.h"

#include <vector>

namespace vorn::gdi
{

namespace
{

// The colour a device pixel holds, without alpha; an empty pixel reads as black.
quint32 colourAt(QRgb pixel)
{
    const int alpha = qAlpha(pixel);
    if (alpha == 0)
        return 0;
    return qUnpremultiply(pixel) & 0x00ffffffu;
}

} // namespace

quint8 rop2Table(int mode)
{
    // The mode less one is the table of pattern and destination, bit (p << 1 | d).
    const unsigned two = unsigned(mode - 1) & 0xf;
    // Copies each two-operand entry to both values of the source bit. Mode 13 gives 12, binary
    // 1100, set where the pattern is 1, and so the table 0xF0; mode 7 gives 6 and the table 0x5A,
    // pattern xor destination.
    quint8 table = 0;
    for (int i = 0; i < 8; ++i)
        if ((two >> (((i >> 2) << 1) | (i & 1))) & 1)
            table |= quint8(1 << i);
    return table;
}

bool usesSource(quint8 table)
{
    // Compares the entries with the source bit set (2, 3, 6, 7) with their partners without it (0,
    // 1, 4, 5). 0xCC gives 0x33 against 0, so the source matters; 0xF0 gives 0x30 twice, so it
    // doesn't.
    return ((table >> 2) & 0x33) != (table & 0x33);
}

bool usesPattern(quint8 table)
{
    // The upper four entries have the pattern bit set, the lower four not; equal halves, as in
    // 0xCC, make the pattern irrelevant.
    return (table >> 4) != (table & 0x0f);
}

// Joins the terms of the set table entries, on all 32 bits at once. Complements also set the top
// byte, so callers mask the result to 24 bits.
quint32 ternaryOp(quint8 table, quint32 pattern, quint32 source, quint32 destination)
{
    quint32 result = 0;
    for (int i = 0; i < 8; ++i)
        if ((table >> i) & 1)
            result |= ((i & 4) ? pattern : ~pattern) & ((i & 2) ? source : ~source) &
                      ((i & 1) ? destination : ~destination);
    return result;
}

void combinePixels(QImage& device, const QRect& area, const QImage& coverage, const QImage& pattern,
                   const QImage& source, quint8 table, Unpainted* unpainted)
{
    const QRect within = area & device.rect();
    if (within.isEmpty() || coverage.size() != area.size() || pattern.size() != area.size() ||
        device.format() != QImage::Format_ARGB32_Premultiplied)
        return;
    const bool withSource = !source.isNull() && source.size() == area.size();
    for (int y = within.top(); y <= within.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(device.scanLine(y));
        const int ly = y - area.top();
        const auto* covered = reinterpret_cast<const QRgb*>(coverage.constScanLine(ly));
        const auto* pat = reinterpret_cast<const QRgb*>(pattern.constScanLine(ly));
        const auto* src =
            withSource ? reinterpret_cast<const QRgb*>(source.constScanLine(ly)) : nullptr;
        for (int x = within.left(); x <= within.right(); ++x) {
            const int lx = x - area.left();
            // Coverage is all or nothing: from half alpha up a pixel takes the full operation,
            // below that it keeps its value.
            if (qAlpha(covered[lx]) < 128)
                continue;
            const quint32 s = src ? colourAt(src[lx]) : 0;
            const quint32 p = colourAt(pat[lx]);
            if (unpainted && qAlpha(line[x]) == 0) {
                // Each bit of the result is a constant, or the background's bit flipped or not.
                const quint32 onBlack = ternaryOp(table, p, s, 0) & 0x00ffffffu;
                const quint32 onWhite = ternaryOp(table, p, s, 0x00ffffffu) & 0x00ffffffu;
                const quint32 flipped = unpainted->flips(x, y);
                // Every bit still depends on the background, so the pixel stays empty and the
                // inversions add up: xor with 0x0000ff twice brings the flips back to 0.
                if ((onBlack ^ onWhite) == 0x00ffffffu) {
                    unpainted->setFlips(x, y, flipped ^ onBlack);
                    continue;
                }
                unpainted->setFlips(x, y, 0);
                if (onBlack == onWhite) {
                    line[x] = 0xff000000u | onBlack;
                    continue;
                }
                // Some bits are now fixed and others not, which an empty pixel can't express. The
                // background is taken as black, whose bits after the earlier flips are just the
                // flips.
                line[x] = 0xff000000u | (ternaryOp(table, p, s, flipped) & 0x00ffffffu);
                continue;
            }
            const quint32 result = ternaryOp(table, p, s, colourAt(line[x]));
            line[x] = 0xff000000u | (result & 0x00ffffffu);
        }
    }
}

quint32 Unpainted::flips(int x, int y) const
{
    if (y < 0 || y >= m_size.height() || x < 0 || x >= m_size.width())
        return 0;
    const std::vector<quint32>& row = m_rows[std::size_t(y)];
    return row.empty() ? 0 : row[std::size_t(x)];
}

void Unpainted::setFlips(int x, int y, quint32 bits)
{
    if (y < 0 || y >= m_size.height() || x < 0 || x >= m_size.width())
        return;
    std::vector<quint32>& row = m_rows[std::size_t(y)];
    if (row.empty()) {
        // An empty row already means no flips, so rows get memory once a pixel in them is really
        // flipped.
        if (bits == 0)
            return;
        row.assign(std::size_t(m_size.width()), 0);
    }
    row[std::size_t(x)] = bits;
}

void Unpainted::settle(QImage& device) const
{
    if (device.format() != QImage::Format_ARGB32_Premultiplied)
        return;
    const int height = std::min(m_size.height(), device.height());
    const int width = std::min(m_size.width(), device.width());
    for (int y = 0; y < height; ++y) {
        const std::vector<quint32>& row = m_rows[std::size_t(y)];
        if (row.empty())
            continue;
        auto* line = reinterpret_cast<QRgb*>(device.scanLine(y));
        // Pixels painted since then are opaque and keep their colour; on black, the flipped bits
        // are themselves the colour.
        for (int x = 0; x < width; ++x)
            if (qAlpha(line[x]) == 0 && row[std::size_t(x)] != 0)
                line[x] = 0xff000000u | row[std::size_t(x)];
    }
}

void floodFill(QImage& device, QPoint start, QRgb colour, bool surface, QRgb fill,
               const QImage& clip)
{
    if (!device.rect().contains(start) || device.format() != QImage::Format_ARGB32_Premultiplied)
        return;
    const bool clipped = !clip.isNull() && clip.size() == device.size();
    const int width = device.width();
    const quint32 wanted = colour & 0x00ffffffu;
    const auto colourOf = [&](int x, int y) -> qint64 {
        const QRgb pixel = reinterpret_cast<const QRgb*>(device.constScanLine(y))[x];
        // An empty pixel gets -1, which equals no colour. A surface fill for black therefore stops
        // at it, while a border fill runs through it.
        return qAlpha(pixel) == 0 ? -1 : qint64(colourAt(pixel));
    };
    // Without this record a border fill would take its own freshly painted pixels as fillable
    // again and not end.
    std::vector<bool> seen(std::size_t(width) * std::size_t(device.height()), false);
    const auto fillable = [&](int x, int y) {
        if (seen[std::size_t(y) * std::size_t(width) + std::size_t(x)])
            return false;
        if (clipped && qAlpha(reinterpret_cast<const QRgb*>(clip.constScanLine(y))[x]) < 128)
            return false;
        const qint64 c = colourOf(x, y);
        return surface ? c == qint64(wanted) : c != qint64(wanted);
    };
    // One span at a time, the spans above and below it pushed: the stack holds at most a few
    // entries a row.
    std::vector<QPoint> stack{start};
    while (!stack.empty()) {
        const QPoint p = stack.back();
        stack.pop_back();
        if (!fillable(p.x(), p.y()))
            continue;
        int left = p.x();
        while (left > 0 && fillable(left - 1, p.y()))
            --left;
        int right = p.x();
        while (right + 1 < width && fillable(right + 1, p.y()))
            ++right;
        auto* line = reinterpret_cast<QRgb*>(device.scanLine(p.y()));
        for (int x = left; x <= right; ++x) {
            seen[std::size_t(p.y()) * std::size_t(width) + std::size_t(x)] = true;
            line[x] = fill | 0xff000000u;
        }
        for (int dy : {-1, 1}) {
            const int y = p.y() + dy;
            if (y < 0 || y >= device.height())
                continue;
            bool inRun = false;
            for (int x = left; x <= right; ++x) {
                const bool ok = fillable(x, y);
                // One entry for each run is enough, as the span grows both ways when popped: below
                // a span from 2 to 9 with 5 blocked, 2 and 6 are pushed.
                if (ok && !inRun)
                    stack.push_back(QPoint(x, y));
                inRun = ok;
            }
        }
    }
}

} // namespace vorn::gdi
