/*
 * Drives the main window's activity listing with simulated mouse and keyboard input and checks
 * what a person would then see, print, save or find in the store. Each test builds a Fixture, a
 * temporary store with five known calls, and then a Window on it, opens the listing through the
 * menu bar, and compares grid, entry area, event source and dialogs. Dialogs are scripted: answers
 * for file boxes are queued before the click that needs them, and what was shown is read back
 * afterwards. The clock, default locale, dialog handler and active-form name are process-wide, so
 * they are set anew before each test function.
 */
#include "dialogs/dialogs.h"
#include "main/ui/activitygrid.h"
#include "main/ui/activitylisting.h"
#include "main/ui/activitypanel.h"
#include "main/ui/criteriapanel.h"
#include "main/ui/dateboxes.h"
#include "main/ui/entryarea.h"
#include "main/ui/frmtickvale.h"
#include "main/ui/recordnavigator.h"
#include "main/ui/reportopener.h"
#include "reports/activeform.h"
#include "reports/printwindow/frmprint.h"
#include "reports/printwindow/pagepreview.h"
#include "reports/report/reportwriter.h"
#include "store/clock.h"
#include "store/datasource.h"
#include "store/schema.h"
#include "store/storecommand.h"
#include "tests/reports/pickerdriver.h"
#include "tests/spreadsheets/sheetreader.h"
#include "ui/twips.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace tv;
using namespace tv::ui;
using tv::test::clickDay;
using tv::test::whenPickerOpens;

namespace
{

// Every "today" in these tests is this pinned moment, and the fixture's rows are dated around it.
// The time matters too: a new blank call is expected to start at 14:05:09.
const QDateTime kNow(QDate(2026, 12, 15), QTime(14, 5, 9));
// Today as the date boxes write it under en_US, with dashes. The grid and the calendar picker
// write the same day with slashes, 12/15/2026, so this constant fits untouched boxes only.
const QString kToday = QStringLiteral("12-15-2026");

// A data folder whose profile user is alice, with a few calls around today.
struct Fixture {
    // Declared before paths because members are initialised in declaration order and paths is
    // built from dir.path(). The folder is deleted with the fixture, so a test declares its
    // Fixture before its Window and the window is destroyed first.
    QTemporaryDir dir;
    ProgramPaths paths{dir.path()};

    // Alice's 10:00 call goes in before her 09:00 one, so a listing in start order cannot be
    // mistaken for insertion order. Bob's call shares the day to show the filter by user, and the
    // two earlier calls show the filter by date.
    Fixture()
    {
        store::createMissingFiles(dir.path(), {QStringLiteral("alice")});
        addCall("alice", "2026-12-15", "10:00:00", "Printer setup");
        addCall("alice", "2026-12-15", "09:00:00", "Password reset");
        addCall("bob", "2026-12-15", "11:00:00", "Network check");
        addCall("alice", "2026-12-14", "08:30:00", "Advice by phone");
        addCall("alice", "2026-12-01", "16:00:00", "Software install");
    }
    // Writes straight to the store, past the window, so it has to run before the listing reads its
    // selection. The start also serves as the stop time, and every call gets 30 minutes at 60 an
    // hour, a charge of 30; the spreadsheet totals rest on these figures. Text is taken as
    // Latin-1.
    void addCall(const char* user, const char* date, const char* start, const char* task) const
    {
        store::runStoreCommand(
            paths.storePath(),
            QStringLiteral("insert into events (UserID, DateComplete, TimeStart, TimeStop, "
                           "TotalMinutes, Task, Hourly, Charge) values (?,?,?,?,30,?,60,30)"),
            {QString::fromLatin1(user), QString::fromLatin1(date), QString::fromLatin1(start),
             QString::fromLatin1(start), QString::fromLatin1(task)});
    }
    // Counts through a data source of its own, opened afresh on the store. The result is what has
    // really been written, not what the window's own source holds, which may include an added call
    // that is not yet stored.
    int storedCalls() const
    {
        store::DataSource calls(QStringLiteral("calls"));
        calls.setDatabasePath(paths.storePath());
        calls.setRecordSource(QStringLiteral("events"));
        calls.open();
        return calls.recordCount();
    }
};

// The main window as a person finds it after start-up.
struct Window {
    frmTickvale w;
    // Loads the window, starts a new entry, then waits until the window is exposed and activates
    // it, since the tests that follow send real clicks and keys and look at the focus widget.
    explicit Window(const Fixture& fx) : w(fx.paths)
    {
        w.load();
        w.subStartNewEntry();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.activateWindow();
    }
    ActivityPanel* panel() const { return w.activity(); }
    QTableView* grid() const { return w.activity()->grid(); }

    // Goes through the menu bar by mouse, at the centre of the entry's rectangle, rather than
    // triggering the action, so the test covers the path a person takes.
    void clickViewActivity()
    {
        QMenuBar* bar = w.menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->actionGeometry(w.menus().mnuActivity).center());
    }
    void clickCommand(int index) { QTest::mouseClick(panel()->command(index), Qt::LeftButton); }
    // Takes a row of the grid as shown, which after a click on a column head is not the call's
    // position in the event source. The scroll comes first because visualRect is in viewport
    // coordinates, and a row out of view would give a point outside the viewport.
    void clickRow(int row)
    {
        const QModelIndex at = grid()->model()->index(row, 1);
        grid()->scrollTo(at);
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, grid()->visualRect(at).center());
    }
    // Aims at the middle of the section, away from its edges, where a press would start a column
    // resize instead of a sort. The position is relative to the header's viewport, so it takes
    // horizontal scrolling into account.
    void clickHead(int column)
    {
        QHeaderView* heads = grid()->horizontalHeader();
        const int x = heads->sectionViewportPosition(column) + heads->sectionSize(column) / 2;
        QTest::mouseClick(heads->viewport(), Qt::LeftButton, {}, QPoint(x, heads->height() / 2));
    }
    // Selects the old text so that the keys replace it. With an empty string no key is sent and
    // the old text stays, merely selected; callers who want an empty box press Backspace or Delete
    // afterwards.
    void type(QLineEdit* box, const QString& text)
    {
        QTest::mouseClick(box, Qt::LeftButton);
        box->selectAll();
        QTest::keyClicks(box, text);
    }
    // What the grid shows in a column, top to bottom.
    QStringList shown(int column) const
    {
        QStringList texts;
        for (int r = 0; r < grid()->model()->rowCount(); ++r)
            texts << grid()->model()->index(r, column).data().toString();
        return texts;
    }
    // Looks the name up in the event source and uses the result as a grid column too, which holds
    // as long as the grid shows the source's fields in the same order.
    int column(const char* name) const { return w.events()->fieldIndex(QString::fromLatin1(name)); }
    // Finds a navigator button by its tool tip, compared in full, or returns null when there is
    // none with that text.
    QToolButton* navigator(const char* tip) const
    {
        for (QToolButton* b : w.findChildren<QToolButton*>())
            if (b->toolTip() == QString::fromLatin1(tip))
                return b;
        return nullptr;
    }
    // Numbers the four date boxes 0 and 1 for the listing's from and to, 2 and 3 for the criteria
    // panel's. DateBoxes::activeFormName takes the same numbers, so the two must stay in step.
    QLineEdit* dateBox(int index) const
    {
        return index < 2 ? (index == 0 ? panel()->fromDate() : panel()->toDate())
                         : (index == 2 ? w.criteria()->fromDate() : w.criteria()->toDate());
    }
};

} // namespace

