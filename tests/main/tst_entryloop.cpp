// The entry loop as a person runs it all day, with real clicks and keys on a
// fresh data folder: corrections that stay, fresh entries that carry no other
// call, typed text never dropped unasked, lists that leave typed notes alone,
// dotted times, and Delete taken back with Ctrl+Z, on both stores.
#include "dialogs/dialogs.h"
#include "main/ui/activitypanel.h"
#include "main/ui/entryarea.h"
#include "main/ui/frmtickvale.h"
#include "main/ui/mainmenus.h"
#include "main/ui/program.h"
#include "main/ui/recordbuttons.h"
#include "main/ui/recordnavigator.h"
#include "store/clock.h"
#include "store/datasource.h"
#include "store/schema.h"
#include "store/storecommand.h"
#include "tests/common/backends.h"
#include "tests/main/windowcase.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace tv;
using namespace tv::ui;

namespace
{

const QDateTime kNow(QDate(2026, 4, 3), QTime(14, 5, 9));

// Today's calls of another person, bob: every column filled but UserField2.
const char* const kBobsCalls =
    "insert into events (UserID, Task, DateComplete, TimeStart, TimeStop, TotalMinutes, Notes, "
    "UserField1, ReqBy, Hourly, Charge) values "
    "('bob', 'Install', '2026-04-03', '09:00:00', '09:30:00', 30, 'bob''s first', 'T-1', "
    "'Dana', 60, 30), "
    "('bob', 'Advice', '2026-04-03', '10:00:00', '10:20:00', 20, 'bob''s second', 'T-2', "
    "'Dana', 60, 20), "
    "('bob', 'Install', '2026-04-03', '11:00:00', '11:27:00', 27, 'bob''s third', 'T-3', "
    "'Dana', 60, 27)";

// The same calls as alice's, for the listing: it lists the entry's user's.
QString alicesCalls()
{
    return QString::fromLatin1(kBobsCalls)
        .replace(QLatin1String("('bob'"), QLatin1String("('alice'"));
}

// The main window of a fresh data folder for "alice", on the store `backend`
// names, made the active window so keys reach it.
struct Window {
    QTemporaryDir dir;
    ProgramPaths paths{dir.path()};
    std::unique_ptr<frmTickvale> w;

    explicit Window(const QString& backend, const QStringList& seed = {})
    {
        store::createMissingFiles(dir.path(), {QStringLiteral("alice")});
        paths.store = backend == test::kPostgres
                          ? test::storeOf(backend, QDir(dir.path()).filePath(QStringLiteral("x")))
                          : QString();
        run(QStringLiteral("insert into TaskID (task, defaulthourly) values ('Install', 60)"));
        run(QStringLiteral("insert into QuickNotes (quicknote) values ('Rebooted')"));
        for (const QString& sql : seed)
            run(sql);
        w = std::make_unique<frmTickvale>(paths);
        w->load();
        w->subStartNewEntry();
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w.get()))
            qWarning("window not active");
    }
    void run(const QString& sql) const { store::runStoreCommand(paths.storePath(), sql); }
    EntryArea* e() const { return w->entry(); }

    void click(QWidget* control) const
    {
        const QPoint centre = control->mapTo(w.get(), control->rect().center());
        QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, centre);
        QApplication::processEvents();
    }
    void type(const QString& text) const { QTest::keyClicks(QApplication::focusWidget(), text); }
    void key(Qt::Key k, Qt::KeyboardModifiers m = {}) const
    {
        QTest::keyClick(QApplication::focusWidget(), k, m);
        QApplication::processEvents();
    }
    // A key pressed as the window system delivers it, shortcuts first.
    void shortcut(Qt::Key k, Qt::KeyboardModifiers m) const
    {
        QTest::keyClick(w->windowHandle(), k, m);
        QApplication::processEvents();
    }
    void retype(QWidget* control, const QString& text) const
    {
        click(control);
        key(Qt::Key_A, Qt::ControlModifier);
        type(text);
    }
    void navigate(const char* tip) const
    {
        for (QToolButton* b : e()->navigator()->findChildren<QToolButton*>())
            if (b->toolTip() == QLatin1String(tip))
                return click(b);
        QFAIL(tip);
    }
    QPushButton* button(int index) const { return e()->cmdBtr(index); } // 1 Clear .. 4 Delete

    // Every call, each as its columns' texts joined by '|', in key order.
    QStringList calls() const
    {
        store::DataSource ds(QStringLiteral("check"));
        ds.setDatabasePath(paths.storePath());
        ds.setRecordSource(QStringLiteral("select * from events order by UniqueID"));
        ds.open();
        QStringList out;
        for (int r = 0; r < ds.recordCount(); ++r) {
            QStringList row;
            for (int c = 0; c < ds.fieldNames().size(); ++c) {
                const QVariant v = ds.value(r, c);
                row << (v.isNull() ? QStringLiteral("NULL") : v.toString());
            }
            out << row.join(QLatin1Char('|'));
        }
        return out;
    }
};

