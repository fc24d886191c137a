// Two desktops on one shared PostgreSQL store, as two people use them: each
// program started on a fresh data folder with --store by a login of its own, a
// call typed with the mouse and keys on one, seen on the other after Refresh,
// and changed on both; each desktop keeps its own profile.
// With TICKVALE_SCREENSHOT_DIR set it saves the second desktop's window there
// (docs/main-window-shared-store.png: USER=sam, QT_QPA_PLATFORM=xcb, under
// xvfb-run -s "-screen 0 1024x768x24").
#include "dialogs/dialogs.h"
#include "main/ui/activitypanel.h"
#include "main/ui/criteriapanel.h"
#include "main/ui/entryarea.h"
#include "main/ui/frmtickvale.h"
#include "main/ui/mainmenus.h"
#include "main/ui/program.h"
#include "main/ui/settingspanel.h"
#include "store/clock.h"
#include "store/connection.h"
#include "store/datasource.h"
#include "store/schema.h"
#include "store/storeaddress.h"
#include "store/storecommand.h"
#include "tests/common/backends.h"
#include "tests/main/menuclick.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>
#include <functional>
#include <memory>

using namespace tv;
using namespace tv::ui;

namespace
{

const QDateTime kNow(QDate(2026, 12, 15), QTime(14, 5, 9));

// One desktop: the program started as `Tickvale --data-dir FOLDER --store URL`
// by the login `login`.
struct Desktop {
    QTemporaryDir dir;
    ProgramPaths paths;
    std::unique_ptr<frmTickvale> w;

    Desktop(const QString& store, const QByteArray& login)
    {
        qputenv("USER", login);
        strCurrentUser().clear(); // each desktop is a program of its own
        const QString problem =
            startupPaths({QStringLiteral("Tickvale"), QStringLiteral("--data-dir"), dir.path(),
                          QStringLiteral("--store"), store},
                         paths);
        if (!problem.isEmpty())
            qFatal("%s", qPrintable(problem));
        w = std::make_unique<frmTickvale>(paths);
        w->load();
        w->subStartNewEntry();
    }
    EntryArea* e() const { return w->entry(); }

    // The person turns to this desktop.
    bool activate() const
    {
        w->activateWindow();
        return QTest::qWaitForWindowActive(w.get());
    }
    // A left click at the centre of what the control shows, delivered to the
    // window, which hands it to whatever is drawn there.
    void click(QWidget* control) const
    {
        const QPoint centre = control->mapTo(w.get(), control->rect().center());
        QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, centre);
        QApplication::processEvents();
    }
    void type(const QString& text) const { QTest::keyClicks(QApplication::focusWidget(), text); }
    // Click into a field and type over what it shows.
    void retype(QWidget* control, const QString& text) const
    {
        click(control);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        type(text);
    }
    QWidget* refresh() const { return w->criteria()->refreshButton(); }
};

// The rows of a one-column select, joined by '|'.
QString stored(const QString& store, const QString& select)
{
    store::DataSource ds(QStringLiteral("check"));
    ds.setDatabasePath(store);
    ds.setRecordSource(select);
    ds.open();
    QStringList values;
    for (int r = 0; r < ds.recordCount(); ++r)
        values << ds.value(r, 0).toString();
    return values.join(QLatin1Char('|'));
}

QString storedNotes(const QString& store)
{
    return stored(store, QStringLiteral("select Notes from events order by UniqueID"));
}

// A profile as user name and the two captions, joined by '|'.
QString profileOf(const QString& location)
{
    return stored(location, QStringLiteral("select UserID || '|' || UserField1Desc || '|' || "
                                           "UserField2Desc from UserID"));
}

// The database's name for psql, after the tables are made as the program
// makes them.
QString madeTables(const QString& store)
{
    {
        const store::ScopedConnection made(store);
    }
    return store::parseServerAddress(store, nullptr)->database;
}

// `calls` calls of ann's, after the tables are made; `failure` is set when
// psql fails.
void addCalls(const QString& store, int calls, QString* failure)
{
    test::sharedCluster().psql(
        madeTables(store),
        QStringLiteral("insert into events (UserID, Task, DateComplete, TimeStart, TimeStop, "
                       "TotalMinutes, Notes, Hourly, Charge) select 'ann', 'Printer', "
                       "'2026-12-15', '09:00:00', '09:05:00', 5, 'call ' || n, 60, 5 from "
                       "generate_series(1, %1) as n")
            .arg(calls),
        failure);
}

} // namespace

class TestSharedWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The program's own face, as it draws its windows.
        QFont font(QStringLiteral("Liberation Sans"));
        font.setStyleHint(QFont::SansSerif);
        font.setPointSizeF(8.25);
        QApplication::setFont(font);
    }
    void init()
    {
        m_user = qgetenv("USER");
        store::pinClock(kNow);
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        setDialogs(&m_dialogs);
        m_dialogs.clear();
        strCurrentUser().clear(); // as at program start
    }
    void cleanup()
    {
        qputenv("USER", m_user);
        setDialogs(nullptr);
        QLocale::setDefault(QLocale::c());
        store::pinClock({});
    }

    void twoDesktopsShareTheirCalls();
    void windowAnswersWhileTheStoreIsLockedOrStopped();
    void updateOfACallDeletedElsewhereIsSaidAndKept();
    void anOpenWindowKeepsOneConnection();
    void lastAndScrollingMeetAFaultyServer_data();
    void lastAndScrollingMeetAFaultyServer();
    void ctrlEndInAListingReadingOnReachesTheLastCall();
    void rowsPaintedAfterCtrlEndMeetALockedTable();
    void theListingTellsWhoLastSavedACall();

private:
    ScriptedDialogs m_dialogs;
    QByteArray m_user;
};

void TestSharedWindows::twoDesktopsShareTheirCalls()
{
    TV_REQUIRE_BACKEND(test::kPostgres);
    const QString store = test::sharedCluster().createDatabase();
    // The shared store's own profile row, made by whoever came first, is
    // nobody's profile: each desktop reads its data folder's.
    qputenv("USER", "lead");
    store::runStoreCommand(store, QStringLiteral("update UserID set UserField1Desc = ?"),
                           {QStringLiteral("Lead's field")});
    Desktop first(store, "ann");
    QCOMPARE(first.paths.storePath(), store);
    Desktop second(store, "sam");
    QCOMPARE(second.e()->text(12), QString()); // nothing stored yet
    QCOMPARE(first.e()->text(0), QStringLiteral("ann"));
    QCOMPARE(second.e()->text(0), QStringLiteral("sam"));
    QCOMPARE(first.e()->lblUser1()->text(), QStringLiteral("UserField1"));

    // On the first desktop a call is typed and saved.
    QVERIFY(first.activate());
    EntryArea* e = first.e();
    first.click(e->cboReqBy());
    first.type(QStringLiteral("Carl Jensen"));
    first.click(e->cboAction());
    first.type(QStringLiteral("Printer setup"));
    first.retype(e->field(3), QStringLiteral("9:10"));
    first.retype(e->field(4), QStringLiteral("9:40"));
    first.click(e->field(6));
    first.type(QStringLiteral("Printer jam"));
    first.click(e->field(9));
    first.type(QStringLiteral("60"));
    first.click(e->field(8)); // leaving the rate computes the charge
    first.type(QStringLiteral("T-1041"));
    QCOMPARE(e->text(10), QStringLiteral("30.00"));
    first.click(e->cmdBtr(2)); // Insert
    QVERIFY2(m_dialogs.shown().empty(), qPrintable(m_dialogs.messageTexts().join('|')));
    QCOMPARE(storedNotes(store), QStringLiteral("Printer jam"));
    QCOMPARE(stored(store, QStringLiteral("select UserID from events")), QStringLiteral("ann"));

    // The second desktop shows it after Refresh.
    QVERIFY(second.activate());
    second.click(second.refresh());
    QVERIFY2(m_dialogs.shown().empty(), qPrintable(m_dialogs.messageTexts().join('|')));
    QCOMPARE(second.w->events()->recordCount(), 1);
    QCOMPARE(second.e()->text(6), QStringLiteral("Printer jam"));
    QCOMPARE(second.e()->text(11), QStringLiteral("Carl Jensen"));
    QCOMPARE(second.e()->text(1), QStringLiteral("Printer setup"));
    QCOMPARE(second.e()->text(3), QStringLiteral("09:10:00"));
    QCOMPARE(second.e()->text(10), QStringLiteral("30.00"));
    if (const QString dir = qEnvironmentVariable("TICKVALE_SCREENSHOT_DIR"); !dir.isEmpty())
        QVERIFY(second.w->grab().save(
            QDir(dir).filePath(QStringLiteral("main-window-shared-store.png"))));

    // Both change it: the first desktop's change is saved...
    QVERIFY(first.activate());
    first.click(first.refresh());
    QCOMPARE(first.e()->text(6), QStringLiteral("Printer jam"));
    first.retype(first.e()->field(6), QStringLiteral("Printer jam, toner replaced"));
    first.click(first.e()->cmdBtr(3)); // Update
    QVERIFY2(m_dialogs.shown().empty(), qPrintable(m_dialogs.messageTexts().join('|')));

    // ...and the second's, made over the call as it read it, is refused.
    QVERIFY(second.activate());
    second.retype(second.e()->field(6), QStringLiteral("Printer jam, cable loose"));
    second.click(second.e()->cmdBtr(3)); // Update
    QCOMPARE(m_dialogs.shown().size(), size_t(1));
    const QString said = m_dialogs.shown().front().message.text;
    QVERIFY2(said.contains(QLatin1String("was changed by someone else since you read it")),
             qPrintable(said));
    QCOMPARE(storedNotes(store), QStringLiteral("Printer jam, toner replaced"));

    // Refreshed, the second desktop shows the first one's change and may
    // make its own over it. What it typed is not dropped unasked: Sam
    // discards it.
    m_dialogs.clear();
    m_dialogs.pushAnswer(Dialogs::Answer::No);
    second.click(second.refresh());
    QCOMPARE(m_dialogs.shown().size(), size_t(1));
    QCOMPARE(m_dialogs.shown().front().message.buttons, Dialogs::Buttons::YesNoCancel);
    m_dialogs.clear();
    QCOMPARE(second.e()->text(6), QStringLiteral("Printer jam, toner replaced"));
    second.retype(second.e()->field(6), QStringLiteral("Printer jam, cable loose"));
    second.click(second.e()->cmdBtr(3));
    QVERIFY2(m_dialogs.shown().empty(), qPrintable(m_dialogs.messageTexts().join('|')));
    QCOMPARE(storedNotes(store), QStringLiteral("Printer jam, cable loose"));

    // Sam corrects his profile on the settings panel: his desktop's alone.
    MainMenus menus = second.w->menus();
    QVERIFY(clickMenuItem(second.w->menuBar(), menus.mnuFile, menus.mnuEditActions));
    SettingsPanel* panel = second.w->settings();
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->txtUser()->text(), QStringLiteral("sam"));
    second.retype(panel->txtUser(), QStringLiteral("Sam Berg"));
    second.retype(panel->txtUserID(1), QStringLiteral("Ticket"));
    second.click(panel->saveButton());
    QVERIFY2(m_dialogs.shown().empty(), qPrintable(m_dialogs.messageTexts().join('|')));
    QCOMPARE(profileOf(second.paths.profilePath()), QStringLiteral("Sam Berg|Ticket|UserField2"));
    QCOMPARE(profileOf(first.paths.profilePath()), QStringLiteral("ann|UserField1|UserField2"));
    QCOMPARE(profileOf(store), QStringLiteral("lead|Lead's field|UserField2"));
    QCOMPARE(second.e()->lblUser1()->text(), QStringLiteral("Ticket"));

    // A new call on each desktop carries its own user name.
    second.click(second.e()->cmdBtr(1)); // Clear
    QCOMPARE(second.e()->text(0), QStringLiteral("Sam Berg"));
    second.retype(second.e()->field(4), QStringLiteral("14:20"));
    second.click(second.e()->field(9));
    second.type(QStringLiteral("60"));
    second.click(second.e()->field(6)); // leaving the rate computes the charge
    second.type(QStringLiteral("Password reset"));
    second.click(second.e()->cmdBtr(2)); // Insert
    QVERIFY(first.activate());
    first.click(first.e()->cmdBtr(1));
    QCOMPARE(first.e()->text(0), QStringLiteral("ann"));
    QCOMPARE(first.e()->lblUser1()->text(), QStringLiteral("UserField1"));
    first.retype(first.e()->field(4), QStringLiteral("14:25"));
    first.click(first.e()->field(9));
    first.type(QStringLiteral("60"));
    first.click(first.e()->field(6));
    first.type(QStringLiteral("VPN token"));
    first.click(first.e()->cmdBtr(2));
    QVERIFY2(m_dialogs.shown().empty(), qPrintable(m_dialogs.messageTexts().join('|')));
    QCOMPARE(stored(store, QStringLiteral("select UserID || ':' || Notes from events order by "
                                          "UniqueID")),
             QStringLiteral("ann:Printer jam, cable loose|Sam Berg:Password reset|ann:VPN token"));
}

