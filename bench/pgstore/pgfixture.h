#pragma once

#include "tests/common/pgcluster.h"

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

// A server's options on one of these clusters, with room for the calls' pages;
// durable as a real server is when measured, not while a cluster is built.
tv::test::PgCluster::Options clusterOptions(const QString& dataDir, bool durable);

// Throws StoreError with the server's own message when it did not start.
void requireRunning(const tv::test::PgCluster& server);

} // namespace tv::bench