// What the sqlite3 shell shows of a call: each column's storage class and
// value, quoted as the shell writes them.
QString shellRow(const QString& file, int id)
{
    QStringList columns{QStringLiteral("UniqueID")};
    columns << store::eventColumns();
    QStringList exprs;
    for (const QString& c : columns)
        exprs << QStringLiteral("typeof(%1) || ':' || quote(%1)").arg(c);
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"),
                {file, QStringLiteral("select %1 from events where UniqueID = %2")
                           .arg(exprs.join(QStringLiteral(" || ',' || ")))
                           .arg(id)});
    if (!shell.waitForFinished(30000) || shell.exitCode() != 0)
        return QStringLiteral("sqlite3 failed: ") + QString::fromUtf8(shell.readAllStandardError());
    return QString::fromUtf8(shell.readAllStandardOutput()).trimmed();
}

} // namespace

class TestEntryLoop : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { test::beginWindowCase(m_dialogs, kNow); }
    void cleanup() { test::endWindowCase(); }

    void correctionSurvivesMoveAndLaterUpdate_data() { test::addBackendRows(); }
    void correctionSurvivesMoveAndLaterUpdate();
    void freshEntryOnAnotherUsersDayStoresANewCall_data() { test::addBackendRows(); }
    void freshEntryOnAnotherUsersDayStoresANewCall();
    void clearThenUpdateWritesNothing_data() { test::addBackendRows(); }
    void clearThenUpdateWritesNothing();
    void changedFieldsThenNavigatorAsks_data();
    void changedFieldsThenNavigatorAsks();
    void closingWithTypedFieldsAsks();
    void shiftTabOverQuickNotesKeepsTheNotes();
    void deleteAsksAndCtrlZBringsTheSameRowBack_data() { test::addBackendRows(); }
    void deleteAsksAndCtrlZBringsTheSameRowBack();
    void listingDeleteIsUndoneToo();
    void listingRowAsksForTypedCall_data();
    void listingRowAsksForTypedCall();
    void listingCloseAsksForTypedCall_data();
    void listingCloseAsksForTypedCall();
    void undoOfACallChangedElsewhereIsRefused_data() { test::addBackendRows(); }
    void undoOfACallChangedElsewhereIsRefused();
    void undoReachesBackTwentyCommands();
    void typedTimesStayAsTyped_data();
    void typedTimesStayAsTyped();

private:
    ScriptedDialogs m_dialogs;
};

