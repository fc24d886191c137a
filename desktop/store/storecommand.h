#pragma once

#include <QString>
#include <QVariantList>

namespace tv::store
{

// A store command: one write statement run on a connection of its own to the
// store (a file, or a shared store's address), with every value bound as a typed parameter and a
// 600 s time-out. Returns the number of rows it changed. Throws StoreError on failure.
int runStoreCommand(const QString& databasePath, const QString& sql,
                    const QVariantList& values = {});

// The same, returning the key the database assigned to an inserted row of
// `events`.
qint64 runStoreInsert(const QString& databasePath, const QString& sql, const QVariantList& values);

} // namespace tv::store
