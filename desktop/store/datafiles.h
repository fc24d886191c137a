#pragma once

#include <QString>

namespace tv::store
{

// The data files' names are matched without regard to letter case, as the
// handheld software's file system did: the entry of the folder whose name
// matches `path`'s file name in some letter case (the exact spelling first),
// else `path` as given.
QString existingSpelling(const QString& path);

// Throws StoreError naming the file when `path` exists but is not a regular
// file (or a link to one): a named pipe would block the first read for good,
// a device or a folder is no database.
void requireRegularFile(const QString& path);

// Moves a finished file to its final name unless a file of that name is
// there already, in one step: concurrent first runs each build a file of
// their own, and the first to finish wins. Returns false (and leaves `from`)
// when the name was taken. Throws StoreError when the move fails otherwise.
bool moveInUnlessPresent(const QString& from, const QString& to);

} // namespace tv::store