// Call 3 corrected to 11:15-11:55 and updated; away and back it shows the
// correction, and an Update of only the ticket field keeps it.
void TestEntryLoop::correctionSurvivesMoveAndLaterUpdate()
{
    QFETCH(QString, backend);
    TV_REQUIRE_BACKEND(backend);
    Window fx(backend, {QString::fromLatin1(kBobsCalls)});
    EntryArea* e = fx.e();
    fx.navigate("Last call");
    QCOMPARE(e->text(logic::FieldNotes), QStringLiteral("bob's third"));
    fx.retype(e->field(logic::FieldTimeStart), QStringLiteral("11:15"));
    fx.retype(e->field(logic::FieldTimeStop), QStringLiteral("11:55"));
    fx.key(Qt::Key_Tab);
    QCOMPARE(e->text(logic::FieldTotalMinutes), QStringLiteral("40"));
    fx.click(fx.button(3));
    QVERIFY2(m_dialogs.shown().empty(), qPrintable(m_dialogs.messageTexts().join('|')));
    QCOMPARE(fx.w->status(), QStringLiteral("Call 3 updated."));

    fx.navigate("First call");
    QCOMPARE(e->text(logic::FieldNotes), QStringLiteral("bob's first"));
    fx.navigate("Last call");
    QCOMPARE(e->text(logic::FieldTimeStart), QStringLiteral("11:15:00"));
    QCOMPARE(e->text(logic::FieldTimeStop), QStringLiteral("11:55:00"));
    QCOMPARE(e->text(logic::FieldTotalMinutes), QStringLiteral("40"));

    fx.retype(e->field(logic::FieldUserField1), QStringLiteral("T-1041"));
    fx.click(fx.button(3));
    QVERIFY2(m_dialogs.shown().empty(), qPrintable(m_dialogs.messageTexts().join('|')));
    const QStringList calls = fx.calls();
    QCOMPARE(calls.size(), 3);
    QVERIFY2(calls[2].contains(QLatin1String("|11:15:00|11:55:00|40|")) &&
                 calls[2].contains(QLatin1String("|T-1041|")),
             qPrintable(calls[2]));
}

// The day holds bob's calls: the window starts with none of them in its
// fields; Insert stores a new call of alice's, and an Update right after
// says there is no call to update and writes nothing.
void TestEntryLoop::freshEntryOnAnotherUsersDayStoresANewCall()
{
    QFETCH(QString, backend);
    TV_REQUIRE_BACKEND(backend);
    Window fx(backend, {QString::fromLatin1(kBobsCalls)});
    const QStringList bobs = fx.calls();
    EntryArea* e = fx.e();
    for (int i = 0; i < EntryArea::kFieldCount; ++i)
        if (i != logic::FieldUserID && i != logic::FieldDateComplete && i != logic::FieldTimeStart)
            QVERIFY2(e->text(i).isEmpty(), qPrintable(QString::number(i) + ": " + e->text(i)));
    QCOMPARE(e->text(logic::FieldUserID), QStringLiteral("alice"));
    QVERIFY(e->cboReqBy()->currentText().isEmpty());

    fx.type(QStringLiteral("Carl")); // the focus starts in Req By
    fx.retype(e->field(logic::FieldTimeStop), QStringLiteral("14:35"));
    fx.click(e->field(logic::FieldHourly));
    fx.type(QStringLiteral("60"));
    fx.click(e->field(logic::FieldNotes));
    fx.type(QStringLiteral("VPN token"));
    fx.click(fx.button(2)); // Insert
    QVERIFY2(m_dialogs.shown().empty(), qPrintable(m_dialogs.messageTexts().join('|')));
    QCOMPARE(fx.w->status(), QStringLiteral("Call 4 stored."));
    QStringList calls = fx.calls();
    QCOMPARE(calls.mid(0, 3), bobs);
    QCOMPARE(calls.size(), 4);
    QVERIFY2(calls[3].startsWith(QLatin1String("4|alice|")) &&
                 calls[3].contains(QLatin1String("|VPN token|")) &&
                 calls[3].contains(QLatin1String("|Carl|")),
             qPrintable(calls[3]));
    QCOMPARE(e->text(logic::FieldUniqueID), QString());

    // Insert after Insert starts at the last stop time.
    QCOMPARE(e->text(logic::FieldTimeStart), QStringLiteral("14:35"));
    fx.click(e->field(logic::FieldNotes));
    fx.type(QStringLiteral("Follow-up"));
    fx.click(fx.button(3)); // Update
    QCOMPARE(m_dialogs.shown().size(), size_t(1));
    QVERIFY2(m_dialogs.messageTexts().first().contains(QLatin1String("No call is in the fields")),
             qPrintable(m_dialogs.messageTexts().first()));
    QCOMPARE(fx.calls(), calls);
}

