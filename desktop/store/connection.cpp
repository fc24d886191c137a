#include "store/connection.h"

#include "store/datafiles.h"
#include "store/dialect.h"
#include "store/schema.h"
#include "store/storeaddress.h"
#include "store/storeerror.h"

#include <QAtomicInteger>
#include <QCollator>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QtMath>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <dlfcn.h>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <sqlite3.h>
#include <sys/socket.h>
#include <thread>
#include <vector>

namespace tv::store
{

namespace
{

QAtomicInteger<quint64> g_counter;
QAtomicInt g_lockWaitLimit = 0;

// The error of a statement: one that waited in vain for another program's
// lock, or met a damaged file, names the file.
StoreError errorOf(const QSqlDatabase& db, const QSqlError& error)
{
    const int code = error.nativeErrorCode().toInt() & 0xff;
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        return StoreError(
            QStringLiteral("%1 is in use by another program, which keeps it locked; nothing was "
                           "written. Try again when that program has finished.")
                .arg(QFileInfo(db.databaseName()).fileName()));
    // Some of Qt's paths report SQLite's words without its code.
    const QString text = error.databaseText();
    if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT ||
        text == QLatin1String("file is not a database") ||
        text == QLatin1String("database disk image is malformed"))
        throw DamagedFileError(db.databaseName(), error.databaseText());
    return StoreError(error.databaseText());
}

bool isAscii(const unsigned char* s, int len)
{
    for (int i = 0; i < len; ++i)
        if (s[i] >= 0x80)
            return false;
    return true;
}

// The letters without their accents: Åsa reads as Asa.
QString withoutMarks(const QString& folded)
{
    QString out;
    const QString decomposed = folded.normalized(QString::NormalizationForm_D);
    out.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing)
            out += c;
    return out;
}

int sign(int v)
{
    return (v > 0) - (v < 0);
}

