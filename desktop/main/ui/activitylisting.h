#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;
class QAction;
class QModelIndex;

namespace tv::ui
{

class ActivityGridModel;
class frmTickvale;

// The behaviour of the activity listing `fraActivity`: "&View Activity", the
// seven `cmdActivity` buttons, and the grid `grdActivity` kept on the current
// call of the selection (moving in the grid moves the entry fields and the
// navigator, and the navigator moves the grid).
//
// While the listing is shown its buttons own their letters: the buttons of
// the main window behind it and the menu bar give up the Alt+letter they
// share with it, and take it back when the listing goes.
//
// "&Print", "Export &Task" and "Send Tasks" are carried out by other parts of
// the program, plugged in with setPrintCommand, setExportTaskCommand and
// setSendTasksCommand; until then those buttons do nothing.
class ActivityListing : public QObject
{
    Q_OBJECT

public:
    using Command = std::function<void()>;

    explicit ActivityListing(frmTickvale& window);

    // "&View Activity".
    void open();
    // Click of cmdActivity(index), 0 to 7. A failure is shown once, here.
    void click(int index);

    // cmdActivity(2) "&Print": prints the listed calls.
    void setPrintCommand(Command command) { m_print = std::move(command); }
    // cmdActivity(5) "Export &Task": adds the current call to the outgoing list.
    void setExportTaskCommand(Command command) { m_exportTask = std::move(command); }
    // cmdActivity(6) "Send Tasks": sends the outgoing list to the handheld.
    void setSendTasksCommand(Command command) { m_sendTasks = std::move(command); }
    // cmdActivity(7) "Spread&sheet": saves the listed calls as a spreadsheet.
    void setSpreadsheetCommand(Command command) { m_spreadsheet = std::move(command); }

    ActivityGridModel* gridModel() const { return m_model; }
    // Whether the grid stands on a call (its current row is not -1).
    void keepFocusInListing(const QPointer<QWidget>& before);
    bool rowSelected() const;
    // A click on a column head: sorts the grid's rows, not the selection.
    void sortGrid(int column, Qt::SortOrder order);
    // While a column head sorts the grid, its calls as it shows them, in its
    // order (the report's lines); none while it shows the selection's order.
    std::optional<std::vector<QStringList>> sortedLines() const;
    // Fits columns 1 to the last to every row of a selection up to
    // kSortLimit calls; a larger one to the rows shown, widening its columns
    // as the person scrolls to longer texts.
    void fitColumns();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void widenColumns(int firstRow, int lastRow);
    void widenToShownRows();
    void takeLetters();
    void giveBackLetters();
    void refresh();
    void close();
    void edit();
    void remove();
    void leaveForEntry();
    void followSelection(int row);
    void followGrid(const QModelIndex& current);
    void moveAskingFirst(int row);
    void applyKeepingTyped();
    void showSortIndicator();

    frmTickvale& m_window;
    ActivityGridModel* m_model;
    Command m_print;
    Command m_exportTask;
    Command m_sendTasks;
    Command m_spreadsheet;
    bool m_following = false;
    // What gave up its letter while the listing is shown: a button, or a
    // menu-bar entry with its caption as it was.
    struct Yielded {
        QPointer<QAbstractButton> button;
        QPointer<QAction> action;
        QString caption;
    };
    std::vector<Yielded> m_yielded;
};

} // namespace tv::ui