// Clear after showing bob's call leaves no key: the Update that follows
// writes nothing over bob's call.
void TestEntryLoop::clearThenUpdateWritesNothing()
{
    QFETCH(QString, backend);
    TV_REQUIRE_BACKEND(backend);
    Window fx(backend, {QString::fromLatin1(kBobsCalls)});
    const QStringList before = fx.calls();
    EntryArea* e = fx.e();
    fx.navigate("Next call");
    QCOMPARE(e->text(logic::FieldUniqueID), QStringLiteral("1"));
    fx.click(fx.button(1)); // Clear
    QCOMPARE(e->text(logic::FieldUniqueID), QString());
    QCOMPARE(e->text(logic::FieldUserID), QStringLiteral("alice"));
    fx.click(e->field(logic::FieldHourly));
    fx.type(QStringLiteral("60"));
    fx.retype(e->field(logic::FieldTimeStop), QStringLiteral("14:45"));
    fx.click(fx.button(3)); // Update
    QCOMPARE(m_dialogs.shown().size(), size_t(1));
    QVERIFY(m_dialogs.messageTexts().first().startsWith(QLatin1String("Data error No call")));
    QCOMPARE(fx.calls(), before);
}

void TestEntryLoop::changedFieldsThenNavigatorAsks_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("notesShown");
    QTest::addColumn<QString>("firstCallNotes");
    QTest::newRow("cancel stays with what was typed")
        << int(Dialogs::Answer::Cancel) << "typed over"
        << "bob's first";
    QTest::newRow("no discards it and moves") << int(Dialogs::Answer::No) << "bob's second"
                                              << "bob's first";
    QTest::newRow("yes stores it and moves") << int(Dialogs::Answer::Yes) << "bob's second"
                                             << "typed over";
}

void TestEntryLoop::changedFieldsThenNavigatorAsks()
{
    QFETCH(int, answer);
    QFETCH(QString, notesShown);
    QFETCH(QString, firstCallNotes);
    Window fx(test::kSqlite, {QString::fromLatin1(kBobsCalls)});
    EntryArea* e = fx.e();
    fx.navigate("Next call");
    fx.retype(e->field(logic::FieldNotes), QStringLiteral("typed over"));
    m_dialogs.pushAnswer(Dialogs::Answer(answer));
    fx.navigate("Next call");
    QCOMPARE(m_dialogs.shown().size(), size_t(1));
    QVERIFY2(m_dialogs.messageTexts().first().contains(QLatin1String("call 1 are not stored")),
             qPrintable(m_dialogs.messageTexts().first()));
    QCOMPARE(e->text(logic::FieldNotes), notesShown);
    QVERIFY2(fx.calls()[0].contains(QLatin1String("|") + firstCallNotes + QLatin1String("|")),
             qPrintable(fx.calls()[0]));
    if (Dialogs::Answer(answer) == Dialogs::Answer::Cancel)
        return;
    // Nothing changed since: moving on asks nothing.
    m_dialogs.clear();
    fx.navigate("Last call");
    QVERIFY2(m_dialogs.shown().empty(), qPrintable(m_dialogs.messageTexts().join('|')));
    QCOMPARE(e->text(logic::FieldNotes), QStringLiteral("bob's third"));
}

// Closing the window (or File > Exit) over a call typed and not stored asks: Cancel keeps
// the window and what was typed, No lets it close.
void TestEntryLoop::closingWithTypedFieldsAsks()
{
    Window fx(test::kSqlite);
    EntryArea* e = fx.e();
    fx.click(e->field(logic::FieldNotes));
    fx.type(QStringLiteral("Half written"));
    m_dialogs.pushAnswer(Dialogs::Answer::Cancel);
    QVERIFY(!fx.w->close());
    QCOMPARE(m_dialogs.shown().size(), size_t(1));
    QVERIFY2(m_dialogs.messageTexts().first().contains(QLatin1String("new call")),
             qPrintable(m_dialogs.messageTexts().first()));
    QVERIFY(fx.w->isVisible());
    QCOMPARE(e->text(logic::FieldNotes), QStringLiteral("Half written"));
    // File > Exit asks the same before it ends the program.
    m_dialogs.clear();
    m_dialogs.pushAnswer(Dialogs::Answer::Cancel);
    fx.w->menus().mnuExit->trigger();
    QCOMPARE(m_dialogs.shown().size(), size_t(1));
    QVERIFY(fx.w->isVisible());
    QCOMPARE(e->text(logic::FieldNotes), QStringLiteral("Half written"));
    m_dialogs.pushAnswer(Dialogs::Answer::No);
    QVERIFY(fx.w->close());
    QVERIFY(fx.calls().isEmpty());
}

