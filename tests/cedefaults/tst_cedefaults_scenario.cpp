// A person opens "&Darezo PC Defaults" from the main window of a fresh data
// folder, copies the desktop's defaults, adds a task through the grid's
// pop-up menu, renames the profile, saves and sends: with real clicks and
// keys, to the defaults file and the handheld emulator.

#include "cedefaults/defaultsgrid.h"
#include "cedefaults/frmcedefaults.h"
#include "dialogs/dialogs.h"
#include "main/ui/defaultsopener.h"
#include "main/ui/frmtickvale.h"
#include "store/datasource.h"
#include "store/schema.h"
#include "store/storecommand.h"
#include "tests/main/menuclick.h"
#include "tests/support/exchangetestsupport.h"
#include "tests/support/handheldrun.h"
#include "ui/twips.h"
#include "widgets/lookupgrid.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace tv;
using namespace tv::ui;
using tv::exchange::defaults::frmCEDefaults;
using tv::exchange::defaults::List;
using tv::test::queryRows;

// Each test drives frmCEDefaults by synthetic mouse and key events, reached through a frmTickvale
// built on a throwaway data folder. Results are then read back from the defaults file by SQL and,
// in the first test, from the handheld as JSON, so a check covers what was stored as well as what
// the window shows. Qt Test calls init and cleanup around every test slot, which gives each one an
// emptied ScriptedDialogs. Answers have to be queued before the click that raises the messages,
// because the click runs its handler before returning.
class TestCEDefaultsScenario : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The rate is typed as "75.5", so a fixed locale keeps the decimal point independent of
        // the machine running the test.
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        setDialogs(&m_dialogs);
        m_dialogs.clear();
    }
    void cleanup()
    {
        // The installed pointer refers to a member of this test object, so it must not stay
        // registered once the test is over.
        setDialogs(nullptr);
        // The environment belongs to the whole process; without this the first test's device
        // folder, already deleted, would still be named during the second.
        qunsetenv("TICKVALE_DEVICE_ROOT");
    }

    void aPersonSetsUpTheHandheldsDefaults()
    {
        // Declared first so that it is destroyed last: the main window goes away before its folder
        // is removed.
        QTemporaryDir dir;
        const QString root = dir.filePath(QStringLiteral("device"));
        QVERIFY(QDir().mkpath(root));
        qputenv("TICKVALE_DEVICE_ROOT", root.toUtf8());
        QCOMPARE(tv::test::runHandheld({"init", "--user", "hand"}).exitCode, 0);
        const ProgramPaths paths{dir.filePath(QStringLiteral("data"))};
        QVERIFY(prepareDataFolder(paths).isEmpty());
        // The rows go in after prepareDataFolder and before the main window loads. They give the
        // later copy known contents: two tasks and one requester.
        store::runStoreCommand(paths.storePath(),
                               QStringLiteral("insert into TaskID (task, defaulthourly) values "
                                              "('Advice', 40), ('Printer', 60)"));
        store::runStoreCommand(paths.storePath(),
                               QStringLiteral("insert into Requester (requester) values ('Bob')"));

        frmTickvale main(paths);
        main.load();
        main.subStartNewEntry();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QVERIFY(
            clickMenuItem(main.menuBar(), main.menus().mnuFile, main.menus().mnuPocketPCDefaults));
        frmCEDefaults* w = main.findChild<frmCEDefaults*>();
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // The expected place is converted with the window itself rather than written in pixels. At
        // 96 dpi a pixel is 15 twips, so 500 and 1000 twips are about 33 and 67 pixels.
        QCOMPARE(w->pos(), QPoint(twips::toPixels(500, w), twips::toPixels(1000, w)));

        // Copy Defaults from Desktop, OK.
        m_dialogs.pushAnswer(Dialogs::Answer::Ok);
        QTest::mouseClick(w->cmdCopyFromDeskTopDefaults(), Qt::LeftButton);
        // Index 1 is the second message of the copy. value() yields an empty string when there is
        // none, so a missing message fails the comparison instead of reading out of range.
        QCOMPARE(m_dialogs.messageTexts().value(1), QStringLiteral("Copy and Save Completed"));
        tv::widgets::LookupGrid* tasks = w->grid(List::Tasks)->view();
        QCOMPARE(tasks->model()->rowCount(), 2);

        // Right-click the tasks grid, "&Insert": a row "New Entry" at 0.
        QTest::mouseClick(tasks->viewport(), Qt::RightButton, {},
                          tasks->visualRect(tasks->model()->index(0, 0)).center());
        QMenu* popup = w->grid(List::Tasks)->popup();
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        QTest::mouseClick(popup, Qt::LeftButton, {},
                          popup->actionGeometry(popup->actions().at(0)).center());
        QCOMPARE(tasks->model()->rowCount(), 3);
        // The new row's position is taken from the current cell, not assumed. Both edits below
        // reuse it, so renaming the task must not move the row.
        const int added = tasks->currentIndex().row();
        QCOMPARE(tasks->model()->index(added, 0).data().toString(), QStringLiteral("New Entry"));

        // Type over the new task's name and rate.
        editCell(tasks, added, 0, QStringLiteral("Site visit"));
        editCell(tasks, added, 1, QStringLiteral("75.5"));

        // A new profile name, then Save.
        QLineEdit* name = w->text1(0);
        QTest::mouseClick(name, Qt::LeftButton);
        // Selecting everything first makes the typed text replace the old name. The apostrophe in
        // the new one also shows that a quote survives the save and the transfer.
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(name, QStringLiteral("ann's pda"));
        // Drops the copy's messages, so the check after the click sees only what saving raises.
        m_dialogs.clear();
        QTest::mouseClick(w->cmdSave(), Qt::LeftButton);
        QVERIFY(m_dialogs.messageTexts().isEmpty());

        const QString defaults = paths.file(store::kDefaultsFile);
        // Sorting in the query makes the comparison independent of storage order, and comparing
        // whole rows would also reveal a leftover "New Entry".
        QCOMPARE(
            queryRows(defaults,
                      QStringLiteral("select task, defaulthourly from TaskID order by task")),
            (std::vector<QVariantList>{{"Advice", 40.0}, {"Printer", 60.0}, {"Site visit", 75.5}}));
        QCOMPARE(queryRows(defaults, QStringLiteral("select UserID from UserID")).at(0).at(0),
                 QVariant(QStringLiteral("ann's pda")));

        // Send, Yes; keep the handheld's events.
        m_dialogs.pushAnswer(Dialogs::Answer::Yes);
        m_dialogs.pushAnswer(Dialogs::Answer::Ok);
        m_dialogs.pushAnswer(Dialogs::Answer::No);
        QTest::mouseClick(w->cmdSendDefaults(), Qt::LeftButton);
        // The list was empty after saving, so index 1 is the second message of the send, the one
        // answered with Ok.
        QCOMPARE(m_dialogs.messageTexts().value(1), QStringLiteral("Transfer Complete."));
        const QJsonObject handheld = tv::test::handheldJson(QStringLiteral("defaults")).object();
        QCOMPARE(handheld.value("profile").toObject().value("UserID").toString(),
                 QStringLiteral("ann's pda"));
        // Two copied tasks plus the one added in the grid.
        QCOMPARE(handheld.value("tasks").toArray().size(), 3);
        QCOMPARE(handheld.value("requesters").toArray(),
                 (QJsonArray{QJsonObject{{"requester", "Bob"}}}));

        // File, Exit closes the window.
        QVERIFY(clickMenuItem(w->menuBar(), w->fileMenu(),
                              w->findChild<QAction*>(QStringLiteral("mnuExit"))));
        // Retries while events are processed, since the window need not be destroyed by the time
        // the click returns. w must not be used from here on.
        QTRY_VERIFY(main.findChild<frmCEDefaults*>() == nullptr);
    }

    // A task added at the end of the grid (not in its sorted place), chosen
    // with a click after another row and deleted from the pop-up menu: that
    // task goes, and no other.
    void deletesTheRowClicked()
    {
        QTemporaryDir dir;
        const ProgramPaths paths{dir.filePath(QStringLiteral("data"))};
        QVERIFY(prepareDataFolder(paths).isEmpty());
        // With these names the added "Aardvark" sits at row 3 of the grid but would sort to row 0,
        // so mixing up the two positions would delete a different task.
        store::runStoreCommand(paths.storePath(),
                               QStringLiteral("insert into TaskID (task, defaulthourly) values "
                                              "('Advice', 40), ('Printer', 60), ('Zebra', 1)"));
        frmTickvale main(paths);
        main.load();
        main.subStartNewEntry();
        QVERIFY(
            clickMenuItem(main.menuBar(), main.menus().mnuFile, main.menus().mnuPocketPCDefaults));
        frmCEDefaults* w = main.findChild<frmCEDefaults*>();
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        m_dialogs.pushAnswer(Dialogs::Answer::Ok);
        QTest::mouseClick(w->cmdCopyFromDeskTopDefaults(), Qt::LeftButton);
        tv::widgets::LookupGrid* tasks = w->grid(List::Tasks)->view();
        QMenu* popup = w->grid(List::Tasks)->popup();
        // Opens the menu on the current row and clicks an entry: 0 inserts, 1 deletes. A failed
        // QVERIFY here leaves only the lambda; the test records the failure and carries on.
        const auto menuItem = [&](int item) {
            QTest::mouseClick(tasks->viewport(), Qt::RightButton, {},
                              tasks->visualRect(tasks->currentIndex()).center());
            QVERIFY(QTest::qWaitForWindowExposed(popup));
            QTest::mouseClick(popup, Qt::LeftButton, {},
                              popup->actionGeometry(popup->actions().at(item)).center());
        };
        menuItem(0);
        editCell(tasks, tasks->currentIndex().row(), 0, QStringLiteral("Aardvark"));
        const auto cellOf = [&](int row) {
            return tasks->visualRect(tasks->model()->index(row, 0)).center();
        };
        QTest::mouseClick(tasks->viewport(), Qt::LeftButton, {}, cellOf(0));
        // Shift can extend a selection from row 0 down to row 3, yet only the current row,
        // confirmed next, may be deleted.
        QTest::mouseClick(tasks->viewport(), Qt::LeftButton, Qt::ShiftModifier, cellOf(3));
        QCOMPARE(tasks->currentIndex().data().toString(), QStringLiteral("Aardvark"));
        menuItem(1);
        const QString defaults = paths.file(store::kDefaultsFile);
        // Save is not clicked in this test; the file must hold exactly the three copied tasks
        // straight after the delete.
        QCOMPARE(queryRows(defaults, QStringLiteral("select task from TaskID order by task")),
                 (std::vector<QVariantList>{{"Advice"}, {"Printer"}, {"Zebra"}}));
        // Both messages come from the copy, so inserting, renaming and deleting must raise none.
        // On failure the joined texts are printed.
        QVERIFY2(m_dialogs.messageTexts().size() == 2,
                 qPrintable(m_dialogs.messageTexts().join('|')));
    }

private:
    // Double-clicks a cell, types over its text and presses Enter.
    static void editCell(QTableView* grid, int row, int column, const QString& text)
    {
        const QRect cell = grid->visualRect(grid->model()->index(row, column));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        // The open editor is found through the keyboard focus. The cast gives null if no line edit
        // has it, and QVERIFY then leaves this helper, not the calling test.
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, text);
        // Return commits the text to the model and closes the editor.
        QTest::keyClick(editor, Qt::Key_Return);
    }

    ScriptedDialogs m_dialogs;
};

QTEST_MAIN(TestCEDefaultsScenario)
#include "tst_cedefaults_scenario.moc"
