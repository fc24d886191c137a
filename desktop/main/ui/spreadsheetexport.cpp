/*
 * Asks for a file name and writes the selected calls into a workbook. The query and the store's
 * path come from the data source; the writer is handed a function that runs the query with the
 * writer's own callbacks, so rows pass from the store to the workbook without a list being built
 * here.
 */
#include "main/ui/spreadsheetexport.h"

#include "calls/messages.h"
#include "calls/selectedcalls.h"
#include "dialogs/dialogs.h"
#include "reports/spreadsheet/callsheet.h"
#include "store/datasource.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tv::ui
{

namespace
{

// The folder a spreadsheet was last saved in, while the program runs.
QString& lastFolder()
{
    static QString folder;
    return folder;
}

} // namespace

void saveSelectionAsSpreadsheet(const store::DataSource& events, const QString& userField1Caption,
                                const QString& userField2Caption)
{
    Dialogs::FileRequest request;
    request.title = QStringLiteral("Save as Spreadsheet");
    request.filter = QStringLiteral("Spreadsheet Files (*.xlsx)");
    request.save = true;
    request.folder = existingFolder(
        {lastFolder(), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
         QDir::homePath()});
    const std::optional<QString> chosen = dialogs().file(request);
    // A cancelled dialog and an empty name both end here, before the remembered folder changes.
    if (!chosen || chosen->isEmpty())
        return;
    QString path = *chosen;
    // Only a name without any suffix gets one: "calls" becomes "calls.xlsx", while "calls.txt"
    // stays as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".xlsx");
    // Remembered before the writing starts, so a failed write still moves the next dialog to this
    // folder.
    lastFolder() = QFileInfo(path).absolutePath();
    WaitCursor wait;
    const logic::SelectionQuery query{events.recordSource(), events.recordSourceValues()};
    const QString store = events.databasePath();
    try {
        reports::writeCallsXlsx(
            path,
            [&](const auto& begin, const auto& row) {
                logic::forEachSelected(store, query, begin, row);
            },
            userField1Caption, userField2Caption);
    } catch (const reports::SpreadsheetError& e) {
        dialogs().inform(e.message(), logic::kDataErrorTitle, Dialogs::Icon::Warning);
    }
}

} // namespace tv::ui
