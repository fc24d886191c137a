#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Bitmaps: BMP files and the device-independent bitmaps of metafile records, read here rather
// than by Qt's reader so that every header a paint program writes is known (Windows 40, 52, 56,
// 108 and 124 bytes; OS/2 12, 16 and 64), palettes of any length, 1 to 32 bits a pixel, bit
// fields with or without alpha, and RLE bitmaps, whose skipped pixels stay transparent.
#pragma GCC visibility push(hidden)

namespace vorn::bmp
{

// Whether the bytes start as a BMP file: "BM" and a header size the reader knows.
bool isBitmapFile(const QByteArray& bytes);

// A BMP file as an image; null with *reason (when given) set when it is refused: more pixels
// than maxPixels, damaged, or of a kind no reader draws (JPEG or PNG inside, Huffman).
QImage decodeFile(const QByteArray& bytes, qint64 maxPixels, QString* reason = nullptr);

// A bitmap of a metafile record: its header (and colours) followed by its bits, which start at
// bitsOffset (-1: right after the colours).
QImage decodeDib(const QByteArray& dib, qint64 bitsOffset, qint64 maxPixels,
                 QString* reason = nullptr);

} // namespace vorn::bmp

#pragma GCC visibility pop
