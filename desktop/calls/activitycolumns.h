#pragma once

#include <QLocale>
#include <QString>
#include <QVariant>

namespace tv::logic
{

// The activity grid shows the columns of `events` in table order. These give
// a column's head and how a stored value reads in it, by the column's name.

// What a column holds; a column the table does not know holds text.
enum class ActivityColumnKind { Key, Text, Date, Time, Minutes, Amount };
ActivityColumnKind activityColumnKind(const QString& column);

// A readable head; the two user fields take the captions of the profile,
// when it names them.
QString activityColumnHead(const QString& column, const QString& userField1Desc = {},
                           const QString& userField2Desc = {});

// A stored value as a reader of `locale` reads it: dates as the entry's date
// field shows them (shownDate), times in the locale's form with seconds,
// minutes and amounts with its separators, amounts with two decimals. A value
// that does not read as its kind is shown as stored.
QString activityCellText(const QString& column, const QVariant& stored,
                         const QLocale& locale = QLocale());

// Numbers line up on the right.
bool activityColumnIsNumber(const QString& column);

// Dates and times: their shown text follows from the stored text alone, and
// the same few come back row after row, so callers may keep what they made.
bool activityColumnIsDateOrTime(const QString& column);

// The locale's short time form with seconds added where it has none.
QString timeFormatWithSeconds(const QLocale& locale = QLocale());

} // namespace tv::logic
