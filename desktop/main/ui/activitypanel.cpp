/*
 * Builds the activity listing as one fixed layout in twips: criteria boxes and switches at the
 * top, command buttons beside them, the grid below. The constructor does the whole set-up,
 * including the order in which Tab visits the controls, and leaves the panel hidden. The buttons
 * are kept in a list whose positions match their indices; the tab order, command() and the Escape
 * key rely on that match.
 */
#include "main/ui/activitypanel.h"

#include "ui/controls.h"
#include "ui/formbuild.h"
#include "ui/quiettable.h"
#include "ui/twips.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace tv::ui
{

ActivityPanel::ActivityPanel(QWidget* parent) : QFrame(parent)
{
    setControlName(this, QStringLiteral("fraActivity"));
    setFrameShape(QFrame::Box);
    // A child widget paints no background by default, so without this the controls behind the
    // panel would show through it.
    setAutoFillBackground(true);

    setArialFont(
        addLabel(this, QStringLiteral("Label1"), 15, QStringLiteral("Listing of Activity"), 0, 0),
        12, true);
    const QString label = QStringLiteral("Label1");
    // Small enough that the two date captions, as wide as their boxes, do not run together.
    setArialFont(addLabel(this, label, 7, QStringLiteral("List from This Date:"), 240, 360), 7.5,
                 false, true);
    setArialFont(addLabel(this, label, 11, QStringLiteral("List To This Date:"), 1680, 360), 7.5,
                 false, true);
    setArialFont(addLabel(this, label, 8, QStringLiteral("For this user"), 3240, 360), 7.5, false,
                 true);
    m_from = addTextBox(this, QStringLiteral("txtActivityDate"), 0, 240, 600, 1335, 285);
    m_to = addTextBox(this, QStringLiteral("txtActivityDate"), 1, 1680, 600, 1335, 285);
    m_user = addTextBox(this, QStringLiteral("txtUserName"), -1, 3240, 600, 855, 285);
    m_allUsers =
        addCheckBox(this, QStringLiteral("chkAllUsers"), QStringLiteral("All Users"), 4320, 480);
    m_allDates =
        addCheckBox(this, QStringLiteral("chkAllDates"), QStringLiteral("All Dates"), 4320, 720);
    setArialFont(addLabel(this, label, 25, QStringLiteral("Double-click any date to show calendar"),
                          240, 860),
                 8.25);

    struct Command {
        int index;
        const char* caption;
        const char* tip;
        int left, top, width;
    };
    // Two rows, at tops 360 and 720. Buttons are later looked up by index, so the indices must run
    // from 0 without a gap. An empty tip shows no tooltip.
    const Command commands[] = {
        {0, "&Refresh", "", 5520, 360, 855},
        {1, "&Close", "Close this listing", 8760, 720, 735},
        {2, "&Print", "", 5520, 720, 855},
        {3, "&Edit", "Click on Line then click here to edit record", 6600, 360, 735},
        {4, "&Delete", "", 6600, 720, 735},
        {5, "Export &Task", "This will export the selected row - When complete select Send Tasks",
         7560, 360, 975},
        {6, "Send Tasks", "This will send the calls you have exported to the Darezo PC", 7560, 720,
         975},
        {kSpreadsheetCommand, "Spread&sheet",
         "Save the listed calls as a spreadsheet (.xlsx) with dates, times and amounts typed", 8760,
         360, 1095}};
    // Created before the buttons so that they stack above it and still get the mouse. It spans
    // 7440 to 8655 across and 300 to 1035 down, which encloses buttons 5 and 6 (7560 to 8535, 360
    // to 975).
    auto* shape = new QFrame(this);
    setControlName(shape, QStringLiteral("Shape1"));
    shape->setFrameShape(QFrame::Box);
    twips::place(shape, 7440, 300, 1215, 735);
    for (const Command& c : commands) {
        QPushButton* b = addButton(this, QStringLiteral("cmdActivity"), c.index,
                                   QString::fromUtf8(c.caption), c.left, c.top, c.width, 255);
        b->setToolTip(QString::fromUtf8(c.tip));
        m_commands << b;
    }
    // After sorting, position equals index whatever order the table is written in, so
    // m_commands[3] is "&Edit".
    std::sort(m_commands.begin(), m_commands.end(), [](QPushButton* a, QPushButton* b) {
        return a->property("Index").toInt() < b->property("Index").toInt();
    });

    m_grid = new QuietTable(this);
    setControlName(m_grid, QStringLiteral("grdActivity"));
    m_grid->setAccessibleName(QStringLiteral("Activity"));
    twips::place(m_grid, 120, 1080, 8895, 2055);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The arrow keys walk the calls; Tab leaves the grid for the next control.
    m_grid->setTabKeyNavigation(false);
    // Tab reads the boxes, the two switches, the buttons row by row, the grid.
    QWidget* const order[] = {m_from,        m_to,          m_user,
                              m_allUsers,    m_allDates,    m_commands[0],
                              m_commands[3], m_commands[5], m_commands[kSpreadsheetCommand],
                              m_commands[2], m_commands[4], m_commands[6],
                              m_commands[1], m_grid};
    // Each call links one control to the one before it, so the pairs go from first to last.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    // An explicit hide also keeps the panel hidden when its parent is shown.
    hide();
}

QPushButton* ActivityPanel::command(int index) const
{
    // An index outside the list gives a null pointer.
    return m_commands.value(index);
}

void ActivityPanel::keyPressEvent(QKeyEvent* event)
{
    // Keys arrive here when the focused child leaves them unhandled. click() takes the same path
    // as the mouse, so a disabled Close does nothing.
    if (event->key() == Qt::Key_Escape && m_commands.value(1)) {
        m_commands.at(1)->click();
        return;
    }
    QFrame::keyPressEvent(event);
}

} // namespace tv::ui
