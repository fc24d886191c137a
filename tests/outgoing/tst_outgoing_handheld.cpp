// From the activity listing's "Ex&port Task" and "Send Tasks", clicked as a
// person does, through the real conversion library to the handheld emulator's
// tasks on a device root.

#include "dialogs/dialogs.h"
#include "main/ui/activitypanel.h"
#include "main/ui/frmtickvale.h"
#include "store/clock.h"
#include "store/datasource.h"
#include "store/schema.h"
#include "store/storecommand.h"
#include "tests/support/exchangetestsupport.h"
#include "tests/support/handheldrun.h"
#include "tools/handheld/report.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace tv;
using namespace tv::ui;
using tv::test::runHandheld;

namespace
{

// The 10 seconds must not reach a stop time filled in at export: that becomes 16:42:00.
const QDateTime kNow(QDate(2026, 12, 15), QTime(16, 42, 10));
const QString kAdded = QStringLiteral("Add any other tasks you wish to send.  When Complete "
                                      "Select button Send Tasks to send to Darezo PC.");

} // namespace

// One temporary folder holds both sides: the desktop's data files and the root the emulator takes
// for the device. The cases click through the main window, whose export adds to the outgoing list
// and whose send carries the list over to the device. The emulator's own rows are then compared
// with the store.
class TestOutgoingHandheld : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        store::pinClock(kNow);
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        m_dir = std::make_unique<QTemporaryDir>();
        m_paths = ProgramPaths{m_dir->path() + QStringLiteral("/data")};
        QVERIFY(QDir().mkpath(m_paths.folder));
        const QString root = m_dir->path() + QStringLiteral("/device");
        QVERIFY(QDir().mkpath(root));
        // Set before the first emulator run, which finds the device through it. The init run below
        // then sets the device up before any call is sent.
        qputenv("TICKVALE_DEVICE_ROOT", root.toUtf8());
        QCOMPARE(runHandheld({"init", "--user", "ann"}).exitCode, 0);
        store::createMissingFiles(m_paths.folder, {QStringLiteral("ann")});
        const QString insert =
            QStringLiteral("insert into events (%1) values (?,?,?,?,?,?,?,?,?,?,?,?)")
                .arg(store::eventColumns().join(QLatin1Char(',')));
        // Three calls that are hard to carry over: this one has both kinds of quote and a line
        // break in its notes, the next has no stop time, minutes or charge, and the last has
        // accented Latin and Greek letters.
        store::runStoreCommand(m_paths.storePath(), insert,
                               {"ann", "Printer", "2026-12-15", "09:00:00", "09:45:00", 45,
                                "Said \"urgent\";\nit's the 'blue' toner", "T-1", "Lab",
                                "Bob O'Neil", 60.0, 45.0});
        store::runStoreCommand(m_paths.storePath(), insert,
                               {"ann", "Server", "2026-12-15", "11:00:00", QVariant(), QVariant(),
                                "", "", "", "Night desk", 90.0, QVariant()});
        store::runStoreCommand(m_paths.storePath(), insert,
                               {"ann", QStringLiteral("Écran"), "2026-12-15", "13:30:00",
                                "13:50:00", 20, "", "", "", QStringLiteral("Γιώργος"), 30.0, 10.0});
        setDialogs(&m_dialogs);
        m_dialogs.clear();
    }

    void cleanup()
    {
        setDialogs(nullptr);
        store::pinClock({});
        qunsetenv("TICKVALE_DEVICE_ROOT");
        m_dir.reset();
    }

    void exportedCallsArriveAsTheHandheldsTasks()
    {
        {
            // The window lives in this block only, so the checks after it run on what the files
            // hold once it is gone.
            frmTickvale w(m_paths);
            show(w);
            openListing(w);
            QCOMPARE(w.activity()->grid()->model()->rowCount(), 3);
            // Row 0 finds the list empty and asks nothing; rows 1 and 2 are asked about 1 and 2
            // queued calls. That makes five messages for three exports.
            for (int row = 0; row < 3; ++row) {
                clickRow(w, row);
                m_dialogs.pushAnswer(Dialogs::Answer::No); // keep the calls queued before
                QTest::mouseClick(w.activity()->command(5), Qt::LeftButton);
            }
            QCOMPARE(m_dialogs.messageTexts(),
                     (QStringList{kAdded, purgeQuestion(1), kAdded, purgeQuestion(2), kAdded}));
            m_dialogs.clear();

            QTest::mouseClick(w.activity()->command(6), Qt::LeftButton);
            QCOMPARE(m_dialogs.messageTexts(), QStringList{"Transfer Complete."});
        }

        // Each call arrives as a task, equal in every column; the call
        // without a stop time got the minute of its export, in the store too.
        const std::vector<QVariantList> calls = storedCalls();
        // Position 1 is the second call inserted, the one with the gaps; 4, 5 and 11 are its stop
        // time, minutes and charge.
        QCOMPARE(calls.at(1).at(4).toString(), QStringLiteral("16:42:00"));
        QCOMPARE(calls.at(1).at(5).toLongLong(), 0);
        QCOMPARE(calls.at(1).at(11).toDouble(), 0.0);
        const QJsonArray tasks = tv::test::handheldRows(QStringLiteral("tasks"));
        QCOMPARE(tasks.size(), 3);
        for (int i = 0; i < 3; ++i) {
            const QJsonObject task = tasks.at(i).toObject();
            for (int c = 0; c < 12; ++c) {
                const QString column = store::eventColumns().at(c);
                // The stored value goes through toJson() first, so that both sides are compared as
                // JSON values, type included.
                QCOMPARE(task.value(column), tv::handheld::toJson(calls.at(i).at(c)));
            }
        }

        // The list outlives the program: the next run offers its purge.
        m_dialogs.clear();
        // A second window on the same folder takes the part of the next run. The list still holds
        // all three calls after the send, so the question says 3; Yes empties it and the export
        // adds one, leaving 1.
        frmTickvale again(m_paths);
        show(again);
        openListing(again);
        clickRow(again, 0);
        m_dialogs.pushAnswer(Dialogs::Answer::Yes);
        QTest::mouseClick(again.activity()->command(5), Qt::LeftButton);
        QCOMPARE(m_dialogs.messageTexts().value(0), purgeQuestion(3));
        QCOMPARE(m_dialogs.messageTexts().value(1), QStringLiteral("Previous records purged."));
        QCOMPARE(queuedCount(), 1);
    }

    void exportOnAnEmptyListingChangesNothing()
    {
        store::runStoreCommand(m_paths.storePath(), QStringLiteral("delete from events"));
        frmTickvale w(m_paths);
        show(w);
        openListing(w);
        QCOMPARE(w.activity()->grid()->model()->rowCount(), 0);

        QTest::mouseClick(w.activity()->command(5), Qt::LeftButton);

        QCOMPARE(m_dialogs.messageTexts().size(), 1);
        QCOMPARE(m_dialogs.shown().at(0).message.title, QStringLiteral("Nothing to export"));
        QCOMPARE(queuedCount(), 0);
        QCOMPARE(tv::test::handheldRows(QStringLiteral("tasks")).size(), 0);
    }