void TestSharedWindows::windowAnswersWhileTheStoreIsLockedOrStopped()
{
    TV_REQUIRE_BACKEND(test::kPostgres);
    const QString store = test::sharedCluster().createDatabase();
    Desktop d(store, "ann");
    // The window names the team's database and its server beside the menus.
    const auto* storeLine = d.w->menuBar()->findChild<QLabel*>(QStringLiteral("lblStore"));
    QVERIFY(storeLine);
    QCOMPARE(storeLine->accessibleName(),
             QStringLiteral("Store: database %1 on this computer:5432")
                 .arg(store::parseServerAddress(store, nullptr)->database));
    QVERIFY(d.activate());
    EntryArea* e = d.e();
    d.retype(e->field(4), QStringLiteral("9:40"));
    d.click(e->field(9));
    d.type(QStringLiteral("60"));
    d.click(e->field(6)); // leaving the rate computes the charge
    d.type(QStringLiteral("Locked out"));
    const QString stop = e->text(4);

    // Clicks a record button and returns what the window said; it must
    // answer long before a statement's own ten minutes.
    const auto answerOf = [&](QWidget* button, std::optional<Dialogs::Answer> answer = {}) {
        m_dialogs.clear();
        if (answer)
            m_dialogs.pushAnswer(*answer);
        QElapsedTimer waited;
        waited.start();
        d.click(button);
        const qint64 ms = waited.elapsed();
        const QString said = m_dialogs.messageTexts().join(QLatin1Char('|'));
        return ms < 30000 ? said : QStringLiteral("froze for %1 ms: %2").arg(ms).arg(said);
    };

    // Another session holds the table's lock: Insert says the store is busy,
    // nothing is written, and the typed call stays for the next try.
    {
        store::ScopedConnection holder(store);
        QVERIFY(holder.db().transaction());
        QVERIFY(QSqlQuery(holder.db()).exec(QStringLiteral("lock table events in exclusive mode")));
        const QString said = answerOf(e->cmdBtr(2));
        QVERIFY2(said.contains(QLatin1String("busy or unreachable")) &&
                     said.contains(QLatin1String("Nothing was written")),
                 qPrintable(said));
        QCOMPARE(e->text(6), QStringLiteral("Locked out"));
        QCOMPARE(e->text(4), stop);
        QVERIFY(holder.db().rollback());
    }
    QCOMPARE(storedNotes(store), QString());

    // The server stops answering altogether, its connections left open:
    // Insert (on the connection kept from before) and Refresh (on the
    // selection's own) say so within seconds.
    test::sharedCluster().freeze(true);
    const QString insertSaid = answerOf(e->cmdBtr(2));
    // Asked about the call typed and not stored, the person lets Refresh go on.
    const QString refreshSaid = answerOf(d.refresh(), Dialogs::Answer::No);
    test::sharedCluster().freeze(false);
    QVERIFY2(insertSaid.contains(QLatin1String("busy or unreachable")), qPrintable(insertSaid));
    QVERIFY2(refreshSaid.contains(QLatin1String("busy or unreachable")), qPrintable(refreshSaid));
    QCOMPARE(e->text(6), QStringLiteral("Locked out"));

    // Once it answers again, the same click saves the call.
    QCOMPARE(answerOf(e->cmdBtr(2)), QString());
    QCOMPARE(storedNotes(store), QStringLiteral("Locked out"));
    QCOMPARE(answerOf(d.refresh()), QString());
    QCOMPARE(d.w->events()->recordCount(), 1);
}

