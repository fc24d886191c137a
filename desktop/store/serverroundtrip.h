#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

namespace tv::store
{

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

// Inside the store: the longest a statement on a shared store waits, as the
// server counts it, and how long it is watched before the server counts as
// stopped.
int statementLimitMs();
int statementWatchMs();
// A statement left unanswered: its connection is of no more use.
[[noreturn]] void throwUnanswered(const QSqlDatabase& db, bool mayHaveRun);

} // namespace tv::store
