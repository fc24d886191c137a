// Every window used with the keyboard: Tab visits the controls in reading
// order (left to right, top to bottom) and comes back to the first, so no
// control traps the focus; Enter and Escape answer where a window has a
// default or a cancel button.
#include "cedefaults/frmcedefaults.h"
#include "dialogs/dialogs.h"
#include "lists/tableeditor.h"
#include "main/ui/activitypanel.h"
#include "main/ui/defaultsopener.h"
#include "main/ui/entryarea.h"
#include "main/ui/frmabout.h"
#include "main/ui/frmtickvale.h"
#include "main/ui/graphwindow.h"
#include "main/ui/mainmenus.h"
#include "main/ui/program.h"
#include "main/ui/reportopener.h"
#include "main/ui/settingscontroller.h"
#include "main/ui/settingspanel.h"
#include "reports/graph/frmgraph.h"
#include "reports/picker/frmcalendar.h"
#include "reports/printwindow/frmprint.h"
#include "reports/printwindow/pagepreview.h"
#include "store/clock.h"
#include "store/fieldvalues.h"
#include "store/storecommand.h"
#include "tests/accessibility/everywindow.h"
#include "wallpaper/property_pages.h"
#include "wallpaper/vorn_tilo.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace tv;
using namespace tv::ui;

namespace
{

// Every row runs at this moment: init() pins the program's clock to it, and the date picker rows
// count their expected day from it.
const QDateTime kNow(QDate(2026, 12, 15), QTime(14, 5, 9));

// A control as the expected orders name it: its object name with its index
// in a control array, else its accessible name.
QString nameOf(const QWidget* w)
{
    // With no focus at all a chain still gets an entry, so the comparison fails with readable
    // text.
    if (!w)
        return QStringLiteral("(none)");
    // Controls of one array share an object name, so the index has to be part of the name:
    // "txtTickvale" with Index 2 becomes "txtTickvale(2)". An index on a control without an object
    // name is ignored.
    QString name = w->objectName();
    if (const QVariant index = w->property("Index"); index.isValid() && !name.isEmpty())
        name += QStringLiteral("(%1)").arg(index.toInt());
    // A control without an object name appears in the orders under the name a screen reader would
    // get.
    return name.isEmpty() ? w->accessibleName() : name;
}

// The controls Tab visits from `first` until the focus comes back to it (or a
// window's worth of presses, when something keeps it).
QStringList tabChain(QWidget* first)
{
    // The first entry is read back from the application, not taken from `first`, so a control that
    // refuses the focus shows up as a wrong start of the chain.
    first->setFocus(Qt::TabFocusReason);
    QStringList visited{nameOf(QApplication::focusWidget())};
    // The longest expected order has 26 stops, so 80 presses go round it three times. A loop that
    // never passes through `first` again also ends here, with its names repeated in the list.
    for (int i = 0; i < 80; ++i) {
        // The key goes to whatever has the focus at that moment. A control that keeps Tab for
        // itself therefore gets the next press too, and its name repeats in the chain.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Widgets are compared, not names, so another control with the same name does not end the
        // round. The return to `first` is not added, which is why the expected orders do not
        // repeat their first name at the end.
        if (QApplication::focusWidget() == first)
            return visited;
        visited << nameOf(QApplication::focusWidget());
    }
    // No expected order holds this text, so a chain that does not close cannot pass.
    visited << QStringLiteral("... the focus never came back");
    return visited;
}

} // namespace

// Runs two data-driven tests over the program's windows. QtTest calls initTestCase() once, then
// init() and cleanup() around each data row, and each row opens its own window through
// OpenedWindow, so rows pass no window on to one another.
class TestFocusOrder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The wallpaper control remembers pictures per user: kept out of the real settings.
        QVERIFY(m_settings.isValid());
        // QSettings objects that already exist keep their old path, so this has to happen before
        // the first window is opened. A failed check above ends the run before any row starts.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    }
    void init()
    {
        // One dialog script serves all the rows, so it is emptied here; otherwise a row would
        // begin with what the previous one left in it.
        store::pinClock(kNow);
        setDialogs(&m_dialogs);
        m_dialogs.clear();
    }
    // Runs after failed rows too, so the program is not left with a pointer to m_dialogs once the
    // test object is gone.
    void cleanup() { setDialogs(nullptr); }

    void tabFollowsTheReadingOrder_data();
    void tabFollowsTheReadingOrder();
    void enterAndEscapeAnswer_data();
    void enterAndEscapeAnswer();

private:
    ScriptedDialogs m_dialogs;
    // The folder is deleted with this object. As a member it lasts for all the rows, while the
    // settings path still points into it.
    QTemporaryDir m_settings;
};

