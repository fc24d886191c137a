/*
 * Gives the grid its headings, kinds and cell texts for the columns of `events`. A single table
 * maps a column name to a heading and a kind; lookups ignore letter case, and a name the table
 * lacks serves as its own heading and counts as text. Cell text comes from reading the stored
 * value as its kind and formatting it for the locale, with the stored text as the fallback.
 * Nothing here keeps changing state, so the functions may be called in any order.
 */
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

// The columns of `events`: the head the grid shows and what the column holds.
struct ColumnInfo {
    const char* column;
    const char* head;
    ActivityColumnKind kind;
};
// The kind given here drives alignment and amount formatting, but activityCellText picks dates,
// times and minutes by column name. A new date, time or minutes column therefore needs a branch
// there as well as a row here.
const ColumnInfo kColumns[] = {
    {"UniqueID", "No.", ActivityColumnKind::Key},
    {"UserID", "User", ActivityColumnKind::Text},
    {"Task", "Task", ActivityColumnKind::Text},
    {"DateComplete", "Date", ActivityColumnKind::Date},
    {"TimeStart", "Start", ActivityColumnKind::Time},
    {"TimeStop", "Stop", ActivityColumnKind::Time},
    {"TotalMinutes", "Minutes", ActivityColumnKind::Minutes},
    {"Notes", "Notes", ActivityColumnKind::Text},
    {"UserField1", "User Field 1", ActivityColumnKind::Text},
    {"UserField2", "User Field 2", ActivityColumnKind::Text},
    {"ReqBy", "Req By", ActivityColumnKind::Text},
    {"Hourly", "Hourly", ActivityColumnKind::Amount},
    {"Charge", "Charge", ActivityColumnKind::Amount},
};

// The result points into the static table, so it stays valid; null means the name is not listed.
const ColumnInfo* info(const QString& column)
{
    for (const ColumnInfo& c : kColumns)
        if (is(column, c.column))
            return &c;
    return nullptr;
}

bool isAmount(const QString& column)
{
    return activityColumnKind(column) == ActivityColumnKind::Amount;
}

} // namespace

ActivityColumnKind activityColumnKind(const QString& column)
{
    const ColumnInfo* c = info(column);
    return c ? c->kind : ActivityColumnKind::Text;
}

QString activityColumnHead(const QString& column, const QString& userField1Desc,
                           const QString& userField2Desc)
{
    // A caption made of blanks counts as not set and falls through to the table's heading; any
    // other caption is returned untrimmed.
    if (is(column, "UserField1") && !userField1Desc.trimmed().isEmpty())
        return userField1Desc;
    if (is(column, "UserField2") && !userField2Desc.trimmed().isEmpty())
        return userField2Desc;
    const ColumnInfo* c = info(column);
    return c ? QString::fromLatin1(c->head) : column;
}

QString timeFormatWithSeconds(const QLocale& locale)
{
    QString f = locale.timeFormat(QLocale::ShortFormat);
    if (f.contains(QLatin1String("ss")))
        return f;
    // For "h:mm AP" the minutes are at 2 and the separator at 1, so ":ss" goes in at 4 and gives
    // "h:mm:ss AP". An index of 0 or -1 leaves no separator to copy, hence the fixed format.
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
        // In a US English locale a stored 1234.5 reads "1,234.50".
        return ok ? locale.toString(amount, 'f', 2) : text;
    }
    return text;
}

bool activityColumnIsDateOrTime(const QString& column)
{
    const ActivityColumnKind k = activityColumnKind(column);
    return k == ActivityColumnKind::Date || k == ActivityColumnKind::Time;
}

bool activityColumnIsNumber(const QString& column)
{
    const ActivityColumnKind k = activityColumnKind(column);
    return k == ActivityColumnKind::Key || k == ActivityColumnKind::Minutes ||
           k == ActivityColumnKind::Amount;
}

} // namespace tv::logic