// Qt Test runs each private slot as a test and calls a slot of the same name ending in _data first
// to get its rows. The test body, together with init and cleanup, then runs once for each row.
class TestActivityListing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Must run before a test builds its window, because opening the listing takes today from the
    // clock and writes dates by the default locale. The active-form name and the dialog record
    // outlive a test, so both are emptied here. Tests on another locale set it themselves after
    // this.
    void init()
    {
        store::pinClock(kNow);
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        reports::strActiveForm().clear();
        setDialogs(&m_dialogs);
        m_dialogs.clear();
    }
    // Detaches the scripted dialogs, which belong to this object, and puts the default locale back
    // to C.
    void cleanup()
    {
        setDialogs(nullptr);
        QLocale::setDefault(QLocale::c());
    }

    void freshOpeningListsTodaysCallsOfTheUser_data();
    void freshOpeningListsTodaysCallsOfTheUser();
    void secondOpeningKeepsTheTypedRange();
    void editAndDeleteNeedACall_data();
    void editAndDeleteNeedACall();
    void gridAndNavigatorMoveTogether();
    void editLeavesTheWindowOnTheChosenCall();
    void deleteRemovesTheChosenCall();
    void closeLeavesANewBlankCall();
    void printExportAndSendRunTheirCommands();
    void spreadsheetHoldsTheListedCallsTyped();
    void headSortsTheGridNotTheSelection();
    void headOfAHugeListingSaysWhyItDoesNotSort();
    void ctrlEndReachesTheLastCallOfTheSelection();
    void lastStaysReachableWhileTheListingShows();
    void nameOutsideTheIndexOrderListsAsPeopleReadIt_data();
    void nameOutsideTheIndexOrderListsAsPeopleReadIt();
    void badDateIsReportedOnce();
    void pickerFillsTheDoubleClickedBox_data();
    void pickerFillsTheDoubleClickedBox();
    void pickerForTheMainWindowWhileAnotherWindowIsActive();
    void keyboardOpensThePickerAndChoosesADay();
    void printFollowsTheOrderShown();
    void listingButtonsOwnTheirLetters();
    void columnsFitEveryRow();
    void longUserNameShowsItsStart();

private:
    // Shared by all tests and registered through its address, so it has to live as long as the
    // handler is set; init empties it between tests.
    ScriptedDialogs m_dialogs;
};

// For each locale, the date in the boxes, the start times and dates in the grid, and the text the
// picker leaves differ. In en_US the box says 12-15-2026 while the grid says 12/15/2026; in the
// day-first rows both use dashes, 15-12-2026.
void TestActivityListing::freshOpeningListsTodaysCallsOfTheUser_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("today");
    QTest::addColumn<QStringList>("starts");
    QTest::addColumn<QString>("shownDate");
    QTest::addColumn<QString>("picked");
    QTest::newRow("month first (en_US)")
        << "en_US"
        << "12-15-2026" << QStringList{"9:00:00 AM", "10:00:00 AM"} << "12/15/2026"
        << "12/14/2026";
    QTest::newRow("day first (en_GB)")
        << "en_GB"
        << "15-12-2026" << QStringList{"09:00:00", "10:00:00"} << "15-12-2026"
        << "14-12-2026";
    QTest::newRow("day first (de_DE)")
        << "de_DE"
        << "15-12-2026" << QStringList{"09:00:00", "10:00:00"} << "15-12-2026"
        << "14-12-2026";
}

// Opens the listing for the first time and checks its defaults: today in both boxes, the profile
// user, that user's calls by start time, and the panel's place. It ends with a date picked in the
// calendar, to prove that the listing can read the text the picker writes.
void TestActivityListing::freshOpeningListsTodaysCallsOfTheUser()
{
    QFETCH(QString, locale);
    QFETCH(QString, today);
    QFETCH(QStringList, starts);
    QFETCH(QString, shownDate);
    QFETCH(QString, picked);
    // Replaces the en_US default from init, and has to come before the window is built so that the
    // window takes its formats from this locale.
    QLocale::setDefault(QLocale(locale));
    Fixture fx;
    Window win(fx);
    QVERIFY(!win.panel()->isVisible());
    win.clickViewActivity();
    QVERIFY(win.panel()->isVisible());
    QCOMPARE(win.panel()->fromDate()->text(), today);
    QCOMPARE(win.panel()->toDate()->text(), today);
    QCOMPARE(win.panel()->txtUserName()->text(), QStringLiteral("alice"));
    // Today's calls of alice, by user, date and start.
    QCOMPARE(win.shown(win.column("TimeStart")), starts);
    QCOMPARE(win.shown(win.column("DateComplete")), (QStringList{shownDate, shownDate}));
    QCOMPARE(win.grid()->model()->headerData(win.column("ReqBy"), Qt::Horizontal),
             QVariant(QStringLiteral("Req By")));
    // The entry grid is disabled while the listing shows; closing or editing enables it again, as
    // other tests check.
    QVERIFY(!win.w.entry()->grdTime()->isEnabled());
    // Focus may arrive only after events have been processed, so this check retries instead of
    // comparing once.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(win.grid()));
    // Placed under the entry area, across the window.
    QCOMPARE(twips::fromPixels(win.panel()->y()), 3000);
    QCOMPARE(win.panel()->x(), 0);
    // The expected width makes the same trip as the panel's: frame width to twips, less 100, and
    // back to pixels. Comparing in pixels directly could miss by the rounding.
    QCOMPARE(win.panel()->width(),
             twips::toPixels(twips::fromPixels(win.w.frameGeometry().width()) - 100));

    // A from-date picked in the calendar reads back: yesterday joins the listing.
    whenPickerOpens([](reports::frmCalendar* p) { clickDay(p, 14); });
    // The callback was set up before this double-click because the picker opens and closes within
    // it: the very next line already reads the picked text.
    QTest::mouseDClick(win.panel()->fromDate(), Qt::LeftButton);
    QCOMPARE(win.panel()->fromDate()->text(), picked);
    win.clickCommand(0);
    // Alice's two calls of the 15th and her 08:30 call of the 14th make three. Had the refresh
    // misread the picked text, for example by swapping day and month, the count would differ.
    QCOMPARE(win.grid()->model()->rowCount(), 3);
    QVERIFY(m_dialogs.shown().empty());
}

