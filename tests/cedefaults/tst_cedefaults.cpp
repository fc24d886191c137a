// The handheld defaults window frmCEDefaults, with plain values standing in
// for the main window: its layout, the grids' pop-up commands, the copy from
// the desktop, the save and the send; and against the handheld emulator
// through the real conversion library.

#include "adofiltr/handheld_files.h"
#include "cedefaults/defaultsgrid.h"
#include "cedefaults/frmcedefaults.h"
#include "dialogs/dialogs.h"
#include "store/connection.h"
#include "store/datasource.h"
#include "store/schema.h"
#include "store/storecommand.h"
#include "tests/support/exchangetestsupport.h"
#include "tests/support/handheldrun.h"
#include "tools/handheld/report.h"
#include "ui/twips.h"
#include "widgets/lookupgrid.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using tv::Dialogs;
using tv::test::queryRows;
using tv::test::RecordingConversionLibrary;
using tv::test::runHandheld;
using tv::test::WatchingDialogs;
using namespace tv::exchange::defaults;

// Lets a List be a column type in addColumn and QFETCH. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(tv::exchange::defaults::List)

namespace
{

const QString kDeviceLocation = QLatin1String(tv::handheld::kDefaultDeviceLocation);
// The question texts are compared in full, so spacing counts, including the two spaces before
// "Proceed?".
const QString kAskCopy = QStringLiteral("This will set the Darezo PC defaults below to be the same "
                                        "as your desktop defaults.  Proceed?");
const QString kAskReset =
    QStringLiteral("Are you sure you wish to reset the Darezo PC back to Tickvale Defaults?");
// Asked after a successful send. The next text is the question when the clear is chosen by itself,
// so the tests can tell the two routes apart.
const QString kAskClearToo =
    QStringLiteral("Do you also want to clear Events with default Events file?");
const QString kAskClear =
    QStringLiteral("Are you sure you want to clear Events with default Events file?");

} // namespace

