/*
 * Runs a selection over a read-only connection and passes its rows to callbacks, from raw values
 * up to finished display lines. Each read first tries the direct SQLite reader, and when that
 * returns false the query runs through QSqlQuery. forEachSelectedLine sits on forEachSelected and
 * turns the values into text, and selectedLines gathers those lines into a vector. The column
 * names must reach the caller before the first row, since the line form sizes its tables from
 * them.
 */
#include "calls/selectedcalls.h"

#include "calls/activitycolumns.h"
#include "store/connection.h"
#include "store/dialect.h"
#include "store/sqliteread.h"
#include "store/storeerror.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <optional>
#include <vector>

namespace tv::logic
{

void forEachSelected(const QString& storePath, const SelectionQuery& query,
                     const std::function<void(const QStringList&)>& begin,
                     const std::function<void(const QVariantList&)>& row, store::Texts texts)
{
    store::ScopedConnection conn(storePath, store::ScopedConnection::ReadOnly);
    const store::Dialect& dialect = store::dialectFor(storePath);
    QStringList names;
    // A store file is read straight through SQLite: the driver's copy of
    // every text in UTF-16 costs more than the read itself.
    const auto named = [&](const QStringList& columns) {
        // The fallback below appends to this same list, so it counts on the reader returning false
        // before it has called this; otherwise the names and the width of each row would double.
        for (const QString& c : columns)
            names << dialect.columnName(c);
        begin(names);
    };
    if (store::readSqliteRows(
            conn.db(), query.sql, query.values, named, [&](QVariantList&& values) { row(values); },
            texts))
        return;
    QSqlQuery q = store::execBound(conn.db(), query.sql, query.values, true);
    // The names come from the query's record, not from a first row, so `begin` is called for an
    // empty selection too.
    const QSqlRecord record = q.record();
    for (int i = 0; i < record.count(); ++i)
        names << dialect.columnName(record.fieldName(i));
    begin(names);
    QVariantList values;
    while (store::nextRow(conn.db(), q)) {
        // One list is refilled for each row: a callback that wants to keep the values has to copy
        // them.
        values.clear();
        for (int i = 0; i < names.size(); ++i)
            values << q.value(i);
        row(values);
    }
}

void forEachSelectedRaw(const QString& storePath, const SelectionQuery& query,
                        const std::function<void(const QStringList&)>& begin,
                        const std::function<void(const store::RawValue*, int)>& raw,
                        const std::function<void(const QVariantList&)>& row)
{
    {
        // The inner braces end this connection's scope before forEachSelected opens one of its own
        // on the same store.
        store::ScopedConnection conn(storePath, store::ScopedConnection::ReadOnly);
        const store::Dialect& dialect = store::dialectFor(storePath);
        const auto named = [&](const QStringList& columns) {
            QStringList names;
            for (const QString& c : columns)
                names << dialect.columnName(c);
            begin(names);
        };
        if (store::readSqliteRawRows(conn.db(), query.sql, query.values, named, raw))
            return;
    }
    forEachSelected(storePath, query, begin, row);
}

void forEachSelectedLine(const QString& storePath, const SelectionQuery& query,
                         const QLocale& locale, const std::function<void(QStringList&&)>& line)
{
    QStringList fields;
    // Shown texts of the date and time columns by stored text, a table a column.
    std::vector<std::optional<QHash<QString, QString>>> shown;
    forEachSelected(
        storePath, query,
        [&](const QStringList& columns) {
            fields = columns;
            // Indexed like the columns, the key at 0 included. Only date and time columns get a
            // table; an empty optional means the text is made afresh for each row.
            shown.assign(columns.size(), std::nullopt);
            for (int i = 0; i < columns.size(); ++i)
                if (activityColumnIsDateOrTime(columns.at(i)))
                    shown[i].emplace();
        },
        [&](const QVariantList& values) {
            QStringList texts;
            texts.reserve(values.size() - 1);
            for (int i = 1; i < values.size(); ++i) {
                const QVariant& v = values.at(i);
                // A null goes around the table: as a string it would be empty and share an entry
                // with a stored empty text.
                if (!shown[i] || v.isNull()) {
                    texts << activityCellText(fields.at(i), v, locale);
                    continue;
                }
                const QString stored = v.toString();
                // Column and locale stay the same within one table, so the stored text is enough
                // of a key. A thousand calls on one day format that date once.
                auto it = shown[i]->constFind(stored);
                if (it == shown[i]->cend())
                    it = shown[i]->insert(stored, activityCellText(fields.at(i), v, locale));
                texts << *it;
            }
            line(std::move(texts));
        });
}

std::vector<QStringList> selectedLines(const QString& storePath, const SelectionQuery& query,
                                       const QLocale& locale)
{
    std::vector<QStringList> lines;
    forEachSelectedLine(storePath, query, locale,
                        [&lines](QStringList&& texts) { lines.push_back(std::move(texts)); });
    return lines;
}

} // namespace tv::logic