void TestSharedWindows::updateOfACallDeletedElsewhereIsSaidAndKept()
{
    TV_REQUIRE_BACKEND(test::kPostgres);
    const QString store = test::sharedCluster().createDatabase();
    store::runStoreCommand(store,
                           QStringLiteral("insert into events (UserID, Task, DateComplete, "
                                          "TimeStart, TimeStop, TotalMinutes, Notes, Hourly, "
                                          "Charge, ReqBy) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                           {QStringLiteral("ann"), QStringLiteral("Printer setup"),
                            QStringLiteral("2026-12-15"), QStringLiteral("09:10:00"),
                            QStringLiteral("09:40:00"), 30, QStringLiteral("Printer jam"), 60.0,
                            30.0, QStringLiteral("Carl Jensen")});
    Desktop d(store, "ann");
    QVERIFY(d.activate());
    EntryArea* e = d.e();
    d.click(d.refresh());
    QCOMPARE(e->text(6), QStringLiteral("Printer jam"));

    // Someone else deletes the call; this desktop's change of it is told so,
    // and what was typed stays, to be inserted as a new call.
    store::runStoreCommand(store, QStringLiteral("delete from events"));
    d.retype(e->field(6), QStringLiteral("Printer jam, toner replaced"));
    d.click(e->cmdBtr(3)); // Update
    QCOMPARE(m_dialogs.shown().size(), size_t(1));
    const QString said = m_dialogs.shown().front().message.text;
    QVERIFY2(said.contains(QLatin1String("was deleted by someone else")), qPrintable(said));
    QCOMPARE(e->text(6), QStringLiteral("Printer jam, toner replaced"));
    QCOMPARE(e->text(11), QStringLiteral("Carl Jensen"));
    QCOMPARE(e->text(10), QStringLiteral("30.00"));
    QCOMPARE(storedNotes(store), QString());

    d.click(e->cmdBtr(2)); // Insert
    QCOMPARE(m_dialogs.shown().size(), size_t(1));
    QCOMPARE(storedNotes(store), QStringLiteral("Printer jam, toner replaced"));
    QCOMPARE(stored(store, QStringLiteral("select ReqBy || ' ' || TimeStart from events")),
             QStringLiteral("Carl Jensen 09:10:00"));
}

