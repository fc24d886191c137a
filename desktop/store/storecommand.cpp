#include "storecommand.h"

#include "connection.h"
#include "storeerror.h"

#include <QSqlError>
#include <QSqlQuery>

namespace tv::store {

namespace {

QSqlQuery execute(const ScopedConnection& conn, const QString& sql, const QVariantList& values)
{
    QSqlQuery q(conn.db());
    if (!q.prepare(sql))
        throw StoreError(q.lastError().databaseText());
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw StoreError(q.lastError().databaseText());
    return q;
}

} // namespace

int runStoreCommand(const QString& databasePath, const QString& sql, const QVariantList& values)
{
    ScopedConnection conn(databasePath, ScopedConnection::ReadWrite,
                          ScopedConnection::kCommandTimeoutMs);
    QSqlQuery q = execute(conn, sql, values);
    const int affected = q.numRowsAffected();
    q.finish();
    return affected;
}

qint64 runStoreInsert(const QString& databasePath, const QString& sql, const QVariantList& values)
{
    ScopedConnection conn(databasePath, ScopedConnection::ReadWrite,
                          ScopedConnection::kCommandTimeoutMs);
    QSqlQuery q = execute(conn, sql, values);
    const qint64 id = q.lastInsertId().toLongLong();
    q.finish();
    return id;
}

} // namespace tv::store
