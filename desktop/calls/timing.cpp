/*
 * Works out the minutes and the charge of a call as texts for the entry fields. setMinutes reads
 * both times, puts the clock in place of what it can't use and counts the minute boundaries; its
 * longer overload passes the resulting minutes text on to chargeText. chargeText multiplies in
 * doubles, and formatCharge then rounds on the decimal digits rather than on the binary value. No
 * state is kept between calls, and the time of day comes in as an argument.
 */
#include "calls/timing.h"

#include "store/fieldvalues.h"

#include <cmath>
#include <cstdio>

namespace tv::logic
{

namespace
{

// Adds one to a text of decimal digits.
void incrementDigits(std::string& digits)
{
    // Carries from the last digit: 199 becomes 200. When all are nines the loop runs out and a 1
    // goes in front, so 999 becomes 1000.
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    digits.insert(digits.begin(), '1');
}

// |value| in hundredths, rounded half away from zero on its decimal form of
// fifteen significant digits, as a text of digits.
std::string hundredths(double magnitude)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", magnitude); // d.dddddddddddddde±X
    std::string mantissa;
    const char* p = buf;
    // Taking digits only skips the decimal separator, whichever character the C locale prints
    // there.
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            mantissa += *p;
    const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    // Digits up to the hundredths: exponent + 1 before the point, two after.
    const int keep = exponent + 3;
    // Below 0.001 nothing can round up to a cent. 0.005 has exponent -3, so `keep` is 0: no digit
    // is kept, but the first one dropped is 5 and the result is 1.
    if (keep < 0)
        return "0";
    std::string kept = mantissa.substr(0, std::min<size_t>(keep, mantissa.size()));
    // Large values need more digits than the fifteen printed: 1e15 has `keep` 18 and gets three
    // zeros appended.
    if (keep > int(mantissa.size()))
        kept.append(keep - mantissa.size(), '0');
    const bool roundUp = keep < int(mantissa.size()) && mantissa[keep] >= '5';
    if (kept.empty())
        kept = "0";
    if (roundUp)
        incrementDigits(kept);
    return kept;
}

} // namespace

std::optional<qint64> minuteBoundaries(const QTime& start, const QTime& stop)
{
    if (!start.isValid() || !stop.isValid())
        return std::nullopt;
    const qint64 minutes =
        qint64(stop.hour() * 60 + stop.minute()) - qint64(start.hour() * 60 + start.minute());
    // 23:30 to 00:45 gives 45 - 1410 = -1365, and adding 1440 makes 75. Equal times give 0, so the
    // result is between 0 and 1439.
    return minutes < 0 ? minutes + 24 * 60 : minutes;
}

QString formatCharge(double charge)
{
    // NaN and infinity must be caught here: hundredths would find no digits in their printed form
    // and the charge would read .00.
    if (std::isnan(charge))
        return QString();
    if (std::isinf(charge))
        return charge < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
    std::string digits = hundredths(std::fabs(charge));
    // Leading zeros go first, then two digits are made up again for the cents: 0.05 arrives as 5,
    // becomes 05 and gives .05; zero becomes 00 and gives .00.
    const size_t first = digits.find_first_not_of('0');
    const bool zero = first == std::string::npos;
    digits = zero ? std::string() : digits.substr(first);
    if (digits.size() < 2)
        digits.insert(0, 2 - digits.size(), '0');
    const std::string whole = digits.substr(0, digits.size() - 2);
    const std::string cents = digits.substr(digits.size() - 2);
    QString out = QString::fromLatin1((whole + "." + cents).c_str());
    // A negative value that rounds to zero, such as -0.001, shows as .00 without a minus.
    if (charge < 0 && !zero)
        out.prepend(QLatin1Char('-'));
    return out;
}

// 75 minutes at 37.5 an hour: 37.5 / 60 is 0.625, times 75 is 46.875, which formatCharge rounds to
// 46.88.
std::optional<QString> chargeText(const QString& minutesText, const QString& rateText,
                                  const QLocale& locale)
{
    const auto rate = tv::store::readNumber(rateText, locale);
    const auto minutes = tv::store::readNumber(minutesText, locale);
    if (!rate || !minutes)
        return std::nullopt;
    // Zero minutes (a call within one minute) or a rate of 0 cost nothing:
    // the charge says so, rather than staying empty and refusing the call.
    if (*rate == 0 || *minutes == 0)
        return formatCharge(0.0);
    // The rate is divided first, as the charge always was.
    return formatCharge(*minutes * (*rate / 60.0));
}

QString rateText(double rate, const QLocale& locale)
{
    QLocale l(locale);
    l.setNumberOptions(l.numberOptions() | QLocale::OmitGroupSeparator);
    return l.toString(rate, 'f', QLocale::FloatingPointShortest);
}

SetMinutesResult setMinutes(const QString& startText, const QString& stopText, const QTime& now,
                            const QLocale& locale)
{
    SetMinutesResult r;
    const QString clock = tv::store::programTime(now);
    r.start = startText;
    r.stop = stopText;
    auto start = tv::store::readTime(startText, locale);
    if (!start) {
        r.startInvalid = true;
        r.start = clock;
        start = now;
    }
    auto stop = tv::store::readTime(stopText, locale);
    // Emptiness is tested before readability, so a call still without a stop takes the clock and
    // raises no flag.
    if (stopText.isEmpty()) {
        r.stop = clock;
        stop = now;
    } else if (!stop) {
        r.stopInvalid = true;
        r.stop = clock;
        stop = now;
    }
    // Both times hold a value by now, but one may be an invalid `now`; the minutes are then 0.
    r.minutes = QString::number(minuteBoundaries(*start, *stop).value_or(0));
    return r;
}

SetMinutesResult setMinutes(const QString& startText, const QString& stopText,
                            const QString& rateText, const QTime& now, const QLocale& locale)
{
    SetMinutesResult r = setMinutes(startText, stopText, now, locale);
    // Uses the minutes just computed, not those in the field before. A rate that does not read
    // leaves the charge without a value.
    r.charge = chargeText(r.minutes, rateText, locale);
    return r;
}

} // namespace tv::logic
