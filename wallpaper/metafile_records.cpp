/*
 * Groundwork for drawing metafiles: sizes are checked and rounded, a clear canvas made, thread
 * time measured and text extracted.
 */
#include "wallpaper/metafile_records.h"

#include <cmath>
#include <ctime>

namespace vorn::metafile
{

View viewOf(const QByteArray& bytes)
{
    return View(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size());
}

bool drawableSize(QSizeF size)
{
    // A side of 0.6 is refused though roundedSize would make it 1; NaN fails too.
    return size.width() >= 1 && size.height() >= 1 && size.width() <= kMaxMetafileSide &&
           size.height() <= kMaxMetafileSide;
}

QSizeF roundedSize(QSizeF size)
{
    return QSizeF(std::lround(size.width()), std::lround(size.height()));
}

QImage canvasFor(QSizeF natural, QSize shown)
{
    QSize size(int(std::lround(natural.width())), int(std::lround(natural.height())));
    if (!shown.isEmpty())
        size = size.boundedTo(shown);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    // A new QImage's pixels are uninitialised.
    image.fill(Qt::transparent);
    return image;
}

qint64 threadCpuNs()
{
    timespec now = {};
    // Readings compare only within one thread.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

QString utf16(const View& record, qsizetype at, qsizetype chars)
{
    QString text;
    // Text stops at the record's end without marking an overrun: 10 characters asked of 6
    // remaining bytes give 3.
    for (qsizetype i = 0; i < chars && record.has(at + 2 * i, 2); ++i)
        text += QChar(record.u16(at + 2 * i));
    return text;
}

} // namespace vorn::metafile