// Each order is written the way nameOf() names controls. Its first entry is also where the test
// puts the focus, so it has to name a control that is visible as soon as the window opens.
void TestFocusOrder::tabFollowsTheReadingOrder_data()
{
    QTest::addColumn<Window>("window");
    QTest::addColumn<QStringList>("order");
    // Seven stops shared by the main window and the activity listing. The timer buttons stand
    // between the boxes: place on the screen decides, not the index or the kind of control.
    const QStringList entryTop{"txtTickvale(0)",   "txtTickvale(2)", "txtTickvale(3)",
                               "cmdStartTimer(0)", "txtTickvale(4)", "cmdStartTimer(1)",
                               "txtTickvale(5)"};
    // Index order and Tab order differ here: box 8 comes before box 7, and cmdBtr(0) is the last
    // of the 26 stops, after the buttons 1 to 4.
    QTest::addRow("main window") << Window::Main
                                 << entryTop + QStringList{"cboReqBy",
                                                           "cboAction",
                                                           "txtTickvale(9)",
                                                           "txtTickvale(10)",
                                                           "cboQuickNote",
                                                           "txtTickvale(6)",
                                                           "txtTickvale(8)",
                                                           "txtTickvale(7)",
                                                           "cmdBtr(1)",
                                                           "cmdBtr(2)",
                                                           "cmdBtr(3)",
                                                           "cmdBtr(4)",
                                                           "Next call, Call 1 of 1",
                                                           "chkAllDates2",
                                                           "chkAllUsers2",
                                                           "txtActivityDate(2)",
                                                           "txtActivityDate(3)",
                                                           "txtUserName2",
                                                           "cmdBtr(0)"};
    // The listing covers the lower entry area; Tab passes it by and leaves the grid.
    QTest::addRow("activity listing")
        << Window::ActivityListing
        << entryTop + QStringList{"txtActivityDate(0)", "txtActivityDate(1)", "txtUserName",
                                  "chkAllUsers",        "chkAllDates",        "cmdActivity(0)",
                                  "cmdActivity(3)",     "cmdActivity(5)",     "cmdActivity(7)",
                                  "cmdActivity(2)",     "cmdActivity(4)",     "cmdActivity(6)",
                                  "cmdActivity(1)",     "grdActivity"};
    // The panel covers the whole entry area: Tab goes round the panel alone,
    // the list editor and the contacts import first.
    QTest::addRow("settings panel, list editor, contacts") << Window::SettingsPanel
                                                           << QStringList{"optDefaults(1)",
                                                                          "grdDefaults2",
                                                                          "cmdImportHelp",
                                                                          "cmdImportContacts",
                                                                          "lstNewContacts",
                                                                          "cmdWriteContactsToFile",
                                                                          "cmd(2)",
                                                                          "txtDesktopLocation",
                                                                          "cmd(3)",
                                                                          "txtDeviceLocation",
                                                                          "txtUser",
                                                                          "txtUserID(1)",
                                                                          "txtUserID(2)",
                                                                          "cmd(0)",
                                                                          "cmdCloseActionFrame"};
    // The round does not end at cmdClose: it goes on through pp1 and cboZoom before it returns to
    // the first date box.
    QTest::addRow("report window criteria")
        << Window::ReportWindow << QStringList{"txtActivityDate(0)",
                                               "txtActivityDate(1)",
                                               "txtUserName",
                                               "txtReqBy",
                                               "cboReqBy",
                                               "txtAction",
                                               "cboAction",
                                               "txtUser1",
                                               "txtUser2",
                                               "txtReportTitle",
                                               "cmdPreview",
                                               "cmdClose",
                                               "pp1",
                                               "cboZoom"};
    QTest::addRow("graph window") << Window::GraphWindow
                                  << QStringList{"txtStart",   "txtStop",      "txtUserName",
                                                 "cboGraphBy", "cboChartType", "cmdGetData"};
    // The name is the one Qt gives the day grid inside its calendar widget. With a single stop,
    // the very first Tab has to leave the focus on the grid, so the calendar's other parts must
    // not be Tab stops.
    QTest::addRow("date picker") << Window::DatePicker << QStringList{"qt_calendar_calendarview"};
    QTest::addRow("handheld defaults") << Window::HandheldDefaults
                                       << QStringList{"cmdCopyFromDeskTopDefaults",
                                                      "Text1(0)",
                                                      "Text1(1)",
                                                      "Text1(2)",
                                                      "cmdSave",
                                                      "cmdSendDefaults",
                                                      "grdActions",
                                                      "grdRequester",
                                                      "grdQuick"};
    QTest::addRow("about window") << Window::About << QStringList{"cmdOK", "cmdSysInfo"};
    QTest::addRow("import calls") << Window::ImportCalls
                                  << QStringList{"grdPreview", "cmdImport", "cmdCancel"};
    QTest::addRow("wallpaper picture page")
        << Window::WallpaperPicturePage << QStringList{"lstProperties", "cmdBrowse", "cmdClear"};
}

