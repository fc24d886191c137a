/*
 * Turns calls and category summaries into one-sheet workbooks through XlsxSheet. Calls stream
 * straight from the reader into the sheet: the column names open it with typed columns, each row
 * follows as it is read, and nothing is collected in between. Both writers end with finish(),
 * which puts the total row in and gives the file its final name.
 */
#include "reports/spreadsheet/callsheet.h"

#include "calls/activitycolumns.h"

#include <optional>

namespace tv::reports
{

QList<SheetColumn> callSheetColumns(const QStringList& columns, const QString& userField1Caption,
                                    const QString& userField2Caption)
{
    using logic::ActivityColumnKind;
    // Values are matched to columns by position, so the list keeps the order and length of
    // `columns`.
    QList<SheetColumn> sheet;
    for (const QString& name : columns) {
        SheetColumn c;
        c.head = logic::activityColumnHead(name, userField1Caption, userField2Caption);
        switch (logic::activityColumnKind(name)) {
        case ActivityColumnKind::Key:
            c.kind = CellKind::Whole;
            break;
        case ActivityColumnKind::Text:
            c.kind = CellKind::Text;
            break;
        case ActivityColumnKind::Date:
            c.kind = CellKind::Date;
            break;
        case ActivityColumnKind::Time:
            c.kind = CellKind::Time;
            break;
        case ActivityColumnKind::Minutes:
            c.kind = CellKind::Whole;
            c.totalled = true;
            break;
        case ActivityColumnKind::Amount:
            c.kind = CellKind::Money;
            // A rate added up means nothing.
            c.totalled = name.compare(QLatin1String("Charge"), Qt::CaseInsensitive) == 0;
            break;
        }
        sheet << c;
    }
    return sheet;
}

void writeCallsXlsx(const QString& path, const CallRows& rows, const QString& userField1Caption,
                    const QString& userField2Caption, const QString& title)
{
    // The columns are known only once the reader hands them over, so the sheet is made inside the
    // first callback; the second relies on that order.
    std::optional<XlsxSheet> sheet;
    rows(
        [&](const QStringList& columns) {
            sheet.emplace(path, QStringLiteral("Calls"),
                          callSheetColumns(columns, userField1Caption, userField2Caption), title);
        },
        [&](const QVariantList& values) { sheet->row(values); });
    // A reader that never names its columns still yields a file, holding just the total label in
    // A2.
    if (!sheet)
        sheet.emplace(path, QStringLiteral("Calls"), QList<SheetColumn>{}, title);
    sheet->finish();
}

void writeSummaryXlsx(const QString& path, const QString& caption, const CategoryTable& table,
                      const QString& title)
{
    XlsxSheet sheet(
        path, QStringLiteral("Summary"),
        {{caption, CellKind::Text, false}, {QStringLiteral("Minutes"), CellKind::Whole, true}},
        title);
    for (const auto& s : table.categories())
        sheet.row({s.name, s.minutes});
    // The test is on calls, not minutes, so uncategorised calls of 0 minutes still show.
    if (table.uncategorisedCalls() > 0)
        sheet.row({QStringLiteral("(none)"), table.uncategorisedMinutes()});
    sheet.finish();
}

} // namespace tv::reports
