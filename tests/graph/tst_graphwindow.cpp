/*
 * Drives the graph window from the main window as a person would, with menu clicks, typed dates,
 * list keys, printing and Exit, on a temporary data folder and in part on both SQLite and
 * PostgreSQL. A test builds the fixture, then the main window, then calls openGraph; that order
 * lets the fixture outlive the windows using its files. Messages go to a scripted dialogs object
 * and the clock stands at 10 March 2026. Both windows work on one selection, main.events(): Get
 * Data replaces it and Exit puts the main window's own back. Checks of printed pages read the PDF
 * with the poppler tools.
 */
#include "dialogs/dialogs.h"
#include "main/ui/activitypanel.h"
#include "main/ui/entryarea.h"
#include "main/ui/frmtickvale.h"
#include "reports/activeform.h"
#include "reports/graph/frmgraph.h"
#include "reports/graph/graphchart.h"
#include "reports/graphdata/chartstyles.h"
#include "store/clock.h"
#include "store/datasource.h"
#include "store/fieldvalues.h"
#include "store/schema.h"
#include "store/storecommand.h"
#include "tests/common/backends.h"
#include "tests/reports/pickerdriver.h"
#include "ui/twips.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QClipboard>
#include <QComboBox>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPieSeries>
#include <QPieSlice>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolTip>
#include <QtTest>

using namespace tv;
using namespace tv::reports;

namespace
{

// The "today" of these tests, six days after the fixture's calls. A window that has just opened
// therefore does not select them.
const QDateTime kNow(QDate(2026, 3, 10), QTime(10, 0));
// Compared as a whole, the two spaces after the first sentence included.
const QString kNoRecords =
    QStringLiteral("No records meet that criteria.  Please enter different dates or user name.");

// A first-run data folder whose profile user is alice and whose user fields
// are captioned; her calls of 4 March 2026. On PostgreSQL the folder's
// desktop works on a new database of the test run's server.
struct Fixture {
    // Has to be declared before the paths, which are built from its name. The folder is removed
    // when the fixture goes.
    QTemporaryDir dir;
    ui::ProgramPaths paths{dir.path()};

    explicit Fixture(const QString& backend = test::kSqlite)
    {
        // Comes first, because the update of the profile below needs the files this creates.
        store::createMissingFiles(dir.path(), {QStringLiteral("alice")});
        // Only the store moves to the server; the profile path is left alone.
        if (backend == test::kPostgres)
            paths.store = test::sharedCluster().createDatabase();
        // The profile is the data folder's, beside a shared store too.
        store::runStoreCommand(paths.profilePath(),
                               QStringLiteral("update UserID set UserID='alice', UserField1Desc="
                                              "'Ticket No', UserField2Desc='Site'"));
    }
    // Works on the store, not on the profile that the constructor updates.
    void run(const QString& sql, const QVariantList& values = {}) const
    {
        store::runStoreCommand(paths.storePath(), sql, values);
    }
    // Leaves the requester unset; a test that needs one writes its own insert. Unless told
    // otherwise, the call falls on 4 March and has an empty site.
    void addCall(const QString& user, const QVariant& task, const QVariant& minutes,
                 const QString& date = QStringLiteral("2026-03-04"),
                 const QString& site = QString()) const
    {
        run(QStringLiteral("insert into events (UserID, Task, DateComplete, TimeStart, "
                           "TotalMinutes, UserField2) values (?, ?, ?, '09:00:00', ?, ?)"),
            {user, task, date, minutes, site});
    }
    // The sums the tests rely on. For alice on 4 March: A 30 + 15 + 5 = 50 and B 20; by site,
    // North 45 and South 25. That day's selection has six calls, because the two without a task
    // are selected though they are not charted. From the 4th through the pinned today, A becomes
    // 50 + 99 = 149. Changing a call here changes these numbers across the tests.
    void addDaysCalls() const
    {
        addCall("alice", "A", 30, "2026-03-04", "North");
        addCall("alice", "A", 15, "2026-03-04", "North");
        addCall("alice", "A", 5, "2026-03-04", "South");
        addCall("alice", "B", 20, "2026-03-04", "South");
        addCall("alice", "", 40);
        addCall("alice", QVariant(QMetaType::fromType<QString>()), 40);
        addCall("bob", "A", 99);
        addCall("alice", "A", 99, "2026-03-05");
    }
};

// Records, with each message, whether the main window's grid was visible.
class WatchingDialogs : public ScriptedDialogs
{
public:
    // Empty until openGraph sets it; a message shown before that is recorded as false.
    std::function<bool()> gridVisible;
    // One entry per message, in the order shown. It is this class's own list, so init empties it
    // separately.
    QList<bool> gridAtMessage;

    // Looks at the grid before passing the message on, so the entry tells the state at the moment
    // the message appears.
    Answer message(const Message& m) override
    {
        gridAtMessage << (gridVisible && gridVisible());
        return ScriptedDialogs::message(m);
    }
};

// Clicks the place on the menu bar where the action is drawn, so it works for actions that sit
// directly on the bar. The check inside returns from this helper only: the test is marked as
// failed, but its caller runs on.
void clickMenu(QMainWindow* w, QAction* action)
{
    QMenuBar* bar = w->menuBar();
    QVERIFY(bar->actions().contains(action));
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(action).center());
}

// Selects and deletes what is there before typing, so the text replaces the old content. An empty
// text leaves the box cleared, which the row "end empty" makes use of.
void typeInto(QLineEdit* box, const QString& text)
{
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
}

// The map sorts by label and keeps one value per label, so it shows sums but not the order of the
// columns. The test of the order reads the column list itself.
QMap<QString, double> shownColumns(const GraphChart* chart)
{
    QMap<QString, double> out;
    for (const ChartColumn& c : chart->data().columns)
        out.insert(c.label, c.value);
    return out;
}

} // namespace