// Fills one box and empties the other before closing, to show that a later opening replaces empty
// boxes only.
void TestActivityListing::secondOpeningKeepsTheTypedRange()
{
    Fixture fx;
    Window win(fx);
    win.clickViewActivity();
    win.type(win.panel()->fromDate(), QStringLiteral("12-01-2026"));
    win.panel()->toDate()->clear();
    win.clickCommand(1); // Close
    win.clickViewActivity();
    // The typed date stays; only the empty box takes today.
    QCOMPARE(win.panel()->fromDate()->text(), QStringLiteral("12-01-2026"));
    QCOMPARE(win.panel()->toDate()->text(), kToday);
    // From 1 to 15 December alice has four calls: one on the 1st, one on the 14th and two on the
    // 15th. Bob's stays out, so the user box has kept its name as well.
    QCOMPARE(win.grid()->model()->rowCount(), 4);
}

// The number is the index of the command button, 3 for Edit and 4 for Delete. The two messages
// differ in their ending: only the one for Delete has a full stop.
void TestActivityListing::editAndDeleteNeedACall_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("message");
    QTest::newRow("edit") << 3 << "You must select data before you can edit";
    QTest::newRow("delete") << 4 << "You must select data before you can delete.";
}

// Lists a user without calls, so that no call is current, and then presses the command. It has to
// give its message, keep the listing open and leave all five stored calls alone.
void TestActivityListing::editAndDeleteNeedACall()
{
    QFETCH(int, command);
    QFETCH(QString, message);
    Fixture fx;
    Window win(fx);
    win.clickViewActivity();
    win.type(win.panel()->txtUserName(), QStringLiteral("zed"));
    win.clickCommand(0); // Refresh
    QCOMPARE(win.grid()->model()->rowCount(), 0);
    win.clickCommand(command);
    QCOMPARE(m_dialogs.messageTexts(), QStringList{message});
    QCOMPARE(m_dialogs.shown().back().message.title, QStringLiteral("Error"));
    QVERIFY(win.panel()->isVisible());
    QCOMPARE(fx.storedCalls(), 5);
}

// Checks both directions: a click in the grid moves the event source and fills the entry, and the
// navigator's button moves the grid's current row.
void TestActivityListing::gridAndNavigatorMoveTogether()
{
    Fixture fx;
    Window win(fx);
    win.clickViewActivity();
    win.clickRow(1);
    QCOMPARE(win.w.events()->position(), 1);
    // The entry shows times in 24-hour form with two digits, unlike the grid, which under en_US
    // shows 10:00:00 AM. Row 1 is the 10:00 call because rows run by start time.
    QCOMPARE(win.w.entry()->text(3), QStringLiteral("10:00:00"));
    QCOMPARE(win.w.entry()->cboAction()->currentText(), QStringLiteral("Printer setup"));
    QTest::mouseClick(win.navigator("Previous call"), Qt::LeftButton);
    QCOMPARE(win.grid()->currentIndex().row(), 0);
    QCOMPARE(win.w.entry()->text(3), QStringLiteral("09:00:00"));
}

// Edit closes the listing without a question and leaves the source on the clicked row, so the
// entry holds that call and can be typed in again.
void TestActivityListing::editLeavesTheWindowOnTheChosenCall()
{
    Fixture fx;
    Window win(fx);
    win.clickViewActivity();
    win.clickRow(1);
    win.clickCommand(3);
    QVERIFY(!win.panel()->isVisible());
    QVERIFY(win.w.entry()->grdTime()->isEnabled());
    QCOMPARE(win.w.entry()->text(1), QStringLiteral("Printer setup"));
    QCOMPARE(win.w.events()->position(), 1);
    QVERIFY(m_dialogs.shown().empty());
}

// After the question is answered, the call must be gone from the store, from five to four, and
// from the grid, where of alice's two calls today the 09:00 one is left.
void TestActivityListing::deleteRemovesTheChosenCall()
{
    Fixture fx;
    Window win(fx);
    win.clickViewActivity();
    win.clickRow(1);
    win.clickCommand(4);
    // The one box is the question before the call goes.
    QCOMPARE(m_dialogs.shown().size(), size_t(1));
    QVERIFY(m_dialogs.shown().front().message.text.startsWith(QLatin1String("Delete call ")));
    QCOMPARE(fx.storedCalls(), 4);
    QCOMPARE(win.shown(win.column("Task")), QStringList{QStringLiteral("Password reset")});
    QVERIFY(win.panel()->isVisible());
}

// Browsing in the listing must not leave the chosen call in the entry on Close. The window goes to
// a newly added call instead, filled with the user, today and the present time, and writes nothing
// to the store.
void TestActivityListing::closeLeavesANewBlankCall()
{
    Fixture fx;
    Window win(fx);
    win.clickViewActivity();
    win.clickRow(1); // only browsed
    win.clickCommand(1);
    QVERIFY(!win.panel()->isVisible());
    QVERIFY(win.w.entry()->grdTime()->isEnabled());
    store::DataSource* events = win.w.events();
    QVERIFY(events->isAdded(events->position()));
    // The two listed calls plus the added one, which exists in the source only: the store still
    // counts five at the end of the test.
    QCOMPARE(events->recordCount(), 3);
    // One text per entry field in field order: 0 is the user, 2 the date, 3 the start time. The
    // list must have at least EntryArea::kFieldCount entries, since at() does not allow an index
    // past the end; a new field needs a new entry here.
    const QStringList expected = {QStringLiteral("alice"),
                                  {},
                                  kToday,
                                  QStringLiteral("14:05:09"),
                                  {},
                                  {},
                                  {},
                                  {},
                                  {},
                                  {},
                                  {},
                                  {},
                                  {}};
    for (int i = 0; i < EntryArea::kFieldCount; ++i)
        QCOMPARE(win.w.entry()->text(i), expected.at(i));
    QTRY_COMPARE(QApplication::focusWidget(), win.w.entry()->field(0));
    QCOMPARE(fx.storedCalls(), 5); // nothing written
}

