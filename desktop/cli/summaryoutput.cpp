/*
 * Writes a category table of call minutes as aligned text, CSV or JSON. The three writers walk the
 * categories in the table's order and add the uncategorised calls last, if there are some. The
 * text form alone escapes names for the terminal, shows hours and ends with a total; the other two
 * hand the names on as stored.
 */
#include "cli/summaryoutput.h"

#include "cli/listoutput.h"
#include "cli/terminaltext.h"

#include <QStringList>
#include <cmath>

namespace tv::cli
{

namespace
{

void put(std::FILE* out, const QString& text)
{
    writeOut(out, text.toUtf8());
}

QString minutesText(double minutes)
{
    return QString::fromUtf8(numberText(QVariant(minutes)));
}

// Rounds to whole minutes first, so 125.4 gives 2:05. A total is rounded from the exact sum, not
// from the rounded rows: two categories of 0.4 minutes show 0:00 each and 0:01 in total.
QString hoursText(double minutes)
{
    const qint64 whole = std::llround(minutes);
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

// The calls of no category have a row of their own, so that the total is the
// user's time whatever the calls are grouped by.
const QString kNoCategory = QStringLiteral("(none)");

bool hasUncategorised(const tv::reports::CategoryTable& table)
{
    return table.uncategorisedCalls() > 0;
}

double allMinutes(const tv::reports::CategoryTable& table)
{
    return table.totalMinutes() + table.uncategorisedMinutes();
}

} // namespace

void writeSummaryText(std::FILE* out, const SummaryHeading& h,
                      const tv::reports::CategoryTable& table)
{
    put(out, QStringLiteral("%1\n%2, %3 to %4\n\n")
                 .arg(terminalText(h.title), terminalText(h.user), h.from, h.to));
    // Calls of no category count as records too, so a table without categories can still have a
    // row and a total.
    if (table.categories().isEmpty() && !hasUncategorised(table)) {
        put(out, QStringLiteral("No records meet that criteria.\n"));
        flushOut(out);
        return;
    }
    const QString total = QStringLiteral("Total");
    // Names as a terminal may show them, in columns as wide as they show.
    const QString caption = terminalText(h.caption);
    // Widths are settled before the first line goes out, from the escaped names, because the
    // escapes take columns of their own.
    int nameWidth = qMax(displayWidth(caption), displayWidth(total));
    if (hasUncategorised(table))
        nameWidth = qMax(nameWidth, displayWidth(kNoCategory));
    // Starts at the length of the heading "Minutes"; the 5 for the hours below is that of "Hours".
    int minutesWidth = 7;
    for (const auto& s : table.categories()) {
        nameWidth = qMax(nameWidth, displayWidth(terminalText(s.name)));
        minutesWidth = qMax(minutesWidth, int(minutesText(s.minutes).size()));
    }
    const double totalMinutes = allMinutes(table);
    minutesWidth = qMax(minutesWidth, int(minutesText(totalMinutes).size()));
    const int hoursWidth = qMax(5, int(hoursText(totalMinutes).size()));
    const auto line = [&](const QString& name, const QString& minutes, const QString& hours) {
        put(out, padded(name, nameWidth) + QStringLiteral("  ") +
                     padded(minutes, minutesWidth, true) + QStringLiteral("  ") +
                     padded(hours, hoursWidth, true) + QLatin1Char('\n'));
    };
    const auto rule = [&] {
        line(QString(nameWidth, u'-'), QString(minutesWidth, u'-'), QString(hoursWidth, u'-'));
    };
    line(caption, QStringLiteral("Minutes"), QStringLiteral("Hours"));
    rule();
    for (const auto& s : table.categories())
        line(terminalText(s.name), minutesText(s.minutes), hoursText(s.minutes));
    if (hasUncategorised(table))
        line(kNoCategory, minutesText(table.uncategorisedMinutes()),
             hoursText(table.uncategorisedMinutes()));
    rule();
    line(total, minutesText(totalMinutes), hoursText(totalMinutes));
    flushOut(out);
}

void writeSummaryCsv(std::FILE* out, const SummaryHeading& h,
                     const tv::reports::CategoryTable& table, CsvTexts texts)
{
    CsvOutput csv(out, texts);
    // The header takes the caption as the category's name, whereas the JSON keys are the same for
    // whatever the calls are grouped by.
    csv.begin({h.caption, QStringLiteral("Minutes")});
    for (const auto& s : table.categories())
        csv.row({s.name, s.minutes});
    // No category: an empty first field.
    if (hasUncategorised(table))
        csv.row({QString(QLatin1String("")), table.uncategorisedMinutes()});
    csv.end();
}

void writeSummaryJson(std::FILE* out, const tv::reports::CategoryTable& table)
{
    JsonOutput json(out);
    json.begin({QStringLiteral("category"), QStringLiteral("minutes")});
    for (const auto& s : table.categories())
        json.row({s.name, s.minutes});
    // No category: null.
    if (hasUncategorised(table))
        json.row({QVariant(QMetaType::fromType<QString>()), table.uncategorisedMinutes()});
    json.end();
}

} // namespace tv::cli
