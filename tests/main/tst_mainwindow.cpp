/*
 * Checks the main window against real store files in temporary folders: its start, new entries,
 * lists, menus and sizes, and how it meets damaged or unusual files. Most tests build a Fixture,
 * change its rows by SQL and then construct frmTickvale on the same paths; rows have to be in
 * place before load() or subSetFilePaths() reads them. The clock is pinned and dialogs are
 * scripted around each test, so dates and messages can be compared exactly. The checks of the data
 * folder and the command line call their functions without a window, and the last test starts the
 * built program as a process.
 */
#include "dialogs/dialogs.h"
#include "main/ui/activitypanel.h"
#include "main/ui/criteriapanel.h"
#include "main/ui/entryarea.h"
#include "main/ui/frmtickvale.h"
#include "main/ui/recordnavigator.h"
#include "main/ui/settingspanel.h"
#include "store/clock.h"
#include "store/datasource.h"
#include "store/filelocations.h"
#include "store/schema.h"
#include "store/storecommand.h"
#include "tests/support/testrun.h"
#include "ui/twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <sys/stat.h>

using namespace tv;
using namespace tv::ui;

namespace
{

// The expected texts 12-15-2026 and 14:05:09 in the tests below are this moment in the window's
// own formats.
const QDateTime kNow(QDate(2026, 12, 15), QTime(14, 5, 9));

// A data folder with a store whose profile names its two user fields.
struct Fixture {
    // The folder must be declared before paths, which is initialised from it. It is deleted with
    // the Fixture, so a window declared after the Fixture is destroyed while its files still
    // exist.
    QTemporaryDir dir;
    ProgramPaths paths{dir.path()};

    // The files have to exist before the update can run. The update has no where clause, so it
    // names the fields in every profile row present at this point; rows a test inserts later keep
    // their own names.
    Fixture()
    {
        store::createMissingFiles(dir.path(), {QStringLiteral("alice")});
        run(QStringLiteral("update UserID set UserField1Desc='Ticket No', UserField2Desc='Site'"));
    }
    // Values are bound to the question marks in order. The command goes to the desktop store; a
    // test that needs the outgoing store calls runStoreCommand itself.
    void run(const QString& sql, const QVariantList& values = {}) const
    {
        store::runStoreCommand(paths.storePath(), sql, values);
    }
    // Date and time are given as yyyy-MM-dd and HH:mm:ss, whose text order is also their order in
    // time.
    void addCall(const QString& user, const QString& date, const QString& start) const
    {
        run(QStringLiteral("insert into events (UserID, DateComplete, TimeStart) values (?,?,?)"),
            {user, date, start});
    }
};

} // namespace

// Qt Test runs a slot once per row of its _data partner, with init() and cleanup() around each
// row.
class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The scripted dialogs are shared by all tests of this object, so clearing them here keeps the
    // message counts of one test out of the next.
    void init()
    {
        store::pinClock(kNow);
        setDialogs(&m_dialogs);
        m_dialogs.clear();
    }
    // The opener set by the help test refers to that test's local variables, so it must not
    // outlive the test. This runs even when a check fails and leaves the test early.
    void cleanup()
    {
        setDialogs(nullptr);
        setFileOpener({});
    }

    void loadShowsCaptionProfileAndTodaysCriteria();
    void newEntryIsPrefilledWithFocusOnReqBy();
    void dataSourcesStandWhereTheyAreOpened();
    void firstProfileRowIsUsed();
    void everyTaskKeepsItsRate();
    void listsCopyTheirTextIntoTheCall();
    void listsSortAsPeopleReadThem();
    void reqByListOpenedLaterHoldsTheShownCallsRequester();
    void menuTreeHasEveryCaption_data();
    void menuTreeHasEveryCaption();
    void resizeClampsAtZero();
    void damagedStoreIsReportedAndLeftAlone_data();
    void damagedStoreIsReportedAndLeftAlone();
    void helpOpensTheShippedFileOrSaysWhy();
    void storeInAnotherLetterCaseIsUsed();
    void fileThatIsNotRegularIsNamedAtOnce_data();
    void fileThatIsNotRegularIsNamedAtOnce();
    void settingsFileThatIsNotTextIsReportedAndKept();
    void commandLineIsChecked_data();
    void commandLineIsChecked();
    void programRefusesWhatItDoesNotTake_data();
    void programRefusesWhatItDoesNotTake();

