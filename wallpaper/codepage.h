#pragma once

#include <QByteArray>
#include <QString>

// Single- and double-byte text of Windows pictures, in the code page a font's character set
// stands for.
namespace vorn::gdi
{

// The character sets fonts name, as the records number them.
enum Charset {
    ANSI_CHARSET = 0,
    DEFAULT_CHARSET = 1,
    SYMBOL_CHARSET = 2,
    MAC_CHARSET = 77,
    SHIFTJIS_CHARSET = 128,
    HANGUL_CHARSET = 129,
    JOHAB_CHARSET = 130,
    GB2312_CHARSET = 134,
    CHINESEBIG5_CHARSET = 136,
    GREEK_CHARSET = 161,
    TURKISH_CHARSET = 162,
    VIETNAMESE_CHARSET = 163,
    HEBREW_CHARSET = 177,
    ARABIC_CHARSET = 178,
    BALTIC_CHARSET = 186,
    RUSSIAN_CHARSET = 204,
    THAI_CHARSET = 222,
    EASTEUROPE_CHARSET = 238,
    OEM_CHARSET = 255
};

// Decodes text in the code page of a character set; the ANSI and default sets (and any set
// not known) are Windows-1252, the symbol set is taken byte for byte. A byte that does not
// decode becomes U+FFFD. Text ends at its first NUL.
QString decodeText(const QByteArray& bytes, int charset);

} // namespace vorn::gdi