// Tests share the dialogs object, the pinned clock and the default locale. init sets all three
// before each test, so a test may change the locale or collect messages without undoing it.
class TestGraphWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Pinned before a window is built, since the date boxes are filled with today when the
        // graph opens.
        store::pinClock(kNow);
        setDialogs(&m_dialogs);
        m_dialogs.clear();
        m_dialogs.gridAtMessage.clear();
        // The C locale reads and writes dates month first, which is why most tests type 03-04-2026
        // for 4 March.
        QLocale::setDefault(QLocale::c());
    }
    // Runs after a failed test too, so a locale set by a test does not reach the next one.
    void cleanup()
    {
        setDialogs(nullptr);
        QLocale::setDefault(QLocale::c());
    }

    void menuOpensTheWindowWithItsStartValues();
    // Adds a row per backend, whose name the test fetches from the column "backend".
    void getDataChartsTheDaysMinutesByTask_data() { test::addBackendRows(); }
    void getDataChartsTheDaysMinutesByTask();
    void styleChosenAfterGetDataRedrawsWithoutQuerying_data() { test::addBackendRows(); }
    void styleChosenAfterGetDataRedrawsWithoutQuerying();
    void graphByUserFieldTakesItsCaption_data() { test::addBackendRows(); }
    void graphByUserFieldTakesItsCaption();
    void noRecordsShowsTheMessageAndTheGridAgain_data() { test::addBackendRows(); }
    void noRecordsShowsTheMessageAndTheGridAgain();
    void badDateShowsWhyAndChartsNothing_data();
    void badDateShowsWhyAndChartsNothing();
    void exitRestoresTheMainSelectionTheCloseBoxDoesNot();
    void printDrawsTheChartOnALandscapePageAndKeepsTheClipboard();
    void doubleClickPicksADateBesideThatBox();
    void todayFollowsTheLocaleAndReadsBack_data();
    void todayFollowsTheLocaleAndReadsBack();
    void aPersonLogsCallsThenChartsAndPrintsTheirDay();
    void printedPageShowsTheWindowsValues_data();
    void printedPageShowsTheWindowsValues();
    void longNamesStayApartWithTheWholeNameInATooltip();
    void pieNeighboursAreToldApart();
    void exitToAnEmptySelectionLeavesNoRequester();

private:
    // Returns the graph window, or null when the menu opened none. It loads the main window first,
    // so calling it again in the same test also renews the main selection. While a graph is still
    // open, the menu brings that one forward instead of making a second.
    frmGraph* openGraph(ui::frmTickvale& main)
    {
        main.load();
        main.subStartNewEntry(); // the profile's user, as at start-up
        clickMenu(&main, main.menus().mnuCrpt);
        // Found by object name among the main window's children, so the lookup needs the graph to
        // be owned by the main window.
        auto* g = main.findChild<frmGraph*>(QStringLiteral("frmGraph"));
        // Lets the dialogs object look at the grid whenever a message appears. The captured
        // pointers belong to this main window, and the next openGraph replaces them.
        if (g)
            m_dialogs.gridVisible = [grid = main.activity()->grid(), panel = main.activity()] {
                return grid->isVisibleTo(panel);
            };
        return g;
    }
    // Touches just the two dates and the button; user, graph-by entry and style stay as they were.
    // The query and the drawing are done when the click returns, so callers check at once.
    void getData(frmGraph* g, const QString& from, const QString& to)
    {
        typeInto(g->txtStart(), from);
        typeInto(g->txtStop(), to);
        QTest::mouseClick(g->cmdGetData(), Qt::LeftButton);
    }

    WatchingDialogs m_dialogs;
};

void TestGraphWindow::menuOpensTheWindowWithItsStartValues()
{
    Fixture fx;
    ui::frmTickvale main(fx.paths);
    frmGraph* g = openGraph(main);
    QVERIFY(g);
    QVERIFY(g->isVisible());
    QCOMPARE(g->windowTitle(), QStringLiteral("Graph of your time"));
    // A platform without a window manager may not report the maximized state, so filling the
    // available screen area counts as well.
    QVERIFY(g->isMaximized() || g->geometry() == main.screen()->availableGeometry());
    QCOMPARE(strActiveForm(), QStringLiteral("frmGraph"));
    QCOMPARE(g->txtStart()->text(), QStringLiteral("03-10-2026"));
    QCOMPARE(g->txtStop()->text(), QStringLiteral("03-10-2026"));
    QCOMPARE(g->txtUserName()->text(), QStringLiteral("alice"));
    QCOMPARE(g->cboGraphBy()->currentText(), QStringLiteral("Task"));
    QCOMPARE(g->cboGraphBy()->count(), 4);
    QCOMPARE(g->cboGraphBy()->itemText(2), QStringLiteral("Ticket No"));
    // No style is chosen at the start; the list stands at -1, yet Get Data can draw.
    QCOMPARE(g->cboChartType()->currentIndex(), -1);
    QCOMPARE(g->cboChartType()->count(), kChartStyleCount);
    QVERIFY(!g->cboChartType()->isEditable());
    // Texts and codes run in parallel: the entry at index i must belong to the code at index i, or
    // choosing a style would draw another one.
    for (int i = 0; i < kChartStyleCount; ++i) {
        QCOMPARE(g->cboChartType()->itemText(i), chartStyle(i).entry);
        QCOMPARE(g->typeCodes().at(i), chartStyle(i).typeCode);
    }
    // The chart stays hidden until there is something to show.
    QVERIFY(g->cht()->isHidden());
    // Exactly these two actions, in this order and directly on the bar, where clickMenu looks for
    // them.
    QCOMPARE(g->menuBar()->actions(), (QList<QAction*>{g->mnuExit(), g->mnuPrintGraph()}));
    QCOMPARE(g->mnuExit()->text(), QStringLiteral("E&xit"));
    QCOMPARE(g->mnuPrintGraph()->text(), QStringLiteral("&Print Graph"));
    // The menu again brings the same window forward.
    clickMenu(&main, main.menus().mnuCrpt);
    QCOMPARE(main.findChildren<frmGraph*>().size(), 1);
}

