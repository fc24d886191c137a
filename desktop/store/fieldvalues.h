#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>
#include <optional>

namespace tv::store
{

// The order in which a locale writes day, month and year. The C locale, which
// names no country, keeps the program's own month-first order.
enum class DateOrder { MonthFirst, DayFirst, YearFirst };
DateOrder dateOrder(const QLocale& locale = QLocale());

// Reads a date typed by a person, or written by the program, by the locale's
// order: three groups of digits (one or two for day and month, two or four
// for the year; a two-digit year falls in 1930..2029) separated by hyphens,
// slashes, dots or spaces. yyyy-MM-dd always reads. Only then the locale's
// own forms, in its order (month names as in "3 Apr 2026", its own digits). A text that fits none
// gives no date: 13/4/2026 is no date under en_US, and 04-13-2026 none under en_GB.
std::optional<QDate> readDate(const QString& text, const QLocale& locale = QLocale());

// Numbers follow the locale (a German locale reads 37,5).
std::optional<QTime> readTime(const QString& text, const QLocale& locale = QLocale());
std::optional<qint64> readWhole(const QString& text, const QLocale& locale = QLocale());
std::optional<double> readNumber(const QString& text, const QLocale& locale = QLocale());

// Stored forms of dates and times.
QString storedDate(const QDate& d); // yyyy-MM-dd
QString storedTime(const QTime& t); // HH:mm:ss

// A date as the program writes it into its date boxes (today's date, the
// criteria): the locale's order with hyphens and a four-digit year, so
// MM-dd-yyyy where the month comes first (04-03-2026 for 3 April under
// en_US), dd-MM-yyyy where the day does (03-04-2026 under en_GB) and
// yyyy-MM-dd where the year does. readDate reads it back as the same day.
QString programDate(const QDate& d, const QLocale& locale = QLocale());
// A stored date shown in a field or picked in the calendar: the locale's short
// form with a four-digit year where the month or year comes first (4/3/2026),
// the program's own form where the day does. readDate reads it back.
QString shownDate(const QDate& d, const QLocale& locale = QLocale());
// A time as the program writes it: hh:mm:ss on the 24-hour clock.
QString programTime(const QTime& t);

// The locale's short date form with a four-digit year, for showing stored dates.
QString shortDateFormat(const QLocale& locale = QLocale());

// Describes why a text did not read as its kind, for "Data error " messages.
QString typeMismatch(const QString& what, const QString& text);

} // namespace tv::store