// Notes typed, then Shift+Tab back over Quick Notes to fix the rate: the
// untouched list leaves the notes alone, and Insert stores them.
void TestEntryLoop::shiftTabOverQuickNotesKeepsTheNotes()
{
    Window fx(test::kSqlite);
    EntryArea* e = fx.e();
    fx.retype(e->field(logic::FieldTimeStop), QStringLiteral("14:35"));
    fx.click(e->field(logic::FieldNotes));
    fx.type(QStringLiteral("Printer jam"));
    fx.key(Qt::Key_Backtab); // Quick Notes
    QCOMPARE(QApplication::focusWidget(), e->cboQuickNote());
    fx.key(Qt::Key_Backtab); // Charge
    fx.key(Qt::Key_Backtab); // Hourly
    QCOMPARE(QApplication::focusWidget(), e->field(logic::FieldHourly));
    QCOMPARE(e->text(logic::FieldNotes), QStringLiteral("Printer jam"));
    fx.type(QStringLiteral("60"));
    fx.key(Qt::Key_Tab);
    fx.key(Qt::Key_Tab);
    fx.key(Qt::Key_Tab); // through Quick Notes again, untouched
    QCOMPARE(e->text(logic::FieldNotes), QStringLiteral("Printer jam"));
    fx.click(fx.button(2));
    QVERIFY2(m_dialogs.shown().empty(), qPrintable(m_dialogs.messageTexts().join('|')));
    QVERIFY2(fx.calls().first().contains(QLatin1String("|Printer jam|")),
             qPrintable(fx.calls().first()));

    // A note chosen from the list is the notes.
    fx.click(e->cboQuickNote());
    fx.key(Qt::Key_Down);
    fx.key(Qt::Key_Tab);
    QCOMPARE(e->text(logic::FieldNotes), QStringLiteral("Rebooted"));
}

