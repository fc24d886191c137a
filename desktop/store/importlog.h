#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace tv::store
{

// The shared store's own note of the handheld files whose calls an import
// appended, written in the append's transaction: a file noted there is never
// appended again, even when the import copy's note of it was lost. (On the
// SQLite file the copy's note is written in the append's transaction itself.)

// Notes, in the transaction open on `db` (a shared store), that the calls of
// the importer's handheld file are appended now. Returns false, noting
// nothing, when they were appended before. Throws StoreError.
bool noteImport(const QSqlDatabase& db, const QString& importer, const QString& handheldFile);

// Those of the importer's handheld files whose calls the store at `location`
// holds already by its own note; empty for a store file. Throws StoreError.
QStringList importedFiles(const QString& location, const QString& importer,
                          const QStringList& handheldFiles);

} // namespace tv::store
