#include "wallpaper/codepage.h"

#include <QStringDecoder>
#include <cerrno>
#include <iconv.h>

namespace vorn::gdi
{

namespace
{

// The code page of a character set, by the name the C library's converters know it by.
const char* codePage(int charset)
{
    switch (charset) {
    case SYMBOL_CHARSET:
        return nullptr;
    case MAC_CHARSET:
        return "MACINTOSH";
    case SHIFTJIS_CHARSET:
        return "CP932";
    case HANGUL_CHARSET:
        return "CP949";
    case JOHAB_CHARSET:
        return "JOHAB";
    case GB2312_CHARSET:
        return "CP936";
    case CHINESEBIG5_CHARSET:
        return "CP950";
    case GREEK_CHARSET:
        return "CP1253";
    case TURKISH_CHARSET:
        return "CP1254";
    case VIETNAMESE_CHARSET:
        return "CP1258";
    case HEBREW_CHARSET:
        return "CP1255";
    case ARABIC_CHARSET:
        return "CP1256";
    case BALTIC_CHARSET:
        return "CP1257";
    case RUSSIAN_CHARSET:
        return "CP1251";
    case THAI_CHARSET:
        return "CP874";
    case EASTEUROPE_CHARSET:
        return "CP1250";
    case OEM_CHARSET:
        return "CP437";
    default:
        return "CP1252";
    }
}

} // namespace

QString decodeText(const QByteArray& bytes, int charset)
{
    const qsizetype nul = bytes.indexOf('\0');
    const QByteArray text = nul < 0 ? bytes : bytes.left(nul);
    const char* page = codePage(charset);
    if (!page || text.isEmpty())
        return QString::fromLatin1(text);
    const iconv_t convert = iconv_open("UTF-16LE", page);
    if (convert == iconv_t(-1))
        return QString::fromLatin1(text);

    // At most two UTF-16 units a byte.
    QByteArray out(text.size() * 4 + 8, '\0');
    char* in = const_cast<char*>(text.constData());
    std::size_t inLeft = std::size_t(text.size());
    char* to = out.data();
    std::size_t toLeft = std::size_t(out.size());
    while (inLeft > 0) {
        if (iconv(convert, &in, &inLeft, &to, &toLeft) != std::size_t(-1))
            break;
        if (errno == E2BIG || toLeft < 2)
            break;
        // A byte that does not decode (or a lead byte at the end): a replacement, and on.
        to[0] = char(0xFD);
        to[1] = char(0xFF);
        to += 2;
        toLeft -= 2;
        ++in;
        --inLeft;
        iconv(convert, nullptr, nullptr, nullptr, nullptr);
    }
    // A converter may hold the last character back, to see whether a combining mark follows.
    iconv(convert, nullptr, nullptr, &to, &toLeft);
    iconv_close(convert);
    const qsizetype used = out.size() - qsizetype(toLeft);
    return QStringDecoder(QStringConverter::Utf16LE)(QByteArrayView(out.constData(), used));
}

} // namespace vorn::gdi
