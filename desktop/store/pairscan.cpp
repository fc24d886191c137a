#include "store/pairscan.h"

#include "store/connection.h"
#include "store/storeerror.h"

#include <QSqlError>
#include <memory>
#include <sqlite3.h>

namespace tv::store
{

namespace
{

// A column's value as the Qt SQLite driver gives it.
QVariant columnValue(sqlite3_stmt* s, int column)
{
    switch (sqlite3_column_type(s, column)) {
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(s, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(s, column);
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(s, column)),
                          sqlite3_column_bytes(s, column));
    default:
        return QString(static_cast<const QChar*>(sqlite3_column_text16(s, column)),
                       sqlite3_column_bytes16(s, column) / int(sizeof(QChar)));
    }
}

[[noreturn]] void throwSqliteError(const QSqlDatabase& db, sqlite3* handle)
{
    throwQueryError(db, QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(handle)),
                                  QSqlError::StatementError,
                                  QString::number(sqlite3_extended_errcode(handle))));
}

void scanFile(const QSqlDatabase& db, sqlite3* handle, const QString& sql,
              const QVariantList& values, const PairSink& sink)
{
    // Each page is read once, front to back, and only the upper levels of the
    // index and the table are wanted again: a larger cache only takes fresh
    // memory, faulted in page by page, a tenth of the time of a year's read.
    sqlite3_exec(handle, "pragma cache_size = 64", nullptr, nullptr, nullptr);
    sqlite3_stmt* s = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &s, nullptr) != SQLITE_OK)
        throwSqliteError(db, handle);
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(s, &sqlite3_finalize);
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& value = values.at(i);
        const QString bound = value.toString();
        const int rc = value.isNull() ? sqlite3_bind_null(s, i + 1)
                                      : sqlite3_bind_text16(s, i + 1, bound.utf16(),
                                                            int(bound.size() * sizeof(QChar)),
                                                            SQLITE_TRANSIENT);
        if (rc != SQLITE_OK)
            throwSqliteError(db, handle);
    }
    // Rows come in the order of the first column, so a text there is made
    // once for its run of rows.
    QVariant first;
    QString lastText;
    bool lastWasText = false;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        if (sqlite3_column_type(s, 0) == SQLITE_TEXT) {
            const QStringView cell(static_cast<const QChar*>(sqlite3_column_text16(s, 0)),
                                   sqlite3_column_bytes16(s, 0) / qsizetype(sizeof(QChar)));
            if (!lastWasText || cell != lastText) {
                lastText = QString(cell.data(), cell.size());
                first = lastText;
                lastWasText = true;
            }
        } else {
            first = columnValue(s, 0);
            lastWasText = false;
        }
        sink(first, columnValue(s, 1));
    }
    if (rc != SQLITE_DONE)
        throwSqliteError(db, handle);
}

} // namespace

void scanPairs(const QString& storePath, const QString& sql, const QVariantList& values,
               const PairSink& sink)
{
    ScopedConnection conn(storePath, ScopedConnection::ReadOnly);
    if (sqlite3* handle = sqliteHandle(conn.db())) {
        scanFile(conn.db(), handle, sql, values, sink);
        return;
    }
    QSqlQuery q = execBound(conn.db(), sql, values, true);
    while (q.next())
        sink(q.value(0), q.value(1));
    if (q.lastError().isValid())
        throwQueryError(conn.db(), q.lastError());
}

} // namespace tv::store
