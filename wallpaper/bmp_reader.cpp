#include "wallpaper/bmp_reader.h"

#include <QtEndian>
#include <algorithm>
#include <array>
#include <optional>

namespace vorn::bmp
{

namespace
{

constexpr quint32 kRgb = 0;
constexpr quint32 kRle8 = 1;
constexpr quint32 kRle4 = 2;
constexpr quint32 kBitFields = 3;
constexpr quint32 kAlphaBitFields = 6;

// A bounds-checked reader of little-endian values: past the end reads 0.
struct Bytes {
    const uchar* data;
    qint64 size;
    bool has(qint64 at, qint64 count) const
    {
        return at >= 0 && count >= 0 && at <= size && count <= size - at;
    }
    quint32 u8(qint64 at) const { return has(at, 1) ? data[at] : 0; }
    quint32 u16(qint64 at) const { return has(at, 2) ? qFromLittleEndian<quint16>(data + at) : 0; }
    quint32 u32(qint64 at) const { return has(at, 4) ? qFromLittleEndian<quint32>(data + at) : 0; }
    qint32 i32(qint64 at) const { return qint32(u32(at)); }
};

// One channel of a bit-field pixel: its mask, and the shift and width that reach it.
struct Channel {
    quint32 mask = 0;
    int shift = 0;
    int bits = 0;
    explicit Channel(quint32 m = 0) : mask(m)
    {
        if (!mask)
            return;
        while (!((mask >> shift) & 1))
            ++shift;
        while (shift + bits < 32 && ((mask >> (shift + bits)) & 1))
            ++bits;
    }
    // The channel scaled to 0..255, so that five bits of 31 give 255, not 248.
    int value(quint32 pixel) const
    {
        if (!bits)
            return 0;
        const quint64 v = (pixel & mask) >> shift;
        const quint64 top = (quint64(1) << bits) - 1;
        return int((v * 255 + top / 2) / top);
    }
};

struct Header {
    qint64 size = 0;
    qint64 width = 0;
    qint64 height = 0;
    bool topDown = false;
    int bitCount = 0;
    quint32 compression = kRgb;
    qint64 colours = 0;
    int entrySize = 4;
    std::array<quint32, 4> masks{}; // red, green, blue, alpha
    qint64 masksAfterHeader = 0;    // bytes of masks between the header and the colours
    bool os2 = false;
};

void refuse(QString* reason, const QString& why)
{
    if (reason)
        *reason = why;
}

QString damaged()
{
    return QStringLiteral("The picture is damaged: its data is cut short or contradicts itself.");
}

QString unknownKind()
{
    return QStringLiteral("The picture is a kind of BMP no reader here draws (compressed as "
                          "JPEG, PNG or Huffman codes).");
}

std::optional<Header> readHeader(const Bytes& b, QString* reason)
{
    Header h;
    h.size = b.u32(0);
    if (h.size < 12 || !b.has(0, h.size)) {
        refuse(reason, damaged());
        return std::nullopt;
    }
    if (h.size == 12) { // OS/2 1.x: 16-bit sizes, three-byte colours
        h.os2 = true;
        h.width = b.u16(4);
        h.height = b.u16(6);
        h.bitCount = int(b.u16(10));
        h.entrySize = 3;
    } else {
        if (h.size < 16) {
            refuse(reason, damaged());
            return std::nullopt;
        }
        // 16 to 64 bytes other than Windows' own sizes: OS/2 2.x, whose compression 3 is
        // Huffman coding, not bit fields.
        h.os2 = h.size != 40 && h.size != 52 && h.size != 56 && h.size < 108;
        h.width = b.i32(4);
        const qint32 height = b.i32(8);
        h.topDown = height < 0 && !h.os2;
        h.height = std::abs(qint64(height));
        h.bitCount = int(b.u16(14));
        h.compression = h.size >= 20 ? b.u32(16) : kRgb;
        h.colours = h.size >= 36 ? b.u32(32) : 0;
        if (h.os2 && h.compression >= kBitFields) {
            refuse(reason, unknownKind());
            return std::nullopt;
        }
        if (h.compression == kBitFields || h.compression == kAlphaBitFields) {
            const int count = h.compression == kAlphaBitFields ? 4 : 3;
            if (h.size >= 52) {
                for (int i = 0; i < 3; ++i)
                    h.masks[i] = b.u32(40 + 4 * i);
                if (h.size >= 56)
                    h.masks[3] = b.u32(52);
            } else {
                h.masksAfterHeader = 4 * count;
                for (int i = 0; i < count; ++i)
                    h.masks[i] = b.u32(h.size + 4 * i);
            }
        } else if (h.compression != kRgb && h.compression != kRle8 && h.compression != kRle4) {
            refuse(reason, unknownKind());
            return std::nullopt;
        }
    }
    const bool bitsKnown = h.bitCount == 1 || h.bitCount == 2 || h.bitCount == 4 ||
                           h.bitCount == 8 || h.bitCount == 16 || h.bitCount == 24 ||
                           h.bitCount == 32;
    const bool rleFits =
        (h.compression != kRle8 || h.bitCount == 8) && (h.compression != kRle4 || h.bitCount == 4);
    const bool fieldsFit = (h.compression != kBitFields && h.compression != kAlphaBitFields) ||
                           h.bitCount == 16 || h.bitCount == 32;
    if (h.width <= 0 || h.height <= 0 || !bitsKnown || !rleFits || !fieldsFit ||
        (h.topDown && (h.compression == kRle8 || h.compression == kRle4))) {
        refuse(reason, damaged());
        return std::nullopt;
    }
    if (h.bitCount <= 8 && (h.colours == 0 || h.colours > (qint64(1) << 16)))
        h.colours = qint64(1) << h.bitCount;
    // Plain 16- and 32-bit pixels are five bits a channel, or eight without alpha.
    if (h.compression == kRgb && h.bitCount == 16)
        h.masks = {0x7c00, 0x03e0, 0x001f, 0};
    if (h.compression == kRgb && h.bitCount == 32)
        h.masks = {0x00ff0000, 0x0000ff00, 0x000000ff, 0};
    return h;
}

// Runs of RLE8 or RLE4 codes into an image that starts transparent: what the codes skip
// (deltas, lines ended early, the end before the last line) stays transparent.
void decodeRle(const Bytes& b, qint64 at, const Header& h, const QList<QRgb>& palette,
               QImage& image)
{
    const bool four = h.compression == kRle4;
    const auto colourOf = [&](quint32 index) {
        return index < quint32(palette.size()) ? palette[index] : qRgb(0, 0, 0);
    };
    qint64 x = 0;
    qint64 y = 0; // from the bottom
    const auto put = [&](quint32 index) {
        if (x < h.width && y < h.height)
            reinterpret_cast<QRgb*>(image.scanLine(int(h.height - 1 - y)))[x] = colourOf(index);
        ++x;
    };
    while (b.has(at, 2) && y < h.height) {
        const quint32 count = b.u8(at);
        const quint32 value = b.u8(at + 1);
        at += 2;
        if (count > 0) { // a run of one pixel value (RLE4: two alternating)
            for (quint32 i = 0; i < count && x < h.width; ++i)
                put(four ? ((i % 2) ? value & 0xf : value >> 4) : value);
            continue;
        }
        switch (value) {
        case 0: // end of the line
            x = 0;
            ++y;
            break;
        case 1: // end of the bitmap
            return;
        case 2: // a move right and up
            if (!b.has(at, 2))
                return;
            x += b.u8(at);
            y += b.u8(at + 1);
            at += 2;
            break;
        default: { // so many pixels as they are, padded to a word
            const qint64 bytes = four ? (value + 1) / 2 : value;
            if (!b.has(at, bytes))
                return;
            for (quint32 i = 0; i < value; ++i) {
                const quint32 byte = b.u8(at + (four ? i / 2 : i));
                put(four ? ((i % 2) ? byte & 0xf : byte >> 4) : byte);
            }
            at += (bytes + 1) & ~qint64(1);
            break;
        }
        }
    }
}

QImage decode(const Bytes& b, qint64 bitsAt, qint64 maxPixels, QString* reason)
{
    const std::optional<Header> header = readHeader(b, reason);
    if (!header)
        return {};
    const Header& h = *header;
    if (h.width * h.height > maxPixels) {
        refuse(reason, QStringLiteral("The picture is too large: %1 x %2 pixels, more than the "
                                      "%3 megapixels a picture may have.")
                           .arg(h.width)
                           .arg(h.height)
                           .arg(maxPixels / (1024 * 1024)));
        return {};
    }
    // The colours: as many as the header says are used, at most as many as the pixels can
    // name; a longer table is read no further.
    const qint64 tableAt = h.size + h.masksAfterHeader;
    QList<QRgb> palette;
    if (h.bitCount <= 8) {
        const qint64 named = std::min<qint64>(h.colours, qint64(1) << h.bitCount);
        for (qint64 i = 0; i < named && b.has(tableAt + i * h.entrySize, h.entrySize); ++i) {
            const qint64 at = tableAt + i * h.entrySize;
            palette << qRgb(int(b.u8(at + 2)), int(b.u8(at + 1)), int(b.u8(at)));
        }
    }
    const qint64 tableEnd =
        tableAt + (h.bitCount <= 8 || h.size >= 40 ? h.colours * h.entrySize : 0);
    // A file says where its bits start; a DIB's follow its colours.
    const qint64 bits = bitsAt >= 0 ? bitsAt : tableEnd;
    if (bits < tableAt || bits > b.size) {
        refuse(reason, damaged());
        return {};
    }

    const bool rle = h.compression == kRle8 || h.compression == kRle4;
    const bool alpha = h.masks[3] != 0 && !rle;
    QImage image(int(h.width), int(h.height),
                 alpha || rle ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull()) {
        refuse(reason, damaged());
        return {};
    }
    if (rle) {
        image.fill(Qt::transparent);
        decodeRle(b, bits, h, palette, image);
        return image;
    }
    const qint64 stride = ((h.width * h.bitCount + 31) / 32) * 4;
    if (!b.has(bits, stride * h.height)) {
        refuse(reason, damaged());
        return {};
    }
    const Channel red(h.masks[0]);
    const Channel green(h.masks[1]);
    const Channel blue(h.masks[2]);
    const Channel alphaChannel(h.masks[3]);
    bool anyAlpha = false;
    for (qint64 row = 0; row < h.height; ++row) {
        const qint64 at = bits + row * stride;
        auto* line =
            reinterpret_cast<QRgb*>(image.scanLine(int(h.topDown ? row : h.height - 1 - row)));
        for (qint64 x = 0; x < h.width; ++x) {
            if (h.bitCount <= 8) {
                const qint64 bit = x * h.bitCount;
                const quint32 byte = b.u8(at + bit / 8);
                const quint32 index =
                    (byte >> (8 - h.bitCount - bit % 8)) & ((1u << h.bitCount) - 1);
                line[x] = index < quint32(palette.size()) ? palette[index] : qRgb(0, 0, 0);
            } else if (h.bitCount == 24) {
                const qint64 p = at + x * 3;
                line[x] = qRgb(int(b.u8(p + 2)), int(b.u8(p + 1)), int(b.u8(p)));
            } else {
                const quint32 pixel = h.bitCount == 16 ? b.u16(at + x * 2) : b.u32(at + x * 4);
                const int a = alpha ? alphaChannel.value(pixel) : 255;
                anyAlpha |= a != 0;
                line[x] = qRgba(red.value(pixel), green.value(pixel), blue.value(pixel), a);
            }
        }
    }
    // An alpha channel that is 0 throughout was never filled in: the picture is opaque.
    if (alpha && !anyAlpha)
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] |= 0xff000000u;
        }
    return image;
}

} // namespace

