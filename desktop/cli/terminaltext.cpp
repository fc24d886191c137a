#include "cli/terminaltext.h"

#include <QStringList>

namespace tv::cli
{

namespace
{

bool turnsDirection(char32_t c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E ||
           c == 0x200F || c == 0x061C;
}

// Both ends of a range belong to it: U+4E2D lies in 0x4E00 to 0x9FFF and is wide. The whole list
// is searched, so the result does not rest on the order of the ranges.
bool isWide(char32_t c)
{
    static const std::pair<char32_t, char32_t> wide[] = {
        {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},
        {0x23F0, 0x23F0},   {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},
        {0x2648, 0x2653},   {0x267F, 0x267F},   {0x2693, 0x2693},   {0x26A1, 0x26A1},
        {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},   {0x26CE, 0x26CE},
        {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},
        {0x26FA, 0x26FA},   {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},
        {0x2728, 0x2728},   {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},
        {0x2757, 0x2757},   {0x2795, 0x2797},   {0x27B0, 0x27B0},   {0x27BF, 0x27BF},
        {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},   {0x2E80, 0x303E},
        {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},
        {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},
        {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x16FE0, 0x16FE4},
        {0x17000, 0x18CFF}, {0x1B000, 0x1B2FF}, {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF},
        {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F200, 0x1F251}, {0x1F300, 0x1F64F},
        {0x1F680, 0x1F6FF}, {0x1F7E0, 0x1F7EB}, {0x1F90C, 0x1F9FF}, {0x1FA70, 0x1FAFF},
        {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
    };
    for (const auto& [from, to] : wide)
        if (c >= from && c <= to)
            return true;
    return false;
}

} // namespace

QString terminalText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        // These four have short escapes and must be caught before the general test below, which
        // would write a tab as \x09.
        switch (c) {
        case '\t':
            out += QLatin1String("\\t");
            continue;
        case '\n':
            out += QLatin1String("\\n");
            continue;
        case '\r':
            out += QLatin1String("\\r");
            continue;
        case 0x1B:
            out += QLatin1String("\\e");
            continue;
        default:
            break;
        }
        // Two hex digits are enough here and four for the direction marks, which all lie below
        // 0x10000. A backslash in the text itself passes unchanged, so the result is for showing,
        // not for reading back.
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
            out += QLatin1String("\\x") +
                   QString::number(uint(c), 16).toUpper().rightJustified(2, u'0');
        else if (turnsDirection(c))
            out += QLatin1String("\\u") +
                   QString::number(uint(c), 16).toUpper().rightJustified(4, u'0');
        else
            out += QString::fromUcs4(&c, 1);
    }
    return out;
}

int displayWidth(const QString& text)
{
    int width = 0;
    for (const char32_t c : text.toUcs4()) {
        const QChar::Category cat = QChar::category(c);
        if (cat == QChar::Mark_NonSpacing || cat == QChar::Mark_Enclosing ||
            cat == QChar::Other_Format || c == 0x200B)
            continue;
        width += isWide(c) ? 2 : 1;
    }
    return width;
}

QString padded(const QString& text, int width, bool alignRight)
{
    // A text wider than the column is kept whole, without blanks. Two wide characters fill four
    // columns, so padding them to 6 adds two blanks.
    const int blanks = qMax(0, width - displayWidth(text));
    return alignRight ? QString(blanks, u' ') + text : text + QString(blanks, u' ');
}

} // namespace tv::cli