// Delete asks first; Ctrl+Z then brings the call back under its own key with
// every column as it was (as the sqlite3 shell shows it), Ctrl+Shift+Z takes
// it away again.
void TestEntryLoop::deleteAsksAndCtrlZBringsTheSameRowBack()
{
    QFETCH(QString, backend);
    TV_REQUIRE_BACKEND(backend);
    Window fx(backend, {QString::fromLatin1(kBobsCalls)});
    const QStringList before = fx.calls();
    const bool file = backend == test::kSqlite;
    const QString shellBefore = file ? shellRow(fx.paths.storePath(), 2) : QString();
    // On the fresh entry no call is shown: Delete takes none.
    fx.click(fx.button(4));
    QCOMPARE(m_dialogs.shown().size(), size_t(1));
    QVERIFY2(m_dialogs.messageTexts().first().contains(QLatin1String("No call is shown")),
             qPrintable(m_dialogs.messageTexts().first()));
    QCOMPARE(fx.calls(), before);
    m_dialogs.clear();
    fx.navigate("Next call");
    fx.navigate("Next call");
    QCOMPARE(fx.e()->text(logic::FieldUniqueID), QStringLiteral("2"));

    m_dialogs.pushAnswer(Dialogs::Answer::No);
    fx.click(fx.button(4));
    QCOMPARE(m_dialogs.messageTexts(), QStringList{QStringLiteral("Delete call 2?")});
    QCOMPARE(fx.calls(), before);

    m_dialogs.clear();
    m_dialogs.pushAnswer(Dialogs::Answer::Yes);
    fx.click(fx.button(4));
    QCOMPARE(m_dialogs.shown().size(), size_t(1));
    QCOMPARE(fx.calls(), (QStringList{before[0], before[2]}));
    QCOMPARE(fx.w->status(), QStringLiteral("Call 2 deleted. Ctrl+Z brings it back."));

    fx.shortcut(Qt::Key_Z, Qt::ControlModifier);
    QVERIFY2(m_dialogs.shown().size() == 1, qPrintable(m_dialogs.messageTexts().join('|')));
    QCOMPARE(fx.calls(), before);
    if (file)
        QCOMPARE(shellRow(fx.paths.storePath(), 2), shellBefore);
    QCOMPARE(fx.w->status(), QStringLiteral("Call 2 brought back."));

    fx.shortcut(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(fx.calls(), (QStringList{before[0], before[2]}));
    fx.shortcut(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(fx.calls(), before);
    QVERIFY2(m_dialogs.shown().size() == 1, qPrintable(m_dialogs.messageTexts().join('|')));
}

// The listing's Delete is taken back by the same Undo.
void TestEntryLoop::listingDeleteIsUndoneToo()
{
    // The listing lists the entry's user's calls: these are alice's.
    Window fx(test::kSqlite, {alicesCalls()});
    const QStringList before = fx.calls();
    QMenuBar* bar = fx.w->menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {},
                      bar->actionGeometry(fx.w->menus().mnuActivity).center());
    QTableView* grid = fx.w->activity()->grid();
    QTRY_VERIFY(grid->isVisible() && grid->model()->rowCount() == 3);
    const QModelIndex second = grid->model()->index(1, 1);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(second).center());
    QTest::mouseClick(fx.w->activity()->command(4), Qt::LeftButton);
    QCOMPARE(m_dialogs.messageTexts(), QStringList{QStringLiteral("Delete call 2?")});
    QCOMPARE(fx.calls(), (QStringList{before[0], before[2]}));
    fx.shortcut(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(fx.calls(), before);
    QCOMPARE(grid->model()->rowCount(), 3);
}

// The answers to "not stored" and what each leaves: the notes in the
// fields and the number of calls stored.
static void addTypedCallAnswers()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("notesShown");
    QTest::addColumn<int>("callsStored");
    QTest::newRow("cancel stays with what was typed")
        << int(Dialogs::Answer::Cancel) << "Half written" << 3;
    QTest::newRow("no discards it") << int(Dialogs::Answer::No) << "" << 3;
    QTest::newRow("yes stores it first") << int(Dialogs::Answer::Yes) << "" << 4;
}

// A new call half written, the listing opened: it lists the day with the
// typed call kept in the fields.
static void openListingOverTypedCall(const Window& fx)
{
    fx.retype(fx.e()->field(logic::FieldTimeStop), QStringLiteral("14:35"));
    fx.retype(fx.e()->field(logic::FieldHourly), QStringLiteral("60"));
    fx.click(fx.e()->field(logic::FieldNotes));
    fx.type(QStringLiteral("Half written"));
    QMenuBar* bar = fx.w->menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {},
                      bar->actionGeometry(fx.w->menus().mnuActivity).center());
    QTableView* grid = fx.w->activity()->grid();
    QTRY_VERIFY(grid->isVisible() && grid->model()->rowCount() == 3);
    QCOMPARE(fx.e()->text(logic::FieldNotes), QStringLiteral("Half written"));
}

void TestEntryLoop::listingRowAsksForTypedCall_data()
{
    addTypedCallAnswers();
}