private:
    ScriptedDialogs m_dialogs;
};

// Covers what a person sees right after load(), with the clock on 15 December 2026 and a store
// that holds a profile but no calls.
void TestMainWindow::loadShowsCaptionProfileAndTodaysCriteria()
{
    Fixture fx;
    frmTickvale w(fx.paths);
    w.load();
    QVERIFY(w.windowTitle().startsWith(QStringLiteral("Darezo Tickvale - DeskTop Module  Ver: ")));
    // The pattern is tied to the end of the title, so exactly three numbers parted by dots must
    // close it.
    QVERIFY(QRegularExpression(QStringLiteral("Ver: \\d+\\.\\d+\\.\\d+$"))
                .match(w.windowTitle())
                .hasMatch());
    // The store the calls go to shows beside the menus.
    const auto* storeLine = w.menuBar()->findChild<QLabel*>(QStringLiteral("lblStore"));
    QVERIFY(storeLine);
    // A long path is shortened in its middle; its name and tooltip keep it whole.
    QCOMPARE(storeLine->accessibleName(), QStringLiteral("Store: ") + fx.paths.storePath());
    // QTemporaryDir uses the system's temporary path, so this expects that path to be /tmp. The
    // start and the end are checked apart because the middle may be shortened.
    QVERIFY(storeLine->text().startsWith(QStringLiteral("Store: /tmp/")));
    QVERIFY(storeLine->text().endsWith(QStringLiteral("PCDizudavar.mdb")));
    // A child widget is visible only when its window is, so this also shows that load() puts the
    // window on the screen.
    QVERIFY(storeLine->isVisible());
    QCOMPARE(w.entry()->lblUser1()->text(), QStringLiteral("Ticket No"));
    QCOMPARE(w.entry()->lblUser2()->text(), QStringLiteral("Site"));
    QCOMPARE(w.criteria()->fromDate()->text(), QStringLiteral("12-15-2026"));
    QCOMPARE(w.criteria()->toDate()->text(), QStringLiteral("12-15-2026"));
    QCOMPARE(w.criteria()->txtUserName2()->text(), QString());
    // The panel is copied into the activity controls that the selection reads.
    QCOMPARE(w.activity()->fromDate()->text(), QStringLiteral("12-15-2026"));
    QCOMPARE(w.activity()->toDate()->text(), QStringLiteral("12-15-2026"));
    QCOMPARE(w.activity()->chkAllDates()->checkState(), Qt::Unchecked);
    // First run: the settings file was written and the locations hold their defaults.
    QCOMPARE(w.settings()->txtDesktopLocation()->text(), fx.paths.withSeparator());
    QCOMPARE(w.settings()->txtDeviceLocation()->text(),
             QStringLiteral("\\Program Files\\Darezo Tickvale\\dizudavar.cdb"));
    QVERIFY(QFile::exists(fx.paths.settingsPath()));
    // Both panels exist and are filled by now, yet stay hidden until they are asked for.
    QVERIFY(!w.activity()->isVisible());
    QVERIFY(!w.settings()->isVisible());
}