void TestGraphWindow::getDataChartsTheDaysMinutesByTask()
{
    QFETCH(QString, backend);
    TV_REQUIRE_BACKEND(backend);
    Fixture fx(backend);
    fx.addDaysCalls();
    fx.addCall("alice", "abc", 7);
    fx.addCall("alice", "ABC", 3);
    // Null minutes, not 0. With this call alice has nine on that day: six from addDaysCalls and
    // the three added here.
    fx.addCall("alice", "C", QVariant(QMetaType::fromType<int>()));
    ui::frmTickvale main(fx.paths);
    frmGraph* g = openGraph(main);
    getData(g, "03-04-2026", "03-04-2026");

    QVERIFY(m_dialogs.shown().empty());
    QVERIFY(g->cht()->isVisible());
    QCOMPARE(g->cht()->chart()->title(), QStringLiteral("Time spent by Task"));
    // Ascending by task as people read them, on both stores: empty and null
    // tasks nowhere, letter case apart but not ordering, a call without
    // minutes still shown.
    QStringList labels;
    for (const ChartColumn& c : g->cht()->data().columns)
        labels << c.label;
    QCOMPARE(labels, (QStringList{"A", "ABC", "abc", "B", "C"}));
    const auto values = shownColumns(g->cht());
    QCOMPARE(values.value("A"), 50.0);
    QCOMPARE(values.value("B"), 20.0);
    QCOMPARE(values.value("C"), 0.0);
    // With no style chosen the chart falls back to bars. The bar set is read as well, to show that
    // the drawn series carries the same 50 as the column data.
    auto* bars = qobject_cast<QBarSeries*>(g->cht()->chart()->series().value(0));
    QVERIFY(bars);
    QCOMPARE(bars->barSets().first()->at(0), 50.0);
    // The main window's selection holds the graph's calls, its grid shown.
    QCOMPARE(main.events()->recordCount(), 9);
    QVERIFY(main.events()->recordSource().endsWith(QStringLiteral("order by Task")));
    // Get Data hides the grid while it works, and it must be back afterwards.
    QVERIFY(main.activity()->grid()->isVisibleTo(main.activity()));
}

void TestGraphWindow::styleChosenAfterGetDataRedrawsWithoutQuerying()
{
    QFETCH(QString, backend);
    TV_REQUIRE_BACKEND(backend);
    Fixture fx(backend);
    fx.addDaysCalls();
    ui::frmTickvale main(fx.paths);
    frmGraph* g = openGraph(main);
    getData(g, "03-04-2026", "03-04-2026");
    // A call stored afterwards shows only on the next Get Data.
    fx.addCall("alice", "A", 1000);
    // The click opens the list; from then on the keys go to its view, not to the box.
    QTest::mouseClick(g->cboChartType(), Qt::LeftButton);
    // The list opens on its first entry; Pie is the fifth.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(g->cboChartType()->view(), Qt::Key_Down);
    QTest::keyClick(g->cboChartType()->view(), Qt::Key_Return);
    QCOMPARE(g->cboChartType()->currentText(), QStringLiteral("Pie 2-D"));
    QCOMPARE(g->cht()->chartTypeCode(), 14);
    auto* pie = qobject_cast<QPieSeries*>(g->cht()->chart()->series().value(0));
    QVERIFY(pie);
    // A and B make two slices; the calls with an empty or null task have none.
    QCOMPARE(pie->count(), 2);
    QCOMPARE(pie->slices().at(0)->value(), 50.0);
    QCOMPARE(pie->slices().at(1)->value(), 20.0);
    // Still six, although a seventh call is in the store by now: choosing a style has not run the
    // query again.
    QCOMPARE(main.events()->recordCount(), 6);
    // Every style draws the same totals.
    for (int i = 0; i < kChartStyleCount; ++i) {
        // Setting the index goes through the styles faster than keys would. A must read 50 under
        // each, not the 1050 that a fresh query would give.
        g->cboChartType()->setCurrentIndex(i);
        QCOMPARE(g->cht()->chartTypeCode(), chartStyle(i).typeCode);
        QVERIFY(!g->cht()->chart()->series().isEmpty());
        QCOMPARE(shownColumns(g->cht()).value("A"), 50.0);
    }
    getData(g, "03-04-2026", "03-04-2026");
    // Get Data does query again, and now finds 50 + 1000.
    QCOMPARE(shownColumns(g->cht()).value("A"), 1050.0);
}

// Picks the fourth entry, whose text is the profile's caption for the second user field, and
// expects this caption in the title.
void TestGraphWindow::graphByUserFieldTakesItsCaption()
{
    QFETCH(QString, backend);
    TV_REQUIRE_BACKEND(backend);
    Fixture fx(backend);
    fx.addDaysCalls();
    ui::frmTickvale main(fx.paths);
    frmGraph* g = openGraph(main);
    QTest::mouseClick(g->cboGraphBy(), Qt::LeftButton);
    // Three steps down from Task lead to Site.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(g->cboGraphBy()->view(), Qt::Key_Down);
    QTest::keyClick(g->cboGraphBy()->view(), Qt::Key_Return);
    QCOMPARE(g->cboGraphBy()->currentText(), QStringLiteral("Site"));
    getData(g, "03-04-2026", "03-04-2026");
    QCOMPARE(g->cht()->chart()->title(), QStringLiteral("Time spent by Site"));
    // North has 30 + 15 and South 5 + 20. The two calls of 40 minutes have no site and are left
    // out.
    QCOMPARE(shownColumns(g->cht()), (QMap<QString, double>{{"North", 45}, {"South", 25}}));
}