// Clicking another call in the listing asks about the typed call, as the
// navigator does; the fields then show the call clicked, unless cancelled.
void TestEntryLoop::listingRowAsksForTypedCall()
{
    QFETCH(int, answer);
    QFETCH(QString, notesShown);
    QFETCH(int, callsStored);
    Window fx(test::kSqlite, {alicesCalls()});
    openListingOverTypedCall(fx);
    if (QTest::currentTestFailed())
        return;
    QTableView* grid = fx.w->activity()->grid();
    m_dialogs.pushAnswer(Dialogs::Answer(answer));
    const QModelIndex second = grid->model()->index(1, 1);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(second).center());
    QTRY_VERIFY(!m_dialogs.shown().empty());
    QVERIFY2(m_dialogs.shown().size() == 1,
             qPrintable(m_dialogs.messageTexts().join(QLatin1Char('#'))));
    QVERIFY2(m_dialogs.messageTexts().first().contains(QLatin1String("new call")),
             qPrintable(m_dialogs.messageTexts().first()));
    const bool moved = Dialogs::Answer(answer) != Dialogs::Answer::Cancel;
    QTRY_COMPARE(fx.e()->text(logic::FieldNotes),
                 moved ? QStringLiteral("bob's second") : notesShown);
    QCOMPARE(grid->currentIndex().row(), moved ? 1 : 0);
    QCOMPARE(fx.calls().size(), callsStored);
    if (callsStored > 3)
        QVERIFY2(fx.calls().last().contains(QLatin1String("|Half written|")),
                 qPrintable(fx.calls().last()));

    // The person then edits the call chosen: it is the call clicked.
    if (!moved)
        return;
    QTest::mouseClick(fx.w->activity()->command(3), Qt::LeftButton); // Edit
    QVERIFY(!grid->isVisible());
    QCOMPARE(m_dialogs.shown().size(), size_t(1));
}

void TestEntryLoop::listingCloseAsksForTypedCall_data()
{
    addTypedCallAnswers();
}

// Close (or Esc) starts a fresh entry: over a typed call it asks first, and
// Cancel keeps the listing open with the call in the fields.
void TestEntryLoop::listingCloseAsksForTypedCall()
{
    QFETCH(int, answer);
    QFETCH(QString, notesShown);
    QFETCH(int, callsStored);
    Window fx(test::kSqlite, {alicesCalls()});
    openListingOverTypedCall(fx);
    if (QTest::currentTestFailed())
        return;
    m_dialogs.pushAnswer(Dialogs::Answer(answer));
    fx.key(Qt::Key_Escape);
    QVERIFY2(m_dialogs.shown().size() == 1, qPrintable(m_dialogs.messageTexts().join('#')));
    QVERIFY2(m_dialogs.messageTexts().first().contains(QLatin1String("new call")),
             qPrintable(m_dialogs.messageTexts().first()));
    const bool cancelled = Dialogs::Answer(answer) == Dialogs::Answer::Cancel;
    QCOMPARE(fx.w->activity()->isVisible(), cancelled);
    QCOMPARE(fx.e()->text(logic::FieldNotes), notesShown);
    QCOMPARE(fx.calls().size(), callsStored);
    if (callsStored > 3)
        QVERIFY2(fx.calls().last().contains(QLatin1String("|Half written|")),
                 qPrintable(fx.calls().last()));
    // The listing's Refresh reads the day again and keeps the typed call.
    if (!cancelled)
        return;
    QTest::mouseClick(fx.w->activity()->command(0), Qt::LeftButton);
    QCOMPARE(fx.e()->text(logic::FieldNotes), QStringLiteral("Half written"));
}