// Field numbers used here: 0 is the user, 2 the date, 3 the start time and 4 the stop time. A new
// entry fills the first three from the profile and the pinned clock.
void TestMainWindow::newEntryIsPrefilledWithFocusOnReqBy()
{
    Fixture fx;
    frmTickvale w(fx.paths);
    w.load();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.activateWindow();
    // With no calls in the store, load() has nothing to show and every field starts empty.
    for (int i = 0; i < EntryArea::kFieldCount; ++i)
        QCOMPARE(w.entry()->text(i), QString());
    w.entry()->setText(4, QStringLiteral("15:00:00"));
    w.subStartNewEntry();
    QCOMPARE(strCurrentUser(), QStringLiteral("alice"));
    QCOMPARE(w.entry()->text(0), QStringLiteral("alice"));
    QCOMPARE(w.entry()->text(2), QStringLiteral("12-15-2026"));
    QCOMPARE(w.entry()->text(3), QStringLiteral("14:05:09"));
    QCOMPARE(w.entry()->text(4), QStringLiteral("15:00:00")); // stop time left as it was
    // Focus arrives through the event loop and needs an active window, hence the waiting check
    // here and the activation above.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.entry()->cboReqBy()));
    // Typing replaces what the list shows.
    w.entry()->cboReqBy()->setEditText(QStringLiteral("Ann"));
    // setEditText() leaves nothing selected. The second new entry must select the whole of "Ann",
    // so that the next key typed takes its place.
    w.subStartNewEntry();
    QCOMPARE(w.entry()->cboReqBy()->lineEdit()->selectedText(), QStringLiteral("Ann"));
}

// The calls are inserted out of order on purpose. By date they run cal (13th), bob (14th), amy
// (15th), so the last row is position 2 and belongs to amy.
void TestMainWindow::dataSourcesStandWhereTheyAreOpened()
{
    Fixture fx;
    fx.addCall(QStringLiteral("bob"), QStringLiteral("2026-12-14"), QStringLiteral("09:00:00"));
    fx.addCall(QStringLiteral("amy"), QStringLiteral("2026-12-15"), QStringLiteral("08:00:00"));
    fx.addCall(QStringLiteral("cal"), QStringLiteral("2026-12-13"), QStringLiteral("10:00:00"));
    // The outgoing list is a separate store file with its own events table, so these two rows do
    // not add to the three calls above.
    store::runStoreCommand(fx.paths.outgoingPath(),
                           QStringLiteral("insert into events (UserID) values ('x'), ('y')"));
    frmTickvale w(fx.paths);
    w.subSetFilePaths();
    // Events on its last row by date and start; the others on their first.
    QCOMPARE(w.events()->recordCount(), 3);
    QCOMPARE(w.events()->position(), 2);
    QCOMPARE(w.events()->field(QStringLiteral("UserID")).toString(), QStringLiteral("amy"));
    QCOMPARE(w.entry()->text(0), QStringLiteral("amy")); // the bound fields follow
    QCOMPARE(w.dtaUserID()->position(), 0);
    QCOMPARE(w.ceImport()->position(), 0);
    QCOMPARE(w.ceImport()->recordCount(), 2);
    // The list sources are set up but opened only by their fills.
    QVERIFY(!w.datReqBy()->isOpen());
    QCOMPARE(
        w.dtaActions()->recordSource(),
        QStringLiteral("select task,defaulthourly from TaskID order by task collate TVLOCALE"));
    // Moving the data source is enough to change the entry fields; no refill is called in between.
    w.events()->moveFirst();
    QCOMPARE(w.entry()->text(0), QStringLiteral("cal"));
}

// The second row differs in user and in both labels, so taking any of the three from it would show
// up below.
void TestMainWindow::firstProfileRowIsUsed()
{
    Fixture fx;
    fx.run(QStringLiteral(
        "insert into UserID (UserID, UserField1Desc, UserField2Desc) values ('zed','A','B')"));
    frmTickvale w(fx.paths);
    w.load();
    w.subStartNewEntry();
    QCOMPARE(w.entry()->text(0), QStringLiteral("alice"));
    QCOMPARE(w.entry()->lblUser1()->text(), QStringLiteral("Ticket No"));
}

