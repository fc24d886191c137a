#include "store/connection.h"

#include "store/datafiles.h"
#include "store/dialect.h"
#include "store/pqhandle.h"
#include "store/schema.h"
#include "store/storeaddress.h"
#include "store/storeerror.h"
#include "store/watchdog.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QtMath>
#include <exception>
#include <mutex>
#include <sqlite3.h>
#include <vector>

namespace tv::store
{

namespace
{

QAtomicInteger<quint64> g_counter;

// A write cut short (the program killed mid-statement) leaves a rollback
// journal that only a read-write connection may play back; until then every
// read-only open fails. A read through a read-write connection restores the
// file to its last committed state; without write access nothing changes.
void rollBackInterruptedWrite(const QString& path, int busyTimeoutMs)
{
    if (!QFileInfo::exists(path + QStringLiteral("-journal")))
        return;
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, SQLITE_OPEN_READWRITE,
                        nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(handle, busyTimeoutMs);
        sqlite3_exec(handle, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
    }
    sqlite3_close(handle);
}

// The wait limit each of this thread's connections to a shared store was
// given, by connection name (kept with the thread's kept connections).
QHash<QString, int>& appliedLimits();

// Gives a connection to a shared store the process's wait limit: how long
// the server lets its statements wait for a lock and run.
void applyLimit(const QString& name)
{
    const int limit = lockWaitLimit();
    QSqlDatabase db = QSqlDatabase::database(name, false);
    QSqlQuery set(db);
    ServerWatch watch(db, statementWatchMs());
    if (!set.exec(QStringLiteral("select set_config('statement_timeout', '%1', false), "
                                 "set_config('lock_timeout', '%2', false)")
                      .arg(statementLimitMs())
                      .arg(limit > 0 ? limit : 0))) {
        if (watch.fired())
            throwUnanswered(db, false);
        throwQueryError(db, set.lastError());
    }
    appliedLimits().insert(name, limit);
}

// Closes a connection and forgets its name.
void closeConnection(const QString& name)
{
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// The same, forgetting its wait limit too.
void drop(const QString& name)
{
    appliedLimits().remove(name);
    closeConnection(name);
}

// Opens a connection to a shared store; its tables are made on the first
// connection of each process that finds them missing.
void openServer(const QString& name, const QString& address, int timeoutMs)
{
    QString problem;
    const auto a = parseServerAddress(address, &problem);
    if (!a)
        throw StoreError(QStringLiteral("The store address \"%1\" cannot be used: %2.")
                             .arg(maskedAddress(address), problem));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    if (!db.isValid()) {
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        throw StoreError(QStringLiteral("Tickvale cannot reach a PostgreSQL store: the Qt "
                                        "PostgreSQL driver is missing (install libqt6sql6-psql)."));
    }
    db.setHostName(a->host);
    if (a->port > 0)
        db.setPort(a->port);
    db.setUserName(a->user);
    db.setDatabaseName(a->database);
    QString options = a->options;
    // Qt's driver takes one port; libpq takes one a host.
    if (!a->ports.isEmpty())
        options = QStringLiteral("port=") + a->ports +
                  (options.isEmpty() ? QString() : QStringLiteral(";") + options);
    if (const int limit = lockWaitLimit(); limit > 0)
        timeoutMs = qMin(timeoutMs, limit);
    // In whole seconds; libpq waits at least 2.
    if (!options.contains(QLatin1String("connect_timeout=")))
        options = QStringLiteral("connect_timeout=%1").arg(qMax(2, qCeil(timeoutMs / 1000.0))) +
                  (options.isEmpty() ? QString() : QStringLiteral(";") + options);
    db.setConnectOptions(options);
    if (!db.open()) {
        const QString error = db.lastError().databaseText().trimmed().isEmpty()
                                  ? db.lastError().text().trimmed()
                                  : db.lastError().databaseText().trimmed();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        // A server that took the connection and never answered (stopped,
        // swamped) within the limit is busy or unreachable, as a statement
        // it leaves unanswered is.
        if (error.contains(QLatin1String("timeout expired")) && lockWaitLimit() > 0)
            throw StoreBusyError(lockWaitLimit(), false);
        // A full server (too_many_connections): what to tell the one who
        // runs it, not its words.
        if (error.contains(QLatin1String("too many clients"), Qt::CaseInsensitive) ||
            error.contains(QLatin1String("too many connections"), Qt::CaseInsensitive) ||
            error.contains(QLatin1String("remaining connection slots"), Qt::CaseInsensitive))
            throw StoreError(QStringLiteral(
                "The shared store's server takes no more connections: it is full. Nothing was "
                "written; try again in a moment, and ask the administrator to raise the "
                "server's max_connections (or the connection limit of your login or database) or "
                "to put a "
                "connection pooler such as PgBouncer before it."));
        // TLS with sslmode=verify-ca or verify-full: a server it cannot
        // trust is not one that is down, and trying again does not help.
        if (error.contains(QLatin1String("certificate verify failed")) ||
            error.contains(QLatin1String("does not match host name")))
            throw StoreError(
                QStringLiteral("The shared store's server is not trusted, so nothing was sent to "
                               "it: its certificate is not signed by the authority that "
                               "sslrootcert names, has expired, or is for another host name "
                               "(%1). Ask the administrator for the team's CA certificate and "
                               "the server's name as its certificate gives it.")
                    .arg(error));
        throw ConnectionLostError(error, ConnectionLostError::NotReached);
    }
    silenceNotices(db);
    try {
        // A statement of a store command gives up after as long as one on
        // the SQLite file waits for its lock; the connection serves commands
        // and data sources alike, so the limit is set once for all of them.
        applyLimit(name);
        static std::mutex mutex;
        static QSet<QString> ready;
        std::lock_guard<std::mutex> lock(mutex);
        if (!ready.contains(address)) {
            ensureServerSchema(db, loginName());
            ready.insert(address);
        }
    } catch (...) {
        db = QSqlDatabase();
        drop(name);
        throw;
    }
}

// Whether a kept connection can serve the next command: the server still
// answers on it, and no transaction is left open on it (inside one, now()
// is the transaction's start, not this statement's). One round trip.
// A server that does not answer within the wait limit is not waited on a
// second time by connecting anew: StoreBusyError.
bool stillUsable(const QString& name)
{
    bool unanswered = false;
    bool usable = false;
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (!db.isOpen())
            return false;
        QSqlQuery q(db);
        ServerWatch watch(db, lockWaitLimit());
        const bool answered = q.exec(QStringLiteral("select now() = statement_timestamp()"));
        unanswered = watch.fired();
        usable = !unanswered && answered && q.next() && q.value(0).toBool();
    }
    if (unanswered) {
        drop(name);
        throw StoreBusyError(lockWaitLimit(), false);
    }
    return usable;
}

// The connections to shared stores this thread keeps open between commands:
// a new connection costs the server a process and its setup, many times a
// small command's own time. One per address; a few addresses at most.
class KeptConnections
{
public:
    KeptConnections() = default;
    KeptConnections(const KeptConnections&) = delete;
    KeptConnections& operator=(const KeptConnections&) = delete;
    ~KeptConnections()
    {
        // A thread that ends after the application object (the main thread,
        // pool threads joined at exit) may find Qt's list of connections
        // gone already: that list closes them as it goes.
        if (!QCoreApplication::instance())
            return;
        // Their limits go with this object.
        for (const Kept& k : m_kept)
            closeConnection(k.name);
    }