void TestGraphWindow::noRecordsShowsTheMessageAndTheGridAgain()
{
    QFETCH(QString, backend);
    TV_REQUIRE_BACKEND(backend);
    Fixture fx(backend);
    fx.addDaysCalls();
    ui::frmTickvale main(fx.paths);
    frmGraph* g = openGraph(main);
    // A first Get Data that succeeds, so there are columns and a selection for the second one to
    // replace.
    getData(g, "03-04-2026", "03-04-2026");
    typeInto(g->txtUserName(), "nobody");
    getData(g, "03-04-2026", "03-04-2026");
    QCOMPARE(m_dialogs.messageTexts(), QStringList{kNoRecords});
    QCOMPARE(m_dialogs.shown().front().message.title, QStringLiteral("No records"));
    // One message, shown while the grid was still hidden; the check below sees the grid again once
    // the message is answered.
    QCOMPARE(m_dialogs.gridAtMessage, QList<bool>{false});
    QVERIFY(main.activity()->grid()->isVisibleTo(main.activity()));
    // The chart keeps the new title and no columns.
    QVERIFY(g->cht()->data().columns.isEmpty());
    QCOMPARE(g->cht()->chart()->title(), QStringLiteral("Time spent by Task"));
    // The selection is replaced even by an empty result. A date that cannot be read leaves it as
    // it was, as the next test shows.
    QCOMPARE(main.events()->recordCount(), 0);
}

// The messages are beginnings only, since the full text goes on with an example of a date.
void TestGraphWindow::badDateShowsWhyAndChartsNothing_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("message");
    QTest::newRow("start not a date") << "03-32-2026"
                                      << "03-04-2026"
                                      << "The start date \"03-32-2026\" is not a date.";
    QTest::newRow("end empty") << "03-04-2026"
                               << ""
                               << "The end date \"\" is not a date.";
    // There is no month 13, and the date is refused rather than read day first after all.
    QTest::newRow("day-first date in a month-first locale")
        << "13-03-2026"
        << "03-04-2026"
        << "The start date \"13-03-2026\" is not a date.";
}

void TestGraphWindow::badDateShowsWhyAndChartsNothing()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, message);
    Fixture fx;
    fx.addDaysCalls();
    ui::frmTickvale main(fx.paths);
    frmGraph* g = openGraph(main);
    // Charts something first, so that clearing the columns and keeping the selection can both be
    // seen.
    getData(g, "03-04-2026", "03-04-2026");
    const QString before = main.events()->recordSource();
    // Drops what was recorded so far; the count below then belongs to the bad date alone.
    m_dialogs.clear();
    getData(g, from, to);
    QCOMPARE(m_dialogs.shown().size(), size_t(1));
    QVERIFY2(m_dialogs.messageTexts().first().startsWith(message),
             qPrintable(m_dialogs.messageTexts().first()));
    // The message also shows a date in the month-first form the box expects.
    QVERIFY(m_dialogs.messageTexts().first().contains(QStringLiteral("12-31-2026")));
    // The earlier chart does not linger beside dates it does not belong to.
    QVERIFY(g->cht()->data().columns.isEmpty());
    QVERIFY(main.activity()->grid()->isVisibleTo(main.activity()));
    QCOMPARE(main.events()->recordSource(), before);
}

// Leaves the graph in two ways, by the Exit menu and by closing the window. Both destroy it and
// make the main window the active form; only Exit puts the main selection back.
void TestGraphWindow::exitRestoresTheMainSelectionTheCloseBoxDoesNot()
{
    Fixture fx;
    fx.addDaysCalls();
    // Falls on the pinned today, so the main window's own selection has one call, easily told from
    // the graph's six.
    fx.addCall("alice", "Today", 10, "2026-03-10");
    ui::frmTickvale main(fx.paths);
    main.load();
    const QString mainSource = main.events()->recordSource();
    const int mainCount = main.events()->recordCount();
    QCOMPARE(mainCount, 1);

    for (const bool viaExit : {true, false}) {
        frmGraph* g = openGraph(main);
        getData(g, "03-04-2026", "03-04-2026");
        QCOMPARE(main.events()->recordCount(), 6);
        // Turns null when the window is destroyed, so it shows whether closing also deletes it.
        QPointer<frmGraph> alive = g;
        if (viaExit)
            clickMenu(g, g->mnuExit());
        else
            g->close(); // what the close box does
        // A deferred deletion waits for the event loop, which does not run here, so it is
        // delivered by hand. Without this the pointer would still be set.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!alive);
        QCOMPARE(strActiveForm(), QStringLiteral("frmTickvale"));
        if (viaExit) {
            QCOMPARE(main.events()->recordSource(), mainSource);
            QCOMPARE(main.events()->recordCount(), mainCount);
        } else {
            QVERIFY(main.events()->recordSource().endsWith(QStringLiteral("order by Task")));
            QCOMPARE(main.events()->recordCount(), 6);
        }
    }
}

