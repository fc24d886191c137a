#pragma once

#include <QLocale>
#include <QString>
#include <QTime>
#include <optional>

namespace tv::logic
{

// Minute boundaries crossed from start to stop, seconds ignored. A stop
// earlier in the day than the start is on the next day: a call never lasts
// less than nothing (09:59:58 to 10:00:01 is 1; 23:30 to 00:45 is 75).
// No value when either time is invalid.
std::optional<qint64> minuteBoundaries(const QTime& start, const QTime& stop);

// A charge in the form "###.00": every integer digit but no leading zero, a
// point, two decimals rounded half away from zero, a minus sign before a
// negative value (.50, 2.92, 1500.00, -1425.00). Rounds the number as written
// with fifteen significant digits, so 1.005 gives 1.01.
QString formatCharge(double charge);

// The charge for the minutes and rate fields: minutes × (rate ÷ 60) in
// "###.00"; .00 when either is 0. No value when either field is not a
// number: the charge field is then left as it was.
std::optional<QString> chargeText(const QString& minutesText, const QString& rateText,
                                  const QLocale& locale = QLocale());

// A rate as the shortest decimal text of the number with the locale's decimal
// separator and no grouping (25, 37.5; 37,5 in a German locale).
QString rateText(double rate, const QLocale& locale = QLocale());

// What recomputing the minutes does to the entry fields. The window shows the
// "Invalid Time" message once for each flag set (start first), then writes the
// three texts, and the charge when it has a value.
struct SetMinutesResult {
    QString start;
    QString stop;
    QString minutes;
    bool startInvalid = false;     // start did not read as a time: replaced by now
    bool stopInvalid = false;      // stop held text that did not read: replaced by now
    std::optional<QString> charge; // new charge text; none: leave the field as it is
};

// Validates start and stop and recomputes the minutes: a start that does not
// read (empty included) and a stop holding unreadable text become `now` with
// a message; an empty stop becomes `now` without one. Times written from the
// clock are HH:mm:ss.
SetMinutesResult setMinutes(const QString& startText, const QString& stopText, const QTime& now,
                            const QLocale& locale = QLocale());

// The same, then the charge from the new minutes and the rate field.
SetMinutesResult setMinutes(const QString& startText, const QString& stopText,
                            const QString& rateText, const QTime& now,
                            const QLocale& locale = QLocale());

} // namespace tv::logic