// Each test gets a new data folder, recorded dialogs and a recorded conversion library from init,
// and builds its window with open(). The window asks for its locations and desktop values through
// callbacks that read this object's fields. Answers must be queued before the action that asks,
// because the questions come up in the middle of that call. Tests that reach the emulator call
// startHandheld first.
class TestCEDefaults : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test and each data row, so rows share no files. A store file is created for
    // the user "ann", whose name the tests expect wherever nothing was saved.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_data = m_dir->filePath(QStringLiteral("data"));
        QVERIFY(QDir().mkpath(m_data));
        tv::store::createMissingFiles(m_data, {QStringLiteral("ann")});
        m_path = m_data + QLatin1Char('/') + tv::store::kDefaultsFile;
        // One "Old" row in each list lets a test tell a list that was replaced from one that was
        // left alone.
        run(QStringLiteral("insert into TaskID (task, defaulthourly) values ('Old task', 10)"));
        run(QStringLiteral("insert into Requester (requester) values ('Old requester')"));
        run(QStringLiteral("insert into QuickNotes (quicknote) values ('Old note')"));
        m_locations = {m_data + QLatin1Char('/'), kDeviceLocation};
        // The desktop values hold double quotes, an apostrophe and Greek letters, so they break a
        // copy or send that quotes SQL wrongly or loses characters.
        m_desktop = {QStringLiteral("desk"),
                     QStringLiteral("Ticket"),
                     QStringLiteral("Site"),
                     {{"Advice", 40.0}, {"Cable \"Cat 6\" run", 55.5}, {"Zone check", 60.0}},
                     {{"Bob O'Neil"}, {"Γιώργος"}},
                     {{"Called back"}}};
        m_dialogs = std::make_unique<WatchingDialogs>();
        // The dialogs are registered by plain pointer while the fixture keeps ownership, so
        // cleanup has to unregister them before they are replaced.
        tv::setDialogs(m_dialogs.get());
        m_library = std::make_unique<RecordingConversionLibrary>(true);
        tv::exchange::setConversionLibrary(m_library.get());
    }

    // The window goes first, while the dialogs, the library and the folder it may use still exist.
    // The folder goes last, after its users.
    void cleanup()
    {
        m_window.reset();
        tv::setDialogs(nullptr);
        tv::exchange::setConversionLibrary(nullptr);
        // Checks after every test that no wait cursor was left on the application, including in
        // tests where the action failed or was refused.
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        // Otherwise a later test that does not start the emulator would inherit this test's device
        // folder.
        qunsetenv("TICKVALE_DEVICE_ROOT");
        m_dir.reset();
    }

    void theWindowIsLaidOutAsDesigned()
    {
        open();
        frmCEDefaults& w = *m_window;
        QCOMPARE(w.objectName(), QStringLiteral("frmCEDefaults"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Darezo Tickvale Darezo PC Defaults"));
        // Turns a widget's pixel geometry back into twips, so the expected numbers are the
        // design's own units and do not depend on the screen's resolution.
        const auto at = [&](const QWidget* c) {
            return QRect(tv::twips::fromPixels(c->x(), c), tv::twips::fromPixels(c->y(), c),
                         tv::twips::fromPixels(c->width(), c),
                         tv::twips::fromPixels(c->height(), c));
        };
        QCOMPARE(at(w.text1(0)), QRect(3000, 360, 1815, 375));
        QCOMPARE(at(w.text1(1)), QRect(5040, 360, 1815, 375));
        QCOMPARE(at(w.text1(2)), QRect(7800, 360, 1815, 375));
        QCOMPARE(at(w.cmdCopyFromDeskTopDefaults()), QRect(240, 480, 2175, 735));
        QCOMPARE(at(w.cmdSave()), QRect(10080, 360, 735, 615));
        QCOMPARE(at(w.cmdSendDefaults()), QRect(10080, 1080, 735, 615));
        QCOMPARE(at(w.grid(List::Tasks)->view()), QRect(120, 2160, 3375, 2775));
        QCOMPARE(at(w.grid(List::Requesters)->view()), QRect(3600, 2160, 3495, 2775));
        QCOMPARE(at(w.grid(List::QuickNotes)->view()), QRect(7200, 2160, 3855, 2775));
        QCOMPARE(w.cmdCopyFromDeskTopDefaults()->text(),
                 QStringLiteral("Copy Defaults from Desktop"));
        QVERIFY(w.cmdSave()->text().isEmpty());
        QVERIFY(!w.cmdSave()->icon().isNull());
        QCOMPARE(w.cmdSave()->toolTip(), QStringLiteral("Save Defaults"));
        QCOMPARE(w.cmdSendDefaults()->toolTip(), QStringLiteral("Send Defaults to Darezo PC"));
        // The labels are found by caption, and their order and positions are not checked.
        QStringList labels;
        for (const QLabel* l : w.findChildren<QLabel*>())
            labels << l->text();
        for (const char* text :
             {"User Name:", "User Field1 Description:", "User Field2 Description", "Actions",
              "Requesters", "Quick Notes", "Right-Click to Insert or Delete items"})
            QVERIFY2(labels.contains(QString::fromUtf8(text)), text);

        // The bar holds File and Darezo PC; the grids' menus pop up only.
        QStringList bar;
        for (const QAction* a : w.menuBar()->actions())
            bar << a->text();
        QCOMPARE(bar, (QStringList{"&File", "Darezo PC"}));
        // Joins each action's object name and caption, as in "mnuExit=E&xit", so one list
        // comparison checks names, texts and order together.
        const auto captions = [&](const char* menu) {
            QStringList texts;
            for (const QAction* a : w.findChild<QMenu*>(QString::fromLatin1(menu))->actions())
                texts << a->objectName() + QLatin1Char('=') + a->text();
            return texts;
        };
        QCOMPARE(captions("mnuFile"),
                 (QStringList{"mnuSaveDefaults=Sa&ve Defaults",
                              "mnuCopyDefaultsFromDesktop=Copy Defaults from DeskTop",
                              "mnuExit=E&xit"}));
        QCOMPARE(captions("mnuDarezoPC"),
                 (QStringList{"mnuSendDefaults=&Send Defaults to Darezo PC",
                              "mnuClearEvents=&Clear Events on Darezo PC"}));
        // These menus must exist as children of the window without being on the bar. Their two
        // actions are insert and delete, in the order that the insert test relies on.
        for (const char* popup : {"mnuEditActions", "mnuEditReq", "mnuEditQuickNotes"}) {
            auto* menu = w.findChild<QMenu*>(QString::fromLatin1(popup));
            QVERIFY(menu);
            QVERIFY(!w.menuBar()->actions().contains(menu->menuAction()));
            QCOMPARE(menu->actions().size(), 2);
        }
        QCOMPARE(w.findChild<QMenu*>("mnuEditReq")->title(), QStringLiteral("Edit Requesters"));
    }

    // A second profile and a second task are added before the window opens. It must then show the
    // last record, "second" and not "ann", and the task grid must stand on row 1.
    void theSourcesStandOnTheirLastRows()
    {
        run(QStringLiteral("insert into UserID (UserID, UserField1Desc, UserField2Desc) values "
                           "('second', 'F1', 'F2')"));
        run(QStringLiteral("insert into TaskID (task, defaulthourly) values ('Zz last', 1)"));
        open();
        QCOMPARE(m_window->text1(0)->text(), QStringLiteral("second"));
        QCOMPARE(m_window->text1(1)->text(), QStringLiteral("F1"));
        QCOMPARE(m_window->text1(2)->text(), QStringLiteral("F2"));
        QCOMPARE(m_window->grid(List::Tasks)->view()->currentIndex().row(), 1);
        // The grid's current row and the data source's current record must agree, or edits and
        // deletes would hit another row than the one shown.
        QCOMPARE(m_window->source(List::Tasks)->field(QStringLiteral("task")).toString(),
                 QStringLiteral("Zz last"));
    }

    void insertAddsARowToItsGrid_data()
    {
        QTest::addColumn<List>("list");
        QTest::addColumn<QVariantList>("stored"); // the new row as written, empty when none yet
        // A new task is written to the table at once, with default values. The blank rows of the
        // other two lists exist just in the grid until something is entered.
        QTest::newRow("tasks: New Entry at rate 0")
            << List::Tasks << QVariantList{"New Entry", 0.0};
        QTest::newRow("requesters: a blank row") << List::Requesters << QVariantList{};
        QTest::newRow("quick notes: a blank row") << List::QuickNotes << QVariantList{};
    }

    void insertAddsARowToItsGrid()
    {
        QFETCH(List, list);
        QFETCH(QVariantList, stored);
        open();
        DefaultsGrid* grid = m_window->grid(list);
        const int before = grid->view()->model()->rowCount();
        // Action 0 of the pop-up inserts and action 1 deletes. Triggering them directly avoids
        // opening the menu.
        grid->popup()->actions().at(0)->trigger();
        QCOMPARE(grid->view()->model()->rowCount(), before + 1);
        // Rows count from 0, so the old row count is the index of the added row: with one row
        // before, the new one is row 1.
        QCOMPARE(grid->view()->currentIndex().row(), before);
        const QModelIndex first = grid->view()->model()->index(before, 0);
        // For an empty list, value(0) gives an invalid variant, which reads as empty text, so the
        // same line also checks the blank rows.
        QCOMPARE(first.data().toString(), stored.value(0).toString());
        const auto rows =
            queryRows(m_path, QStringLiteral("select * from %1").arg(tableName(list)));
        // With one row before, the table holds two after a task insert but still one after a blank
        // requester or quick note.
        QCOMPARE(int(rows.size()), stored.isEmpty() ? before : before + 1);
        if (!stored.isEmpty())
            QCOMPARE(rows.back(), stored);
        // "&Delete" takes the new row away again.
        grid->popup()->actions().at(1)->trigger();
        QCOMPARE(grid->view()->model()->rowCount(), before);
        // Deleting a blank row must take it out of the grid without removing a stored row in its
        // place.
        QCOMPARE(
            int(queryRows(m_path, QStringLiteral("select * from %1").arg(tableName(list))).size()),
            before);
    }

    // After an Ok the copy replaces the old lists and profile instead of adding to them, saves
    // without a further click and refreshes the window.
    void theCopyTakesTheDesktopsProfileAndLists()
    {
        open();
        // Answers the confirmation, which has to be accepted before anything is written.
        m_dialogs->pushAnswer(Dialogs::Answer::Ok);
        m_window->subCopyFromDesktopDefaults();

        QCOMPARE(m_dialogs->messageTexts(),
                 (QStringList{kAskCopy, QStringLiteral("Copy and Save Completed")}));
        QCOMPARE(m_dialogs->shown().at(0).message.title, QStringLiteral("Please Confirm"));
        QCOMPARE(m_dialogs->shown().at(0).message.buttons, Dialogs::Buttons::OkCancel);
        QCOMPARE(m_dialogs->shown().at(1).message.title, QStringLiteral("Copy Complete"));
        // "Old task" is gone and the odd characters arrive unchanged.
        QCOMPARE(queryRows(m_path, QStringLiteral("select task, defaulthourly from TaskID")),
                 (std::vector<QVariantList>{
                     {"Advice", 40.0}, {"Cable \"Cat 6\" run", 55.5}, {"Zone check", 60.0}}));
        QCOMPARE(queryRows(m_path, QStringLiteral("select requester from Requester")),
                 (std::vector<QVariantList>{{"Bob O'Neil"}, {"Γιώργος"}}));
        QCOMPARE(queryRows(m_path, QStringLiteral("select quicknote from QuickNotes")),
                 (std::vector<QVariantList>{{"Called back"}}));
        // Still a single profile row: the copy overwrites ann's record and does not add a second
        // one.
        QCOMPARE(queryRows(m_path, QStringLiteral("select * from UserID")),
                 (std::vector<QVariantList>{{"desk", "Ticket", "Site"}}));
        QCOMPARE(m_window->text1(0)->text(), QStringLiteral("desk"));
        // The grids show the copies at once, in the desktop's order.
        QAbstractItemModel* tasks = m_window->grid(List::Tasks)->view()->model();
        // The models must show the new rows without the window being opened again.
        QCOMPARE(tasks->rowCount(), 3);
        QCOMPARE(tasks->index(1, 0).data().toString(), QStringLiteral("Cable \"Cat 6\" run"));
        QCOMPARE(m_window->grid(List::QuickNotes)->view()->model()->rowCount(), 1);
    }

    // Cancel has to stop the copy before its first write. The single recorded message also shows
    // that no completion message follows.
    void cancelledCopyChangesNothing()
    {
        open();
        m_dialogs->pushAnswer(Dialogs::Answer::Cancel);
        m_window->subCopyFromDesktopDefaults();
        QCOMPARE(m_dialogs->messageTexts(), QStringList{kAskCopy});
        QCOMPARE(queryRows(m_path, QStringLiteral("select task from TaskID")),
                 (std::vector<QVariantList>{{"Old task"}}));
        QCOMPARE(m_window->text1(0)->text(), QStringLiteral("ann"));
    }

    void aCopyThatFailsHalfWayLeavesEachListWhole()
    {
        // A requester too long for its column stops the copy at the second list.
        m_desktop.requesters.append({QString(300, QLatin1Char('r'))});
        // The callback hands over the desktop values when asked, so the extra requester of 300
        // characters is part of the copy.
        open();
        m_dialogs->pushAnswer(Dialogs::Answer::Ok);
        m_window->subCopyFromDesktopDefaults();

        // The confirmation and then the error; the completion message must not appear.
        QCOMPARE(m_dialogs->messageTexts().size(), 2);
        QVERIFY2(m_dialogs->messageTexts().at(1).startsWith(QStringLiteral("Error ")),
                 qPrintable(m_dialogs->messageTexts().at(1)));
        QCOMPARE(m_dialogs->shown().at(1).message.title, QStringLiteral("Error"));
        // The lists are copied one after another, each as a whole. Tasks were finished and hold
        // the three new rows, requesters fell back to their old row, and quick notes were not
        // reached.
        QCOMPARE(queryRows(m_path, QStringLiteral("select task from TaskID")).size(), size_t(3));
        QCOMPARE(queryRows(m_path, QStringLiteral("select requester from Requester")),
                 (std::vector<QVariantList>{{"Old requester"}}));
        QCOMPARE(queryRows(m_path, QStringLiteral("select quicknote from QuickNotes")),
                 (std::vector<QVariantList>{{"Old note"}}));
        // After the failure the grid must again match the file, showing the old row and not an
        // empty or half-filled list.
        QAbstractItemModel* requesters = m_window->grid(List::Requesters)->view()->model();
        QCOMPARE(requesters->rowCount(), 1);
        QCOMPARE(requesters->index(0, 0).data().toString(), QStringLiteral("Old requester"));
    }

    void aFailedSaveIsReportedAndTheValuesStay()
    {
        // Another program keeps the file locked: the save cannot write.
        tv::store::setLockWaitLimit(100);
        // The window is opened before the lock is taken, because loading has to read the same
        // file.
        open();
        ExclusiveLock lock(m_path);
        // 255 characters is the most the boxes accept, so the failure comes from the lock and not
        // from the length.
        const QString tooLong(255, QLatin1Char('u'));
        m_window->text1(0)->setText(tooLong);
        QTest::mouseClick(m_window->cmdSave(), Qt::LeftButton);
        tv::store::setLockWaitLimit(0);
        // Released before the file is queried below, since an exclusive lock can keep readers out
        // as well. The locker's destructor covers a test that ends early.
        lock.release();

        QCOMPARE(m_dialogs->messageTexts().size(), 1);
        const QString text = m_dialogs->messageTexts().at(0);
        QVERIFY2(text.startsWith(QStringLiteral("Error ")) &&
                     text.endsWith(QStringLiteral("  Please try the save again.")),
                 qPrintable(text));
        QCOMPARE(m_dialogs->shown().at(0).message.title, QStringLiteral("Error"));
        // The window stays open with the typed text, so the user can follow the message's advice
        // and try again.
        QVERIFY(m_window->isVisible());
        QCOMPARE(m_window->text1(0)->text(), tooLong);
        QCOMPARE(queryRows(m_path, QStringLiteral("select UserID from UserID")),
                 (std::vector<QVariantList>{{"ann"}}));
    }

    // Typed into a grid and into a profile box, a name stops at 255
    // characters as the main window's boxes do; nothing fails when saved and
    // the grid keeps the row it was on.
    void editorsStopAt255Characters()
    {
        // The task grid is in name order, so "Advice" is row 0 although it was inserted after "Old
        // task". It is the row edited below.
        run(QStringLiteral("insert into TaskID (task, defaulthourly) values ('Advice', 40)"));
        open();
        const QString typed(300, QLatin1Char('w'));
        QTableView* tasks = m_window->grid(List::Tasks)->view();
        const QRect cell = tasks->visualRect(tasks->model()->index(0, 0));
        // The first click makes the cell current and the double click opens its editor.
        QTest::mouseClick(tasks->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(tasks->viewport(), Qt::LeftButton, {}, cell.center());
        // The grid creates the editor itself, so the test finds it through the focus. The check
        // that it lies inside the grid rules out one of the profile boxes.
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        QVERIFY(tasks->isAncestorOf(editor));
        // Selects the old text so that typing replaces it; otherwise the old name would take up
        // part of the 255 characters.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, typed);
        QCOMPARE(editor->text(), typed.left(255));
        // Tab leaves the cell for the rate beside it, on the same row.
        QTest::keyClick(editor, Qt::Key_Tab);
        // Asks the current row for its name instead of assuming row 0, because the new name sorts
        // after "Old task" and the row may move when it is stored.
        QCOMPARE(tasks->currentIndex().siblingAtColumn(0).data().toString(), typed.left(255));

        QLineEdit* name = m_window->text1(0);
        QTest::mouseClick(name, Qt::LeftButton);
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(name, typed);
        QCOMPARE(name->text(), typed.left(255));
        QTest::mouseClick(m_window->cmdSave(), Qt::LeftButton);
        m_window->close();
        // Covers the save and the close together: text cut to the limit must cause no error in
        // either.
        QVERIFY(m_dialogs->messageTexts().isEmpty());
        QCOMPARE(queryRows(m_path, QStringLiteral("select task from TaskID order by task")),
                 (std::vector<QVariantList>{{QStringLiteral("Old task")}, {typed.left(255)}}));
        QCOMPARE(queryRows(m_path, QStringLiteral("select UserID from UserID")),
                 (std::vector<QVariantList>{{typed.left(255)}}));
    }

    // A profile edit that cannot be saved is never dropped without a word:
    // each close says so and stays open, until the save succeeds.
    void aCloseNeverDropsAnUnsavedProfile()
    {
        // A short wait makes each attempt below fail quickly while the other connection holds the
        // file.
        tv::store::setLockWaitLimit(100);
        open();
        ExclusiveLock lock(m_path);
        QLineEdit* name = m_window->text1(0);
        QTest::mouseClick(name, Qt::LeftButton);
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(name, QStringLiteral("renamed"));
        // The second round shows that the refusal is not a one-time warning: each close adds
        // exactly one message and keeps the edit.
        for (int attempt = 1; attempt <= 2; ++attempt) {
            QVERIFY(!m_window->close());
            QCOMPARE(m_dialogs->messageTexts().size(), attempt);
            QVERIFY(m_window->isVisible());
            QCOMPARE(name->text(), QStringLiteral("renamed"));
        }
        lock.release();
        tv::store::setLockWaitLimit(0);
        // No save button is pressed here. With the lock gone, the close itself writes the name and
        // then succeeds.
        QVERIFY(m_window->close());
        QCOMPARE(queryRows(m_path, QStringLiteral("select UserID from UserID")),
                 (std::vector<QVariantList>{{"renamed"}}));
    }

    // The send button stores the profile whatever the answer to the reset question, while No keeps
    // the conversion library from being called.
    void noToTheResetStillSavesTheProfile()
    {
        open();
        m_window->text1(0)->setText(QStringLiteral("renamed"));
        m_dialogs->pushAnswer(Dialogs::Answer::No);
        QTest::mouseClick(m_window->cmdSendDefaults(), Qt::LeftButton);

        QCOMPARE(m_dialogs->messageTexts(), QStringList{kAskReset});
        QCOMPARE(m_dialogs->shown().at(0).message.title, QStringLiteral("Please confirm"));
        QCOMPARE(m_dialogs->shown().at(0).message.buttons, Dialogs::Buttons::YesNo);
        QVERIFY(m_library->calls.empty());
        QCOMPARE(queryRows(m_path, QStringLiteral("select UserID from UserID")),
                 (std::vector<QVariantList>{{"renamed"}}));
    }

    // An unusable location is noticed after the reset question is answered with Yes, so the
    // refusal is the second message. The two rows differ in the title expected.
    void aSendToAnUnusableDeviceLocationIsRefused_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("title");
        QTest::newRow("empty") << ""
                               << "Error";
        QTest::newRow("too short") << "dizudavar.c"
                                   << "Invalid Device Location";
    }

    void aSendToAnUnusableDeviceLocationIsRefused()
    {
        QFETCH(QString, device);
        QFETCH(QString, title);
        // Only the device part changes; the desktop path from init stays valid, so the refusal can
        // be due to nothing else.
        m_locations.device = device;
        open();
        m_dialogs->pushAnswer(Dialogs::Answer::Yes);
        m_window->subSendDefaults();
        // The reason, and neither a send nor the clear's question.
        QCOMPARE(m_dialogs->messageTexts().size(), 2);
        QCOMPARE(m_dialogs->shown().at(1).message.title, title);
        QVERIFY(m_library->calls.empty());
        // The refusal must also put back any busy cursor the send had set on the window.
        QCOMPARE(m_window->cursor().shape(), Qt::ArrowCursor);
    }

    // The whole path in one test: the desktop values are copied into the local defaults file, sent
    // through the conversion library and read back from the emulator as JSON.
    void theDefaultsArriveOnTheHandheld()
    {
        startHandheld();
        open();
        m_dialogs->pushAnswer(Dialogs::Answer::Ok);
        m_window->subCopyFromDesktopDefaults();
        // Drops the copy's messages, so the list checked below holds those of the send alone.
        m_dialogs->clear();
        // The answers are used in the order in which the messages appear, so the completion
        // message needs its own entry before the answer about events.
        m_dialogs->pushAnswer(Dialogs::Answer::Yes); // reset the handheld
        m_dialogs->pushAnswer(Dialogs::Answer::Ok);  // "Transfer Complete."
        m_dialogs->pushAnswer(Dialogs::Answer::No);  // keep its events

        m_window->subSendDefaults();

        QCOMPARE(m_dialogs->messageTexts(),
                 (QStringList{kAskReset, QStringLiteral("Transfer Complete."), kAskClearToo}));
        // Numbers must arrive as numbers and names with their quotes and Greek letters intact, in
        // the order of the desktop's lists.
        const QJsonObject defaults = tv::test::handheldJson(QStringLiteral("defaults")).object();
        QCOMPARE(defaults.value("profile").toObject(), (QJsonObject{{"UserID", "desk"},
                                                                    {"UserField1Desc", "Ticket"},
                                                                    {"UserField2Desc", "Site"}}));
        QCOMPARE(defaults.value("tasks").toArray(),
                 (QJsonArray{QJsonObject{{"task", "Advice"}, {"defaulthourly", 40.0}},
                             QJsonObject{{"task", "Cable \"Cat 6\" run"}, {"defaulthourly", 55.5}},
                             QJsonObject{{"task", "Zone check"}, {"defaulthourly", 60.0}}}));
        QCOMPARE(defaults.value("requesters").toArray(),
                 (QJsonArray{QJsonObject{{"requester", "Bob O'Neil"}},
                             QJsonObject{{"requester", "Γιώργος"}}}));
        QCOMPARE(defaults.value("quickNotes").toArray(),
                 (QJsonArray{QJsonObject{{"quicknote", "Called back"}}}));
        // No to the second question leaves the handheld's events.
        QCOMPARE(tv::test::handheldRows(QStringLiteral("events")).size(), 1);
    }

    // Both routes must end with no events: the menu command with its own question, and a send
    // followed by Yes to the second question.
    void clearingEmptiesTheHandheldsEvents_data()
    {
        QTest::addColumn<bool>("fromSend");
        QTest::addColumn<int>("eventsLeft");
        QTest::newRow("Clear Events, Yes") << false << 0;
        QTest::newRow("after a send, Yes to the second question") << true << 0;
    }

    void clearingEmptiesTheHandheldsEvents()
    {
        QFETCH(bool, fromSend);
        QFETCH(int, eventsLeft);
        startHandheld();
        open();
        // Clearing after a send is a second transfer, so "Transfer Complete." appears twice,
        // against once for the menu command.
        if (fromSend) {
            m_dialogs->pushAnswer(Dialogs::Answer::Yes);
            m_dialogs->pushAnswer(Dialogs::Answer::Ok);
            m_dialogs->pushAnswer(Dialogs::Answer::Yes);
            m_window->subSendDefaults();
            QCOMPARE(m_dialogs->messageTexts(), (QStringList{kAskReset, "Transfer Complete.",
                                                             kAskClearToo, "Transfer Complete."}));
        } else {
            m_dialogs->pushAnswer(Dialogs::Answer::Yes);
            m_window->findChild<QAction*>(QStringLiteral("mnuClearEvents"))->trigger();
            QCOMPARE(m_dialogs->messageTexts(), (QStringList{kAskClear, "Transfer Complete."}));
            QCOMPARE(m_dialogs->shown().at(0).message.buttons, Dialogs::Buttons::YesNo);
        }
        // The emulator held the one event recorded by startHandheld, so 0 means that the clear
        // took effect on the device.
        QCOMPARE(tv::test::handheldRows(QStringLiteral("events")).size(), eventsLeft);
    }

    // Counts the events on the device as well as the library's calls, so a clear by any other way
    // would also be noticed.
    void noToClearEventsLeavesThem()
    {
        startHandheld();
        open();
        m_dialogs->pushAnswer(Dialogs::Answer::No);
        m_window->clearEvents();
        QCOMPARE(m_dialogs->messageTexts(), QStringList{kAskClear});
        QVERIFY(m_library->calls.empty());
        QCOMPARE(tv::test::handheldRows(QStringLiteral("events")).size(), 1);
    }

private:
    // Another program's exclusive lock on a file, until released.
    class ExclusiveLock
    {
    public:
        // A failed check here leaves just the constructor; the test is marked as failed but its
        // body goes on.
        explicit ExclusiveLock(const QString& path)
        {
            // SQLite locks hold between connections even within one process, so a second named
            // connection can play the other program. The name is fixed, so one such lock can exist
            // at a time.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kName);
            db.setDatabaseName(path);
            QVERIFY(db.open());
            // "exclusive" takes the lock at once; a plain begin would wait until the first access
            // to the data.
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("begin exclusive")));
        }
        ~ExclusiveLock() { release(); }
        void release()
        {
            // Makes a second call harmless: a test releases the lock itself and the destructor
            // then finds the connection gone.
            if (!QSqlDatabase::contains(kName))
                return;
            {
                // The false means the connection is not opened if it is closed. The inner block
                // ends this handle and its query before removeDatabase, which expects that nothing
                // still uses the connection.
                QSqlDatabase db = QSqlDatabase::database(kName, false);
                QSqlQuery(db).exec(QStringLiteral("rollback"));
                db.close();
            }
            QSqlDatabase::removeDatabase(kName);
        }

    private:
        const QString kName = QStringLiteral("other program");
    };

    // Writes straight to the defaults file. Tests call it before open(), so the window loads the
    // rows.
    void run(const QString& sql) { tv::store::runStoreCommand(m_path, sql); }

    // Builds, loads and shows the window. Changes to the file must be made before this, while
    // changes to the locations or desktop values also count later, since the callbacks return the
    // fields' current contents.
    void open()
    {
        DefaultsHost host;
        host.defaultsPath = m_path;
        // The callbacks capture this fixture, which is why cleanup destroys the window while the
        // fixture's fields are still there.
        host.locations = [this] { return m_locations; };
        host.desktopDefaults = [this] { return m_desktop; };
        m_window = std::make_unique<frmCEDefaults>(std::move(host));
        m_window->load();
        m_window->show();
        // Simulated clicks and keyboard focus need a window that is really on screen, so the test
        // waits for it.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // Prepares an emulated device with a user and one event from 09:00 to 09:30. The tests that
    // keep the events expect exactly this one to remain.
    void startHandheld()
    {
        const QString root = m_dir->filePath(QStringLiteral("device"));
        QVERIFY(QDir().mkpath(root));
        // Has to be set before the emulator's first command, so that the tool and the later
        // transfer work on the same folder. The folder lies in the test's temporary directory and
        // goes away with it.
        qputenv("TICKVALE_DEVICE_ROOT", root.toUtf8());
        QCOMPARE(runHandheld({"init", "--user", "hand"}).exitCode, 0);
        QCOMPARE(runHandheld({"record", "--task", "On site", "--start", "09:00", "--stop", "09:30"})
                     .exitCode,
                 0);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_data;
    QString m_path;
    // Handed out anew at each request of the window, so a test can swap the device path by setting
    // this field.
    tv::exchange::Locations m_locations;
    DesktopDefaults m_desktop;
    std::unique_ptr<frmCEDefaults> m_window;
    std::unique_ptr<WatchingDialogs> m_dialogs;
    // Its list of calls is how the tests prove that a refused or declined action started no
    // transfer.
    std::unique_ptr<RecordingConversionLibrary> m_library;
};

// Real widgets are shown and clicked, so a full QApplication is needed here.
QTEST_MAIN(TestCEDefaults)
#include "tst_cedefaults.moc"
