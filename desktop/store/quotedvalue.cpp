/*
 * Turns text or raw bytes into a quoted form fit for a message. Bytes are first made into text,
 * with those above ASCII already escaped, and then take the same path as any other text, which
 * escapes control characters and cuts the length.
 */
#include "store/quotedvalue.h"

namespace tv::store
{

namespace
{

// Characters that move the cursor, ring, switch a terminal's modes or turn
// the direction of the text around them.
bool needsEscape(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069) || c == 0x2028 || c == 0x2029;
}

QString escaped(char32_t c)
{
    switch (c) {
    case '\n':
        return QStringLiteral("\\n");
    case '\r':
        return QStringLiteral("\\r");
    case '\t':
        return QStringLiteral("\\t");
    default:
        break;
    }
    const QString hex = QString::number(uint(c), 16).toUpper();
    return c <= 0xFF ? QStringLiteral("\\x") + hex.rightJustified(2, QLatin1Char('0'))
                     : QStringLiteral("\\u") + hex.rightJustified(4, QLatin1Char('0'));
}

} // namespace

QString quotedValue(const QString& value, QChar quote, int maxCharacters)
{
    QString out(quote);
    int shown = 0;
    int total = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        char32_t c = value.at(i).unicode();
        // A surrogate pair counts as one character and is never split by the cut.
        const bool pair = value.at(i).isHighSurrogate() && i + 1 < value.size() &&
                          value.at(i + 1).isLowSurrogate();
        if (pair)
            c = QChar::surrogateToUcs4(value.at(i), value.at(i + 1));
        if (shown < maxCharacters) {
            if (needsEscape(c))
                out += escaped(c);
            else
                out += pair ? value.mid(i, 2) : QString(value.at(i));
            ++shown;
        }
        // Counting goes on past the limit, so that the full length can be told.
        ++total;
        if (pair)
            ++i;
    }
    out += quote;
    // The dots go in before the closing quote and the length after it: with a limit of 3, abcde
    // becomes "abc..." (5 characters).
    if (total > shown)
        out.insert(out.size() - 1, QStringLiteral("..."))
            .append(QStringLiteral(" (%1 characters)").arg(total));
    return out;
}

QString quotedBytes(const QByteArray& bytes, QChar quote)
{
    QString text;
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        // Control bytes below 0x80 stay raw here, since quotedValue escapes them. Byte 0xE9
        // becomes the four characters \xE9, so 20 such bytes fill the limit of 80.
        text += b < 0x80 ? QString(QLatin1Char(ch)) : escaped(b);
    }
    // Escapes are not escaped again; the length limit counts them as written.
    QString out = quotedValue(text, quote, 80);
    return out;
}

} // namespace tv::store