// Prints twice: once with nothing charted, which must give a message and no file, and once after
// Get Data. The clipboard is filled beforehand to show that the chart does not reach the page by
// way of it.
void TestGraphWindow::printDrawsTheChartOnALandscapePageAndKeepsTheClipboard()
{
    Fixture fx;
    fx.addDaysCalls();
    ui::frmTickvale main(fx.paths);
    frmGraph* g = openGraph(main);
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("graph.pdf"));
    // Tells whether the factory was asked. The printer belongs to the caller of the factory, so
    // this pointer is compared with null and not followed.
    QPrinter* used = nullptr;
    g->setPrinterFactory([&] {
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(pdf);
        used = p.get();
        return p;
    });
    QApplication::clipboard()->setText(QStringLiteral("what the user copied"));

    // Before any Get Data there is nothing to print.
    clickMenu(g, g->mnuPrintGraph());
    QCOMPARE(m_dialogs.shown().size(), size_t(1));
    QVERIFY(!QFile::exists(pdf));
    QVERIFY(!used);

    getData(g, "03-04-2026", "03-04-2026");
    clickMenu(g, g->mnuPrintGraph());
    // Still the one message from the empty attempt, so the second print raised none.
    QCOMPARE(m_dialogs.shown().size(), size_t(1));
    QVERIFY(QFile::exists(pdf));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("what the user copied"));

    // The checks above need no tools and have run by now; a missing program skips just the reading
    // of the page.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QProcess text;
    // The dash sends the text to standard output instead of a file.
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished(30000));
    const QString words = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY2(words.contains(QStringLiteral("Time spent by Task")), qPrintable(words));
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    QVERIFY(info.waitForFinished(30000));
    const QString pages = QString::fromUtf8(info.readAllStandardOutput());
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)")).match(pages);
    QVERIFY2(size.hasMatch(), qPrintable(pages));
    // Width before height in the program's output, so a larger first number means landscape.
    QVERIFY(size.captured(1).toDouble() > size.captured(2).toDouble());
    // The word boundary keeps a count such as 10 from passing as 1.
    QVERIFY(pages.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\b"))));
}

void TestGraphWindow::doubleClickPicksADateBesideThatBox()
{
    Fixture fx;
    fx.addDaysCalls();
    ui::frmTickvale main(fx.paths);
    frmGraph* g = openGraph(main);
    // Starts from another form's value, so finding frmGraph later proves that the double-click set
    // it.
    strActiveForm() = QStringLiteral("txtActivityDate(0)");
    QPoint pickerAt;
    // Registered before the double-click that opens the picker. Its position is noted first, then
    // the 4th is clicked.
    test::whenPickerOpens([&](frmCalendar* p) {
        pickerAt = p->geometry().topLeft();
        test::clickDay(p, 4);
    });
    QTest::mouseDClick(g->txtStart(), Qt::LeftButton);
    QCOMPARE(strActiveForm(), QStringLiteral("frmGraph"));
    // Compared as a date, so the check does not depend on how the box writes it.
    QCOMPARE(store::readDate(g->txtStart()->text()), std::optional<QDate>(QDate(2026, 3, 4)));
    QCOMPARE(g->txtStop()->text(), QStringLiteral("03-10-2026"));
    // Beside the box: at its right edge, 500 twips below its top.
    const QPoint corner = g->txtStart()->mapToGlobal(QPoint(g->txtStart()->width(), 0));
    // Twips are 1/1440 inch, so 500 of them come to about 33 pixels at 96 an inch. Two pixels of
    // slack absorb the rounding.
    QVERIFY2(qAbs(pickerAt.x() - corner.x()) <= 2 &&
                 qAbs(pickerAt.y() - corner.y() - twips::toPixels(500, g)) <= 2,
             qPrintable(QStringLiteral("picker at %1,%2, box corner %3,%4")
                            .arg(pickerAt.x())
                            .arg(pickerAt.y())
                            .arg(corner.x())
                            .arg(corner.y())));
    // From the picked 4th through today.
    QTest::mouseClick(g->cmdGetData(), Qt::LeftButton);
    // A gets 50 from the 4th and 99 from the 5th, B its 20. The end box still holds the 10th.
    QCOMPARE(shownColumns(g->cht()), (QMap<QString, double>{{"A", 149}, {"B", 20}}));
}

// The same two days in three locales. The German row types its date with points and without
// leading zeros, unlike the form the window itself writes.
void TestGraphWindow::todayFollowsTheLocaleAndReadsBack_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("today");
    QTest::addColumn<QString>("from");
    QTest::newRow("en_US") << "en_US"
                           << "03-10-2026"
                           << "03-04-2026";
    QTest::newRow("en_GB") << "en_GB"
                           << "10-03-2026"
                           << "04-03-2026";
    QTest::newRow("de_DE") << "de_DE"
                           << "10-03-2026"
                           << "4.3.2026";
}

void TestGraphWindow::todayFollowsTheLocaleAndReadsBack()
{
    QFETCH(QString, locale);
    QFETCH(QString, today);
    QFETCH(QString, from);
    // Set before the windows are built, because the boxes are filled with today in the default
    // locale. cleanup sets it back.
    QLocale::setDefault(QLocale(locale));
    Fixture fx;
    fx.addDaysCalls();
    ui::frmTickvale main(fx.paths);
    frmGraph* g = openGraph(main);
    QCOMPARE(g->txtStart()->text(), today);
    // From the 4th through today: the 4th's 70 minutes of A and B and the 5th's.
    typeInto(g->txtStart(), from);
    QTest::mouseClick(g->cmdGetData(), Qt::LeftButton);
    QVERIFY(m_dialogs.shown().empty());
    // The end box was not touched, so Get Data had to read the very text the window wrote there.
    QCOMPARE(shownColumns(g->cht()), (QMap<QString, double>{{"A", 149}, {"B", 20}}));
}