// Presses the three buttons and records which command ran, to show that each button is wired to
// its own command and runs it once. The last one throws, to show what the listing does with an
// exception.
void TestActivityListing::printExportAndSendRunTheirCommands()
{
    Fixture fx;
    Window win(fx);
    win.clickViewActivity();
    // The window plugs in its own commands; these stand in for them.
    QStringList ran;
    // The commands capture the local list by reference, so they may be called only while this test
    // runs; win is destroyed before the list goes out of use by any click.
    ActivityListing* listing = win.w.activityListing();
    listing->setPrintCommand([&] { ran << QStringLiteral("print"); });
    listing->setExportTaskCommand([&] { ran << QStringLiteral("export"); });
    listing->setSendTasksCommand([&] {
        ran << QStringLiteral("send");
        throw std::runtime_error("no handheld");
    });
    // Command 2 is Print, 5 the task export and 6 the sending of tasks. Sending comes last, and it
    // records itself before it throws, so the order below includes it.
    for (int i : {2, 5, 6})
        win.clickCommand(i);
    QCOMPARE(ran, (QStringList{QStringLiteral("print"), QStringLiteral("export"),
                               QStringLiteral("send")}));
    // A failure that escapes a command is shown once.
    QCOMPARE(m_dialogs.messageTexts(), QStringList{QStringLiteral("Data error no handheld")});
    QVERIFY(win.panel()->isVisible());
}

// The listing's Spreadsheet button saves the listed calls with typed cells;
// the report window's menu saves the same selection. What a person does next:
// lists every user and saves over the file, then tries a folder that is gone.
void TestActivityListing::spreadsheetHoldsTheListedCallsTyped()
{
    Fixture fx;
    Window win(fx);
    win.clickViewActivity();
    QTRY_COMPARE(win.grid()->model()->rowCount(), 2);
    const QString path = fx.dir.filePath(QStringLiteral("december"));
    // The queued answer has no extension, and the file is looked for as december.xlsx, so the
    // command has to add it. The answer must be queued before the click, because the file box
    // takes it during the click.
    m_dialogs.pushFile(path);
    win.clickCommand(ActivityPanel::kSpreadsheetCommand);
    QVERIFY(m_dialogs.messageTexts().isEmpty());
    const auto& request = m_dialogs.shown().back().request;
    QCOMPARE(request.title, QStringLiteral("Save as Spreadsheet"));
    QVERIFY(request.save);
    QVERIFY(QFileInfo(request.folder).isDir());
    const QString file = path + QStringLiteral(".xlsx");
    QVERIFY(QFile::exists(file));
    // Reading a sheet back needs a Python package, and without it the rest is skipped. The later
    // calls dereference the result of readSheet without asking again because they run only after
    // this check.
    const std::optional<QJsonArray> sheet = readSheet(file);
    if (!sheet)
        QSKIP("python3-openpyxl is not installed");
    QCOMPARE(sheet->size(), 4); // the header, two calls, the total
    // A cell is an object with its value under "v" and its kind under "t": "d" marks a date and
    // "n" a number. Checking the kind shows that the values were not saved as mere text.
    const auto cell = [&](int row, int column) { return sheet->at(row)[column].toObject(); };
    // Finds a column by its heading in row 0, so the checks do not depend on the order of the
    // columns; -1 means that there is no such heading.
    const auto head = [&](const char* name) {
        for (int c = 0; c < sheet->at(0).toArray().size(); ++c)
            if (cell(0, c)[QStringLiteral("v")].toString() == QLatin1String(name))
                return c;
        return -1;
    };
    QCOMPARE(cell(1, head("Task"))[QStringLiteral("v")].toString(),
             QStringLiteral("Password reset"));
    QCOMPARE(cell(2, head("Task"))[QStringLiteral("v")].toString(),
             QStringLiteral("Printer setup"));
    QCOMPARE(cell(1, head("Date"))[QStringLiteral("t")].toString(), QStringLiteral("d"));
    QCOMPARE(cell(1, head("Date"))[QStringLiteral("v")].toString(),
             QStringLiteral("2026-12-15T00:00:00"));
    QCOMPARE(cell(1, head("Start"))[QStringLiteral("v")].toString(), QStringLiteral("09:00:00"));
    QCOMPARE(cell(1, head("Minutes"))[QStringLiteral("t")].toString(), QStringLiteral("n"));
    QCOMPARE(cell(1, head("Charge"))[QStringLiteral("v")].toDouble(), 30.0);
    QCOMPARE(cell(3, 0)[QStringLiteral("v")].toString(), QStringLiteral("Total"));
    // Two calls of 30 minutes and a charge of 30 each, so the total row holds 60 in both columns.
    QCOMPARE(cell(3, head("Minutes"))[QStringLiteral("v")].toInt(), 60);
    QCOMPARE(cell(3, head("Charge"))[QStringLiteral("v")].toDouble(), 60.0);

    // Every user's calls of today, saved over the same file.
    win.type(win.panel()->txtUserName(), QString());
    QTest::keyClick(win.panel()->txtUserName(), Qt::Key_Backspace);
    win.clickCommand(0);
    QTRY_COMPARE(win.grid()->model()->rowCount(), 3);
    m_dialogs.pushFile(file);
    win.clickCommand(ActivityPanel::kSpreadsheetCommand);
    // The header, three calls and the total. A size of 5 after the earlier 4 shows that the file
    // was overwritten and not left as it was.
    QCOMPARE(readSheet(file)->size(), 5);
    // A folder that is gone: said once, the file there before is kept.
    m_dialogs.pushFile(fx.dir.filePath(QStringLiteral("gone/december.xlsx")));
    win.clickCommand(ActivityPanel::kSpreadsheetCommand);
    // The earlier saves gave no message, so this one message belongs to the failed save alone.
    QCOMPARE(m_dialogs.messageTexts().size(), 1);
    QVERIFY2(m_dialogs.messageTexts().first().startsWith(QStringLiteral("Cannot write")),
             qPrintable(m_dialogs.messageTexts().first()));
    QVERIFY(win.panel()->isVisible());

    // The report window saves the selection it reports.
    win.clickCommand(2);
    reports::frmPrint* report = win.w.reports()->window();
    QVERIFY(report);
    QVERIFY(QTest::qWaitForWindowExposed(report));
    const QString fromReport = fx.dir.filePath(QStringLiteral("report.xlsx"));
    m_dialogs.pushFile(fromReport);
    QMenuBar* bar = report->menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {},
                      bar->actionGeometry(report->createSpreadsheetAction()).center());
    // The file may appear after the click has returned, so its existence is awaited before it is
    // read.
    QTRY_VERIFY(QFile::exists(fromReport));
    // Compares the two files cell by cell as read back, heading and total included. Both must hold
    // the three calls of today that the grid listed.
    QCOMPARE(readSheet(fromReport), readSheet(file));
    report->close();
}

