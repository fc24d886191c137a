#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <optional>

// Text-level rules of private-profile files: encoding and what one line means.
namespace tv::profile::detail
{

// Blanks as the Windows profile reader sees them.
bool isBlank(QChar c);
QStringView trimmed(QStringView s);

// The text of bytes that are valid UTF-8 to their end (BOM skipped); none
// otherwise, an incomplete sequence at the end included.
std::optional<QString> fromUtf8(const QByteArray& bytes);

// UTF-8 when the bytes are valid UTF-8 (BOM skipped), else Windows-1252.
QString decode(const QByteArray& bytes);

// Whether the bytes are text: decoded, they hold no control character other
// than the blanks (a NUL, an escape, a bell: what binary data is made of).
bool readsAsText(const QByteArray& bytes);

// The section name of a "[name]" line.
std::optional<QString> sectionOf(QStringView line);
// The key name of a key line ("key=value", or a bare "key"); none for blank,
// comment and section lines.
std::optional<QString> keyOf(QStringView line);
// The value of a "key=value" line, blanks around it dropped; none without '='.
std::optional<QString> valueOf(QStringView line);

bool sameName(QStringView a, QStringView b);

} // namespace tv::profile::detail