// The rate of a task is looked up by its position in the list, so list and rates must have the
// same length and order. Rates grow by a half per task: number 101 has 10.0 + 101 / 2.0 = 60.5.
void TestMainWindow::everyTaskKeepsItsRate()
{
    Fixture fx;
    // The number is padded to three digits so that sorting by text keeps the order of insertion;
    // without it "Task 10" would come before "Task 2".
    for (int i = 0; i < 102; ++i)
        fx.run(QStringLiteral("insert into TaskID (task, defaulthourly) values (?, ?)"),
               {QStringLiteral("Task %1").arg(i, 3, 10, QLatin1Char('0')), 10.0 + i / 2.0});
    frmTickvale w(fx.paths);
    w.load();
    QComboBox* tasks = w.entry()->cboAction();
    QCOMPARE(tasks->count(), 102);
    QCOMPARE(tasks->itemText(101), QStringLiteral("Task 101"));
    QCOMPARE(w.dblHourly(101), 60.5);
    QCOMPARE(w.dblHourly(0), 10.0);
}

void TestMainWindow::listsCopyTheirTextIntoTheCall()
{
    Fixture fx;
    fx.run(QStringLiteral(
        "insert into QuickNotes (quicknote) values ('Reset password'), ('Called back')"));
    frmTickvale w(fx.paths);
    w.load();
    QCOMPARE(w.entry()->cboReqBy()->count(), 0); // empty Requester table
    // A typed name that is in no list still reaches the Req By field.
    w.entry()->cboReqBy()->setEditText(QStringLiteral("O'Hara"));
    QCOMPARE(w.entry()->text(11), QStringLiteral("O'Hara"));
    // Choosing a quick note replaces the whole of the notes.
    w.entry()->setText(6, QStringLiteral("earlier text"));
    QComboBox* notes = w.entry()->cboQuickNote();
    QCOMPARE(notes->itemText(0), QStringLiteral("Called back")); // in the query's order
    // Setting the index from code does not make Qt send activated(), which stands for a choice by
    // the user, so the signal is sent by hand. Index 1 is "Reset password", as "Called back" sorts
    // first.
    notes->setCurrentIndex(1);
    emit notes->activated(1);
    QCOMPARE(w.entry()->text(6), QStringLiteral("Reset password"));
}

// Lists sort without regard to letter case, accents beside their letters; each
// task keeps its own rate at its position.
// The Req By list is read when a person first walks it, not at start-up:
// the call shown before then is its chosen item, so Down goes on from it and
// puts the next requesters in the call; a requester saved in the settings
// panel's lists is in it after.
void TestMainWindow::reqByListOpenedLaterHoldsTheShownCallsRequester()
{
    // Sorted without regard to case the list is ann, Bob, Carl. Bob is in the middle, so one step
    // down and two steps up reach both of its neighbours.
    Fixture fx;
    fx.run(QStringLiteral("insert into Requester (requester) values ('Carl'), ('ann'), ('Bob')"));
    fx.run(QStringLiteral("insert into events (UserID, DateComplete, TimeStart, ReqBy) values "
                          "('alice', '2026-12-15', '09:00:00', 'Bob'), "
                          "('alice', '2026-12-15', '10:00:00', 'ann')"));
    frmTickvale w(fx.paths);
    w.load();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.activateWindow();
    QToolButton* next = nullptr;
    // The button is found by its tooltip; if that text changes, next stays null and the check
    // below stops the test before the click.
    for (QToolButton* b : w.entry()->navigator()->findChildren<QToolButton*>())
        if (b->toolTip() == QStringLiteral("Next call"))
            next = b;
    QVERIFY(next);
    QTest::mouseClick(next, Qt::LeftButton);
    QComboBox* reqBy = w.entry()->cboReqBy();
    QCOMPARE(reqBy->currentText(), QStringLiteral("Bob"));
    reqBy->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(reqBy, Qt::Key_Down);
    QCOMPARE(reqBy->currentText(), QStringLiteral("Carl"));
    QCOMPARE(w.entry()->text(11), QStringLiteral("Carl"));
    // The first Up goes from Carl back to Bob and the second on to ann. The call's field 11 has to
    // follow the list without Enter or a change of focus.
    QTest::keyClick(reqBy, Qt::Key_Up);
    QTest::keyClick(reqBy, Qt::Key_Up);
    QCOMPARE(w.entry()->text(11), QStringLiteral("ann"));

    fx.run(QStringLiteral("insert into Requester (requester) values ('Dora')"));
    // The refill reads the table again and must keep the text in the box. Dora sorts last, which
    // gives four items with her at index 3.
    w.subFillReqBy();
    QCOMPARE(reqBy->currentText(), QStringLiteral("ann")); // what is typed stays
    QCOMPARE(reqBy->count(), 4);
    QCOMPARE(reqBy->itemText(3), QStringLiteral("Dora"));
}

