/*
 * Turns typed text into dates, times and numbers by a locale's rules, and turns dates and times
 * back into stored and shown text. Each reader trims its input, tries its forms in turn and gives
 * nullopt when none fits. dateOrder serves both directions: readDate takes three groups of digits
 * in the order in which programDate writes them, so a change to it alters what is read and what is
 * written together.
 */
#include "store/fieldvalues.h"

#include "store/quotedvalue.h"

#include <QRegularExpression>
#include <QStringList>

namespace tv::store
{

namespace
{

// Years typed with two digits fall in 1930..2029.
int withCentury(int year, int digits)
{
    if (digits != 2)
        return year;
    // 29 gives 2029 and 30 gives 1930.
    return year < 30 ? 2000 + year : 1900 + year;
}

// Three groups of digits in the locale's order.
std::optional<QDate> numericDate(const QString& t, DateOrder order)
{
    static const QRegularExpression groups(
        QStringLiteral("^([0-9]{1,4})[-/.\\s]+([0-9]{1,4})[-/.\\s]+([0-9]{1,4})[.\\s]*$"));
    const QRegularExpressionMatch m = groups.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    // These are capture group numbers, not date values: day first, 3/4/2026 takes the day from
    // group 1, the month from 2 and the year from 3.
    int year = 1, month = 2, day = 3; // group of each part
    if (order == DateOrder::MonthFirst)
        month = 1, day = 2, year = 3;
    else if (order == DateOrder::DayFirst)
        day = 1, month = 2, year = 3;
    const int yearDigits = int(m.capturedLength(year));
    // The pattern allows four digits in every group because the year's place depends on the order,
    // so lengths are checked only now. Month first, 2026/4/3 fails here with a four-digit month.
    if (m.capturedLength(month) > 2 || m.capturedLength(day) > 2 ||
        (yearDigits != 2 && yearDigits != 4))
        return std::nullopt;
    const QDate d(withCentury(m.captured(year).toInt(), yearDigits), m.captured(month).toInt(),
                  m.captured(day).toInt());
    if (!d.isValid())
        return std::nullopt;
    return d;
}

// A date in one of the locale's own forms, in its order: month names
// ("3 Apr 2026"), the locale's digits and marks.
std::optional<QDate> localeFormDate(const QString& t, const QLocale& locale)
{
    // The form with a four-digit year comes first, so a full year is tried before any two-digit
    // form of the locale.
    const QStringList formats{shortDateFormat(locale), locale.dateFormat(QLocale::ShortFormat),
                              locale.dateFormat(QLocale::LongFormat),
                              locale.dateFormat(QLocale::NarrowFormat)};
    // The C locale comes second, so English month names can read under another locale too.
    for (const QLocale& l : {locale, QLocale::c()}) {
        for (const QString& f : formats) {
            QDate d = l.toDate(t, f);
            // Qt puts a two-digit year in the 1900s. This moves it to the range withCentury uses:
            // 26 reads as 1926 and becomes 2026, while 45 stays 1945.
            if (d.isValid() && !f.contains(QLatin1String("yyyy")) && d.year() < 1930)
                d = d.addYears(100);
            if (d.isValid())
                return d;
        }
    }
    return std::nullopt;
}

// "H:mm" or "H:mm:ss" in ASCII digits, hours below 24: what the first two
// forms of readTime take, read without the locale's parser, which would cost
// an import of many calls as much as all the rest of its reading. A dot in
// place of every colon ("15.10", "9.05.30") reads the same: it is how many
// people type a time on the number pad, and no time form reads it otherwise.
std::optional<QTime> plainTime(QStringView t)
{
    // Gives -1 past the end as well as for a non-digit, so the code below can look ahead without
    // its own bounds checks.
    const auto digitAt = [&](qsizetype i) {
        return i < t.size() && t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9')
                   ? t[i].unicode() - '0'
                   : -1;
    };
    qsizetype i = 0;
    int hour = digitAt(i++);
    if (hour < 0)
        return std::nullopt;
    if (digitAt(i) >= 0)
        hour = hour * 10 + digitAt(i++);
    int parts[2] = {0, 0};
    int n = 0;
    // The first separator binds the second: "9.05:30" stops at the colon with text left over and
    // is refused below.
    const QChar separator =
        i < t.size() && t[i] == QLatin1Char('.') ? QLatin1Char('.') : QLatin1Char(':');
    while (n < 2 && i < t.size() && t[i] == separator) {
        const int tens = digitAt(i + 1);
        const int ones = digitAt(i + 2);
        if (tens < 0 || ones < 0)
            return std::nullopt;
        parts[n++] = tens * 10 + ones;
        i += 3;
    }
    // A bare hour such as "9" has n == 0 and is left to the later forms, as is text with anything
    // after the last pair.
    if (n == 0 || i != t.size() || hour > 23 || parts[0] > 59 || parts[1] > 59)
        return std::nullopt;
    return QTime(hour, parts[0], parts[1]);
}

} // namespace

DateOrder dateOrder(const QLocale& locale)
{
    if (locale.language() == QLocale::C)
        return DateOrder::MonthFirst;
    const QString f = locale.dateFormat(QLocale::ShortFormat);
    bool quoted = false;
    // The first unquoted d, M or y decides. Letters between single quotes are literal text in a Qt
    // format and must not count.
    for (const QChar c : f) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == QLatin1Char('d'))
            return DateOrder::DayFirst;
        else if (c == QLatin1Char('M'))
            return DateOrder::MonthFirst;
        else if (c == QLatin1Char('y'))
            return DateOrder::YearFirst;
    }
    return DateOrder::MonthFirst;
}

