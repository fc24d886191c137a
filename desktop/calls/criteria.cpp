#include "calls/criteria.h"

#include "calls/valueerror.h"
#include "store/fieldvalues.h"

#include <QStringList>

namespace tv::logic
{

namespace
{

QDate criteriaDate(const QString& what, const QString& text, const QLocale& locale)
{
    if (const auto d = tv::store::readDate(text, locale))
        return *d;
    throw ValueError(tv::store::typeMismatch(what, text));
}

} // namespace

SelectionQuery buildSelection(const Criteria& c, const QLocale& locale,
                              const tv::store::Dialect& dialect)
{
    QStringList conditions;
    QVariantList values;

    if (!c.allDates && !c.fromDate.isEmpty()) {
        const QDate from = criteriaDate(QStringLiteral("From date"), c.fromDate, locale);
        const QDate to = criteriaDate(QStringLiteral("To date"), c.toDate, locale);
        // Whole days on the stored yyyy-MM-dd text: from the first day up to,
        // not including, the smallest text above every text that starts with
        // the last day (its last digit raised by one: "2026-04-30" gives
        // "2026-04-31"). A stored value carrying a time of day still falls on
        // its day, the date index serves the range, and the last day of 9999
        // works too (the day after, "10000-01-01", sorts before it as text).
        QString end = tv::store::storedDate(to);
        end.back() = QChar(end.back().unicode() + 1);
        conditions << QStringLiteral("DateComplete >= ? and DateComplete < ?");
        values << tv::store::storedDate(from) << end;
    }
    // Equality of texts ignores letter case in every alphabet.
    const auto equal = [&](const char* column, const QString& text) {
        conditions << dialect.caseless(QLatin1String(column)) + QStringLiteral(" = ?");
        values << text;
    };
    if (!c.userName.isEmpty()) {
        if (c.userSpellings && !dialect.isServer()) {
            // The spellings the store holds, through its NOCASE user index;
            // none found: the name itself, which then finds nothing.
            QStringList spellings = *c.userSpellings;
            if (spellings.isEmpty())
                spellings << c.userName;
            conditions << QStringLiteral("UserID collate nocase in (%1)")
                              .arg(QStringList(spellings.size(), QStringLiteral("?"))
                                       .join(QLatin1Char(',')));
            for (const QString& s : spellings)
                values << s;
        } else {
            equal("UserID", c.userName);
        }
    }
    if (c.reportWindow) {
        if (!c.task.isEmpty() && !c.taskAll)
            equal("Task", c.task);
        if (!c.reqBy.isEmpty() && !c.reqByAll)
            equal("ReqBy", c.reqBy);
        if (!c.user1.isEmpty() && !c.user1All)
            equal("UserField1", c.user1);
        if (!c.user2.isEmpty() && !c.user2All)
            equal("UserField2", c.user2);
    }

    QString sql = QStringLiteral("select * from events");
    if (!conditions.isEmpty())
        sql += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    // Users in the order of the locale's collation, letter case ignored. One
    // user's calls by date and start alone: the store's user index gives
    // them in that order, and its spellings in other letter case (Müller,
    // MÜLLER) come mixed by date.
    bool sortedByNoIndex = false;
    if (c.userName.isEmpty()) {
        const bool indexOrder = c.userIndexInDisplayOrder && !dialect.isServer();
        sql += QStringLiteral(" order by %1, DateComplete, TimeStart")
                   .arg(indexOrder ? QStringLiteral("UserID collate nocase")
                                   : dialect.displayOrder(QStringLiteral("UserID")));
        // The team store's server orders by its own index.
        sortedByNoIndex = !indexOrder && !dialect.isServer();
    } else {
        sql += QStringLiteral(" order by DateComplete, TimeStart");
    }
    return {sql, values, sortedByNoIndex};
}

} // namespace tv::logic