// An ASCII character as QString::toCaseFolded leaves it, in any locale.
int foldedAscii(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

// TVNOCASE. Only statements use it: no index, view or trigger of a file names
// it (stores of earlier versions are brought up to date, schema.cpp), so any
// SQLite program can open, check and repair the files.
int compareFolded(void*, int lenA, const void* a, int lenB, const void* b)
{
    const auto* ua = static_cast<const unsigned char*>(a);
    const auto* ub = static_cast<const unsigned char*>(b);
    // Index seeks compare a name mostly with itself: equal bytes are equal
    // names, without folding.
    if (lenA == lenB && (lenA == 0 || std::memcmp(ua, ub, std::size_t(lenA)) == 0))
        return 0;
    if (isAscii(ua, lenA) && isAscii(ub, lenB)) {
        // Most names: the same order as below, without building strings.
        for (int i = 0; i < lenA && i < lenB; ++i) {
            const int ca = std::tolower(ua[i]);
            const int cb = std::tolower(ub[i]);
            if (ca != cb)
                return ca - cb;
        }
        return sign(lenA - lenB);
    }
    // A name beyond ASCII: folding, decomposing and dropping marks leave the
    // leading ASCII letters as they are, lowered, so a difference there
    // decides as the folded texts below would.
    for (int i = 0; i < lenA && i < lenB && ua[i] < 0x80 && ub[i] < 0x80; ++i) {
        const int ca = foldedAscii(ua[i]);
        const int cb = foldedAscii(ub[i]);
        if (ca != cb)
            return sign(ca - cb);
    }
    const QString fa = QString::fromUtf8(static_cast<const char*>(a), lenA).toCaseFolded();
    const QString fb = QString::fromUtf8(static_cast<const char*>(b), lenB).toCaseFolded();
    if (const int byLetters = withoutMarks(fa).compare(withoutMarks(fb)))
        return sign(byLetters);
    // Equal only when equal without regard to case: Asa and Åsa stay apart.
    return sign(fa.compare(fb));
}

// TVLOCALE: names in the order of the locale's collation, letter case
// ignored (Łukasz before Zoë in English and German alike). The collator and
// the sort keys of the names it met are the connection's own: a sort compares
// the same few names many times.
class LocaleOrder
{
public:
    LocaleOrder() : m_collator(QLocale()), m_plain(QLocale().language() == QLocale::C)
    {
        m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    }
    int compare(int lenA, const void* a, int lenB, const void* b)
    {
        if (lenA == lenB && (lenA == 0 || std::memcmp(a, b, std::size_t(lenA)) == 0))
            return 0;
        // The C locale has no collation of its own: letters as people read
        // them, accents beside their letters, as TVNOCASE orders them.
        if (m_plain) {
            const auto* ua = static_cast<const unsigned char*>(a);
            const auto* ub = static_cast<const unsigned char*>(b);
            if (isAscii(ua, lenA) && isAscii(ub, lenB))
                return compareFolded(nullptr, lenA, a, lenB, b);
            // A copy (its texts shared): finding the second name may move
            // or drop the first one's entry.
            const PlainKey ka = plainKey(lenA, a);
            const PlainKey& kb = plainKey(lenB, b);
            if (const int byLetters = ka.letters.compare(kb.letters))
                return sign(byLetters);
            return sign(ka.folded.compare(kb.folded));
        }
        const QCollatorSortKey ka = key(lenA, a);
        return sign(ka.compare(key(lenB, b)));
    }

private:
    // TVNOCASE's forms of a name beyond ASCII, made once per name.
    struct PlainKey {
        QString letters; // folded, without accents
        QString folded;
    };

    // Names are few, a contacts import's thousands included; any text sorted
    // by it (notes, say) must not grow the cache without end.
    static constexpr int kMaxKeys = 65536;

    const QCollatorSortKey& key(int len, const void* bytes)
    {
        const QByteArray utf8 = QByteArray::fromRawData(static_cast<const char*>(bytes), len);
        auto it = m_keys.constFind(utf8);
        if (it != m_keys.constEnd())
            return *it;
        if (m_keys.size() > kMaxKeys)
            m_keys.clear();
        return *m_keys.insert(QByteArray(utf8.constData(), len),
                              m_collator.sortKey(QString::fromUtf8(utf8)));
    }

    const PlainKey& plainKey(int len, const void* bytes)
    {
        const QByteArray utf8 = QByteArray::fromRawData(static_cast<const char*>(bytes), len);
        auto it = m_plainKeys.constFind(utf8);
        if (it != m_plainKeys.constEnd())
            return *it;
        if (m_plainKeys.size() > kMaxKeys)
            m_plainKeys.clear();
        const QString folded = QString::fromUtf8(utf8).toCaseFolded();
        return *m_plainKeys.insert(QByteArray(utf8.constData(), len),
                                   PlainKey{withoutMarks(folded), folded});
    }

    QCollator m_collator;
    bool m_plain;
    QHash<QByteArray, QCollatorSortKey> m_keys;
    QHash<QByteArray, PlainKey> m_plainKeys;
};

int compareByLocale(void* order, int lenA, const void* a, int lenB, const void* b)
{
    return static_cast<LocaleOrder*>(order)->compare(lenA, a, lenB, b);
}

void dropLocaleOrder(void* order)
{
    delete static_cast<LocaleOrder*>(order);
}

int registerOnOpen(sqlite3* handle, const char**, const void*)
{
    registerCollations(handle);
    return SQLITE_OK;
}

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

// How long past the limit a statement on a shared store may go unanswered
// before the server counts as stopped: the server's own time-outs answer
// first whenever it runs at all.
constexpr int kUnansweredGraceMs = 2000;

// The longest a statement on a shared store waits, as the server counts it.
int statementLimitMs()
{
    const int limit = g_lockWaitLimit;
    return limit > 0 ? limit : ScopedConnection::kCommandTimeoutMs;
}

// libpq's connection behind a connection to a shared store, or null.
void* serverConnection(const QSqlDatabase& db)
{
    if (db.driverName() != QLatin1String("QPSQL") || !db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    // The driver's handle names libpq's connection by its struct.
    if (!v.isValid() ||
        (qstrcmp(v.typeName(), "PGconn*") != 0 && qstrcmp(v.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<void* const*>(v.constData());
}

// A function of libpq. libpq is there only with the PostgreSQL driver,
// which loaded it; it is looked up, not linked, so the program runs
// without it.
using ConnectionFunction = int (*)(const void*);
ConnectionFunction libpqFunction(const char* name)
{
    void* lib = dlopen("libpq.so.5", RTLD_NOW | RTLD_NOLOAD);
    return lib ? reinterpret_cast<ConnectionFunction>(dlsym(lib, name)) : nullptr;
}

// The socket of a connection to a shared store, or -1.
int serverSocket(const QSqlDatabase& db)
{
    static const ConnectionFunction socketOf = libpqFunction("PQsocket");
    void* conn = serverConnection(db);
    return conn && socketOf ? socketOf(conn) : -1;
}

// Whether a connection to a shared store is inside a transaction (one that
// failed included): a statement cut short there is taken back with the
// transaction when the connection goes, so nothing of it is written.
bool inServerTransaction(const QSqlDatabase& db)
{
    // PQtransactionStatus: PQTRANS_INTRANS and PQTRANS_INERROR.
    static const ConnectionFunction statusOf = libpqFunction("PQtransactionStatus");
    void* conn = serverConnection(db);
    if (!conn || !statusOf)
        return false;
    const int status = statusOf(conn);
    return status == 2 || status == 3;
}

// Watches statements on shared stores from a thread of its own: a statement
// that gets no answer by its deadline has its connection's socket shut, so
// the read that waits for a stopped server returns at once instead of never.
class Watchdog
{
public:
    using Clock = std::chrono::steady_clock;

    // Never destroyed: its thread may outlive the program's static objects.
    static Watchdog& instance()
    {
        static Watchdog* const dog = new Watchdog;
        return *dog;
    }

    quint64 arm(int socket, Clock::time_point deadline)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_started) {
            m_started = true;
            std::thread([this] { run(); }).detach();
        }
        const quint64 id = ++m_next;
        m_entries.emplace(id, Entry{socket, deadline, false});
        // Watches come and go with every statement and row; the thread is
        // woken only when it would otherwise sleep past the new deadline.
        if (deadline < m_wakeAt) {
            m_wakeAt = deadline;
            m_wake.notify_one();
        }
        return id;
    }

    // Forgets a statement; whether its socket was shut.
    bool disarm(quint64 id)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_entries.find(id);
        if (it == m_entries.end())
            return false;
        const bool fired = it->second.fired;
        m_entries.erase(it);
        return fired;
    }

private:
    struct Entry {
        int socket;
        Clock::time_point deadline;
        bool fired;
    };

    Watchdog() = default;

    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            auto next = Clock::time_point::max();
            const auto now = Clock::now();
            for (auto& [id, e] : m_entries) {
                if (e.fired)
                    continue;
                if (e.deadline <= now) {
                    // The entry is still armed, so its connection (and its
                    // socket number) is still the one being waited on.
                    ::shutdown(e.socket, SHUT_RDWR);
                    e.fired = true;
                } else {
                    next = qMin(next, e.deadline);
                }
            }
            m_wakeAt = next;
            if (next == Clock::time_point::max())
                m_wake.wait(lock);
            else
                m_wake.wait_until(lock, next);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::map<quint64, Entry> m_entries;
    quint64 m_next = 0;
    bool m_started = false;
    // When the thread wakes next by itself (max: only when woken).
    Clock::time_point m_wakeAt = Clock::time_point::max();
};

// One statement (or round trip) on a shared store, watched while a wait
// limit is set; nothing on a file.
class ServerWatch
{
public:
    ServerWatch(const QSqlDatabase& db, int ms)
    {
        const int socket = ms > 0 ? serverSocket(db) : -1;
        if (socket >= 0)
            m_id = Watchdog::instance().arm(socket,
                                            Watchdog::Clock::now() + std::chrono::milliseconds(ms));
    }
    ~ServerWatch() { fired(); }
    ServerWatch(const ServerWatch&) = delete;
    ServerWatch& operator=(const ServerWatch&) = delete;

    // Ends the watch; whether the server left the statement unanswered.
    bool fired()
    {
        if (m_id == 0)
            return m_fired;
        m_fired = Watchdog::instance().disarm(m_id);
        m_id = 0;
        return m_fired;
    }

private:
    quint64 m_id = 0;
    bool m_fired = false;
};

// The watch of one statement: the server's limit and then some.
int statementWatchMs()
{
    const int limit = g_lockWaitLimit;
    return limit > 0 ? limit + kUnansweredGraceMs : 0;
}

// A statement left unanswered: its connection is of no more use.
[[noreturn]] void throwUnanswered(const QSqlDatabase& db, bool mayHaveRun)
{
    QSqlDatabase(db).close();
    throw StoreBusyError(g_lockWaitLimit, mayHaveRun);
}

} // namespace

StoreBusyError::StoreBusyError(int waitedMs, bool mayHaveRun)
    : StoreError(
          QStringLiteral("The shared store is busy or unreachable: it did not answer within %1 "
                         "seconds. %2")
              .arg(qCeil(waitedMs / 1000.0))
              .arg(mayHaveRun ? QStringLiteral("This command may not have been saved; check, "
                                               "then try again.")
                              : QStringLiteral("Nothing was written; try again in a moment.")))
{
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

bool isConnectionLost(const QSqlDatabase& db, const QSqlError& error)
{
    if (db.driverName() != QLatin1String("QPSQL"))
        return false;
    if (error.type() == QSqlError::ConnectionError)
        return true;
    // libpq's words for a server that went away; the SQLSTATE classes of
    // a connection failure (08) and an administrator's shutdown (57P).
    const QString code = error.nativeErrorCode();
    if (code.startsWith(QLatin1String("08")) || code.startsWith(QLatin1String("57P")))
        return true;
    const QString text = error.databaseText() + error.driverText();
    for (const char* words :
         {"server closed the connection", "no connection to the server", "connection to server",
          "terminating connection", "could not send data", "could not receive data"})
        if (text.contains(QLatin1String(words), Qt::CaseInsensitive))
            return true;
    return false;
}

void throwQueryError(const QSqlDatabase& db, const QSqlError& error)
{
    if (isConnectionLost(db, error)) {
        // libpq's text runs over indented lines, and the driver appends the
        // SQLSTATE in brackets, empty when the server sent none.
        QString detail =
            error.databaseText().trimmed().isEmpty() ? error.text() : error.databaseText();
        detail = detail.simplified();
        if (detail.endsWith(QLatin1String(" ()")))
            detail.chop(3);
        // Never kept for another command: the next one connects anew.
        QSqlDatabase(db).close();
        throw ConnectionLostError(detail);
    }
    if (db.driverName() == QLatin1String("QPSQL")) {
        // The server gave up on a statement that waited for a lock
        // (lock_not_available) or ran too long (query_canceled): it was
        // taken back whole.
        const QString code = error.nativeErrorCode();
        if (code == QLatin1String("55P03") || code == QLatin1String("57014"))
            throw StoreBusyError(statementLimitMs(), false);
        throw StoreError(error.databaseText());
    }
    throw errorOf(db, error);
}

void setLockWaitLimit(int ms)
{
    g_lockWaitLimit = qMax(0, ms);
}

int lockWaitLimit()
{
    return g_lockWaitLimit;
}

void registerCollations(sqlite3* handle)
{
    if (!handle)
        return;
    sqlite3_create_collation_v2(handle, "TVNOCASE", SQLITE_UTF8, nullptr, &compareFolded, nullptr);
    sqlite3_create_collation_v2(handle, "TVLOCALE", SQLITE_UTF8, new LocaleOrder, &compareByLocale,
                                &dropLocaleOrder);
}

bool inDisplayOrder(const QStringList& texts)
{
    LocaleOrder order;
    QByteArray before;
    for (int i = 0; i < texts.size(); ++i) {
        const QByteArray utf8 = texts.at(i).toUtf8();
        if (i > 0 && order.compare(int(before.size()), before.constData(), int(utf8.size()),
                                   utf8.constData()) >= 0)
            return false;
        before = utf8;
    }
    return true;
}

bool equalIgnoringCase(const QString& a, const QString& b)
{
    const QByteArray ua = a.toUtf8();
    const QByteArray ub = b.toUtf8();
    return compareFolded(nullptr, int(ua.size()), ua.constData(), int(ub.size()), ub.constData()) ==
           0;
}

void registerCollationsForEveryConnection()
{
    static std::once_flag once;
    std::call_once(once,
                   [] { sqlite3_auto_extension(reinterpret_cast<void (*)()>(&registerOnOpen)); });
}

sqlite3* sqliteHandle(const QSqlDatabase& db)
{
    if (!db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

namespace
{

// The wait limit each of this thread's connections to a shared store was
// given, by connection name (kept with the thread's kept connections).
QHash<QString, int>& appliedLimits();

// Gives a connection to a shared store the process's wait limit: how long
// the server lets its statements wait for a lock and run.
void applyLimit(const QString& name)
{
    const int limit = g_lockWaitLimit;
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
        throw ConnectionLostError(error, ConnectionLostError::NotReached);
    }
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
