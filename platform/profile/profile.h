#pragma once

#include <QString>

// Private-profile files ("name.ini"): sections in brackets, "key=value" lines,
// ';' comment lines. Reads and writes follow the Windows functions of the same
// names where callers depend on them:
//
// Reading
// - Section and key names are matched without regard to case, blanks around
//   them ignored. The first section of a name is the one used, and in it the
//   first key of a name.
// - Blanks (space, tab, CR, vertical tab, form feed, Ctrl-Z) around a value are
//   dropped. A value enclosed in a matching pair of double or single quotes
//   loses the pair: "\"C:\\x\"" reads as C:\x. An unpaired quote stays.
// - "key=" is present with an empty value; a missing file, section or key, and
//   a line without '=', give the default. Trailing blanks of the default are
//   dropped, as Windows does.
// - The result (value or default) is cut to what a buffer of bufferSize
//   characters holds beside its terminating NUL: at most bufferSize - 1
//   characters (0 or less gives an empty text). Quotes are removed before the
//   cut. Characters are UTF-16 units; a cut never splits a surrogate pair.
//   The length of the result is the count Windows returns.
// - Bytes that are valid UTF-8 are read as UTF-8 (a leading BOM skipped), any
//   other file as Windows-1252. Lines end in CRLF or LF.
//
// Writing
// - The file and the section are created when absent. A new key goes after the
//   last non-blank line of its section; a new section goes at the end of the
//   file, after a blank line. An existing key is replaced in place as
//   "Key=value", keeping the key's spelling from the file.
// - Every other line keeps its text and its own line ending. New lines take the
//   file's line ending (that of its first line); a new file uses CRLF. The file
//   is written as UTF-8 (a file read as Windows-1252 is converted; a UTF-8 BOM
//   is kept).
// - A null value deletes the key; a null key deletes the section with all its
//   lines. Deleting what is absent succeeds and writes nothing.
// - The file is replaced in one step (written beside it, then renamed over
//   it), so a crash leaves the old file or the new one, never a part. Hence a
//   read-only folder makes every write fail, as does a read-only file.
// - A file that is not text (decoded, it holds control characters other than
//   blanks: binary data, a UTF-16 file) is never rewritten; writing to it
//   fails. A path that is not a regular file reads as a missing file and is
//   never opened, so a named pipe cannot block.
// - A path that is a symbolic link is written through to the link's target.
// - A write that fails returns false and leaves the file as it was. Names and
//   values that could not be read back are refused the same way: a section or
//   key with a line break, an empty section or key, a key with '=' or starting
//   with ';' or '[', a value with a line break.
//
// Not provided: listing sections or keys (a null section or key), caching,
// UTF-16 files, a search of the Windows folder for a bare file name. The path
// is used as given.
namespace tv::profile
{

QString getPrivateProfileString(const QString& section, const QString& key,
                                const QString& defaultValue, int bufferSize,
                                const QString& filePath);

bool writePrivateProfileString(const QString& section, const QString& key, const QString& value,
                               const QString& filePath);

} // namespace tv::profile