    QHash<QString, int>& limits() { return m_limits; }

    // The name of the connection kept for the address, taken out of the
    // keeping, or empty.
    QString take(const QString& address)
    {
        for (auto it = m_kept.begin(); it != m_kept.end(); ++it)
            if (it->address == address) {
                const QString name = it->name;
                m_kept.erase(it);
                return name;
            }
        return {};
    }

    // Keeps a connection no longer in use, unless one to its address is kept
    // already; the one unused longest goes when there are too many.
    void keep(const QString& address, const QString& name)
    {
        for (const Kept& k : m_kept)
            if (k.address == address) {
                drop(name);
                return;
            }
        m_kept.push_back({address, name});
        if (m_kept.size() > kMaxKept) {
            drop(m_kept.front().name);
            m_kept.erase(m_kept.begin());
        }
    }

private:
    static constexpr std::size_t kMaxKept = 4;
    struct Kept {
        QString address;
        QString name;
    };
    std::vector<Kept> m_kept;
    QHash<QString, int> m_limits;
};

KeptConnections& keptConnections()
{
    thread_local KeptConnections kept;
    return kept;
}

QHash<QString, int>& appliedLimits()
{
    return keptConnections().limits();
}

QString newConnectionName()
{
    return QStringLiteral("tv-%1").arg(++g_counter);
}

} // namespace

ScopedConnection::ScopedConnection(const QString& path, Mode mode, int busyTimeoutMs)
    : m_path(path), m_server(isServerAddress(path)), m_exceptions(std::uncaught_exceptions())
{
    if (m_server) {
        // The connection this thread kept from an earlier command, if it
        // still answers; else a new one.
        m_name = keptConnections().take(path);
        if (!m_name.isEmpty() && stillUsable(m_name)) {
            if (appliedLimits().value(m_name) != lockWaitLimit()) {
                try {
                    applyLimit(m_name);
                } catch (...) {
                    drop(m_name);
                    throw;
                }
            }
            return;
        }
        if (!m_name.isEmpty())
            drop(m_name);
        m_name = newConnectionName();
        openServer(m_name, path, busyTimeoutMs);
        return;
    }
    m_name = newConnectionName();
    // SQLite would make an empty file for a missing name; the program never
    // creates a database by opening it.
    if (mode != Create && !QFileInfo::exists(path))
        throw StoreError(
            QStringLiteral("Could not find file '%1'.").arg(QDir::toNativeSeparators(path)));
    if (mode != Create)
        requireRegularFile(path);
    registerCollationsForEveryConnection();
    if (const int limit = lockWaitLimit(); limit > 0)
        busyTimeoutMs = qMin(busyTimeoutMs, limit);
    if (mode == ReadOnly)
        rollBackInterruptedWrite(path, busyTimeoutMs);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(path);
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs);
    if (mode == ReadOnly)
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    db.setConnectOptions(options);
    if (!db.open()) {
        const QString error = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw StoreError(error);
    }
    registerCollations(sqliteHandle(db));
}

ScopedConnection::~ScopedConnection()
{
    // A connection to a shared store is kept for the thread's next command,
    // unless its command failed on the way out: then whatever it left
    // undone goes with it, as the server rolls back a closed connection's
    // transaction.
    if (m_server && std::uncaught_exceptions() == m_exceptions && db().isOpen()) {
        keptConnections().keep(m_path, m_name);
        return;
    }
    drop(m_name);
}

} // namespace tv::store
