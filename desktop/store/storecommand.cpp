/*
 * Runs one bound write statement per call, each through its own ScopedConnection, and hands back
 * the number of rows changed or the key of the inserted row.
 */
#include "store/storecommand.h"

#include "store/connection.h"
#include "store/dialect.h"

#include <QSqlQuery>

namespace tv::store
{

int runStoreCommand(const QString& databasePath, const QString& sql, const QVariantList& values)
{
    ScopedConnection conn(databasePath, ScopedConnection::ReadWrite,
                          ScopedConnection::kCommandTimeoutMs);
    QSqlQuery q = execBound(conn.db(), sql, values);
    const int affected = q.numRowsAffected();
    q.finish();
    return affected;
}

qint64 runStoreInsert(const QString& databasePath, const QString& sql, const QVariantList& values)
{
    ScopedConnection conn(databasePath, ScopedConnection::ReadWrite,
                          ScopedConnection::kCommandTimeoutMs);
    const Dialect& dialect = dialectFor(databasePath);
    QSqlQuery q = execBound(conn.db(), dialect.insertReturningKey(sql), values);
    // Dialects differ in where the key arrives: as a result row of the insert itself, where a
    // missing row gives -1, or through the driver's lastInsertId.
    const qint64 id = dialect.keyFromResultRow() ? (q.next() ? q.value(0).toLongLong() : -1)
                                                 : q.lastInsertId().toLongLong();
    q.finish();
    return id;
}

} // namespace tv::store