// The server's connections to one database.
int connectionsTo(const QString& store)
{
    const QString db = store::parseServerAddress(store, nullptr)->database;
    return test::sharedCluster()
        .psql(QStringLiteral("postgres"),
              QStringLiteral("select count(*) from pg_stat_activity where datname = '%1'").arg(db))
        .toInt();
}

// Its sources (calls, three lists) read through one kept connection: some
// 25 desktops no longer fill a server's default max_connections.
void TestSharedWindows::anOpenWindowKeepsOneConnection()
{
    TV_REQUIRE_BACKEND(test::kPostgres);
    const QString store = test::sharedCluster().createDatabase();
    Desktop d(store, "ann");
    QVERIFY(d.activate());
    QTRY_COMPARE(connectionsTo(store), 1);
    // And after the person works in it: a call saved, the selection read
    // again, the listing shown.
    d.retype(d.e()->field(4), QStringLiteral("9:40"));
    d.click(d.e()->field(9));
    d.type(QStringLiteral("60"));
    d.click(d.e()->field(6)); // leaving the rate computes the charge
    d.type(QStringLiteral("Printer jam"));
    d.click(d.e()->cmdBtr(2)); // Insert
    d.click(d.refresh());
    MainMenus menus = d.w->menus();
    QTest::mouseClick(d.w->menuBar(), Qt::LeftButton, {},
                      d.w->menuBar()->actionGeometry(menus.mnuActivity).center());
    QTRY_VERIFY(d.w->activity()->grid()->isVisible());
    QVERIFY2(m_dialogs.shown().empty(), qPrintable(m_dialogs.messageTexts().join('|')));
    QCOMPARE(storedNotes(store), QStringLiteral("Printer jam"));
    QTRY_COMPARE(connectionsTo(store), 1);
}

// How the server fails a window that reads on by itself: the returned object
// holds the fault until it goes.
using Fault = std::function<std::shared_ptr<void>(const QString& store)>;
Q_DECLARE_METATYPE(Fault)

void TestSharedWindows::lastAndScrollingMeetAFaultyServer_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<bool>("readsOn"); // a read repeated on a new connection succeeds
    QTest::newRow("a restarted server is read again on a new connection")
        << Fault([](const QString&) {
               test::sharedCluster().stop();
               if (!test::sharedCluster().start())
                   qFatal("the server did not start again");
               return std::shared_ptr<void>();
           })
        << true;
    QTest::newRow("an ended session is read again on a new connection")
        << Fault([](const QString& store) {
               const QString db = store::parseServerAddress(store, nullptr)->database;
               test::sharedCluster().psql(
                   QStringLiteral("postgres"),
                   QStringLiteral("select count(pg_terminate_backend(pid)) from "
                                  "pg_stat_activity where datname = '%1'")
                       .arg(db));
               return std::shared_ptr<void>();
           })
        << true;
    QTest::newRow("a table locked past the limit is said once and the window stays")
        << Fault([](const QString& store) {
               auto holder = std::make_shared<store::ScopedConnection>(store);
               if (!holder->db().transaction() ||
                   !QSqlQuery(holder->db())
                        .exec(QStringLiteral("lock table events in access exclusive mode")))
                   qFatal("the lock was not taken");
               // Given up with its transaction, or the kept connection would
               // hold the lock on.
               return std::shared_ptr<void>(nullptr, [holder](void*) { holder->db().rollback(); });
           })
        << false;
}

