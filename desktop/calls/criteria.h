#pragma once

#include "store/dialect.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace tv::logic
{

// The criteria controls of the window that asks for a selection. On the main
// window only the dates and the user name count; the report window adds four
// field criteria, each with its "All" box.
struct Criteria {
    bool allDates = false;
    QString fromDate;
    QString toDate;
    QString userName;
    // The store's spellings of userName (tv::store::storedSpellings), when
    // looked up: the selection then finds the user through the store's
    // index. Without them it compares every call's user.
    std::optional<QStringList> userSpellings;
    // The store's user index holds the users in the locale's order
    // (tv::store::userIndexInDisplayOrder): a selection of every user is
    // then read in that index's order rather than sorted whole.
    bool userIndexInDisplayOrder = false;
    bool reportWindow = false;
    bool taskAll = false;
    bool reqByAll = false;
    bool user1All = false;
    bool user2All = false;
    QString task;
    QString reqBy;
    QString user1;
    QString user2;
};

struct SelectionQuery {
    QString sql;
    QVariantList values; // bound to the placeholders in order
    // No index of the store gives the order: the locale's order of names
    // that the user index orders otherwise. A reader sorts it once.
    bool sortedByNoIndex = false;
};

// The selection query: every column of `events`, the rows meeting every
// condition that the criteria switch on, ordered by user (the locale's
// collation, letter case ignored), date and start.
// The date condition holds when "All Dates" is clear and the from-date is set;
// it takes whole days from the from-date to the to-date, both included. Text
// conditions compare without regard to letter case in every alphabet.
// Throws ValueError when a from-date, or the to-date of a set from-date, does
// not read as a date; nothing is run then.
// The SQL is the store's own (`dialect`), as the selection runs there.
SelectionQuery buildSelection(const Criteria& criteria, const QLocale& locale = QLocale(),
                              const tv::store::Dialect& dialect = tv::store::sqliteDialect());

} // namespace tv::logic
