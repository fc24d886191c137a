#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <optional>
#include <vector>

namespace tv::reports
{
class frmPrint;
}

namespace tv::ui
{

class frmTickvale;

// Opens the report window for the main window, handing it the selection,
// the lists and the captions it reads, and prints the selection into it.
class ReportOpener : public QObject
{
    Q_OBJECT

public:
    explicit ReportOpener(frmTickvale& main);

    // Shows the report window maximised, loading it if it is not open.
    reports::frmPrint* show();
    // The report of the current selection, in the report window's preview;
    // of the lines given, in their order, when there are.
    void subPrintReport(std::optional<std::vector<QStringList>> lines = std::nullopt);

    reports::frmPrint* window() const;

private:
    frmTickvale& m_main;
    QPointer<reports::frmPrint> m_window;
};

} // namespace tv::ui
