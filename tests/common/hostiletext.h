#pragma once

#include <QList>
#include <QString>

// Texts that break naive quoting, encodings or layouts: each must come back
// from the store byte for byte, whichever way it went in.
namespace tv::test
{

struct HostileText {
    const char* rule;
    QString text;
};

inline QList<HostileText> hostileTexts()
{
    return {
        {"quotes", QStringLiteral("O'Brien said \"hi\", ''\"\"")},
        {"statement text", QStringLiteral("'; DROP TABLE events;--")},
        {"emoji", QString::fromUtf8("call \xF0\x9F\x93\x9E done \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD")},
        {"right-to-left",
         QString::fromUtf8("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D "
                           "\xE2\x80\x8F\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7")},
        {"line breaks and tabs", QStringLiteral("a\r\nb\nc\td, e")},
        {"control characters and blanks", QStringLiteral("  a\tb\r\nc\u0001  ")},
    };
}

// A note of 10,000 characters made of quotes, separators and line breaks.
inline QString hostileNote()
{
    QString note;
    while (note.size() < 10000)
        note += QStringLiteral("x\"y'z,\r\n;");
    return note.left(10000);
}

} // namespace tv::test