QString shortDateFormat(const QLocale& locale)
{
    QString f = locale.dateFormat(QLocale::ShortFormat);
    // Without this test, both halves of an existing "yyyy" would be replaced, giving eight
    // letters.
    if (!f.contains(QLatin1String("yyyy")))
        f.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return f;
}

std::optional<QDate> readDate(const QString& text, const QLocale& locale)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // A text of this shape is settled here whatever the locale: 2026-13-01 gives no date and no
    // other form is tried.
    static const QRegularExpression iso(QStringLiteral("^[0-9]{4}-[0-9]{1,2}-[0-9]{1,2}$"));
    if (iso.match(t).hasMatch())
        return numericDate(t, DateOrder::YearFirst);
    if (const auto d = numericDate(t, dateOrder(locale)))
        return d;
    return localeFormDate(t, locale);
}

std::optional<QTime> readTime(const QString& text, const QLocale& locale)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    if (const auto plain = plainTime(t))
        return plain;
    const QStringList forms{QStringLiteral("H:mm:ss"),
                            QStringLiteral("H:mm"),
                            locale.timeFormat(QLocale::ShortFormat),
                            locale.timeFormat(QLocale::LongFormat),
                            QStringLiteral("h:mm:ss AP"),
                            QStringLiteral("h:mm AP"),
                            QStringLiteral("h:mm:ss ap"),
                            QStringLiteral("h:mm ap")};
    for (const QString& f : forms) {
        // The locale's parser goes first for its own AM and PM texts; QTime then tries the same
        // form without the given locale.
        QTime v = locale.toTime(t, f);
        if (!v.isValid())
            v = QTime::fromString(t, f);
        if (v.isValid())
            return v;
    }
    return std::nullopt;
}

// Tries the locale's way of writing, then plain digits, then a number with a fraction: 37.5 under
// en_US gives 38. The 9.2e18 bound lies just under the largest qint64, so rounding cannot
// overflow; anything beyond it gives nullopt.
std::optional<qint64> readWhole(const QString& text, const QLocale& locale)
{
    const QString t = text.trimmed();
    bool ok = false;
    qint64 v = locale.toLongLong(t, &ok);
    if (!ok)
        v = t.toLongLong(&ok);
    if (ok)
        return v;
    // A whole number typed with a fraction rounds, as the original engine did.
    if (const auto d = readNumber(t, locale); d && qAbs(*d) < 9.2e18)
        return qRound64(*d);
    return std::nullopt;
}

std::optional<double> readNumber(const QString& text, const QLocale& locale)
{
    const QString t = text.trimmed();
    bool ok = false;
    // The locale goes first, so "1.500" is 1500 under a German locale; the C form is tried only
    // for what the locale refuses.
    double v = locale.toDouble(t, &ok);
    if (!ok)
        v = QLocale::c().toDouble(t, &ok);
    // Qt also parses "inf" and "nan" successfully, so ok alone does not prove a usable number.
    if (ok && qIsFinite(v))
        return v;
    return std::nullopt;
}

// The fixed form keeps stored texts in date order when sorted as text. An invalid date gives an
// empty text.
QString storedDate(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

QString storedTime(const QTime& t)
{
    return t.toString(QStringLiteral("HH:mm:ss"));
}

QString programDate(const QDate& d, const QLocale& locale)
{
    switch (dateOrder(locale)) {
    case DateOrder::DayFirst:
        return d.toString(QStringLiteral("dd-MM-yyyy"));
    case DateOrder::YearFirst:
        return d.toString(QStringLiteral("yyyy-MM-dd"));
    case DateOrder::MonthFirst:
        break;
    }
    return d.toString(QStringLiteral("MM-dd-yyyy"));
}

QString shownDate(const QDate& d, const QLocale& locale)
{
    if (dateOrder(locale) == DateOrder::DayFirst)
        return programDate(d, locale);
    return locale.toString(d, shortDateFormat(locale));
}

QString programTime(const QTime& t)
{
    return t.toString(QStringLiteral("HH:mm:ss"));
}

QString typeMismatch(const QString& what, const QString& text)
{
    // Both values go in through one arg call, so a "%1" or "%2" inside the typed text is not taken
    // for a placeholder.
    return QStringLiteral("%1 %2 is not a valid value. Data type mismatch in criteria "
                          "expression.")
        .arg(what, quotedValue(text));
}

} // namespace tv::store