// From a fresh data folder: two calls typed into the main window and
// inserted, then Summary & Graph, Get Data, Pie 2-D, Print Graph and Exit,
// each by mouse and keys.
void TestGraphWindow::aPersonLogsCallsThenChartsAndPrintsTheirDay()
{
    Fixture fx;
    ui::frmTickvale main(fx.paths);
    main.load();
    main.subStartNewEntry();
    main.show();
    // Waits until the main window is really on screen, since this test works through its entry
    // fields by mouse and keys.
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    ui::EntryArea* entry = main.entry();
    // Entry fields are addressed by index: 1 takes the task, 3 and 4 the start and stop times, 5
    // the minutes. Start, stop and minutes passed in agree with each other, as in 09:00 to 09:25
    // for 25.
    const auto logCall = [&](const QString& task, const QString& start, const QString& stop,
                             const QString& minutes) {
        typeInto(qobject_cast<QLineEdit*>(entry->field(1)), task);
        typeInto(qobject_cast<QLineEdit*>(entry->field(3)), start);
        typeInto(qobject_cast<QLineEdit*>(entry->field(4)), stop);
        typeInto(qobject_cast<QLineEdit*>(entry->field(5)), minutes);
        typeInto(qobject_cast<QLineEdit*>(entry->field(9)), QStringLiteral("60"));
        typeInto(qobject_cast<QLineEdit*>(entry->field(10)), minutes); // a dollar a minute
        QTest::mouseClick(entry->cmdBtr(2), Qt::LeftButton);           // Insert
    };
    logCall(QStringLiteral("Printer setup"), QStringLiteral("09:00"), QStringLiteral("09:25"),
            QStringLiteral("25"));
    logCall(QStringLiteral("Advice"), QStringLiteral("09:30"), QStringLiteral("09:40"),
            QStringLiteral("10"));
    // No message means that both inserts were accepted; otherwise the texts appear in the failure.
    QVERIFY2(m_dialogs.shown().empty(), qPrintable(m_dialogs.messageTexts().join('|')));

    frmGraph* g = openGraph(main);
    QVERIFY(g);
    bool printerAsked = false;
    QTemporaryDir out;
    // Prints to a file in the temporary folder, and the flag records that the window asked for its
    // printer here.
    g->setPrinterFactory([&] {
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(out.filePath(QStringLiteral("graph.pdf")));
        printerAsked = true;
        return p;
    });
    // Today in both boxes and the profile's user: Get Data as the window opens.
    QTest::mouseClick(g->cmdGetData(), Qt::LeftButton);
    QVERIFY2(m_dialogs.shown().empty(), qPrintable(m_dialogs.messageTexts().join('|')));
    // Sorted by name, not by time: Advice was logged second. The map sorts too, so this comparison
    // is about the sums.
    QCOMPARE(shownColumns(g->cht()),
             (QMap<QString, double>{{"Advice", 10}, {"Printer setup", 25}}));
    QTest::mouseClick(g->cboChartType(), Qt::LeftButton);
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(g->cboChartType()->view(), Qt::Key_Down);
    QTest::keyClick(g->cboChartType()->view(), Qt::Key_Return);
    auto* pie = qobject_cast<QPieSeries*>(g->cht()->chart()->series().value(0));
    QVERIFY(pie);
    // 10 + 25, the whole of both calls.
    QCOMPARE(pie->sum(), 35.0);
    clickMenu(g, g->mnuPrintGraph());
    QVERIFY(printerAsked);
    QVERIFY(QFileInfo(out.filePath(QStringLiteral("graph.pdf"))).size() > 0);
    clickMenu(g, g->mnuExit());
    QCOMPARE(strActiveForm(), QStringLiteral("frmTickvale"));
    // After Exit the main window shows its own selection again, today's two calls.
    QCOMPARE(main.events()->recordCount(), 2);
}