// Clicks on one head go through three states: ascending, descending, and back to the selection's
// order. Sorting rearranges the grid alone, so a row of the grid and a position in the source stop
// being the same number, and a click has to be translated between them.
void TestActivityListing::headSortsTheGridNotTheSelection()
{
    Fixture fx;
    Window win(fx);
    win.clickViewActivity();
    // Every user's calls of today.
    win.type(win.panel()->txtUserName(), QString());
    QTest::keyClick(win.panel()->txtUserName(), Qt::Key_Backspace);
    win.clickCommand(0);
    const int task = win.column("Task");
    // By user, then start: alice at 09:00 and 10:00, then bob at 11:00.
    const QStringList selectionOrder = {QStringLiteral("Password reset"),
                                        QStringLiteral("Printer setup"),
                                        QStringLiteral("Network check")};
    QCOMPARE(win.shown(task), selectionOrder);
    win.clickHead(task);
    QCOMPARE(win.shown(task),
             (QStringList{QStringLiteral("Network check"), QStringLiteral("Password reset"),
                          QStringLiteral("Printer setup")}));
    // The selection keeps its order, and a row clicked is still its call.
    QCOMPARE(win.w.events()->value(0, task).toString(), selectionOrder.first());
    // Row 0 now shows Network check, which is bob's and stands at position 2 in the selection.
    // Taking the row number for the position would put alice's Password reset in the entry.
    win.clickRow(0);
    QCOMPARE(win.w.entry()->text(0), QStringLiteral("bob"));
    win.clickHead(task);
    QCOMPARE(win.shown(task).first(), QStringLiteral("Printer setup"));
    win.clickHead(task);
    QCOMPARE(win.shown(task), selectionOrder);
    QCOMPARE(win.w.entry()->text(0), QStringLiteral("bob")); // still on the chosen call
}

// One call more than the sort allows. The click must be answered with a message, leave the rows as
// they were and show no sort arrow, since an arrow would claim an order that the grid does not
// have.
void TestActivityListing::headOfAHugeListingSaysWhyItDoesNotSort()
{
    Fixture fx;
    // Writes 10,001 calls in a single statement. Their tasks run from Task 9999 down to Task -1,
    // against the ascending order, so that a sort carried out after all would bring another call
    // to the first row.
    store::runStoreCommand(
        fx.paths.storePath(),
        QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < "
                       "10001) insert into events (UserID, DateComplete, TimeStart, Task) select "
                       "'carl', '2026-12-15', '12:00:00', 'Task ' || (10000 - i) from n"));
    Window win(fx);
    win.clickViewActivity();
    win.type(win.panel()->txtUserName(), QStringLiteral("carl"));
    win.clickCommand(0);
    const int task = win.column("Task");
    const QString first = win.grid()->model()->index(0, task).data().toString();
    win.clickHead(task);
    // The numbers in the text carry en_US separators, from the locale that init sets.
    QCOMPARE(
        m_dialogs.messageTexts(),
        QStringList{QStringLiteral("The listing holds 10,001 calls; its columns sort up to "
                                   "10,000 calls.\n\nNarrow the dates or the user to sort it.")});
    QCOMPARE(win.grid()->model()->index(0, task).data().toString(), first);
    QVERIFY(!win.grid()->horizontalHeader()->isSortIndicatorShown());
}