// The names mix cases and accents so that a plain comparison of character codes would fail: it
// would put "Zebra" before "alice" and "ÅSA" after both.
void TestMainWindow::listsSortAsPeopleReadThem()
{
    Fixture fx;
    fx.run(QStringLiteral("insert into Requester (requester) values ('Zebra'), ('apple'), "
                          "('ÅSA'), ('Bob'), ('alice'), ('Zed')"));
    fx.run(QStringLiteral("insert into TaskID (task, defaulthourly) values ('install', 60), "
                          "('Advice', 0), ('Zone check', 25), ('Écran', 40)"));
    fx.run(QStringLiteral("insert into QuickNotes (quicknote) values ('zip sent'), ('Called')"));
    frmTickvale w(fx.paths);
    w.load();
    const auto items = [](QComboBox* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->itemText(i);
        return out;
    };
    QCOMPARE(items(w.entry()->cboReqBy()),
             (QStringList{"alice", "apple", "ÅSA", "Bob", "Zebra", "Zed"}));
    QCOMPARE(items(w.entry()->cboAction()),
             (QStringList{"Advice", "Écran", "install", "Zone check"}));
    // The sorted tasks carry the rates 0, 40, 60 and 25. Position 1 is "Écran" with 40 and
    // position 2 is "install" with 60, although "install" was inserted first.
    QCOMPARE(w.dblHourly(1), 40.0);
    QCOMPARE(w.dblHourly(2), 60.0);
    QCOMPARE(items(w.entry()->cboQuickNote()), (QStringList{"Called", "zip sent"}));
}

// The names are Qt object names, which the test uses to find the items. In a caption a single
// ampersand marks the shortcut letter and a double one shows as one ampersand.
void TestMainWindow::menuTreeHasEveryCaption_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("file") << "mnuFile"
                          << "&File" << true;
    QTest::newRow("desktop defaults") << "mnuEditActions"
                                      << "&DeskTop Defaults" << true;
    QTest::newRow("handheld defaults") << "mnuPocketPCDefaults"
                                       << "&Darezo PC Defaults" << true;
    QTest::newRow("purge") << "mnuPurge"
                           << "Purge old Events" << true;
    QTest::newRow("exit") << "mnuExit"
                          << "E&xit" << true;
    QTest::newRow("activity") << "mnuActivity"
                              << "&View Activity" << true;
    QTest::newRow("reports") << "mnuReports"
                             << "&Reports" << true;
    QTest::newRow("graph shows its ampersand") << "mnuCrpt"
                                               << "&Summary && Graph" << true;
    QTest::newRow("import") << "mnuImportData"
                            << "&Import from Darezo PC" << true;
    QTest::newRow("help") << "mnuHelp"
                          << "&Help" << true;
    QTest::newRow("help file") << "mnuHelpFile"
                               << "Help File" << true;
    QTest::newRow("about") << "mnuAbout"
                           << "About" << true;
}

// The window is only constructed, never loaded, so the whole menu tree has to be there after the
// constructor.
void TestMainWindow::menuTreeHasEveryCaption()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(bool, enabled);
    Fixture fx;
    frmTickvale w(fx.paths);
    QAction* a = nullptr;
    // A menu has its caption and enabled state on its menuAction(), so the name is tried as a menu
    // first and as a plain action after that.
    if (auto* menu = w.findChild<QMenu*>(name))
        a = menu->menuAction();
    else
        a = w.findChild<QAction*>(name);
    QVERIFY2(a, qPrintable(name));
    QCOMPARE(a->text(), caption);
    QCOMPARE(a->isEnabled(), enabled);
    // This menu pops up over a grid, so it must not appear on the bar as well.
    const auto onBar = w.menuBar()->actions();
    QVERIFY(!onBar.contains(w.menus().mnuEditActionTable->menuAction()));
}

