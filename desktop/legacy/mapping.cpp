/*
 * Turns values read from a Jet table into the form the store keeps. tablesFor gives each column
 * the store requires a kind, and storeValue converts a value by that kind together with its source
 * type. Dates and times kept as numbers pass through one shared split into day and second. Nothing
 * but a constant lookup table outlives a call, and a number out of range or a text that does not
 * parse as one raises std::invalid_argument.
 */
#include "legacy/mapping.h"

#include "store/schema.h"

#include <QDate>
#include <QHash>
#include <QTime>
#include <cmath>
#include <stdexcept>

namespace tv::legacy
{

namespace
{

// Every column that is not text, once.
const QHash<QString, StoreKind>& kinds()
{
    // Keys must be lower case, since tablesFor lowers a name before the lookup; a column not found
    // here is taken as Text.
    static const QHash<QString, StoreKind> table{
        {QStringLiteral("uniqueid"), StoreKind::Whole},
        {QStringLiteral("datecomplete"), StoreKind::Date},
        {QStringLiteral("timestart"), StoreKind::Time},
        {QStringLiteral("timestop"), StoreKind::Time},
        {QStringLiteral("totalminutes"), StoreKind::Whole},
        {QStringLiteral("hourly"), StoreKind::Money},
        {QStringLiteral("charge"), StoreKind::Money},
        {QStringLiteral("defaulthourly"), StoreKind::Money},
    };
    return table;
}

[[noreturn]] void unreadable(const QVariant& value, const char* kind)
{
    throw std::invalid_argument(QStringLiteral("\"%1\" is not %2")
                                    .arg(value.toString(), QLatin1String(kind))
                                    .toStdString());
}

// Whole seconds of a Date/Time: the day, and the second of that day. Days
// before 1899-12-30 count backwards while their time still runs forwards.
std::pair<qint64, int> split(double days)
{
    if (!std::isfinite(days) || std::fabs(days) > 3.0e6)
        throw std::invalid_argument("a date out of range");
    // Truncating towards zero and dropping the fraction's sign makes -1.25 day -1 (1899-12-29) at
    // 21600 seconds, 06:00.
    const double whole = std::trunc(days);
    qint64 day = qint64(whole);
    qint64 second = std::llround(std::fabs(days - whole) * 86400.0);
    if (second >= 86400) {
        second -= 86400;
        day += days < 0 ? -1 : 1;
    }
    return {day, int(second)};
}

// `by` must be positive. The remainder takes the sign of `value`, so its size decides: -12350 by
// 100 gives -123 and -50, twice 50 reaches 100, and the result is -124.
qlonglong roundedQuotient(qlonglong value, qlonglong by)
{
    // Half away from zero, as the earlier program rounded money.
    const qlonglong q = value / by;
    const qlonglong r = value % by;
    if (2 * std::llabs(r) >= by)
        return q + (value < 0 ? -1 : 1);
    return q;
}

} // namespace

QList<TableMap> tablesFor(const QString& fileName)
{
    QList<TableMap> out;
    for (const store::TableShape& shape : store::requiredTables(fileName)) {
        TableMap t{shape.name, {}};
        for (const QString& c : shape.columns)
            t.columns.append({c, kinds().value(c.toLower(), StoreKind::Text)});
        out.append(t);
    }
    return out;
}

QString dateText(double days)
{
    return QDate(1899, 12, 30).addDays(split(days).first).toString(QStringLiteral("yyyy-MM-dd"));
}

QString timeText(double days)
{
    return QTime(0, 0).addSecs(split(days).second).toString(QStringLiteral("HH:mm:ss"));
}

QVariant storeValue(StoreKind kind, ColumnType source, const QVariant& value)
{
    // Tested before the kind, because the conversions below would turn a null into an empty text
    // or a zero.
    if (value.isNull())
        return {};
    switch (kind) {
    case StoreKind::Text:
        return value.toString();
    case StoreKind::Whole:
        switch (source) {
        case ColumnType::Integer:
            return value.toLongLong();
        case ColumnType::Currency:
            return roundedQuotient(value.toLongLong(), 10000);
        case ColumnType::Floating:
            // llround has no defined result outside the range of its return type, so NaN, infinity
            // and huge values are refused first.
            if (!std::isfinite(value.toDouble()) || std::fabs(value.toDouble()) > 9.0e15)
                unreadable(value, "a whole number");
            return qlonglong(std::llround(value.toDouble()));
        default: {
            bool ok = false;
            const qlonglong v = value.toString().trimmed().toLongLong(&ok);
            if (!ok)
                unreadable(value, "a whole number");
            return v;
        }
        }
    case StoreKind::Money:
        switch (source) {
        case ColumnType::Integer:
            return value.toLongLong() * 100;
        case ColumnType::Currency:
            // Ten-thousandths to cents: 12.345 arrives as 123450 and becomes 1235.
            return roundedQuotient(value.toLongLong(), 100);
        default: {
            // `ok` starts true for Floating, which skips the text parsing. The limit keeps v * 100
            // within 9.0e15, below 2^53, where a double still holds whole cents exactly.
            bool ok = source == ColumnType::Floating;
            const double v = ok ? value.toDouble() : value.toString().trimmed().toDouble(&ok);
            if (!ok || !std::isfinite(v) || std::fabs(v) > 9.0e13)
                unreadable(value, "an amount");
            return qlonglong(std::llround(v * 100.0));
        }
        }
    case StoreKind::Date:
    case StoreKind::Time:
        if (source == ColumnType::DateTime || source == ColumnType::Floating)
            return kind == StoreKind::Date ? dateText(value.toDouble())
                                           : timeText(value.toDouble());
        // A file that kept them as text keeps its text: the program reads
        // both forms.
        return value.toString();
    }
    return {};
}

} // namespace tv::legacy
