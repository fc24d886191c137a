#include "graphquery.h"

#include "connection.h"
#include "fieldvalues.h"
#include "storeerror.h"
#include "valueerror.h"

#include <QSqlError>
#include <memory>
#include <sqlite3.h>

namespace tv::reports
{

namespace
{

QDate boxDate(const QString& label, const QString& text, const QLocale& locale)
{
    if (const auto d = store::readDate(text, locale))
        return *d;
    throw logic::ValueError(QStringLiteral("The %1 \"%2\" is not a date.  Please type a date such "
                                           "as %3.")
                                .arg(label, text, store::programDate(QDate(2026, 12, 31), locale)));
}

// A column's value as the Qt SQLite driver gives it: null, a whole number, a
// real number, a text or bytes.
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
    store::throwQueryError(db, QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(handle)),
                                         QSqlError::StatementError,
                                         QString::number(sqlite3_extended_errcode(handle))));
}

// The tally of a store file, read straight through SQLite: the Qt driver's
// row of variants for each of a year's calls costs about as much as reading
// them. The rows come in category order, so a category's name is made once
// for its run of calls. Each value reaches CategoryTable::add as the driver
// would give it.
void tallyFile(const QSqlDatabase& db, sqlite3* handle, const GraphQuery& query,
               CategoryTable& table)
{
    // Each page is read once, front to back, and only the upper levels of the
    // index and the table are wanted again: a larger cache only takes fresh
    // memory, faulted in page by page, a tenth of the time of a year's read.
    sqlite3_exec(handle, "pragma cache_size = 64", nullptr, nullptr, nullptr);
    sqlite3_stmt* s = nullptr;
    const QByteArray sql = query.tallySql.toUtf8();
    if (sqlite3_prepare_v2(handle, sql.constData(), int(sql.size()), &s, nullptr) != SQLITE_OK)
        throwSqliteError(db, handle);
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(s, &sqlite3_finalize);
    for (int i = 0; i < query.values.size(); ++i) {
        const QVariant& value = query.values.at(i);
        const QString text = value.toString();
        const int bound = value.isNull() ? sqlite3_bind_null(s, i + 1)
                                         : sqlite3_bind_text16(s, i + 1, text.utf16(),
                                                               int(text.size() * sizeof(QChar)),
                                                               SQLITE_TRANSIENT);
        if (bound != SQLITE_OK)
            throwSqliteError(db, handle);
    }
    QVariant category;
    QString lastText;
    bool lastWasText = false;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        if (sqlite3_column_type(s, 0) == SQLITE_TEXT) {
            const QStringView text(static_cast<const QChar*>(sqlite3_column_text16(s, 0)),
                                   sqlite3_column_bytes16(s, 0) / qsizetype(sizeof(QChar)));
            if (!lastWasText || text != lastText) {
                lastText = QString(text.data(), text.size());
                category = lastText;
                lastWasText = true;
            }
        } else {
            category = columnValue(s, 0);
            lastWasText = false;
        }
        table.add(category, columnValue(s, 1));
    }
    if (rc != SQLITE_DONE)
        throwSqliteError(db, handle);
}

} // namespace

GraphQuery buildGraphQuery(const GraphCriteria& c, const QLocale& locale,
                           const store::Dialect& dialect)
{
    const QDate start = boxDate(QStringLiteral("start date"), c.startDate, locale);
    const QDate end = boxDate(QStringLiteral("end date"), c.endDate, locale);
    // Spliced into the SQL as text, because a placeholder can stand only for a value;
    // categoryColumn returns one of four fixed names.
    const QString column = categoryColumn(c.by);
    // Whole days on the stored yyyy-MM-dd text, up to the day after the last,
    // as the main window's selection takes them.
    const QString where =
        QStringLiteral(" from events where DateComplete >= ? and DateComplete < ? and "
                       "%1 = ? order by %2")
            .arg(dialect.caseless(QStringLiteral("UserID")), column);
    GraphQuery q;
    q.recordSource = QStringLiteral("select *") + where;
    q.tallySql = QStringLiteral("select %1, TotalMinutes").arg(column) + where;
    // The order follows the three placeholders. For March the bounds are 1 March and 1 April, the
    // latter excluded. A null name is replaced because SQL equality with NULL matches no row.
    q.values = {store::storedDate(start), store::storedDate(end.addDays(1)),
                c.userName.isNull() ? QString(QLatin1String("")) : c.userName};
    return q;
}

CategoryTable tallyCategories(const QString& storePath, const GraphQuery& query, int capacity)
{
    store::ScopedConnection conn(storePath, store::ScopedConnection::ReadOnly);
    CategoryTable table(capacity);
    if (sqlite3* handle = store::sqliteHandle(conn.db())) {
        tallyFile(conn.db(), handle, query, table);
        return table;
    }
    QSqlQuery q = store::execBound(conn.db(), query.tallySql, query.values, true);
    while (q.next())
        table.add(q.value(0), q.value(1));
    if (q.lastError().isValid())
        store::throwQueryError(conn.db(), q.lastError());
    return table;
}

} // namespace tv::reports