// Of a height of 9000 the panel gets 5000, so 4000 go to the rest of the window. A height of 2000
// would leave -2000, and the panel and its grid must stop at 0 instead.
void TestMainWindow::resizeClampsAtZero()
{
    Fixture fx;
    frmTickvale w(fx.paths);
    w.load();
    w.applyResize(12000, 9000);
    QCOMPARE(w.activity()->height(), tv::twips::toPixels(5000, &w));
    w.applyResize(3000, 2000); // below the fixed offsets
    QCOMPARE(w.activity()->height(), 0);
    QCOMPARE(w.activity()->grid()->height(), 0);
    QVERIFY(w.entry()->grdTime()->width() > 0);
}

// The bytes come from a formula and not from a random source, so a failure repeats with the same
// content. The second row writes a file of length zero.
void TestMainWindow::damagedStoreIsReportedAndLeftAlone_data()
{
    QTest::addColumn<QByteArray>("content");
    QByteArray junk(4096, '\0');
    for (int i = 0; i < junk.size(); ++i)
        junk[i] = char((i * 7919 + 13) % 251);
    QTest::newRow("random bytes") << junk;
    QTest::newRow("empty database without tables") << QByteArray();
}

// prepareDataFolder() returns the message to show, or an empty string when the start may go on.
// Here it has to name the store and speak of a backup.
void TestMainWindow::damagedStoreIsReportedAndLeftAlone()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    ProgramPaths paths{dir.path()};
    QFile f(paths.storePath());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    const QByteArray before = content;
    const QString message = prepareDataFolder(paths);
    QVERIFY(message.contains(QDir::toNativeSeparators(paths.storePath())));
    QVERIFY(message.contains(QStringLiteral("restore it from a backup")));
    QFile check(paths.storePath());
    QVERIFY(check.open(QIODevice::ReadOnly));
    // Comparing every byte shows that no tables were created in the file and no repair was tried
    // on it.
    QCOMPARE(check.readAll(), before);
}

// Needs a file system that tells letter cases apart; on one that does not, the check for the usual
// name would find the copied file.
void TestMainWindow::storeInAnotherLetterCaseIsUsed()
{
    // A store copied in as pcdizudavar.mdb holds the user's calls: the window
    // shows them, and no new empty store is made beside it.
    Fixture seed;
    seed.addCall(QStringLiteral("alice"), QStringLiteral("2026-12-15"), QStringLiteral("09:00:00"));
    QTemporaryDir dir;
    QVERIFY(QFile::copy(seed.paths.storePath(), dir.filePath(QStringLiteral("pcdizudavar.mdb"))));
    ProgramPaths paths{dir.path()};
    QCOMPARE(prepareDataFolder(paths), QString());
    // The paths object must give the name as it is on the disk, since the window opens its store
    // through it.
    QCOMPARE(paths.storePath(), dir.filePath(QStringLiteral("pcdizudavar.mdb")));
    QVERIFY(!QFileInfo::exists(dir.filePath(store::kDesktopStoreFile)));
    frmTickvale w(paths);
    w.load();
    QCOMPARE(w.events()->recordCount(), 1);
    // Asked again after load(), because opening a store under the usual name could have created
    // it.
    QVERIFY(!QFileInfo::exists(dir.filePath(store::kDesktopStoreFile)));
}

// The third name is in small letters to show that the check finds a file whatever the case of its
// name.
void TestMainWindow::fileThatIsNotRegularIsNamedAtOnce_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("the settings file") << store::kSettingsFile;
    QTest::newRow("the desktop store") << store::kDesktopStoreFile;
    QTest::newRow("the outgoing list in small letters") << QStringLiteral("ceimport.mdb");
}

