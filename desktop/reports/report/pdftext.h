#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QLocale>
#include <QString>

namespace tv::report
{

// What a PDF says of itself: shown by readers in the document's properties,
// and the language a screen reader speaks its text in (a BCP 47 tag, "en-US").
struct PdfInfo {
    QString title;
    QString author;
    QString subject;
    QString language;
};

// A locale's language as a PDF names it: "en-US", "de-DE".
QString languageTag(const QLocale& locale);

// The document information and language for a PDF writer's XMP stream.
QByteArray xmpMetadata(const PdfInfo& info);

// Mends the text of a PDF that Qt's PDF engine wrote, so that it reads back
// as it was drawn, and adds the author, subject and language to it.
//
// The engine tells readers which characters a glyph stands for by looking each
// glyph up in the font's character map from the lowest code point on and
// taking the first that reaches it. Fonts map compatibility characters to the
// glyphs of the ordinary ones: Kangxi radicals to the CJK ideographs (山 came
// back as U+2F2D), Arabic presentation forms to the letters in their joined
// shapes. Each such mapping is replaced by the character's compatibility
// decomposition (U+2F2D to 山, U+FEDF to U+0644), so text extraction, search,
// copying and screen readers meet the stored text.
//
// Returns the mended file; a file not laid out as expected comes back as it
// was, still a valid PDF.
QByteArray withReadableText(const QByteArray& pdf, const PdfInfo& info);
// The same from a file to another, read and written a piece at a time: only
// the small objects it changes and the cross-reference table are held, the
// pages are copied through. `in` must be open for reading and seekable.
// Returns false when `out` could not be written.
bool writeReadableText(QIODevice& in, QIODevice& out, const PdfInfo& info);

} // namespace tv::report
