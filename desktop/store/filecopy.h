#pragma once

#include <QSqlDatabase>
#include <QString>

namespace tv::store
{

// Copies the whole database behind an open connection to a store file into a
// new file at `target`, as one consistent state (SQLite's online backup; inside
// the connection's read transaction, the state that transaction sees). The
// copy is written as "<target>.part", flushed to disk and only then given its
// name, so a file named `target` is always whole. It gets the store file's
// permissions (and group, where the owner may set it). Throws StoreError with
// what failed; no partial file is left then.
void copyStoreFile(const QSqlDatabase& db, const QString& target);

// Removes a partial copy ("<target>.part") that no copy is being written to
// any more, as one cut short by a killed program leaves. A copy still being
// written, by this program or another, is left alone. True when removed.
bool removeAbandonedCopy(const QString& partPath);

// Flushes a file, or a folder's entries, to the disk.
bool syncToDisk(const QString& path);

} // namespace tv::store