// A call this window stored, changed on another desktop since: Ctrl+Z leaves
// it as the other desktop made it and says why.
void TestEntryLoop::undoOfACallChangedElsewhereIsRefused()
{
    QFETCH(QString, backend);
    TV_REQUIRE_BACKEND(backend);
    Window fx(backend);
    EntryArea* e = fx.e();
    fx.click(e->field(logic::FieldHourly));
    fx.type(QStringLiteral("60"));
    fx.retype(e->field(logic::FieldTimeStop), QStringLiteral("14:35"));
    fx.click(fx.button(2));
    QVERIFY2(m_dialogs.shown().empty(), qPrintable(m_dialogs.messageTexts().join('|')));
    fx.run(QStringLiteral("update events set Notes = 'changed elsewhere'"));
    const QStringList changed = fx.calls();
    fx.shortcut(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(m_dialogs.shown().size(), size_t(1));
    QVERIFY2(m_dialogs.messageTexts().first().contains(
                 QLatin1String("Call 1 was changed on another desktop since")),
             qPrintable(m_dialogs.messageTexts().first()));
    QCOMPARE(fx.calls(), changed);
    // The refused step stays: once the other change is gone, it can be undone.
    fx.run(QStringLiteral("update events set Notes = ''"));
    m_dialogs.clear();
    fx.w->menus().mnuUndo->trigger();
    QVERIFY2(m_dialogs.shown().empty(), qPrintable(m_dialogs.messageTexts().join('|')));
    QCOMPARE(fx.calls(), QStringList());
}

// Twenty-five calls inserted are taken back one by one through the menu.
void TestEntryLoop::undoReachesBackTwentyCommands()
{
    Window fx(test::kSqlite);
    EntryArea* e = fx.e();
    for (int i = 0; i < 25; ++i) {
        e->setText(logic::FieldHourly, QStringLiteral("60"));
        fx.retype(e->field(logic::FieldTimeStop), QStringLiteral("14:35"));
        fx.key(Qt::Key_Tab);
        fx.click(fx.button(2));
    }
    QVERIFY2(m_dialogs.shown().empty(), qPrintable(m_dialogs.messageTexts().join('|')));
    QCOMPARE(fx.calls().size(), 25);
    QAction* undo = fx.w->menus().mnuUndo;
    for (int i = 0; i < 25; ++i) {
        QVERIFY2(undo->isEnabled(), qPrintable(QString::number(i)));
        undo->trigger();
    }
    QVERIFY(!undo->isEnabled());
    QVERIFY2(m_dialogs.shown().empty(), qPrintable(m_dialogs.messageTexts().join('|')));
    QCOMPARE(fx.calls().size(), 0);
    QVERIFY(fx.w->menus().mnuRedo->isEnabled());
}

void TestEntryLoop::typedTimesStayAsTyped_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("minutes"); // empty: the time does not read
    QTest::newRow("en_GB: a dotted time reads") << "en_GB"
                                                << "15.10"
                                                << "25";
    QTest::newRow("de_DE: a dotted time reads") << "de_DE"
                                                << "15.10"
                                                << "25";
    QTest::newRow("en_US: a dotted time reads") << "en_US"
                                                << "15.10"
                                                << "25";
    QTest::newRow("en_GB: an unreadable time stays") << "en_GB"
                                                     << "15,1x"
                                                     << "";
}

// A start time typed and left with Tab stays as typed: no message box takes
// the keys typed next; one that does not read is named by Insert.
void TestEntryLoop::typedTimesStayAsTyped()
{
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(QString, minutes);
    QLocale::setDefault(QLocale(locale));
    Window fx(test::kSqlite);
    EntryArea* e = fx.e();
    fx.retype(e->field(logic::FieldTimeStop), QStringLiteral("15:35"));
    fx.retype(e->field(logic::FieldTimeStart), typed);
    fx.key(Qt::Key_Tab);
    QVERIFY2(m_dialogs.shown().empty(), qPrintable(m_dialogs.messageTexts().join('|')));
    QCOMPARE(e->text(logic::FieldTimeStart), typed);
    fx.click(e->field(logic::FieldHourly));
    fx.type(QStringLiteral("60"));
    QCOMPARE(e->text(logic::FieldHourly), QStringLiteral("60")); // the keys reached the field
    fx.click(fx.button(2));
    if (!minutes.isEmpty())
        QVERIFY2(m_dialogs.shown().empty() &&
                     fx.calls().value(0).contains(QLatin1String("|15:10:00|15:35:00|25|")),
                 qPrintable(m_dialogs.messageTexts().join('|') + fx.calls().value(0)));
    else
        QVERIFY2(m_dialogs.messageTexts().value(0).contains(QLatin1String("Start Time")) &&
                     fx.calls().isEmpty(),
                 qPrintable(m_dialogs.messageTexts().join('|')));
}

QTEST_MAIN(TestEntryLoop)
#include "tst_entryloop.moc"
