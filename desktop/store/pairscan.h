#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>

namespace tv::store
{

// Receives each row of a two-column query: its first and second value, as
// the Qt driver would give them (null, a whole number, a real, a text or
// bytes).
using PairSink = std::function<void(const QVariant& first, const QVariant& second)>;

// Runs a read-only two-column query with bound `values` on the store at
// `storePath` (a file or a server address) and hands each row to `sink`, in
// the query's order. On a store file the rows are read straight through
// SQLite, front to back with a small page cache: the driver's row of
// variants costs about as much as the read itself. A run of equal texts in
// the first column shares one QString. Throws StoreError (ConnectionLostError
// when a server is gone).
void scanPairs(const QString& storePath, const QString& sql, const QVariantList& values,
               const PairSink& sink);

} // namespace tv::store
