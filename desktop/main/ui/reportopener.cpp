/*
 * Builds the report window on first use and connects it to the main window through a set of
 * callbacks. Each callback reads the main window when it is called, so an open report window
 * follows later changes to the selection, lists and captions. The window deletes itself on
 * closing, which clears the guarded pointer, and the next show() builds a new one.
 */
#include "main/ui/reportopener.h"

#include "calls/selectedcalls.h"
#include "main/ui/entryarea.h"
#include "main/ui/frmtickvale.h"
#include "main/ui/program.h"
#include "main/ui/reportedcommand.h"
#include "main/ui/selection.h"
#include "main/ui/spreadsheetexport.h"
#include "reports/printwindow/frmprint.h"
#include "store/datasource.h"

#include <QComboBox>
#include <QLabel>

namespace tv::ui
{

namespace
{

QStringList entries(const QComboBox* list)
{
    // Empty entries are dropped and the order is kept: "", "A", "", "B" gives "A", "B".
    QStringList e;
    for (int i = 0; i < list->count(); ++i)
        if (!list->itemText(i).isEmpty())
            e << list->itemText(i);
    return e;
}

} // namespace

ReportOpener::ReportOpener(frmTickvale& main) : QObject(&main), m_main(main) {}

reports::frmPrint* ReportOpener::show()
{
    if (!m_window) {
        frmTickvale* main = &m_main;
        reports::ReportHost host;
        host.applyCriteria = [main](QWidget* window) { subApplyCriteria(*main, window); };
        // The report reads the stored calls of the selection, in its order,
        // as the activity grid shows them.
        host.selectedLines = [main] {
            // Path, query and locale are copied into the reader when it is made, so a later change
            // of selection does not alter a report already being read.
            const store::DataSource* events = main->events();
            return reports::LineReader(
                [path = events->databasePath(),
                 query =
                     logic::SelectionQuery{events->recordSource(), events->recordSourceValues()},
                 locale = QLocale()](const std::function<void(QStringList &&)>& line) {
                    logic::forEachSelectedLine(path, query, locale, line);
                });
        };
        // A selection the main window has not counted yet is larger than the
        // rows it reads ahead.
        host.largeSelection = [main] { return !main->events()->countKnown(); };
        host.tasks = [main] { return entries(main->entry()->cboAction()); };
        host.requesters = [main] { return entries(main->entry()->cboReqBy()); };
        host.userField1Caption = [main] { return main->entry()->lblUser1()->text(); };
        host.userField2Caption = [main] { return main->entry()->lblUser2()->text(); };
        host.currentUser = [] { return strCurrentUser(); };
        host.saveSpreadsheet = [main] {
            // The failure is shown here and goes no further; the report window is not told of it.
            runReported([main] {
                saveSelectionAsSpreadsheet(*main->events(), main->entry()->lblUser1()->text(),
                                           main->entry()->lblUser2()->text());
            });
        };
        m_window = new reports::frmPrint(std::move(host), &m_main);
        m_window->setAttribute(Qt::WA_DeleteOnClose);
    }
    showMaximizedOnScreen(m_window, &m_main);
    m_window->raise();
    m_window->activateWindow();
    return m_window;
}

reports::frmPrint* ReportOpener::window() const
{
    // Null before the first show() and again once a closed window has been deleted.
    return m_window;
}

void ReportOpener::subPrintReport(std::optional<std::vector<QStringList>> lines)
{
    // show() comes first because it returns a window that exists, newly built if need be.
    show()->subPrintReport(std::move(lines));
}

} // namespace tv::ui