private:
    static QString purgeQuestion(int count)
    {
        return QStringLiteral(" %1 records exist from previous exports.  Do you want to purge "
                              "previous records??")
            .arg(count);
    }
    // Waits for the window to be on screen, since the clicks that follow are sent to places in a
    // visible window.
    static void show(frmTickvale& w)
    {
        w.load();
        w.subStartNewEntry();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.activateWindow();
    }
    static void openListing(frmTickvale& w)
    {
        QMenuBar* bar = w.menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->actionGeometry(w.menus().mnuActivity).center());
        QVERIFY(w.activity()->isVisible());
    }
    // Scrolls first, because the click needs a place inside the viewport, and the rectangle of a
    // row out of view lies outside it. The check at the end matters to the export, which takes the
    // call at the record set's position: the click must have moved that along with the grid.
    static void clickRow(frmTickvale& w, int row)
    {
        QTableView* grid = w.activity()->grid();
        const QModelIndex at = grid->model()->index(row, 1);
        grid->scrollTo(at);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(at).center());
        QCOMPARE(w.events()->position(), row);
    }
    // Ordered by UniqueID, the order of insertion in init(), which lets call i be matched with the
    // device's task i.
    std::vector<QVariantList> storedCalls() const
    {
        return tv::test::queryRows(m_paths.storePath(),
                                   QStringLiteral("select %1 from events order by UniqueID")
                                       .arg(store::eventColumns().join(QLatin1Char(','))));
    }
    int queuedCount() const
    {
        store::DataSource list(QStringLiteral("list"));
        list.setDatabasePath(m_paths.outgoingPath());
        list.setRecordSource(QStringLiteral("events"));
        list.open();
        return list.recordCount();
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    ProgramPaths m_paths;
    // One object serves all cases, unlike the folder, so init() clears what the case before left
    // in it.
    ScriptedDialogs m_dialogs;
};

QTEST_MAIN(TestOutgoingHandheld)
#include "tst_outgoing_handheld.moc"
