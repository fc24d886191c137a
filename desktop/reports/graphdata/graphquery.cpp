/*
 * Turns the typed criteria into SQL with bound values, then runs it into a table of totals.
 * buildGraphQuery checks both dates before it composes anything, and tallyCategories feeds each
 * scanned row to the table and sorts once at the end. Only the column name and the dialect's user
 * comparison are spliced into the SQL; what the person typed travels as bound values.
 */
#include "reports/graphdata/graphquery.h"

#include "calls/valueerror.h"
#include "store/fieldvalues.h"
#include "store/pairscan.h"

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

} // namespace

GraphQuery buildGraphQuery(const GraphCriteria& c, const QLocale& locale,
                           const store::Dialect& dialect)
{
    // The start date is read first, so when both boxes are wrong the message names that one.
    const QDate start = boxDate(QStringLiteral("start date"), c.startDate, locale);
    const QDate end = boxDate(QStringLiteral("end date"), c.endDate, locale);
    const QString column = categoryColumn(c.by);
    // Whole days on the stored yyyy-MM-dd text, up to the day after the last,
    // as the main window's selection takes them.
    const QString where =
        QStringLiteral(" from events where DateComplete >= ? and DateComplete < ? and "
                       "%1 = ? order by %2")
            .arg(dialect.caseless(QStringLiteral("UserID")), column);
    GraphQuery q;
    // Both statements share one `where`, so their placeholders match and a single `values` list
    // serves either.
    q.recordSource = QStringLiteral("select *") + where;
    q.tallySql = QStringLiteral("select %1, TotalMinutes").arg(column) + where;
    // The order follows the placeholders: start, day after the end, user. An end date of
    // 2026-03-31 binds 2026-04-01, which the query excludes. A null name becomes an empty string,
    // because SQL NULL equals nothing and would select no calls.
    q.values = {store::storedDate(start), store::storedDate(end.addDays(1)),
                c.userName.isNull() ? QString(QLatin1String("")) : c.userName};
    return q;
}

CategoryTable tallyCategories(const QString& storePath, const GraphQuery& query, int capacity,
                              const QLocale& locale)
{
    CategoryTable table(capacity);
    store::scanPairs(storePath, query.tallySql, query.values,
                     [&table](const QVariant& category, const QVariant& minutes) {
                         table.add(category, minutes);
                     });
    // Sorting waits until the scan is over, as the rows arrive in the store's order rather than
    // the locale's.
    table.sortForReading(locale);
    return table;
}

} // namespace tv::reports