void TestMainWindow::fileThatIsNotRegularIsNamedAtOnce()
{
    // A named pipe would block the first read: the start refuses it instead.
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    // Mode 0600 gives the owner read and write access, so missing permission cannot be the reason
    // for the refusal. Opening a pipe to read waits for a writer, so without the check of the
    // file's kind this test would hang.
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    const QString message = prepareDataFolder(ProgramPaths{dir.path()});
    QVERIFY2(message.contains(QDir::toNativeSeparators(path)) &&
                 message.contains(QStringLiteral("not a regular file")),
             qPrintable(message));
}

void TestMainWindow::settingsFileThatIsNotTextIsReportedAndKept()
{
    Fixture fx;
    // Every byte is set in the loop, so the array may start uninitialised. As 7919 is odd, the
    // formula goes through all 256 values in each run of 256 bytes, zero included.
    QByteArray binary(4096, Qt::Uninitialized);
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = char((i * 7919 + 13) % 256);
    QFile f(fx.paths.settingsPath());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(binary);
    f.close();
    // The folder check accepts the file: its content is judged by load(), which gives one message
    // and goes on with default locations.
    QCOMPARE(prepareDataFolder(fx.paths), QString());
    frmTickvale w(fx.paths);
    w.load();
    const QStringList shown = m_dialogs.messageTexts();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().contains(fx.paths.settingsPath()) &&
                 shown.first().contains(QStringLiteral("not a text file")),
             qPrintable(shown.first()));
    QCOMPARE(w.settings()->txtDeviceLocation()->text(), store::kDefaultDeviceLocation);
    QCOMPARE(w.settings()->txtDesktopLocation()->text(), fx.paths.withSeparator());
    // Read back after load() to show that the defaults were not written over the user's file.
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), binary);
}

void TestMainWindow::helpOpensTheShippedFileOrSaysWhy()
{
    Fixture fx;
    QTemporaryDir helpDir;
    const QString help = helpDir.filePath(QStringLiteral("pocketpctickvale.html"));
    QFile h(help);
    QVERIFY(h.open(QIODevice::WriteOnly));
    h.write("<html></html>");
    h.close();
    // The variable tells the program which help file to open, so the test does not depend on an
    // installed one.
    qputenv("TICKVALE_HELP_FILE", help.toUtf8());
    QStringList opened;
    bool viewerWorks = true;
    // The return value says whether the viewer started. Both variables are captured by reference,
    // so changing viewerWorks later turns the same opener into a failing one.
    setFileOpener([&](const QString& p) {
        opened << p;
        return viewerWorks;
    });
    frmTickvale w(fx.paths);
    w.menus().mnuHelpFile->trigger();
    QCOMPARE(opened, QStringList{help});
    QVERIFY(m_dialogs.shown().empty());
    viewerWorks = false;
    w.menus().mnuHelpFile->trigger();
    QCOMPARE(m_dialogs.messageTexts().size(), 1);
    QVERIFY(m_dialogs.messageTexts().first().contains(QStringLiteral("could not be opened")));
    qunsetenv("TICKVALE_HELP_FILE");
}