namespace
{

// A PDF printer that keeps the job's name it was given.
struct NamedPrinter : QPrinter {
    // Belongs to the caller and has to outlive the printer, whose destructor writes to it.
    QString* jobName;
    NamedPrinter(const QString& file, QString* name) : QPrinter(HighResolution), jobName(name)
    {
        setOutputFormat(QPrinter::PdfFormat);
        setOutputFileName(file);
    }
    // The name is set by the window after the factory has handed the printer over, so it is read
    // at the last moment. The base class is still whole while this destructor runs. The caller
    // finds the name once the printer is gone.
    ~NamedPrinter() override { *jobName = docName(); }
};

// Two programs are needed: one turns the page into a picture, the other gives its words and their
// places.
bool havePoppler()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

// The words of a PDF's first page with their boxes, in points.
QList<QPair<QString, QRectF>> pdfWords(const QString& pdf)
{
    // Asks for the words with their bounding boxes and picks them out of the markup by pattern.
    // The text is taken as it stands there, without decoding entities. If the program fails, the
    // list is empty and the caller's search for a word fails.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    QList<QPair<QString, QRectF>> out;
    const QRegularExpression word(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        // Group 5 is the word; groups 1 and 2 give the upper left corner, 3 and 4 the lower right.
        out.append(
            {m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                   QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return out;
}

// The share of 8x8 blocks whose mean grey differs by more than a quarter
// between two pictures of the same size.
double differingBlocks(const QImage& a, const QImage& b)
{
    const QImage ga = a.convertToFormat(QImage::Format_Grayscale8);
    const QImage gb = b.convertToFormat(QImage::Format_Grayscale8);
    // Should the sizes differ after all, the common part is compared. Strips narrower than 8
    // pixels at the right and lower edges are left out.
    const int w = qMin(ga.width(), gb.width()), h = qMin(ga.height(), gb.height());
    int blocks = 0, differing = 0;
    for (int y = 0; y + 8 <= h; y += 8)
        for (int x = 0; x + 8 <= w; x += 8) {
            // Sums over 64 pixels, so small differences in the smoothing of edges average out,
            // while a missing or shifted word does not.
            int sa = 0, sb = 0;
            for (int j = 0; j < 8; ++j)
                for (int i = 0; i < 8; ++i) {
                    sa += ga.constScanLine(y + j)[x + i];
                    sb += gb.constScanLine(y + j)[x + i];
                }
            ++blocks;
            // Dividing by 64 turns the sums into a difference of means, in whole grey levels. It
            // has to exceed 64 of 255, so sums must be at least 65 * 64 = 4160 apart.
            if (qAbs(sa - sb) / 64 > 64)
                ++differing;
        }
    // Pictures too small for a single block count as wholly different, so an empty picture cannot
    // pass.
    return blocks ? double(differing) / blocks : 1.0;
}

} // namespace

void TestGraphWindow::printedPageShowsTheWindowsValues_data()
{
    QTest::addColumn<int>("style");
    // Pies are left out, having no columns to place the values over. The row number passed on is
    // the index in the style list, not a count of the rows.
    for (int i = 0; i < kChartStyleCount; ++i)
        if (chartType(chartStyle(i).typeCode).kind != ChartKind::Pie)
            QTest::newRow(qPrintable(chartStyle(i).entry)) << i;
}

// The page shows what the window shows: the values over the columns and
// points at the window's size and place, not as blobs.
void TestGraphWindow::printedPageShowsTheWindowsValues()
{
    QFETCH(int, style);
    if (!havePoppler())
        QSKIP("pdftoppm and pdftotext (poppler-utils) are not installed");
    Fixture fx;
    fx.addCall("alice", "Advice", 50);
    fx.addCall("alice", "Backup", 175);
    fx.addCall("alice", "Cabling", 195);
    ui::frmTickvale main(fx.paths);
    frmGraph* g = openGraph(main);
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("graph.pdf"));
    QString jobName;
    g->setPrinterFactory([&] { return std::make_unique<NamedPrinter>(pdf, &jobName); });
    getData(g, "03-04-2026", "03-04-2026");
    g->cboChartType()->setCurrentIndex(style);
    // Lets the redraw for the new style finish before the window is pictured.
    QApplication::processEvents();
    const QImage window = g->cht()->grab().toImage();
    clickMenu(g, g->mnuPrintGraph());
    // Filled in by the printer's destructor, so the comparison also needs the window to have let
    // go of the printer by now.
    QCOMPARE(jobName, QStringLiteral("Tickvale Graph - Time spent by Task"));

    // The chart's place on the page, at the window's 96 pixels an inch.
    QPrinter layout(QPrinter::HighResolution);
    // Nothing is printed with this one; it just tells where the printable area of a landscape page
    // starts.
    layout.setOutputFormat(QPrinter::PdfFormat);
    layout.setPageOrientation(QPageLayout::Landscape);
    const QPointF corner = layout.pageLayout().paintRectPixels(96).topLeft();
    // The page is rendered at the window's own resolution, so a pixel of the page matches a pixel
    // of the window.
    const double dpi = g->cht()->logicalDpiX();
    QProcess render;
    render.start(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
                  QStringLiteral("-singlefile"), pdf, out.filePath(QStringLiteral("page"))});
    QVERIFY(render.waitForFinished(60000));
    const QImage page(out.filePath(QStringLiteral("page.png")));
    QVERIFY(!page.isNull());
    // Cuts the chart out of the page: the window's size, starting at the corner of the printable
    // area.
    const QImage printed = page.copy(QRect(corner.toPoint(), window.size()));
    // Setting this variable keeps both pictures, numbered by style, for comparing by eye.
    if (qEnvironmentVariableIsSet("TV_KEEP_PICTURES")) {
        window.save(QStringLiteral("/tmp/graph-window-%1.png").arg(style));
        printed.save(QStringLiteral("/tmp/graph-printed-%1.png").arg(style));
    }
    const double differing = differingBlocks(window, printed);
    // Fewer than one block in a hundred may differ, which leaves room for text and edges drawn
    // slightly differently.
    QVERIFY2(differing < 0.01,
             qPrintable(QStringLiteral("%1 of the blocks differ").arg(differing)));

    // Each value is a word of the page, as high as in the window (at 72
    // points an inch), above its own column.
    const QList<QPair<QString, QRectF>> words = pdfWords(pdf);
    QFont valueFont = g->cht()->chart()->font();
    // The value labels are expected in the chart's font, but not smaller than 7.5 points.
    valueFont.setPointSizeF(qMax<qreal>(7.5, valueFont.pointSizeF()));
    // Font metrics are in window pixels and the PDF in points: at 96 pixels an inch, 24 pixels are
    // 18 points.
    const double height = QFontMetricsF(valueFont).height() * 72.0 / dpi;
    const QRectF plot = g->cht()->chart()->plotArea();
    // Columns count from 0, so 175 stands over the second and 195 over the third. The first
    // column's 50 is not looked up: with 195 as the highest value the axis goes in fifties and
    // carries the same word.
    for (const auto& [value, column] :
         {qMakePair(QStringLiteral("175"), 1), qMakePair(QStringLiteral("195"), 2)}) {
        QRectF box;
        for (const auto& w : words)
            if (w.first == value)
                box = w.second;
        QVERIFY2(!box.isNull(), qPrintable(value));
        // A wide band, since a word's box in the PDF and a font's line height are not measured
        // alike. It still rules out print several times too large or too small.
        QVERIFY2(box.height() > height * 0.6 && box.height() < height * 1.4,
                 qPrintable(QStringLiteral("%1: %2 pt high, %3 in the window")
                                .arg(value)
                                .arg(box.height())
                                .arg(height)));
        // The plot is divided into three equal bands, and a value belongs over the middle of its
        // own. Column 1 gives 1.5 / 3, the centre of the plot. The last factor turns pixels at 96
        // an inch into points.
        const double centre =
            (corner.x() + plot.left() + plot.width() * (column + 0.5) / 3) * 72.0 / 96;
        QVERIFY2(qAbs(box.center().x() - centre) < 20,
                 qPrintable(QStringLiteral("%1 at %2, column at %3")
                                .arg(value)
                                .arg(box.center().x())
                                .arg(centre)));
    }
}

// Names alike at the start keep apart on the axis, only shortened where room
// runs out; pointing at a column gives its whole name.
void TestGraphWindow::longNamesStayApartWithTheWholeNameInATooltip()
{
    Fixture fx;
    const QString dash = QString::fromUtf8(" \xe2\x80\x93 ");
    const QString sales = "Customer onboarding" + dash + "Sales team";
    const QString support = "Customer onboarding" + dash + "Support team";
    fx.addCall("alice", sales, 30);
    fx.addCall("alice", support, 45);
    // Nine more tasks bring the chart to its eleven columns, which makes room on the axis scarce.
    for (int i = 0; i < 9; ++i)
        fx.addCall("alice", QStringLiteral("Task %1 with a name of some length").arg(i), 5 + i);
    ui::frmTickvale main(fx.paths);
    frmGraph* g = openGraph(main);
    getData(g, "03-04-2026", "03-04-2026");
    // The axis needs its laid-out size before labels and places can be checked.
    QApplication::processEvents();
    GraphChart* chart = g->cht();
    auto* axis = qobject_cast<QBarCategoryAxis*>(chart->chart()->axes(Qt::Horizontal).value(0));
    QVERIFY(axis);
    // A bar category axis does not take a category twice, so two names shortened to the same label
    // would also show up as a missing one.
    const QStringList labels = axis->categories();
    QCOMPARE(labels.size(), 11);
    QCOMPARE(QSet<QString>(labels.begin(), labels.end()).size(), 11);
    QVERIFY2(labels.at(0) != labels.at(1), qPrintable(labels.join('|')));
    // A name that fits stays whole.
    QVERIFY2(labels.contains(QStringLiteral("Task 0 with a name of some length")),
             qPrintable(labels.join('|')));

    const QRectF plot = chart->chart()->plotArea();
    // The middle of the second of eleven columns, 8 pixels below the plot: pointing at the label
    // on the axis counts as pointing at its column.
    const QPointF underSecond(plot.left() + plot.width() * 1.5 / 11, plot.bottom() + 8);
    // The plot area is in the chart item's coordinates, so the point goes through the scene to
    // reach the view's.
    const QPoint at = chart->mapFromScene(chart->chart()->mapToScene(underSecond));
    QCOMPARE(chart->columnAt(at), 1);
    // The whole name with its value, however short the label on the axis is. Support comes after
    // Sales, hence column 1.
    QCOMPARE(chart->toolTipAt(at), support + QStringLiteral(": 45"));
    // Sends the event that resting the pointer would cause, without the delay. It goes to the
    // viewport, which is the widget that gets pointer events in a graphics view.
    QHelpEvent help(QEvent::ToolTip, at, chart->viewport()->mapToGlobal(at));
    QApplication::sendEvent(chart->viewport(), &help);
    QCOMPARE(QToolTip::text(), support + QStringLiteral(": 45"));
    // Above the plot there is no column.
    QCOMPARE(chart->columnAt(chart->mapFromScene(
                 chart->chart()->mapToScene(QPointF(plot.center().x(), plot.top() - 5)))),
             -1);
}

void TestGraphWindow::pieNeighboursAreToldApart()
{
    Fixture fx;
    // Tasks A to K with 10 to 20 minutes fill the eleven places, the most slices a chart can have.
    for (int i = 0; i < 11; ++i)
        fx.addCall("alice", QStringLiteral("Task %1").arg(QChar('A' + i)), 10 + i);
    ui::frmTickvale main(fx.paths);
    frmGraph* g = openGraph(main);
    getData(g, "03-04-2026", "03-04-2026");
    g->cboChartType()->setCurrentIndex(4); // Pie 2-D
    auto* pie = qobject_cast<QPieSeries*>(g->cht()->chart()->series().value(0));
    QVERIFY(pie);
    const QList<QPieSlice*> slices = pie->slices();
    QCOMPARE(slices.size(), 11);
    // Sum of the differences in red, green and blue, from 0 for equal colours to 765 between black
    // and white.
    const auto apart = [](const QColor& a, const QColor& b) {
        return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
    };
    for (int i = 0; i < slices.size(); ++i) {
        const QColor a = slices.at(i)->color();
        // Slices form a ring, so the last one is also compared with the first; a palette repeating
        // itself at that point would fail here.
        const QColor b = slices.at((i + 1) % slices.size())->color();
        QVERIFY2(apart(a, b) > 90, qPrintable(QStringLiteral("slices %1 and %2: %3 and %4")
                                                  .arg(i)
                                                  .arg((i + 1) % slices.size())
                                                  .arg(a.name(), b.name())));
        // None almost white.
        QVERIFY2(a.lightness() < 220, qPrintable(a.name()));
    }
}

// Exit applies the main window's criteria; when they select nothing, the
// entry area shows no call, its task and requester lists included.
void TestGraphWindow::exitToAnEmptySelectionLeavesNoRequester()
{
    Fixture fx;
    // Written out because addCall has no parameter for the requester.
    fx.run(QStringLiteral("insert into events (UserID, Task, ReqBy, DateComplete, TimeStart, "
                          "TotalMinutes) values ('alice', 'Advice', 'Bob Chen', '2026-03-04', "
                          "'09:00:00', 20)"));
    ui::frmTickvale main(fx.paths);
    frmGraph* g = openGraph(main);
    getData(g, "03-04-2026", "03-04-2026");
    // Get Data brings the call into the entry area, so there is a requester for Exit to clear
    // away.
    QCOMPARE(main.entry()->cboReqBy()->currentText(), QStringLiteral("Bob Chen"));
    clickMenu(g, g->mnuExit());
    QCOMPARE(main.events()->recordCount(), 0); // no call today
    QCOMPARE(main.entry()->text(11), QString());
    QCOMPARE(main.entry()->cboReqBy()->currentText(), QString());
    QCOMPARE(main.entry()->cboAction()->currentText(), QString());
}

// Widgets need a full QApplication, and with it a platform to draw on.
QTEST_MAIN(TestGraphWindow)
#include "tst_graphwindow.moc"