// An All Dates listing of 5,005 calls, many more than the rows read ahead:
// the scroll bar spans all of them from the start, Ctrl+End goes to the last
// call at once and shows it in the entry, reading only the rows in view, and
// the next Up the call before it; Ctrl+Home goes back to the first.
void TestActivityListing::ctrlEndReachesTheLastCallOfTheSelection()
{
    Fixture fx;
    // For i from 0 to 4999, ten calls a day one minute apart: Task 4999 falls 499 days after the
    // first, at 09:09. Tasks therefore rise with date and start, and carl comes after alice and
    // bob, so the last row of the listing is Task 4999.
    store::runStoreCommand(
        fx.paths.storePath(),
        QStringLiteral("with recursive n(i) as (select 0 union all select i + 1 from n where i < "
                       "4999) insert into events (UserID, DateComplete, TimeStart, Task) select "
                       "'carl', date('2020-01-01', '+' || (i / 10) || ' days'), "
                       "time('09:00:00', '+' || (i % 10) || ' minutes'), 'Task ' || i from n"));
    Window win(fx);
    // A fixed size keeps the number of rows in view small against the selection, which the checks
    // on the scroll range and on unread rows need.
    win.w.resize(900, 700);
    win.clickViewActivity();
    win.type(win.panel()->txtUserName(), QString());
    QTest::keyClick(win.panel()->txtUserName(), Qt::Key_Delete);
    QTest::mouseClick(win.panel()->chkAllDates(), Qt::LeftButton);
    win.clickCommand(0);
    // The 5,000 new calls and the fixture's five. The count is complete at once, although most
    // rows have not been read.
    QCOMPARE(win.grid()->model()->rowCount(), 5005);
    QScrollBar* bar = win.grid()->verticalScrollBar();
    // The maximum is compared with a number of rows, so it counts rows that can be scrolled past:
    // 5,005 less those that fit in view.
    QVERIFY(bar->maximum() > 4900);
    // Opening read the rows in view, not the selection.
    QVERIFY(!win.w.events()->isRowRead(2500));

    // Makes the first row current and gives the grid the keyboard before Ctrl+End is sent.
    win.clickRow(0);
    QTest::keyClick(win.grid(), Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(win.grid()->currentIndex().row(), 5004);
    QCOMPARE(bar->value(), bar->maximum());
    QCOMPARE(win.w.events()->position(), 5004);
    QCOMPARE(win.w.entry()->text(1), QStringLiteral("Task 4999"));
    // Row 2500 lies far from both ends, so finding it unread shows that the jump did not read its
    // way through the selection.
    QVERIFY(!win.w.events()->isRowRead(2500));
    QTest::keyClick(win.grid(), Qt::Key_Up);
    QCOMPARE(win.w.events()->position(), 5003);
    QCOMPARE(win.w.entry()->text(1), QStringLiteral("Task 4998"));
    QTest::keyClick(win.grid(), Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(win.w.events()->position(), 0);
    QCOMPARE(bar->value(), 0);
}

// The listing lies over the navigator's place; while it shows, the navigator
// sits on it below its grid, in view, covering no row and not covered. Last there goes to the last
// call, and the grid with it; closed, the navigator is back at its place.
void TestActivityListing::lastStaysReachableWhileTheListingShows()
{
    Fixture fx;
    // Eighty calls a minute apart from 08:00, the last at 09:19. With the fixture's two the
    // listing has 82 rows, and the 10:00 Printer setup stays the last of them.
    for (int i = 0; i < 80; ++i) {
        // The byte arrays are named variables because addCall takes bare pointers into them, which
        // must stay valid until the call returns.
        const QByteArray start =
            QTime(8, 0).addSecs(i * 60).toString(QStringLiteral("HH:mm:ss")).toLatin1();
        const QByteArray task = "Task " + QByteArray::number(i);
        fx.addCall("alice", "2026-12-15", start.constData(), task.constData());
    }
    Window win(fx);
    win.w.resize(900, 700);
    QWidget* navigator = win.w.entry()->navigator();
    // Taken before the listing opens, to compare with the navigator's place after it closes.
    const QPoint home = navigator->pos();
    win.clickViewActivity();
    QToolButton* last = nullptr;
    for (QToolButton* b : navigator->findChildren<QToolButton*>())
        if (b->toolTip() == QStringLiteral("Last call"))
            last = b;
    QVERIFY(last);
    QVERIFY(last->isVisible());
    const QPoint centre = last->mapTo(&win.w, last->rect().center());
    QVERIFY(win.w.rect().contains(centre));
    // childAt gives the topmost visible child at a point, so getting the button itself proves that
    // nothing lies over its centre. isVisible alone would be true for a covered button as well.
    QCOMPARE(win.w.childAt(centre), static_cast<QWidget*>(last));
    // Both rectangles are mapped to window coordinates first, since grid and navigator need not
    // share a parent and their own positions could not be compared.
    const QRect grid(win.grid()->mapTo(&win.w, QPoint(0, 0)), win.grid()->size());
    QVERIFY(!grid.intersects(QRect(navigator->mapTo(&win.w, QPoint(0, 0)), navigator->size())));

    win.clickRow(0);
    QTest::mouseClick(last, Qt::LeftButton);
    const int lastRow = win.grid()->model()->rowCount() - 1;
    QTRY_COMPARE(win.w.events()->position(), lastRow);
    QCOMPARE(win.grid()->currentIndex().row(), lastRow);
    QCOMPARE(win.w.entry()->text(1),
             win.grid()->model()->index(lastRow, win.column("Task")).data().toString());

    win.clickCommand(1);
    QTRY_VERIFY(!win.w.activity()->isVisible());
    QCOMPARE(navigator->pos(), home);
}

void TestActivityListing::nameOutsideTheIndexOrderListsAsPeopleReadIt_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("en_US: É among the E's") << QStringLiteral("en_US");
    QTest::newRow("en_GB: É among the E's") << QStringLiteral("en_GB");
    QTest::newRow("de_DE: É among the E's") << QStringLiteral("de_DE");
}

// "Émilie" sorts after "Zed" in the store's index, before it for people. An
// All Dates listing longer than the rows read ahead lists every user's calls
// in reading order, by date and start; Last reaches Zed's last call, and the
// person's next Previous the call before it.
void TestActivityListing::nameOutsideTheIndexOrderListsAsPeopleReadIt()
{
    QFETCH(QString, locale);
    QLocale::setDefault(QLocale(locale));
    Fixture fx;
    // Spreads 2,100 calls over three users by i % 3, one call per user and day, with dates running
    // against the insertion order. Integer division gives i = 0 to 2 the day offset 699 and i = 3
    // to 5 the offset 698, so Zed's last call is Task 0 and the one before it Task 3.
    store::runStoreCommand(
        fx.paths.storePath(),
        QStringLiteral("with recursive n(i) as (select 0 union all select i + 1 from n where i < "
                       "2099) insert into events (UserID, DateComplete, TimeStart, Task) select "
                       "case i % 3 when 0 then 'Zed' when 1 then 'Émilie' else 'carl' end, "
                       "date('2020-01-01', '+' || ((2099 - i) / 3) || ' days'), "
                       "printf('%02d:00:00', 8 + i % 5), 'Task ' || i from n"));
    Window win(fx);
    win.clickViewActivity();
    win.type(win.panel()->txtUserName(), QString());
    QTest::keyClick(win.panel()->txtUserName(), Qt::Key_Delete);
    QTest::mouseClick(win.panel()->chkAllDates(), Qt::LeftButton);
    QVERIFY(win.panel()->chkAllDates()->isChecked());
    win.clickCommand(0);

    QAbstractItemModel* model = win.grid()->model();
    // Fetches until the model has no more to give, so that the loop below goes over the whole
    // selection and not just its beginning.
    while (model->canFetchMore({}))
        model->fetchMore({});
    // The 2,100 generated calls and the five of the fixture.
    QCOMPARE(model->rowCount(), 2105);
    const int user = win.column("UserID"), date = win.column("DateComplete");
    QStringList users;
    // Adds a name whenever it differs from the row above, so a user whose calls are split into two
    // runs would appear twice and fail the comparison below. Within a run each date is checked
    // against the one before it.
    for (int r = 0; r < model->rowCount(); ++r) {
        const QString name = model->index(r, user).data().toString();
        if (users.isEmpty() || users.last() != name)
            users << name;
        else
            QVERIFY2(win.w.events()->value(r - 1, date).toString() <=
                         win.w.events()->value(r, date).toString(),
                     qPrintable(QStringLiteral("row %1").arg(r)));
    }
    QCOMPARE(users, (QStringList{"alice", "bob", "carl", "Émilie", "Zed"}));

    QTest::mouseClick(win.navigator("Last call"), Qt::LeftButton);
    QCOMPARE(win.w.events()->position(), 2104);
    QCOMPARE(win.w.entry()->text(0), QStringLiteral("Zed"));
    QCOMPARE(win.w.entry()->text(1), QStringLiteral("Task 0"));
    QTest::mouseClick(win.navigator("Previous call"), Qt::LeftButton);
    QCOMPARE(win.w.events()->position(), 2103);
    QCOMPARE(win.w.entry()->text(1), QStringLiteral("Task 3"));
}

// Month 13 and day 45 cannot be read as a date in either order. The refresh has to report this in
// one box, not one for each step that fails, and leave the grid showing.
void TestActivityListing::badDateIsReportedOnce()
{
    Fixture fx;
    Window win(fx);
    win.clickViewActivity();
    win.type(win.panel()->fromDate(), QStringLiteral("13-45-2026"));
    win.clickCommand(0);
    QCOMPARE(m_dialogs.shown().size(), size_t(1));
    QVERIFY(m_dialogs.messageTexts().first().startsWith(QStringLiteral("Data error ")));
    QCOMPARE(m_dialogs.shown().front().message.title, QStringLiteral("Error"));
    QVERIFY(win.grid()->isVisibleTo(win.panel()));
}

// The box numbers are those of Window::dateBox. The criteria panel's picker is moved up near the
// bottom of the screen; the listing's picker stays beside its box even there.
void TestActivityListing::pickerFillsTheDoubleClickedBox_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<bool>("movedUp");
    QTest::newRow("listing from-date never moved") << 0 << false;
    QTest::newRow("listing to-date never moved") << 1 << false;
    QTest::newRow("criteria from-date moved up") << 2 << true;
    QTest::newRow("criteria to-date moved up") << 3 << true;
}