// The enum is passed as an int, which Qt Test can store and print without further declarations.
// The problem text is empty whenever the arguments are accepted.
void TestMainWindow::commandLineIsChecked_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("ask");
    QTest::addColumn<QString>("problem");
    const int window = WindowOptions::Window;
    const int problem = WindowOptions::Problem;
    QTest::newRow("nothing: the window") << QStringList{} << window << "";
    QTest::newRow("data folder and store")
        << QStringList{"--data-dir", "/d", "--store", "postgresql://h/c"} << window << "";
    QTest::newRow("values after '='")
        << QStringList{"--data-dir=/d", "--store=postgresql://h/c"} << window << "";
    QTest::newRow("a misspelt option is refused")
        << QStringList{"--stor", "postgresql://h/c"} << problem << "Unknown option --stor.";
    QTest::newRow("an option of the command line program is refused")
        << QStringList{"--yes"} << problem << "Unknown option --yes.";
    QTest::newRow("an argument is refused")
        << QStringList{"calls.mdb"} << problem << "Unexpected argument calls.mdb.";
    QTest::newRow("a missing value is refused")
        << QStringList{"--store"} << problem << "Option --store needs a value.";
    QTest::newRow("an empty value is refused")
        << QStringList{"--data-dir", ""} << problem << "Option --data-dir needs a value.";
    // The two ways of writing an option count as the same one, so a value after a blank and a
    // value after '=' clash.
    QTest::newRow("an option twice is refused")
        << QStringList{"--store", "postgresql://a/c", "--store=postgresql://b/c"} << problem
        << "Option --store is given more than once.";
    QTest::newRow("help") << QStringList{"--store", "x", "--help"} << int(WindowOptions::Help)
                          << "";
    QTest::newRow("short help") << QStringList{"-h"} << int(WindowOptions::Help) << "";
    QTest::newRow("version") << QStringList{"--version"} << int(WindowOptions::Version) << "";
}

void TestMainWindow::commandLineIsChecked()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, ask);
    QFETCH(QString, problem);
    // The function expects the program name as its first item, as in a real argument list, so one
    // is put before the arguments under test.
    const WindowOptions o = readWindowOptions(QStringList{QStringLiteral("Tickvale")} + arguments);
    QCOMPARE(int(o.ask), ask);
    QCOMPARE(o.problem, problem);
}

// The program itself, as a person starts it from a shell.
void TestMainWindow::programRefusesWhatItDoesNotTake_data()
{
    // The expected outputs are beginnings of the real ones, which leaves the version number open.
    // An empty text is stricter: that stream must then stay empty.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::newRow("misspelt --store")
        << QStringList{"--stor", "postgresql://h/c"} << 2 << ""
        << "Tickvale: Unknown option --stor.\nUsage: Tickvale [--data-dir DIR] [--store URL]\n";
    // Qt's own option and its value must be left out of the check, so that the first one
    // complained about is --data-dri.
    QTest::newRow("misspelt after Qt's own option")
        << QStringList{"-platform", "offscreen", "--data-dri", "/tmp"} << 2 << ""
        << "Tickvale: Unknown option --data-dri.\nUsage: Tickvale";
    QTest::newRow("help") << QStringList{"--help"} << 0
                          << "Usage: Tickvale [--data-dir DIR] [--store URL]\n"
                          << "";
    QTest::newRow("version") << QStringList{"--version"} << 0 << "Tickvale "
                             << "";
}

void TestMainWindow::programRefusesWhatItDoesNotTake()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QTemporaryDir data;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QTemporaryDir runtime;
    // The data folder is an empty temporary one, so anything the program creates there can be seen
    // at the end.
    env.insert(QStringLiteral("TICKVALE_HOME"), data.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    // Matters when the program is built with AddressSanitizer, whose leak report would go to the
    // error stream and change the exit code.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    env.remove(QStringLiteral("DISPLAY")); // answered without a display
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    p.setProcessEnvironment(env);
    p.start(tv::test::builtFile(QStringLiteral("Tickvale")), arguments);
    // Gives false when the program cannot be started or still runs after 60 seconds. Waiting for
    // the end first makes the exit code valid and the output complete.
    QVERIFY(p.waitForFinished(60000));
    const QString gotOut = QString::fromLocal8Bit(p.readAllStandardOutput());
    const QString gotErr = QString::fromLocal8Bit(p.readAllStandardError());
    QCOMPARE(p.exitCode(), exitCode);
    QVERIFY2(out.isEmpty() ? gotOut.isEmpty() : gotOut.startsWith(out), qPrintable(gotOut));
    QVERIFY2(err.isEmpty() ? gotErr.isEmpty() : gotErr.startsWith(err), qPrintable(gotErr));
    // Nothing was made in the data folder.
    QCOMPARE(QDir(data.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

// The class with Q_OBJECT is declared in this source file, so the moc output has to be included
// below it.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
