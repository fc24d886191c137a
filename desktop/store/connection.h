#pragma once

#include "store/storeerror.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

struct sqlite3;

namespace tv::store
{

// One open connection to one database file or shared store, for the object's
// life. A file's connection is closed and unregistered when the object goes
// away; a shared store's is kept open for the thread's next connection to the
// same address (checked to still answer first), unless the object goes away
// by an exception or the connection was lost. No two objects share a
// connection at once.
class ScopedConnection
{
public:
    // ReadWrite and ReadOnly need the file to exist; Create makes a new one.
    enum Mode { ReadWrite, ReadOnly, Create };

    // Connection time-out of a data source.
    static constexpr int kConnectTimeoutMs = 15000;
    // Time-out of a store command: on a file, how long it waits for another
    // program's lock; on a shared store, how long any statement may run.
    static constexpr int kCommandTimeoutMs = 600000;

    // Opens the file, or connects to the shared store at a server address
    // (where the mode plays no part). Throws StoreError when it cannot be
    // opened, ConnectionLostError when the server cannot be reached.
    explicit ScopedConnection(const QString& path, Mode mode = ReadWrite,
                              int busyTimeoutMs = kConnectTimeoutMs);
    ~ScopedConnection();
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;

    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    const QString& name() const { return m_name; }
    const QString& path() const { return m_path; }

private:
    QString m_name;
    QString m_path;
    bool m_server = false;
    int m_exceptions = 0; // exceptions in flight when it was made
};

// The longest this process waits on a store, in milliseconds; 0 (the
// default): each connection's own time-out (600 s for a store command). On a
// file it bounds the wait for another program's lock. On a shared store it
// bounds the connection, every wait for a lock, every statement, and a
// server that stops answering altogether. The window sets a few seconds, so
// it never freezes behind another program or a stalled server; the command
// line sets a longer one.
void setLockWaitLimit(int ms);
int lockWaitLimit();

// The window's limit: a few seconds.
constexpr int kWindowWaitLimitMs = 3000;

// A shared store that did not answer in time: busy (a statement waited for
// a lock or ran longer than allowed) or unreachable (the server stopped
// answering). `mayHaveRun`: the statement reached a server that may still
// run it.
class StoreBusyError : public StoreError
{
public:
    StoreBusyError(int waitedMs, bool mayHaveRun);
};

// Prepares a statement on the connection, binds the values to its
// placeholders in order and runs it. Throws StoreError with the database's
// text when the statement cannot be prepared or run, and one that names the
// file as in use by another program when its lock was not given up in time.
QSqlQuery execBound(const QSqlDatabase& db, const QString& sql, const QVariantList& values,
                    bool forwardOnly = false);

// What execBound does not cover, each watched as its statements are, so a
// window never waits on a shared store longer than its limit, and each
// throwing as it does: a statement without values (a lock, a savepoint, a
// table's definition); a statement prepared once and run with the values
// bound to it, row after row; the next row of a forward-only result (read
// from the server as it goes; false at the end); a transaction's start and
// commit. A statement cut short inside a transaction is said to have
// written nothing: the transaction goes with its connection.
void execPlain(const QSqlDatabase& db, QSqlQuery& q, const QString& sql);
void prepareStatement(const QSqlDatabase& db, QSqlQuery& q, const QString& sql);
void execPrepared(const QSqlDatabase& db, QSqlQuery& q);
bool nextRow(const QSqlDatabase& db, QSqlQuery& q);
void beginTransaction(const QSqlDatabase& db);
void commitTransaction(const QSqlDatabase& db);
// On the way out of a failure: quiet, and never waiting past the limit (a
// connection left unanswered is closed, which takes the transaction back).
void rollBackTransaction(const QSqlDatabase& db) noexcept;

// Whether a failed statement failed because the connection to a shared
// store is gone (server stopped or restarted, network down).
bool isConnectionLost(const QSqlDatabase& db, const QSqlError& error);
// Throws the error of a failed statement: ConnectionLostError for a lost
// connection, else StoreError with the database's text.
[[noreturn]] void throwQueryError(const QSqlDatabase& db, const QSqlError& error);

// Collations of the program's statements, never of anything kept in a file:
// "TVNOCASE": texts equal without regard to letter case in every alphabet
// (SQLite's own NOCASE folds ASCII only), ordered apple, Zebra; alice, Zed;
// Åsa beside Asa. "TVLOCALE": the order of the locale's collation with
// letter case ignored (QLocale() when the connection opens), for what is
// shown sorted. Stores of earlier versions named TVNOCASE in an index; a
// connection that meets one before it is brought up to date needs it.
void registerCollations(sqlite3* handle);

// Whether two texts are equal as TVNOCASE compares them.
bool equalIgnoringCase(const QString& a, const QString& b);

// Texts one after another as TVLOCALE orders them (in QLocale()), each
// strictly before the next.
bool inDisplayOrder(const QStringList& texts);

// Registers the collations on every SQLite connection this process opens
// from now on, whoever opens it (the conversion library, a benchmark).
// Opening a ScopedConnection does this first.
void registerCollationsForEveryConnection();

// The SQLite handle behind a Qt connection, or null.
sqlite3* sqliteHandle(const QSqlDatabase& db);

} // namespace tv::store