// Opens the picker from each date box in turn and checks three things: that the picked day lands
// in that box and no other, that the active-form name identifies the box, and where the picker was
// placed.
void TestActivityListing::pickerFillsTheDoubleClickedBox()
{
    QFETCH(int, box);
    QFETCH(bool, movedUp);
    Fixture fx;
    Window win(fx);
    // The window lies low on the screen, so each box is near its bottom.
    win.w.setWindowState(Qt::WindowNoState);
    win.w.setGeometry(QRect(QPoint(0, 360), win.w.minimumSizeHint()));
    win.clickViewActivity();
    QLineEdit* target = win.dateBox(box);
    QPoint at;
    int height = 0;
    QString activeForm;
    // Position, height and active form are noted while the picker is open, before the click on day
    // 20 closes it.
    whenPickerOpens([&](reports::frmCalendar* p) {
        at = p->pos();
        height = p->height();
        activeForm = reports::strActiveForm();
        clickDay(p, 20);
    });
    QTest::mouseDClick(target, Qt::LeftButton);
    QCOMPARE(activeForm, DateBoxes::activeFormName(box));
    QCOMPARE(target->text(), QStringLiteral("12/20/2026"));
    for (int other = 0; other < 4; ++other)
        if (other != box)
            QCOMPARE(win.dateBox(other)->text(), kToday);
    // Beside the box, 500 twips below its top; near the bottom of the screen
    // the criteria boxes' picker ends 1000 twips above it.
    const QPoint corner = target->mapToGlobal(QPoint(0, 0));
    // The expected x goes through twips and back, as the picker's own placement does, so both
    // round alike.
    QCOMPARE(at.x(), twips::toPixels(twips::fromPixels(corner.x() + target->width())));
    // In twips. With made-up numbers: a box whose top is at 9000 gives 9500 beside it; on a screen
    // 11520 high a picker 3000 high may start at 7520 at the lowest. As 9500 is more than 7520, a
    // criteria picker goes to 7520 and a listing picker stays at 9500.
    const int beside = twips::fromPixels(corner.y()) + 500;
    const int lowest = twips::screenSize(target).height() - (twips::fromPixels(height) + 1000);
    QVERIFY(beside > lowest); // every box lies where the rule would apply
    QCOMPARE(at.y(), twips::toPixels(movedUp ? lowest : beside));

    // Closed without a click, it writes nothing.
    whenPickerOpens([](reports::frmCalendar* p) { p->close(); });
    QTest::mouseDClick(target, Qt::LeftButton);
    QCOMPARE(target->text(), QStringLiteral("12/20/2026"));
}

// The active-form name is shared by all windows and tells the picker whose date it fetches. Here
// it still names another window when a box of the main window is double-clicked, and the date has
// to go to the clicked box all the same.
void TestActivityListing::pickerForTheMainWindowWhileAnotherWindowIsActive()
{
    Fixture fx;
    Window win(fx);
    win.clickViewActivity();
    // A graph window is open: it named itself the active form at its load.
    QWidget graph;
    graph.setObjectName(reports::kGraphForm);
    auto* graphStart = new QLineEdit(&graph);
    graphStart->setText(QStringLiteral("12-01-2026"));
    graph.show();
    reports::strActiveForm() = reports::kGraphForm;

    whenPickerOpens([](reports::frmCalendar* p) { clickDay(p, 3); });
    // The double-click must replace the name left by the graph window. If the old name stayed in
    // force, the day would go to the graph's start box.
    QTest::mouseDClick(win.panel()->toDate(), Qt::LeftButton);
    QCOMPARE(win.panel()->toDate()->text(), QStringLiteral("12/3/2026"));
    QCOMPARE(graphStart->text(), QStringLiteral("12-01-2026"));
    // The name stays set after the picker has closed, so it has to be put back by hand before the
    // graph's turn.
    QCOMPARE(reports::strActiveForm(), DateBoxes::activeFormName(1));

    // Then a date for the graph window's box goes there and nowhere else.
    reports::strActiveForm() = reports::kGraphForm;
    whenPickerOpens([](reports::frmCalendar* p) { clickDay(p, 4); });
    QVERIFY(reports::pickDate(graphStart));
    QCOMPARE(graphStart->text(), QStringLiteral("12/4/2026"));
    QCOMPARE(win.panel()->toDate()->text(), QStringLiteral("12/3/2026"));
    QCOMPARE(win.panel()->fromDate()->text(), kToday);
}

// Alt+Down in a date box opens the picker, arrow keys move the day and Return takes it. The
// listing stays closed here, so the criteria box is shown to work without it.
void TestActivityListing::keyboardOpensThePickerAndChoosesADay()
{
    Fixture fx;
    Window win(fx);
    // The criteria panel's to-date, reached without the mouse.
    QLineEdit* box = win.w.criteria()->toDate();
    box->setFocus();
    bool opened = false;
    // The flag tells a picker that never opened apart from one that chose the wrong day; without
    // it both would show up only as a wrong text.
    whenPickerOpens(
        [](reports::frmCalendar* p) {
            QWidget* days = tv::test::dayGrid(p);
            QTest::keyClick(days, Qt::Key_Up); // a week back
            QTest::keyClick(days, Qt::Key_Return);
        },
        &opened);
    QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
    QVERIFY(opened);
    // The picker starts on the box's date, the 15th, and one row up is seven days earlier, the
    // 8th.
    QCOMPARE(box->text(), QStringLiteral("12/8/2026"));
    QCOMPARE(reports::strActiveForm(), DateBoxes::activeFormName(3));
}

// Prints twice, once sorted and once in the selection's order, and compares the report's lines
// with the rows of the grid each time. The second run shows that an earlier sort does not stick to
// the report.
void TestActivityListing::printFollowsTheOrderShown()
{
    Fixture fx;
    Window win(fx);
    win.clickViewActivity();
    // Every user's calls of today.
    win.type(win.panel()->txtUserName(), QString());
    QTest::keyClick(win.panel()->txtUserName(), Qt::Key_Backspace);
    win.clickCommand(0);
    const int task = win.column("Task");
    const QStringList selectionOrder = win.shown(task);
    // The Task cells of the report's lines, top to bottom.
    const auto printed = [&] {
        QStringList t;
        reports::frmPrint* p = win.w.reports()->window();
        if (!p || p->pp1()->pageCount() == 0)
            return t;
        for (const report::TextItem& item : p->pp1()->page(0).items)
            if (item.y >= 1000 && item.x == report::layout::column(report::ColTask).cellX)
                t << item.text;
        return t;
    };
    // The first click sorts ascending and the second descending. Descending is used because it
    // differs from the selection's order in every test of the first row.
    win.clickHead(task);
    win.clickHead(task);
    const QStringList descending = {QStringLiteral("Printer setup"),
                                    QStringLiteral("Password reset"),
                                    QStringLiteral("Network check")};
    QCOMPARE(win.shown(task), descending);
    win.clickCommand(2);
    QCOMPARE(printed(), descending);
    // Given back the selection's order, the listing prints in it again.
    win.clickHead(task);
    QCOMPARE(win.shown(task), selectionOrder);
    win.clickCommand(2);
    QCOMPARE(printed(), selectionOrder);
    win.w.reports()->window()->close();
}

