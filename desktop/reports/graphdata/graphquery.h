#pragma once

#include "reports/graphdata/categorytable.h"
#include "reports/graphdata/graphby.h"
#include "store/dialect.h"

#include <QLocale>
#include <QString>
#include <QVariantList>

namespace tv::reports
{

// What Get Data is asked for: the date boxes and user name as typed, and the
// "Graph By" choice.
struct GraphCriteria {
    QString startDate;
    QString endDate;
    QString userName;
    GraphBy by = GraphBy::Task;
};

// The calls of one user from the start date through the end date, ordered by
// the category column. `recordSource` selects every column (for the shared
// selection); `tallySql` only the category and the minutes, in the same
// order (the totals by themselves, or the shared selection's scan). Both
// take `values` in order.
struct GraphQuery {
    QString recordSource;
    QString tallySql;
    QVariantList values;
};

// Dates read by the locale (its short form, mm-dd-yyyy and ISO); the user
// name matches without regard to letter case, and an empty name selects the
// calls without a user. Throws logic::ValueError naming the box whose text is
// not a date; nothing is run then.
// The SQL is the store's own (`dialect`).
GraphQuery buildGraphQuery(const GraphCriteria& criteria, const QLocale& locale = QLocale(),
                           const store::Dialect& dialect = store::sqliteDialect());

// Adds up the minutes of the query's calls by category, reading the desktop
// store at `storePath` once, front to back; the categories come in the order
// people read them in `locale`, whatever order the store keeps. Throws
// StoreError.
CategoryTable tallyCategories(const QString& storePath, const GraphQuery& query,
                              int capacity = CategoryTable::kGraphSlots,
                              const QLocale& locale = QLocale());

} // namespace tv::reports
