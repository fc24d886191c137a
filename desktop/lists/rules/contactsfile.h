#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace tv::lists
{

// Only the head of a contacts file is read; an entry that crosses the limit is
// cut there.
inline constexpr qint64 kContactsReadLimit = 64000;

// The text of a contacts file's leading bytes: UTF-16 after its byte-order
// mark, UTF-8 when the bytes are valid UTF-8 to their very end, else
// Windows-1252 (so "Jos\xE9" at the end of a file is José, not Jos). When the
// bytes stop at the read limit, a character cut by the limit is dropped
// rather than making the whole text read as Windows-1252.
QString decodeContacts(const QByteArray& bytes, bool cutAtLimit);

// Entries separated by CR LF only; a lone CR or LF stays inside its entry.
// The text after the last CR LF is the last entry, so an empty text gives one
// empty entry and a text ending in CR LF gives a final empty one.
QStringList splitContacts(const QString& text);

// The entries of raw file contents: the first kContactsReadLimit bytes,
// decoded and split.
QStringList contactsFromBytes(const QByteArray& contents);

// A contacts file that cannot be opened or read; what() names the file and why.
class ContactsFileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Reads the entries of a contacts file. Throws ContactsFileError.
QStringList readContactsFile(const QString& path);

} // namespace tv::lists