void TestFocusOrder::tabFollowsTheReadingOrder()
{
    QFETCH(Window, window);
    QFETCH(QStringList, order);
    OpenedWindow opened(window);
    QWidget* shown = opened.shown;
    // Must come before any focus is set: QApplication::focusWidget() only reports a control in the
    // active window.
    QVERIFY(activated(shown));
    QWidget* first = nullptr;
    // findChildren() also returns hidden controls, which cannot take the focus, hence the
    // visibility check. The loop runs to its end, so the last visible match is used.
    for (QWidget* w : shown->findChildren<QWidget*>())
        if (w->isVisible() && nameOf(w) == order.first())
            first = w;
    // tabChain() uses the pointer at once, so a missing control has to stop the row here, with its
    // name as the message.
    QVERIFY2(first, qPrintable(order.first()));
    // Compared as text, so a failure shows the whole chain.
    const QString separator = QStringLiteral(" > ");
    QCOMPARE(tabChain(first).join(separator), order.join(separator));
}

// Each row pairs a window with one key; the key travels as an int and is turned back into a
// Qt::Key when pressed. What must close, and what else must hold afterwards, is decided in the
// test from the window and the key.
void TestFocusOrder::enterAndEscapeAnswer_data()
{
    QTest::addColumn<Window>("window");
    QTest::addColumn<int>("key");
    QTest::addRow("about window: Enter is OK") << Window::About << int(Qt::Key_Return);
    QTest::addRow("about window: Escape is OK") << Window::About << int(Qt::Key_Escape);
    QTest::addRow("date picker: Enter takes the day") << Window::DatePicker << int(Qt::Key_Return);
    QTest::addRow("date picker: Escape leaves the date")
        << Window::DatePicker << int(Qt::Key_Escape);
    // Enter and Escape both make the criteria disappear, so these two rows differ only in whether
    // the preview holds a document afterwards.
    QTest::addRow("report criteria: Enter is Preview")
        << Window::ReportWindow << int(Qt::Key_Return);
    QTest::addRow("report criteria: Escape is Close")
        << Window::ReportWindow << int(Qt::Key_Escape);
    QTest::addRow("settings panel: Escape is Close")
        << Window::SettingsPanel << int(Qt::Key_Escape);
    QTest::addRow("activity listing: Escape is Close")
        << Window::ActivityListing << int(Qt::Key_Escape);
    QTest::addRow("import calls: Escape is Cancel") << Window::ImportCalls << int(Qt::Key_Escape);
}

// The key, pressed in the window's first text box (or where the focus is),
// closes the window or panel; the date picker's Enter writes the day chosen
// with the arrow keys.
void TestFocusOrder::enterAndEscapeAnswer()
{
    QFETCH(Window, window);
    QFETCH(int, key);
    OpenedWindow opened(window);
    frmTickvale& main = opened.main;
    QWidget* shown = opened.shown;
    QVERIFY(activated(shown));
    // Becomes null if the widget is deleted on closing, so the wait below can tell a deleted
    // window from an open one without touching freed memory.
    QPointer<QWidget> closing = shown;
    // In these three rows only a panel closes and the window around it stays. The cast to frmPrint
    // holds because `shown` is that window in the ReportWindow row alone.
    if (window == Window::ReportWindow)
        closing = static_cast<reports::frmPrint*>(shown)->fraSelectData();
    else if (window == Window::SettingsPanel)
        closing = main.settings();
    else if (window == Window::ActivityListing)
        closing = main.activity();
    // Read before any key is pressed, to have the old date for the Escape row. The field must be a
    // line edit, as the cast result is used unchecked.
    auto* dateBox = qobject_cast<QLineEdit*>(main.entry()->field(2));
    const QString dateBefore = dateBox->text();
    // Takes the first box in the order of the child objects, which need not be the first on the
    // screen. Hidden, disabled and read-only boxes are passed over.
    for (QLineEdit* box : closing->findChildren<QLineEdit*>())
        if (box->isVisible() && box->isEnabled() && !box->isReadOnly()) {
            box->setFocus(Qt::TabFocusReason);
            break;
        }
    if (window == Window::DatePicker) {
        // Two weeks on, moved to with the arrow keys.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        // Each press moves one week: 15, 22, 29 December. The Escape row makes the same moves, so
        // it shows that a changed choice is dropped, not merely that nothing was chosen.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    }
    QVERIFY(QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    // Closing or deleting may need the event loop, so the condition is tried again until it holds
    // or times out. `closing` may be null from here on.
    QTRY_VERIFY(!closing || !closing->isVisible());
    // Enter gives 15 + 14 = 29 December, written by the program's own shownDate() so the test does
    // not fix a date format; Escape leaves the old text.
    if (window == Window::DatePicker)
        QCOMPARE(dateBox->text(),
                 key == Qt::Key_Return ? store::shownDate(kNow.date().addDays(14)) : dateBefore);
    // Preview must have made a document and Close must not, though both hid the panel.
    if (window == Window::ReportWindow)
        QCOMPARE(static_cast<reports::frmPrint*>(shown)->pp1()->hasDocument(),
                 key == Qt::Key_Return);
}

QTEST_MAIN(TestFocusOrder)
#include "tst_focusorder.moc"
