#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>
#include <optional>

namespace tv::store
{

// Reading values typed by a user. Dates and times are read leniently: the
// locale's short form, mm-dd-yyyy and ISO all read; a two-digit year falls in
// 1930..2029. Numbers follow the locale (a German locale reads 37,5).
std::optional<QDate> readDate(const QString& text, const QLocale& locale = QLocale());
std::optional<QTime> readTime(const QString& text, const QLocale& locale = QLocale());
std::optional<qint64> readWhole(const QString& text, const QLocale& locale = QLocale());
std::optional<double> readNumber(const QString& text, const QLocale& locale = QLocale());

// Stored forms of dates and times.
QString storedDate(const QDate& d); // yyyy-MM-dd
QString storedTime(const QTime& t); // HH:mm:ss

// Today's date as the program writes it: mm-dd-yyyy.
QString programDate(const QDate& d);
// A time as the program writes it: hh:mm:ss on the 24-hour clock.
QString programTime(const QTime& t);

// The locale's short date form with a four-digit year, for showing stored dates.
QString shortDateFormat(const QLocale& locale = QLocale());

// Describes why a text did not read as its kind, for "Data error " messages.
QString typeMismatch(const QString& what, const QString& text);

} // namespace tv::store