// A letter shared by two visible buttons would no longer press either of them with one stroke. The
// test first compares the letters of everything in view, then presses each of the listing's own
// letters, and last checks that the main window's letters work again after Close.
void TestActivityListing::listingButtonsOwnTheirLetters()
{
    Fixture fx;
    Window win(fx);
    QAbstractButton* entryClear = nullptr;
    // Looked up before the listing opens; the pointer serves at the end to see that Alt+C belongs
    // to this button again.
    for (QAbstractButton* b : win.w.findChildren<QAbstractButton*>())
        if (b->text() == QLatin1String("&Clear"))
            entryClear = b;
    QVERIFY(entryClear);
    win.clickViewActivity();
    QVERIFY(win.panel()->isVisible());
    // No two visible buttons share a letter, nor a menu one of the listing's.
    QMap<QString, QStringList> owners;
    for (QAbstractButton* b : win.w.findChildren<QAbstractButton*>())
        if (b->isVisible() && !b->shortcut().isEmpty())
            owners[b->shortcut().toString()] << b->text();
    for (auto it = owners.cbegin(); it != owners.cend(); ++it)
        QVERIFY2(it.value().size() == 1, qPrintable(it.key() + QStringLiteral(": ") +
                                                    it.value().join(QStringLiteral(", "))));
    for (int i = 0; i <= ActivityPanel::kLastCommand; ++i)
        for (QAction* a : win.w.menuBar()->actions())
            QVERIFY2(win.panel()->command(i)->shortcut().isEmpty() ||
                         QKeySequence::mnemonic(a->text()) != win.panel()->command(i)->shortcut(),
                     qPrintable(a->text()));

    // Each of the listing's letters presses its own button.
    QStringList ran;
    ActivityListing* listing = win.w.activityListing();
    listing->setPrintCommand([&] { ran << QStringLiteral("print"); });
    listing->setExportTaskCommand([&] { ran << QStringLiteral("export"); });
    listing->setSpreadsheetCommand([&] { ran << QStringLiteral("spreadsheet"); });
    QSignalSpy refreshed(win.panel()->command(0), &QPushButton::clicked);
    QSignalSpy deleted(win.panel()->command(4), &QPushButton::clicked);
    // Asks for the focus widget at each stroke, since the command before may have moved the focus,
    // and falls back on the window when nothing has it.
    const auto alt = [&](Qt::Key key) {
        QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : &win.w;
        QTest::keyClick(focus, key, Qt::AltModifier);
    };
    alt(Qt::Key_R);
    // A mnemonic presses its button, which clicks a moment later.
    QTRY_COMPARE(refreshed.count(), 1);
    alt(Qt::Key_P);
    QTRY_COMPARE(ran.size(), 1);
    alt(Qt::Key_T);
    QTRY_COMPARE(ran, (QStringList{QStringLiteral("print"), QStringLiteral("export")}));
    alt(Qt::Key_S);
    QTRY_COMPARE(ran.size(), 3);
    QCOMPARE(ran.back(), QStringLiteral("spreadsheet"));
    // No row was clicked: the delete falls on the call that is current after the refresh. It comes
    // before Alt+C, because Close hides the listing and its buttons.
    alt(Qt::Key_D);
    QTRY_COMPARE(deleted.count(), 1);
    QCOMPARE(fx.storedCalls(), 4); // one call deleted
    alt(Qt::Key_C);
    QTRY_VERIFY(!win.panel()->isVisible());
    // Closed, the main window has its letters back.
    QCOMPARE(entryClear->shortcut(), QKeySequence(Qt::ALT | Qt::Key_C));
    QCOMPARE(win.w.menus().mnuReports->text(), QStringLiteral("&Reports"));
}

// A column must be wide enough for rows that are not in view yet; sized by the visible rows alone,
// Task would fit "Advice by phone" and cut off the long text further down.
void TestActivityListing::columnsFitEveryRow()
{
    Fixture fx;
    const QString longTask =
        QStringLiteral("Replacing the toner cartridge of the third-floor printer");
    // Thirty calls at noon fill the view, and the long one at 23:00 sorts behind them and the
    // fixture's two, as the last of 33 rows.
    for (int i = 0; i < 30; ++i)
        fx.addCall("alice", "2026-12-15", "12:00:00", "Advice by phone");
    fx.addCall("alice", "2026-12-15", "23:00:00", longTask.toLatin1().constData());
    Window win(fx);
    win.clickViewActivity();
    QTableView* grid = win.grid();
    const int task = win.column("Task");
    const int last = grid->model()->rowCount() - 1;
    QCOMPARE(grid->model()->index(last, task).data().toString(), longTask);
    QVERIFY(grid->rowViewportPosition(last) > grid->viewport()->height()); // out of view
    QVERIFY(grid->columnWidth(task) > grid->fontMetrics().horizontalAdvance(longTask));
    // Scrolled to, it is shown whole, and the column keeps its width.
    const int width = grid->columnWidth(task);
    grid->scrollToBottom();
    QCOMPARE(grid->columnWidth(task), width);
}

void TestActivityListing::longUserNameShowsItsStart()
{
    Fixture fx;
    Window win(fx);
    const QString name = QStringLiteral("Maximiliane Wolkenstein-Rodeneck");
    // The listing takes its user from the entry's field 0 when it opens, so the long name is put
    // there first.
    win.w.entry()->setText(0, name);
    win.clickViewActivity();
    QLineEdit* box = win.panel()->txtUserName();
    QCOMPARE(box->text(), name);
    QVERIFY(box->fontMetrics().horizontalAdvance(name) > box->width()); // it does not fit
    // QLineEdit leaves the cursor at the end after setText and scrolls to it, which would show the
    // tail of a name too long for the box. The cursor at 0 keeps the beginning in view.
    QCOMPARE(box->cursorPosition(), 0);
}

QTEST_MAIN(TestActivityListing)
#include "tst_activitylisting.moc"