// More calls than the window reads at first: Last and the listing's scroll
// read on by themselves, outside any command.
void TestSharedWindows::lastAndScrollingMeetAFaultyServer()
{
    TV_REQUIRE_BACKEND(test::kPostgres);
    QFETCH(Fault, fault);
    QFETCH(bool, readsOn);
    const QString store = test::sharedCluster().createDatabase();
    QString failure;
    addCalls(store, 1500, &failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    Desktop d(store, "ann");
    QVERIFY(d.activate());
    store::DataSource* events = d.w->events();
    QTRY_VERIFY(!events->countKnown());
    QCOMPARE(events->position(), 0);
    EntryArea* e = d.e();
    d.retype(e->field(6), QStringLiteral("Half typed"));
    QToolButton* last = nullptr;
    for (QToolButton* b : d.w->findChildren<QToolButton*>())
        if (b->toolTip() == QLatin1String("Last call"))
            last = b;
    QVERIFY(last && last->isEnabled());

    // Last: the window asks about the typed change; the person lets it go.
    // Then the last call, or one message and the window as it was.
    const QString question = QStringLiteral("The new call in the fields is not stored");
    {
        const std::shared_ptr<void> held = fault(store);
        m_dialogs.pushAnswer(Dialogs::Answer::No);
        d.click(last);
        if (readsOn) {
            QTRY_COMPARE(events->position(), 1499);
            QCOMPARE(e->text(6), QStringLiteral("call 1500"));
        } else {
            QTRY_COMPARE(m_dialogs.shown().size(), size_t(2));
            const QString said = m_dialogs.messageTexts().at(1);
            QVERIFY2(said.contains(QLatin1String("busy or unreachable")), qPrintable(said));
            // Where it was: the first call shown, as the typed text was let go.
            QCOMPARE(events->position(), 0);
            QCOMPARE(e->text(6), QStringLiteral("call 1"));
        }
        QVERIFY2(m_dialogs.messageTexts().value(0).startsWith(question),
                 qPrintable(m_dialogs.messageTexts().join('|')));
    }
    QVERIFY(d.w->isVisible());
    QCoreApplication::processEvents();
    QCOMPARE(m_dialogs.shown().size(), size_t(readsOn ? 1 : 2));
    // The person clicks Last again once the server answers.
    m_dialogs.clear();
    d.click(last);
    QTRY_COMPARE(events->position(), 1499);
    QCOMPARE(e->text(6), QStringLiteral("call 1500"));
    QVERIFY2(m_dialogs.shown().empty(), qPrintable(m_dialogs.messageTexts().join('|')));

    // The listing scrolled past the rows read at first.
    d.click(d.refresh());
    QTRY_VERIFY(!events->countKnown());
    MainMenus menus = d.w->menus();
    QTest::mouseClick(d.w->menuBar(), Qt::LeftButton, {},
                      d.w->menuBar()->actionGeometry(menus.mnuActivity).center());
    QTableView* grid = d.w->activity()->grid();
    QTRY_VERIFY(grid->isVisible());
    const int shown = grid->model()->rowCount();
    QVERIFY(shown < 1500);
    {
        const std::shared_ptr<void> held = fault(store);
        grid->scrollToBottom();
        if (readsOn) {
            QTRY_VERIFY(grid->model()->rowCount() > shown);
        } else {
            QTRY_COMPARE(m_dialogs.shown().size(), size_t(1));
            QCOMPARE(grid->model()->rowCount(), shown);
        }
        // Drawing rows it could not read asks nothing more of the store.
        grid->viewport()->repaint();
        QCoreApplication::processEvents();
        QCOMPARE(m_dialogs.shown().size(), size_t(readsOn ? 0 : 1));
    }
    QVERIFY(d.w->isVisible());
}

// What the grid's tip says of a row when the pointer rests on it.
QString tipOfRow(QTableView* grid, int row)
{
    QToolTip::hideText();
    const QRect cell = grid->visualRect(grid->model()->index(row, 6));
    QTest::mouseMove(grid->viewport(), cell.center());
    QHelpEvent hover(QEvent::ToolTip, cell.center(), grid->viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(grid->viewport(), &hover);
    QApplication::processEvents();
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// Team members log in as themselves: the listing tells whose login last
// saved each call, as the server noted it, also after another changed it.
void TestSharedWindows::theListingTellsWhoLastSavedACall()
{
    TV_REQUIRE_BACKEND(test::kPostgres);
    const QString store = test::sharedCluster().createDatabase();
    const QString db = madeTables(store);
    QString failure;
    test::sharedCluster().psqlScript(
        db,
        QStringLiteral("do $$ begin create role tv_ann login; exception when duplicate_object "
                       "then null; end $$;\n"
                       "do $$ begin create role tv_sam login; exception when duplicate_object "
                       "then null; end $$;\n"
                       "grant select, insert, update, delete on events, TaskID, Requester, "
                       "QuickNotes, UserID, tv_imports, tv_copied, tv_imported to tv_ann, "
                       "tv_sam;\n"
                       "grant select on tv_schema_version, tv_written to tv_ann, tv_sam;\n"
                       "grant usage on sequence events_uniqueid_seq to tv_ann, tv_sam;\n"),
        &failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    const auto as = [&](const char* login) {
        return QString(store).replace(QLatin1String("//postgres@"),
                                      QStringLiteral("//%1@").arg(QLatin1String(login)));
    };

    // Ann saves a call from her desktop.
    Desktop ann(as("tv_ann"), "ann");
    QVERIFY(ann.activate());
    ann.retype(ann.e()->field(4), QStringLiteral("9:40"));
    ann.click(ann.e()->field(9));
    ann.type(QStringLiteral("60"));
    ann.click(ann.e()->field(6)); // leaving the rate computes the charge
    ann.type(QStringLiteral("Printer jam"));
    ann.click(ann.e()->cmdBtr(2)); // Insert
    QVERIFY2(m_dialogs.shown().empty(), qPrintable(m_dialogs.messageTexts().join('|')));

    // Sam lists the day's calls of ann and rests the pointer on hers.
    Desktop sam(as("tv_sam"), "sam");
    QVERIFY(sam.activate());
    MainMenus menus = sam.w->menus();
    QTest::mouseClick(sam.w->menuBar(), Qt::LeftButton, {},
                      sam.w->menuBar()->actionGeometry(menus.mnuActivity).center());
    QTableView* grid = sam.w->activity()->grid();
    QTRY_VERIFY(grid->isVisible());
    sam.retype(sam.w->activity()->txtUserName(), QStringLiteral("ann"));
    sam.click(sam.w->activity()->command(0)); // Refresh
    QCOMPARE(grid->model()->rowCount(), 1);
    QTRY_COMPARE(tipOfRow(grid, 0), QStringLiteral("Last saved by tv_ann"));

    // He corrects it: the listing tells it is his now.
    const QRect cell = grid->visualRect(grid->model()->index(0, 6));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center()); // the call's row
    sam.click(sam.w->activity()->command(3));                               // Edit
    QVERIFY(!grid->isVisible());
    QCOMPARE(sam.e()->text(6), QStringLiteral("Printer jam"));
    sam.retype(sam.e()->field(6), QStringLiteral("Printer jam, toner replaced"));
    sam.click(sam.e()->cmdBtr(3)); // Update
    QVERIFY2(m_dialogs.shown().empty(), qPrintable(m_dialogs.messageTexts().join('|')));
    QTest::mouseClick(sam.w->menuBar(), Qt::LeftButton, {},
                      sam.w->menuBar()->actionGeometry(menus.mnuActivity).center());
    QTRY_VERIFY(grid->isVisible());
    QTRY_COMPARE(tipOfRow(grid, 0), QStringLiteral("Last saved by tv_sam"));
    QCOMPARE(storedNotes(store), QStringLiteral("Printer jam, toner replaced"));
    // Ann's listing, read again, tells her the same.
    QVERIFY(ann.activate());
    QTest::mouseClick(ann.w->menuBar(), Qt::LeftButton, {},
                      ann.w->menuBar()->actionGeometry(ann.w->menus().mnuActivity).center());
    QTableView* annGrid = ann.w->activity()->grid();
    QTRY_VERIFY(annGrid->isVisible());
    QTRY_COMPARE(tipOfRow(annGrid, 0), QStringLiteral("Last saved by tv_sam"));
    QVERIFY2(m_dialogs.shown().empty(), qPrintable(m_dialogs.messageTexts().join('|')));

    // The notes kept from her past the window's limit: the tip is said once
    // as the store's fault, and the window stays.
    ann.click(ann.w->activity()->command(0)); // Refresh
    QVERIFY2(m_dialogs.shown().empty(), qPrintable(m_dialogs.messageTexts().join('|')));
    {
        store::ScopedConnection holder(store);
        QVERIFY(holder.db().transaction());
        QVERIFY(QSqlQuery(holder.db())
                    .exec(QStringLiteral("lock table tv_written in access exclusive mode")));
        QCOMPARE(tipOfRow(annGrid, 0), QString());
        QTRY_COMPARE(m_dialogs.shown().size(), size_t(1));
        const QString said = m_dialogs.messageTexts().at(0);
        QVERIFY2(said.contains(QLatin1String("busy or unreachable")), qPrintable(said));
        QCOMPARE(tipOfRow(annGrid, 0), QString());
        QVERIFY(holder.db().rollback());
    }
    QCOMPARE(m_dialogs.shown().size(), size_t(1));
    QVERIFY(annGrid->isVisible());
    // Once the lock goes, Refresh and the tip is there again.
    m_dialogs.clear();
    ann.click(ann.w->activity()->command(0));
    QTRY_COMPARE(tipOfRow(annGrid, 0), QStringLiteral("Last saved by tv_sam"));
    QVERIFY2(m_dialogs.shown().empty(), qPrintable(m_dialogs.messageTexts().join('|')));
}

// A team store of `calls` calls, the listing shown as it reads on, Ctrl+End
// pressed in it: the grid counts the calls and stands on the last.
void ctrlEndInAListingReadingOn(Desktop& d, int calls)
{
    QVERIFY(d.activate());
    store::DataSource* events = d.w->events();
    d.click(d.refresh());
    QTRY_VERIFY(!events->countKnown());
    MainMenus menus = d.w->menus();
    QTest::mouseClick(d.w->menuBar(), Qt::LeftButton, {},
                      d.w->menuBar()->actionGeometry(menus.mnuActivity).center());
    QTableView* grid = d.w->activity()->grid();
    QTRY_VERIFY(grid->isVisible());
    QVERIFY(grid->model()->rowCount() < calls);
    const QModelIndex first = grid->model()->index(0, 1);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(first).center());
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    QTRY_COMPARE(grid->currentIndex().row(), calls - 1);
    QCOMPARE(grid->model()->rowCount(), calls);
    QTRY_COMPARE(events->position(), calls - 1);
    QCOMPARE(d.e()->text(6), QStringLiteral("call %1").arg(calls));
}

QString storeOfCalls(int calls)
{
    const QString store = test::sharedCluster().createDatabase();
    QString failure;
    addCalls(store, calls, &failure);
    if (!failure.isEmpty())
        qWarning("%s", qPrintable(failure));
    return failure.isEmpty() ? store : QString();
}

// The team store's listing reads on as it scrolls; Ctrl+End there counts the
// selection and goes to its last call at once, shown in the entry.
void TestSharedWindows::ctrlEndInAListingReadingOnReachesTheLastCall()
{
    TV_REQUIRE_BACKEND(test::kPostgres);
    const QString store = storeOfCalls(1500);
    QVERIFY(!store.isEmpty());
    Desktop d(store, "ann");
    ctrlEndInAListingReadingOn(d, 1500);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(m_dialogs.shown().empty(), qPrintable(m_dialogs.messageTexts().join('|')));
}

// Counted, the grid holds rows it has not read: painted while the server
// holds the table past the limit, they are said once and the window stays.
void TestSharedWindows::rowsPaintedAfterCtrlEndMeetALockedTable()
{
    TV_REQUIRE_BACKEND(test::kPostgres);
    // More than the pages the record set keeps: some counted rows go unread.
    const int kCalls = 5000;
    const QString store = storeOfCalls(kCalls);
    QVERIFY(!store.isEmpty());
    Desktop d(store, "ann");
    ctrlEndInAListingReadingOn(d, kCalls);
    if (QTest::currentTestFailed())
        return;
    QTableView* grid = d.w->activity()->grid();
    store::DataSource* events = d.w->events();
    int unread = 0;
    while (unread < kCalls && events->isRowRead(unread))
        ++unread;
    QVERIFY(unread < kCalls);
    {
        store::ScopedConnection holder(store);
        QVERIFY(holder.db().transaction());
        QVERIFY(QSqlQuery(holder.db())
                    .exec(QStringLiteral("lock table events in access exclusive mode")));
        grid->scrollTo(grid->model()->index(unread, 1), QAbstractItemView::PositionAtCenter);
        grid->viewport()->repaint();
        QTRY_COMPARE(m_dialogs.shown().size(), size_t(1));
        const QString said = m_dialogs.messageTexts().at(0);
        QVERIFY2(said.contains(QLatin1String("busy or unreachable")), qPrintable(said));
        // Drawn again, the rows it could not read ask nothing more.
        grid->viewport()->repaint();
        QCoreApplication::processEvents();
        QCOMPARE(m_dialogs.shown().size(), size_t(1));
        holder.db().rollback();
    }
    QVERIFY(d.w->isVisible());
    QCOMPARE(events->position(), kCalls - 1);
}

QTEST_MAIN(TestSharedWindows)
#include "tst_sharedwindows.moc"