bool isBitmapFile(const QByteArray& bytes)
{
    if (bytes.size() < 18 || bytes[0] != 'B' || bytes[1] != 'M')
        return false;
    const quint32 header = qFromLittleEndian<quint32>(bytes.constData() + 14);
    return header >= 12 && header <= 124;
}

QImage decodeFile(const QByteArray& bytes, qint64 maxPixels, QString* reason)
{
    if (!isBitmapFile(bytes)) {
        refuse(reason, damaged());
        return {};
    }
    const Bytes dib{reinterpret_cast<const uchar*>(bytes.constData()) + 14, bytes.size() - 14};
    // The offset of the bits, from the file's start; 0 or one inside the header is not used.
    const qint64 offset = qint64(qFromLittleEndian<quint32>(bytes.constData() + 10)) - 14;
    const qint64 header = qFromLittleEndian<quint32>(bytes.constData() + 14);
    return decode(dib, offset >= header && offset <= dib.size ? offset : -1, maxPixels, reason);
}

QImage decodeDib(const QByteArray& dib, qint64 bitsOffset, qint64 maxPixels, QString* reason)
{
    const Bytes b{reinterpret_cast<const uchar*>(dib.constData()), dib.size()};
    return decode(b, bitsOffset, maxPixels, reason);
}

} // namespace vorn::bmp
