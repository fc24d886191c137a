/*
 * Turns the raw bytes of a profile file into text and tells what a single line of it means.
 * Decoding tries strict UTF-8 first and falls back to Windows-1252, which gives every byte a
 * character and so cannot fail. The line functions work on one line at a time, keep no state, and
 * share one notion of blank.
 */
#include "profile/profiletext.h"

#include <QStringDecoder>

namespace tv::profile::detail
{

namespace
{

// Windows-1252 bytes 0x80 to 0x9F; the five unassigned bytes keep their own
// code point, as the Windows converter does. All other bytes equal Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString decodeCp1252(const QByteArray& bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        // Byte 0x80 takes entry 0, U+20AC; byte 0xE9 lies outside the table and becomes U+00E9.
        out[i] = (b >= 0x80 && b <= 0x9F) ? QChar(kCp1252High[b - 0x80]) : QChar(b);
    }
    return out;
}

} // namespace

bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == ' ' || u == '\t' || u == '\r' || u == '\n' || u == '\v' || u == '\f' || u == 0x1A;
}

QStringView trimmed(QStringView s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

std::optional<QString> fromUtf8(const QByteArray& bytes)
{
    // Stateless, so a sequence cut off at the end is an error rather than
    // bytes kept back for a next call that never comes.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(bytes);
    // The decoder converts when its result becomes a QString, so the error flag means something
    // only after that.
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

QString decode(const QByteArray& bytes)
{
    if (auto text = fromUtf8(bytes))
        return *text;
    return decodeCp1252(bytes);
}

bool readsAsText(const QByteArray& bytes)
{
    const QString text = decode(bytes);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && !isBlank(c)) || u == 0x7F)
            return false;
    }
    return true;
}

std::optional<QString> sectionOf(QStringView line)
{
    const QStringView t = trimmed(line);
    if (!t.startsWith(u'['))
        return std::nullopt;
    // The last bracket closes the name: "[a]b] x" gives "a]b", and "[]" gives an empty name rather
    // than none.
    const qsizetype close = t.lastIndexOf(u']');
    if (close < 1)
        return std::nullopt;
    return trimmed(t.mid(1, close - 1)).toString();
}

std::optional<QString> keyOf(QStringView line)
{
    const QStringView t = trimmed(line);
    // An unclosed "[a=1" is no section, so it passes here as the key "[a".
    if (t.isEmpty() || t.startsWith(u';') || sectionOf(t))
        return std::nullopt;
    const qsizetype eq = t.indexOf(u'=');
    return trimmed(eq < 0 ? t : t.left(eq)).toString();
}

std::optional<QString> valueOf(QStringView line)
{
    // Comments and sections are not filtered here: ";a=b" yields "b". Only the first '=' splits,
    // so "a=b=c" yields "b=c".
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return std::nullopt;
    return trimmed(line.mid(eq + 1)).toString();
}

bool sameName(QStringView a, QStringView b)
{
    return trimmed(a).compare(trimmed(b), Qt::CaseInsensitive) == 0;
}

} // namespace tv::profile::detail
