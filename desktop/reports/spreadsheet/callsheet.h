#pragma once

#include "reports/graphdata/categorytable.h"
#include "reports/spreadsheet/xlsxsheet.h"

#include <QStringList>
#include <QVariantList>
#include <functional>

namespace tv::reports
{

// Reads the calls of a selection as stored: the column names once, then each
// row as it comes (`forEachSelected`). Throws what reading the store throws.
using CallRows = std::function<void(const std::function<void(const QStringList& columns)>& begin,
                                    const std::function<void(const QVariantList& values)>& row)>;

// The sheet's columns for the columns of `events`: the heads the activity grid
// shows (the user fields by the profile's captions), dates, times, minutes
// and amounts typed, the minutes and charges added up on the total row.
QList<SheetColumn> callSheetColumns(const QStringList& columns,
                                    const QString& userField1Caption = {},
                                    const QString& userField2Caption = {});

// Writes the calls as an .xlsx file, the store read as the file is written.
// Throws SpreadsheetError, or what reading the store throws; no file is left
// then.
void writeCallsXlsx(const QString& path, const CallRows& rows,
                    const QString& userField1Caption = {}, const QString& userField2Caption = {},
                    const QString& title = QStringLiteral("Tickvale calls"));

// Writes a summary as an .xlsx file: one row a category with its minutes, a
// "(none)" row for the calls of no category, and the total.
void writeSummaryXlsx(const QString& path, const QString& caption, const CategoryTable& table,
                      const QString& title);

} // namespace tv::reports
