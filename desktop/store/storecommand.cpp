#include "storecommand.h"

#include "connection.h"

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
    QSqlQuery q = execBound(conn.db(), sql, values);
    const qint64 id = q.lastInsertId().toLongLong();
    q.finish();
    return id;
}

} // namespace tv::store
