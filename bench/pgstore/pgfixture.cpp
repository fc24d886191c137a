/*
 * Prepares the PostgreSQL clusters the store benchmarks measure on, one filled from the SQLite
 * store by way of a CSV file, the other by a single insert statement run on the server. Both go
 * the same way: ensureBuilt is given a folder name and a function that fills the folder, that
 * function starts a server on the folder's data directory, creates the database, opens one
 * connection so the tables exist, and then loads the rows through psql. The server object lives
 * only inside the build function, so callers get back a directory and start a server of their own
 * on it. Failures travel as StoreError.
 */
#include "bench/pgstore/pgfixture.h"

#include "bench/common/benchdata.h"
#include "store/connection.h"
#include "store/dialect.h"
#include "store/schema.h"
#include "store/storeerror.h"
#include "tests/common/pgcluster.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>

namespace tv::bench
{

tv::test::PgCluster::Options clusterOptions(const QString& dataDir, bool durable)
{
    tv::test::PgCluster::Options options;
    options.durable = durable;
    options.dataDir = dataDir;
    options.sharedBuffers = QStringLiteral("256MB");
    return options;
}

void requireRunning(const tv::test::PgCluster& server)
{
    if (!server.isRunning())
        throw tv::store::StoreError(server.error());
}

namespace
{

// A value as a CSV field of PostgreSQL's COPY: a null is left empty, a text
// quoted (an empty one too, so it stays an empty text).
QByteArray csvField(const QVariant& v)
{
    // Nulls must be caught before the type checks: a null number would otherwise convert to 0 and
    // be loaded as a real value.
    if (v.isNull())
        return {};
    // 17 significant digits are enough for any double to read back as the same value; 0.1 goes out
    // as 0.10000000000000001.
    if (v.typeId() == QMetaType::Double)
        return QByteArray::number(v.toDouble(), 'g', 17);
    if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
        return QByteArray::number(v.toLongLong());
    QByteArray text = v.toString().toUtf8();
    // CSV escapes a quote by doubling it, so the text 5" disk becomes "5"" disk". Commas and line
    // breaks need nothing more, since the field is quoted.
    text.replace('"', "\"\"");
    return '"' + text + '"';
}

// The calls of the SQLite store as a CSV file, keys included.
void writeCsv(const QString& storePath, const QString& csvPath)
{
    const tv::store::ScopedConnection conn(storePath, tv::store::ScopedConnection::ReadOnly);
    QSqlQuery q =
        tv::store::execBound(conn.db(),
                             QStringLiteral("select UniqueID, %1 from events order by UniqueID")
                                 .arg(tv::store::eventColumns().join(QStringLiteral(", "))),
                             {}, true);
    QFile out(csvPath);
    if (!out.open(QIODevice::WriteOnly))
        throw tv::store::StoreError(QStringLiteral("Cannot write %1").arg(csvPath));
    const int columns = q.record().count();
    QByteArray line;
    while (q.next()) {
        line.clear();
        for (int i = 0; i < columns; ++i) {
            if (i > 0)
                line += ',';
            line += csvField(q.value(i));
        }
        line += '\n';
        if (out.write(line) != line.size())
            throw tv::store::StoreError(QStringLiteral("Cannot write %1").arg(csvPath));
    }
    // \copy opens the file with the rights of the psql process, which may run under another
    // account than this program.
    if (!out.setPermissions(out.permissions() | QFileDevice::ReadOther))
        throw tv::store::StoreError(QStringLiteral("Cannot share %1").arg(csvPath));
}

// Turns the failure text psqlScript hands back into an exception, so a build stops at the first
// script that fails.
void psql(const tv::test::PgCluster& server, const QString& database, const QString& script)
{
    QString failure;
    server.psqlScript(database, script, &failure);
    if (!failure.isEmpty())
        throw tv::store::StoreError(failure);
}

// Loads the SQLite store's calls into a new cluster in `dataDir`.
void build(const QString& dataDir, const QString& csvPath)
{
    tv::test::PgCluster server(clusterOptions(dataDir, false));
    requireRunning(server);
    psql(server, QStringLiteral("postgres"),
         QStringLiteral("create database %1").arg(kMillionDatabase));
    // The tables as the program makes them on first connection.
    {
        const tv::store::ScopedConnection made(server.url(kMillionDatabase));
    }
    writeCsv(QDir(ensureMillionCallStore()).filePath(tv::store::kDesktopStoreFile), csvPath);
    // The file has no header, so this column list must keep the order of writeCsv's select:
    // UniqueID, then eventColumns(). A psql backslash command ends at the line break, hence the
    // newline before the dialect's statement.
    psql(server, kMillionDatabase,
         QStringLiteral("\\copy events (UniqueID, %1) from '%2' with (format csv)\n%3;\n"
                        "vacuum analyze;\ncheckpoint;\n")
             .arg(tv::store::eventColumns().join(QStringLiteral(", ")), csvPath,
                  tv::store::postgresDialect().afterExplicitKeys()));
}

// Ten million calls made on the server itself: 200 users, a call every few
// minutes of working days from 2015 on.
void buildTenMillion(const QString& dataDir)
{
    tv::test::PgCluster server(clusterOptions(dataDir, false));
    requireRunning(server);
    psql(server, QStringLiteral("postgres"),
         QStringLiteral("create database %1").arg(kTenMillionDatabase));
    {
        const tv::store::ScopedConnection made(server.url(kTenMillionDatabase));
    }
    // Integer division spreads n: 20000 calls a day, 100 for each user, over 500 consecutive days.
    // For n = 12345 the user is user145, the day 2015-01-01 and the slot 61, so 13:05 to 13:10.
    // The last slot, 99, starts at 16:15, so no call crosses midnight. The charge is 5 minutes at
    // 50 an hour.
    psql(server, kTenMillionDatabase,
         QStringLiteral(
             "insert into events (UserID, Task, DateComplete, TimeStart, TimeStop, "
             "TotalMinutes, Notes, ReqBy, Hourly, Charge) select 'user' || lpad((n % 200)::text, "
             "3, '0'), 'Printer', to_char(date '2015-01-01' + (n / 20000), 'YYYY-MM-DD'), "
             "to_char(time '08:00' + ((n / 200) % 100) * interval '5 minutes', 'HH24:MI'), "
             "to_char(time '08:05' + ((n / 200) % 100) * interval '5 minutes', 'HH24:MI'), 5, "
             "'call ' || n, 'Front desk', 50, 4.17 from generate_series(0, 9999999) as n;\n"
             "vacuum analyze;\ncheckpoint;\n"));
}

} // namespace

QString ensureTenMillionCallCluster(const QString& root)
{
    // The schema version is part of the name, so a new schema gets a new folder instead of reusing
    // tables of the old shape.
    const QString folder = QDir(root).filePath(
        QStringLiteral("pg-tenmillion-s%1").arg(tv::store::kServerSchemaVersion));
    return QDir(ensureBuilt(folder,
                            [](const QString& building) {
                                buildTenMillion(QDir(building).filePath(QStringLiteral("data")));
                            }))
        .filePath(QStringLiteral("data"));
}

QString ensureMillionCallCluster(const QString& root)
{
    const QString folder = QDir(root).filePath(QStringLiteral("pg-million-v%1-s%2")
                                                   .arg(MillionCallStore::kVersion)
                                                   .arg(tv::store::kServerSchemaVersion));
    return QDir(ensureBuilt(folder,
                            [](const QString& building) {
                                // The CSV lies beside the data directory, not in it, and is
                                // removed only once build has returned and the rows are loaded.
                                const QString csv =
                                    QDir(building).filePath(QStringLiteral("events.csv"));
                                build(QDir(building).filePath(QStringLiteral("data")), csv);
                                QFile::remove(csv);
                            }))
        .filePath(QStringLiteral("data"));
}

} // namespace tv::bench
