#pragma once

#include <QString>

namespace tv::bench
{

// The million-call store as a PostgreSQL cluster of its own, kept under the
// benchmark data folder: the folder of its data, to start a server on
// (tv::test::PgCluster::Options::dataDir), whose database "million" holds the
// calls. Built on the first call (loaded with COPY from the SQLite store) and
// reused later; a build that was cut short is made again. Throws StoreError.
QString ensureMillionCallCluster(const QString& root);

// The database of the cluster that holds the million calls; copy it (as a
// template) rather than change it.
inline const QString kMillionDatabase = QStringLiteral("million");

// Ten million calls made on the server (generate_series), in a cluster of
// their own kept the same way, in the database "tenmillion".
QString ensureTenMillionCallCluster(const QString& root);
inline const QString kTenMillionDatabase = QStringLiteral("tenmillion");

} // namespace tv::bench
