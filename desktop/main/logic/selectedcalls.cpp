/*
 * Runs a selection's prepared SQL on a read-only connection and hands the result on row by row.
 * forEachSelected() reports the column names once, even when no row follows, and then each row;
 * selectedLines() builds on it and keeps the names, because each cell is formatted by its column.
 * A failure to prepare, execute or fetch is thrown as StoreError.
 */
#include "selectedcalls.h"

#include "activitycolumns.h"
#include "connection.h"
#include "storeerror.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace tv::logic
{

void forEachSelected(const QString& storePath, const SelectionQuery& query,
                     const std::function<void(const QStringList&)>& begin,
                     const std::function<void(const QVariantList&)>& row)
{
    store::ScopedConnection conn(storePath, store::ScopedConnection::ReadOnly);
    QSqlQuery q(conn.db());
    q.setForwardOnly(true);
    if (!q.prepare(query.sql))
        throw store::StoreError(q.lastError().databaseText());
    for (const QVariant& v : query.values)
        q.addBindValue(v);
    if (!q.exec())
        throw store::StoreError(q.lastError().databaseText());
    const QSqlRecord record = q.record();
    QStringList names;
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i);
    begin(names);
    QVariantList values;
    while (q.next()) {
        values.clear();
        for (int i = 0; i < names.size(); ++i)
            values << q.value(i);
        row(values);
    }
    // next() returns false at the end and on a failed fetch alike; without this test a broken read
    // would pass for a shorter selection.
    if (q.lastError().isValid())
        throw store::StoreError(q.lastError().databaseText());
}

std::vector<QStringList> selectedLines(const QString& storePath, const SelectionQuery& query,
                                       const QLocale& locale)
{
    std::vector<QStringList> lines;
    QStringList fields;
    forEachSelected(
        storePath, query, [&](const QStringList& columns) { fields = columns; },
        [&](const QVariantList& values) {
            QStringList line;
            line.reserve(values.size() - 1);
            // Column 0 is left out of the lines; names and values share the index, so both start
            // at 1.
            for (int i = 1; i < values.size(); ++i)
                line << activityCellText(fields.at(i), values.at(i), locale);
            lines.push_back(std::move(line));
        });
    return lines;
}

} // namespace tv::logic
