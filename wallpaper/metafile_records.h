#pragma once

#include "wallpaper/metafile.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QtEndian>
#include <cstring>

// What the WMF, EMF and EMF+ readers share: a bounds-checked view of the bytes, the time
// budget of a drawing and the image it is drawn into. Private to the library: hidden from
// its hosts.
#pragma GCC visibility push(hidden)

namespace vorn::metafile
{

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

View viewOf(const QByteArray& bytes);

// The natural size in pixels of a frame, when it is one that can be drawn.
bool drawableSize(QSizeF size);
QSizeF roundedSize(QSizeF size);
// The image the shown part of a picture is drawn into: never more than the picture, nor more
// than what is shown.
QImage canvasFor(QSizeF natural, QSize shown);
// The processor time of the calling thread.
qint64 threadCpuNs();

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

QString utf16(const View& record, qsizetype at, qsizetype chars);

} // namespace vorn::metafile

#pragma GCC visibility pop
