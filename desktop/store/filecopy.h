#pragma once

#include <QSqlDatabase>
#include <QString>

namespace tv::store
{

// Copies the whole database behind an open connection to a store file into a
// new file at `target`, as one consistent state (SQLite's online backup; inside
// the connection's read transaction, the state that transaction sees). The
// copy is written as "<target>.part", flushed to disk and only then given its
// name, so a file named `target` is always whole. Throws StoreError with what
// failed; no partial file is left then.
void copyStoreFile(const QSqlDatabase& db, const QString& target);

// Flushes a file, or a folder's entries, to the disk.
bool syncToDisk(const QString& path);

} // namespace tv::store
