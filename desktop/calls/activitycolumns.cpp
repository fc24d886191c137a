#include "calls/activitycolumns.h"

#include "store/fieldvalues.h"

#include <QDate>
#include <QTime>

namespace tv::logic
{

namespace
{

bool is(const QString& column, const char* name)
{
    return column.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

bool isAmount(const QString& column)
{
    return is(column, "Hourly") || is(column, "Charge");
}

} // namespace

QString activityColumnHead(const QString& column, const QString& userField1Desc,
                           const QString& userField2Desc)
{
    static const struct {
        const char* column;
        const char* head;
    } heads[] = {{"UniqueID", "No."},         {"UserID", "User"},     {"Task", "Task"},
                 {"DateComplete", "Date"},    {"TimeStart", "Start"}, {"TimeStop", "Stop"},
                 {"TotalMinutes", "Minutes"}, {"Notes", "Notes"},     {"ReqBy", "Req By"},
                 {"Hourly", "Hourly"},        {"Charge", "Charge"}};
    if (is(column, "UserField1"))
        return userField1Desc.trimmed().isEmpty() ? QStringLiteral("User Field 1") : userField1Desc;
    if (is(column, "UserField2"))
        return userField2Desc.trimmed().isEmpty() ? QStringLiteral("User Field 2") : userField2Desc;
    for (const auto& h : heads)
        if (is(column, h.column))
            return QString::fromLatin1(h.head);
    return column;
}

QString timeFormatWithSeconds(const QLocale& locale)
{
    QString f = locale.timeFormat(QLocale::ShortFormat);
    if (f.contains(QLatin1String("ss")))
        return f;
    const int minutes = f.indexOf(QLatin1String("mm"));
    if (minutes < 1)
        return QStringLiteral("HH:mm:ss");
    // The separator before the minutes goes before the seconds too.
    f.insert(minutes + 2, f.at(minutes - 1) + QStringLiteral("ss"));
    return f;
}

QString activityCellText(const QString& column, const QVariant& stored, const QLocale& locale)
{
    if (stored.isNull())
        return QString();
    const QString text = stored.toString();
    if (is(column, "DateComplete")) {
        const QDate d = QDate::fromString(text, Qt::ISODate);
        return d.isValid() ? store::shownDate(d, locale) : text;
    }
    if (is(column, "TimeStart") || is(column, "TimeStop")) {
        const QTime t = QTime::fromString(text, Qt::ISODate);
        return t.isValid() ? locale.toString(t, timeFormatWithSeconds(locale)) : text;
    }
    bool ok = false;
    if (is(column, "TotalMinutes")) {
        const qlonglong minutes = stored.toLongLong(&ok);
        return ok ? locale.toString(minutes) : text;
    }
    if (isAmount(column)) {
        const double amount = stored.toDouble(&ok);
        return ok ? locale.toString(amount, 'f', 2) : text;
    }
    return text;
}

bool activityColumnIsDateOrTime(const QString& column)
{
    return is(column, "DateComplete") || is(column, "TimeStart") || is(column, "TimeStop");
}

bool activityColumnIsNumber(const QString& column)
{
    return is(column, "UniqueID") || is(column, "TotalMinutes") || isAmount(column);
}

} // namespace tv::logic
