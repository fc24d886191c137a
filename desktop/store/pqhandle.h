#pragma once

#include <QSqlDatabase>

namespace tv::store
{

// libpq reached through the PostgreSQL driver's handle, inside the store.

// libpq's connection behind a connection to a shared store, or null.
void* serverConnection(const QSqlDatabase& db);

// The socket of a connection to a shared store, or -1.
int serverSocket(const QSqlDatabase& db);

// Whether a connection to a shared store is inside a transaction (one that
// failed included): a statement cut short there is taken back with the
// transaction when the connection goes, so nothing of it is written.
bool inServerTransaction(const QSqlDatabase& db);

// Keeps the server's notices and warnings (NOTICE: ...) off standard error,
// where libpq prints them: they are no message of the program's.
void silenceNotices(const QSqlDatabase& db);

} // namespace tv::store
