#include "store/serverroundtrip.h"

#include "store/connection.h"
#include "store/pqhandle.h"
#include "store/watchdog.h"

#include <QAtomicInt>
#include <QSqlDatabase>
#include <QSqlError>
#include <optional>

namespace tv::store
{

namespace
{

QAtomicInt g_lockWaitLimit = 0;

// How long past the limit a statement on a shared store may go unanswered
// before the server counts as stopped: the server's own time-outs answer
// first whenever it runs at all.
constexpr int kUnansweredGraceMs = 2000;

} // namespace

int statementLimitMs()
{
    const int limit = g_lockWaitLimit;
    return limit > 0 ? limit : ScopedConnection::kCommandTimeoutMs;
}

// The server's limit and then some.
int statementWatchMs()
{
    const int limit = g_lockWaitLimit;
    return limit > 0 ? limit + kUnansweredGraceMs : 0;
}

void throwUnanswered(const QSqlDatabase& db, bool mayHaveRun)
{
    QSqlDatabase(db).close();
    throw StoreBusyError(g_lockWaitLimit, mayHaveRun);
}

namespace
{

// Runs one round trip with the server under watch: `step` returns whether
// it succeeded. A step the server left unanswered throws StoreBusyError
// (`sends`: the step hands the server something that may be written, unless
// a transaction takes it back); any other failure, `error()`'s.
template <typename Step, typename Error>
void watched(const QSqlDatabase& db, bool sends, Step step, Error error)
{
    const bool mayHaveRun = sends && !inServerTransaction(db);
    ServerWatch watch(db, statementWatchMs());
    if (step())
        return;
    if (watch.fired())
        throwUnanswered(db, mayHaveRun);
    throwQueryError(db, error());
}

} // namespace

QSqlQuery execBound(const QSqlDatabase& db, const QString& sql, const QVariantList& values,
                    bool forwardOnly)
{
    QSqlQuery q(db);
    q.setForwardOnly(forwardOnly);
    prepareStatement(db, q, sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    execPrepared(db, q);
    return q;
}

void execPlain(const QSqlDatabase& db, QSqlQuery& q, const QString& sql)
{
    watched(
        db, true, [&] { return q.exec(sql); }, [&] { return q.lastError(); });
}

void prepareStatement(const QSqlDatabase& db, QSqlQuery& q, const QString& sql)
{
    watched(
        db, false, [&] { return q.prepare(sql); }, [&] { return q.lastError(); });
}

void execPrepared(const QSqlDatabase& db, QSqlQuery& q)
{
    watched(
        db, true, [&] { return q.exec(); }, [&] { return q.lastError(); });
}

bool nextRow(const QSqlDatabase& db, QSqlQuery& q)
{
    // Only a server's result read row by row waits on the server; a file's
    // rows, and a result the statement read whole, come at once.
    std::optional<ServerWatch> watch;
    if (q.isForwardOnly() && g_lockWaitLimit > 0 && db.driverName() == QLatin1String("QPSQL"))
        watch.emplace(db, statementWatchMs());
    if (q.next())
        return true;
    if (watch && watch->fired())
        throwUnanswered(db, false);
    // An error is never taken for the end of the rows.
    if (q.lastError().isValid())
        throwQueryError(db, q.lastError());
    return false;
}

void beginTransaction(const QSqlDatabase& db)
{
    QSqlDatabase conn = db;
    watched(
        db, false, [&] { return conn.transaction(); }, [&] { return conn.lastError(); });
}

void commitTransaction(const QSqlDatabase& db)
{
    QSqlDatabase conn = db;
    // Unanswered, a commit may have been made or not.
    ServerWatch watch(db, statementWatchMs());
    if (conn.commit())
        return;
    if (watch.fired())
        throwUnanswered(db, true);
    throwQueryError(db, conn.lastError());
}

void rollBackTransaction(const QSqlDatabase& db) noexcept
{
    QSqlDatabase conn = db;
    ServerWatch watch(db, statementWatchMs());
    if (!conn.rollback() && watch.fired())
        conn.close(); // of no more use; the server takes the transaction back
}

void setLockWaitLimit(int ms)
{
    g_lockWaitLimit = qMax(0, ms);
}

int lockWaitLimit()
{
    return g_lockWaitLimit;
}

} // namespace tv::store
