/*
 * Packs a page's items into a compressed byte string and reads them back. The constructor writes
 * the item count, then for each item its flags, position, size and text. unpack reads the same
 * fields in the same order with the same text numbering, so the two must change together.
 */
#include "reports/report/packedpage.h"

#include <QHash>
#include <vector>

namespace tv::report
{

namespace
{

// Seven bits go in a byte, lowest first, and the high bit says that more follow: 300 becomes 0xAC
// 0x02.
void putNumber(QByteArray& out, quint32 n)
{
    while (n >= 0x80) {
        out += char((n & 0x7f) | 0x80);
        n >>= 7;
    }
    out += char(n);
}

// Positions may lie left of or above the page: small either way.
void putSigned(QByteArray& out, qint32 n)
{
    // The sign moves to bit 0, so small negatives stay short: -1 becomes 1, 1 becomes 2, -3
    // becomes 5.
    putNumber(out, (quint32(n) << 1) ^ quint32(n >> 31));
}

// Reads stop at the end of the data instead of running past it. The reader only points into the
// byte array, which must outlive it.
class Reader
{
public:
    explicit Reader(const QByteArray& data) : m_at(data.constData()), m_end(m_at + data.size()) {}

    quint32 number()
    {
        quint32 n = 0;
        // Five bytes of seven bits cover 32 bits, so a longer run is cut off there.
        for (int shift = 0; m_at < m_end && shift < 35; shift += 7) {
            const uchar b = uchar(*m_at++);
            n |= quint32(b & 0x7f) << shift;
            if (!(b & 0x80))
                break;
        }
        return n;
    }

    qint32 signedNumber()
    {
        const quint32 n = number();
        // Undoes putSigned: 5 gives 2 ^ -1 = -3.
        return qint32(n >> 1) ^ -qint32(n & 1);
    }

    QString text(qsizetype size)
    {
        size = qMin<qsizetype>(size, m_end - m_at);
        const QString t = QString::fromUtf8(m_at, size);
        m_at += size;
        return t;
    }

private:
    const char* m_at;
    const char* m_end;
};

} // namespace

PackedPage::PackedPage(const Page& page)
{
    QHash<QString, quint32> seen;
    QByteArray data;
    data.reserve(qsizetype(page.items.size()) * 24 + 8);
    putNumber(data, quint32(page.items.size()));
    for (const TextItem& item : page.items) {
        // Bold is bit 0, underline bit 1, and the alignment starts at bit 2.
        putNumber(data,
                  (quint32(item.align) << 2) | (item.bold ? 1 : 0) | (item.underline ? 2 : 0));
        putSigned(data, item.x);
        putSigned(data, item.y);
        putSigned(data, item.width);
        putSigned(data, item.height);
        // 0 and the text, or the number of a text met before, from 1.
        const auto known = seen.constFind(item.text);
        if (known != seen.constEnd()) {
            putNumber(data, *known);
            continue;
        }
        // Texts are numbered from 1 in order of first use, matching unpack's list: A, B, A is
        // written as 0 A, 0 B, 1.
        seen.insert(item.text, quint32(seen.size() + 1));
        const QByteArray utf8 = item.text.toUtf8();
        putNumber(data, 0);
        putNumber(data, quint32(utf8.size()));
        data += utf8;
    }
    // The lines of a page repeat their columns' boxes and much of their
    // text: compressed, a page takes about a third of the room.
    m_data = qCompress(data, 1);
    m_data.squeeze();
}

Page PackedPage::unpack() const
{
    Page page;
    // A default-constructed PackedPage holds no bytes and unpacks to an empty page.
    if (m_data.isEmpty())
        return page;
    const QByteArray data = qUncompress(m_data);
    Reader in(data);
    std::vector<QString> seen;
    const quint32 count = in.number();
    page.items.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        TextItem item;
        const quint32 flags = in.number();
        item.bold = flags & 1;
        item.underline = flags & 2;
        item.align = Qt::Alignment(int(flags >> 2));
        item.x = in.signedNumber();
        item.y = in.signedNumber();
        item.width = in.signedNumber();
        item.height = in.signedNumber();
        const quint32 ref = in.number();
        if (ref == 0) {
            seen.push_back(in.text(in.number()));
            item.text = seen.back();
        } else if (ref <= seen.size()) {
            item.text = seen[ref - 1];
        }
        page.items.push_back(std::move(item));
    }
    return page;
}

} // namespace tv::report
