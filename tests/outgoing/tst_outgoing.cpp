// Queuing the current call in the outgoing list and sending the list, with a
// stand-in for the conversion library that records what reaches it.

#include "adofiltr/handheld_files.h"
#include "dialogs/dialogs.h"
#include "exchange/outgoing/exporttask.h"
#include "exchange/outgoing/outgoinglist.h"
#include "store/clock.h"
#include "store/datasource.h"
#include "store/schema.h"
#include "store/storecommand.h"
#include "store/storeerror.h"
#include "tests/support/exchangetestsupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using tv::Dialogs;
using tv::test::RecordingConversionLibrary;
using tv::test::WatchingDialogs;
using namespace tv::exchange::outgoing;

namespace
{

// The 37 seconds are there to be dropped: a call exported without a stop time gets 14:05:00, which
// a clock set on a full minute could not show.
const QDateTime kNow(QDate(2026, 12, 15), QTime(14, 5, 37));
const QString kAdded = QStringLiteral("Add any other tasks you wish to send.  When Complete "
                                      "Select button Send Tasks to send to Darezo PC.");
const QString kAddedTitle = QStringLiteral("Task added to outgoing list for Darezo PC");
const QString kDeviceLocation = QLatin1String(tv::handheld::kDefaultDeviceLocation);

// The column names joined for an insert or a select. The cases read rows by position in this
// order: 1 is the task, 4 the stop time, 5 the minutes and 11 the charge, so a change of order in
// eventColumns() shifts them all.
QString twelve()
{
    return tv::store::eventColumns().join(QLatin1Char(','));
}

} // namespace

// Each case works on two database files in a folder of its own: the desktop store and the outgoing
// list. Calls go into the store by SQL, openEvents() makes one of them current in m_events, and
// subExportTicket() copies that one into the list and reports through the dialogs. The send then
// hands the list to the installed conversion library, whose recorded calls are checked. Both files
// are read back with queries of their own, so a check sees what was written.
class TestOutgoing : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        tv::store::pinClock(kNow);
        m_dir = std::make_unique<QTemporaryDir>();
        // Makes the store and the outgoing list without any calls, so the first call a case adds
        // gets UniqueID 1, which storedCall(1) relies on.
        tv::store::createMissingFiles(m_dir->path(), {QStringLiteral("ann")});
        m_store = m_dir->filePath(tv::store::kDesktopStoreFile);
        m_outgoing = m_dir->filePath(tv::store::kOutgoingFile);
        m_dialogs = std::make_unique<WatchingDialogs>();
        // The program gets a bare pointer while m_dialogs keeps ownership, so cleanup() has to
        // uninstall it before the next init() replaces the object. The library below follows the
        // same rule.
        tv::setDialogs(m_dialogs.get());
        m_library = std::make_unique<RecordingConversionLibrary>();
        tv::exchange::setConversionLibrary(m_library.get());
    }

    void cleanup()
    {
        tv::setDialogs(nullptr);
        tv::exchange::setConversionLibrary(nullptr);
        tv::store::pinClock({});
        // Runs after each case, so an hourglass left up by a refused or throwing export fails
        // here.
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        // The record set is let go before the folder, since its database file lies inside.
        m_events.reset();
        m_dir.reset();
    }

    void queuingIntoAnEmptyListAsksNothing()
    {
        addCall({"ann", "Printer", "2026-12-15", "09:00:00", "09:45:00", 45,
                 "Said \"urgent\"; it's the toner", "T-1", "Lab", "Bob O'Neil", 60.0, 45.0});
        openEvents();

        subExportTicket(*m_events, m_outgoing);

        // One message in all: with nothing queued before, the purge question must not come up.
        QCOMPARE(m_dialogs->messageTexts(), QStringList{kAdded});
        QCOMPARE(m_dialogs->shown().at(0).message.title, kAddedTitle);
        // The hourglass is up while the call is queued and reported.
        QCOMPARE(m_dialogs->hourglassWhileShown, std::vector<bool>{true});
        // Every column as the call has it, quotes and apostrophes unchanged.
        const auto queued =
            tv::test::queryRows(m_outgoing, QStringLiteral("select %1 from events").arg(twelve()));
        QCOMPARE(queued.size(), size_t(1));
        QCOMPARE(queued.at(0), storedCall(1));
    }

    void aListWithCallsOffersThePurge_data()
    {
        QTest::addColumn<Dialogs::Answer>("answer");
        QTest::addColumn<int>("rowsAfter");
        QTest::addColumn<QStringList>("messages");
        const QString question = QStringLiteral(
            " 3 records exist from previous exports.  Do you want to purge previous records??");
        // Three calls are queued beforehand, so No ends with 3 + 1 = 4 rows and Yes with 0 + 1 =
        // 1. The purge has to come before the new row is added, or it would take that row too.
        QTest::newRow("no keeps them and adds a fourth")
            << Dialogs::Answer::No << 4 << QStringList{question, kAdded};
        QTest::newRow("yes leaves only the new row")
            << Dialogs::Answer::Yes << 1
            << QStringList{question, QStringLiteral("Previous records purged."), kAdded};
    }

    void aListWithCallsOffersThePurge()
    {
        QFETCH(Dialogs::Answer, answer);
        QFETCH(int, rowsAfter);
        QFETCH(QStringList, messages);
        // Start times run from 00:00:00 to 03:00:00, so the listing, sorted by date and start, has
        // Task i at position i.
        for (int i = 0; i < 4; ++i)
            addCall({"ann", QStringLiteral("Task %1").arg(i), "2026-12-15",
                     QStringLiteral("0%1:00:00").arg(i), "", 30, "", "", "", "", 60.0, 30.0});
        openEvents();
        // The first of these finds an empty list and asks nothing; the other two answer No, which
        // builds the list up to three rows.
        for (int i = 0; i < 3; ++i) {
            m_events->moveTo(i);
            queueQuietly();
        }
        m_events->moveTo(3);
        m_dialogs->pushAnswer(answer);

        subExportTicket(*m_events, m_outgoing);

        QCOMPARE(m_dialogs->messageTexts(), messages);
        QCOMPARE(m_dialogs->shown().at(0).message.title, QStringLiteral("Please confirm"));
        QCOMPARE(m_dialogs->shown().at(0).message.buttons, Dialogs::Buttons::YesNo);
        if (answer == Dialogs::Answer::Yes)
            QCOMPARE(m_dialogs->shown().at(1).message.title, QStringLiteral("Complete"));
        // No hourglass over the question.
        QCOMPARE(m_dialogs->hourglassWhileShown.front(), false);
        QCOMPARE(outgoingCount(m_outgoing), rowsAfter);
        // The highest UniqueID belongs to the row added last, so this finds Task 3 whether or not
        // the older rows are still there.
        const auto last =
            tv::test::queryRows(m_outgoing, QStringLiteral("select %1 from events order by "
                                                           "UniqueID desc limit 1")
                                                .arg(twelve()));
        QCOMPARE(last.at(0).at(1).toString(), QStringLiteral("Task 3"));
    }

    void theCountIsTakenAfreshAfterAPurge()
    {
        addCall({"ann", "A", "2026-12-15", "09:00:00", "09:10:00", 10, "", "", "", "", 60.0, 10.0});
        openEvents();
        for (int i = 0; i < 3; ++i)
            queueQuietly();
        m_dialogs->pushAnswer(Dialogs::Answer::Yes);
        subExportTicket(*m_events, m_outgoing);
        m_dialogs->clear();
        // After the purge the list holds one row, so the next question must say 1, where a count
        // remembered from before would say 3. No then keeps that row and adds another, making 2.
        m_dialogs->pushAnswer(Dialogs::Answer::No);

        subExportTicket(*m_events, m_outgoing);

        QCOMPARE(m_dialogs->messageTexts().value(0),
                 QStringLiteral(" 1 records exist from previous exports.  Do you want to purge "
                                "previous records??"));
        QCOMPARE(outgoingCount(m_outgoing), 2);
    }

    void gapsAreFilledInTheQueuedRowAndTheCall_data()
    {
        QTest::addColumn<QVariant>("stop");
        QTest::addColumn<QVariant>("minutes");
        QTest::addColumn<QVariant>("charge");
        QTest::addColumn<QVariantList>("expected"); // stop, minutes, charge
        QTest::newRow("empty stop, minutes and charge")
            << QVariant() << QVariant() << QVariant()
            << QVariantList{"14:05:00", qlonglong(0), 0.0};
        QTest::newRow("empty texts count as empty")
            << QVariant(QStringLiteral("")) << QVariant(QStringLiteral(""))
            << QVariant(QStringLiteral("")) << QVariantList{"14:05:00", qlonglong(0), 0.0};
        QTest::newRow("values there are kept")
            << QVariant("09:40:00") << QVariant(40) << QVariant(26.67)
            << QVariantList{"09:40:00", qlonglong(40), 26.67};
        // A zero is an entered value: the minutes and charge stay 0, and the stop time stays equal
        // to the start instead of taking the clock's 14:05:00.
        QTest::newRow("zero is no gap") << QVariant("09:00:00") << QVariant(0) << QVariant(0.0)
                                        << QVariantList{"09:00:00", qlonglong(0), 0.0};
    }

    void gapsAreFilledInTheQueuedRowAndTheCall()
    {
        QFETCH(QVariant, stop);
        QFETCH(QVariant, minutes);
        QFETCH(QVariant, charge);
        QFETCH(QVariantList, expected);
        addCall({"ann", "Phone", "2026-12-15", "09:00:00", stop, minutes, "", "", "", "", 40.0,
                 charge});
        openEvents();

        subExportTicket(*m_events, m_outgoing);

        const auto queued =
            tv::test::queryRows(m_outgoing, QStringLiteral("select %1 from events").arg(twelve()));
        const QVariantList call = storedCall(1);
        // The filled values must be written in both places, the list's row and the call in the
        // store: an empty stop at position 4 becomes 14:05:00 in each.
        for (const QVariantList& row : {queued.at(0), call}) {
            QCOMPARE(row.at(4).toString(), expected.at(0).toString());
            QCOMPARE(row.at(5), expected.at(1));
            QCOMPARE(row.at(11).toDouble(), expected.at(2).toDouble());
        }
        // The record set shows the call as stored.
        QCOMPARE(m_events->field(QStringLiteral("TimeStop")).toString(), expected.at(0).toString());
        QVERIFY(!m_events->isDirty(m_events->position()));
    }

    void nothingToStandOnChangesNothing_data()
    {
        QTest::addColumn<bool>("blankRow");
        QTest::newRow("empty listing") << false;
        QTest::newRow("only the blank row of a new entry") << true;
    }

    void nothingToStandOnChangesNothing()
    {
        QFETCH(bool, blankRow);
        // The one stored call belongs to a user the listing does not ask for and has an empty stop
        // time. An export that took it all the same would add a second row to the list and fill in
        // 14:05:00.
        addCall({"bob", "A", "2026-12-15", "09:00:00", "", 0, "", "", "", "", 0.0, 0.0});
        // Gives the list one row beforehand, so the count can show an unwanted purge as well as an
        // unwanted addition.
        queueStoredCall();
        openEvents(QStringLiteral("select * from events where UserID = 'nobody'"));
        // After addNew() there is a current row but no stored call behind it; the export has to
        // treat it like the empty listing.
        if (blankRow)
            m_events->addNew();

        subExportTicket(*m_events, m_outgoing);

        QCOMPARE(m_dialogs->messageTexts(), QStringList{kNoCallToExportText});
        QCOMPARE(m_dialogs->shown().at(0).message.title, QStringLiteral("Nothing to export"));
        QCOMPARE(outgoingCount(m_outgoing), 1);
        QCOMPARE(storedCall(1).at(4), QVariant(QString()));
    }

    void aSendIsRefusedWithoutCallingTheHandheld_data()
    {
        QTest::addColumn<bool>("queued");
        QTest::addColumn<QString>("device");
        QTest::addColumn<bool>("desktopFileThere");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        // Each row spoils one condition and leaves the others met, so the message shown can be
        // traced to that condition.
        QTest::newRow("empty outgoing list")
            << false << kDeviceLocation << true
            << "No records are in export file.  Please view your activity and select the row to "
               "export.  Then click the Export button."
            << "Nothing to export";
        QTest::newRow("empty device location")
            << true << "" << true
            << "You have not performed the setup routine to locate the file on the device.  "
               "Please do so now by selecting File from the main screen"
            << "Error";
        // The path has 6 characters and the file name to be cut from its end has 13, so no folder
        // is left over.
        QTest::newRow("device location too short for a folder")
            << true << "\\x.cdb" << true
            << "The Darezo PC database location \"\\x.cdb\" is too short to end in the file name "
               "dizudavar.cdb, so the folder of the Darezo PC files is not known.  Please select "
               "File and then DeskTop Defaults and fix the location of the Darezo PC database."
            << "Invalid Device Location";
        QTest::newRow("ceimport.mdb missing under the desktop location")
            << true << kDeviceLocation << false
            << "The directory to your data files is not correct.  Please open menu option for "
               "File then Desktop Defaults.  Change directory location and then try again."
            << "Invalid Directory Location";
    }

    void aSendIsRefusedWithoutCallingTheHandheld()
    {
        QFETCH(bool, queued);
        QFETCH(QString, device);
        QFETCH(bool, desktopFileThere);
        QFETCH(QString, text);
        QFETCH(QString, title);
        if (queued) {
            addCall(
                {"ann", "A", "2026-12-15", "09:00:00", "09:30:00", 30, "", "", "", "", 0.0, 0.0});
            queueStoredCall();
        }
        const QString desktop = desktopFileThere ? m_dir->path() + QLatin1Char('/')
                                                 : m_dir->path() + QStringLiteral("/elsewhere/");

        subSendCallsToPocketPC({desktop, device}, m_outgoing);

        QCOMPARE(m_dialogs->messageTexts(), QStringList{text});
        QCOMPARE(m_dialogs->shown().at(0).message.title, title);
        QVERIFY(m_library->calls.empty());
    }

    void aSendCountsTheRowsNowInTheList()
    {
        // The list was empty when the program started: the send still
        // transfers the call queued since.
        addCall({"ann", "A", "2026-12-15", "09:00:00", "09:30:00", 30, "", "", "", "", 0.0, 0.0});
        // This record set is opened on the empty list and stays open across the export and the
        // send. The send has to count the rows in the file itself: 1, where this one counted 0.
        tv::store::DataSource ceImport(QStringLiteral("CEImport"));
        ceImport.setDatabasePath(m_outgoing);
        ceImport.setRecordSource(
            QStringLiteral("select * from events order by datecomplete,timestart"));
        ceImport.open();
        QCOMPARE(ceImport.recordCount(), 0);
        openEvents();
        subExportTicket(*m_events, m_outgoing);
        m_dialogs->clear();

        // The desktop location spells the file in its own letter case.
        subSendCallsToPocketPC({m_dir->path() + QLatin1Char('/'), kDeviceLocation}, m_outgoing);

        QCOMPARE(m_library->calls.size(), size_t(1));
        const RecordingConversionLibrary::Call& c = m_library->calls.at(0);
        QCOMPARE(c.function, tv::exchange::ConversionLibrary::Function::DesktopToDevice);
        QCOMPARE(c.desktopFile, m_dir->path() + QStringLiteral("/ceimport.mdb"));
        // The folder of the device location is kept and its file name exchanged for that of the
        // list.
        QCOMPARE(c.deviceFile, QStringLiteral("\\Program Files\\Darezo Tickvale\\ceImport.cdb"));
        QCOMPARE(c.tableList, QStringLiteral("events.."));
        QCOMPARE(c.sync, 0);
        QCOMPARE(c.overwrite, -1);
        QCOMPARE(m_dialogs->messageTexts(), QStringList{"Transfer Complete."});
        // The list stays for the next export to offer its purge.
        QCOMPARE(outgoingCount(m_outgoing), 1);
    }

    void aFailedWriteOfTheListThrowsForTheHandler()
    {
        addCall({"ann", "A", "2026-12-15", "09:00:00", "09:30:00", 30, "", "", "", "", 0.0, 0.0});
        openEvents();
        // A folder under the list's file name cannot be opened as a database, so the write fails
        // whatever rights the user running the test has.
        QVERIFY(QFile::remove(m_outgoing));
        QVERIFY(QDir().mkdir(m_outgoing));
        QVERIFY_THROWS_EXCEPTION(tv::store::StoreError, subExportTicket(*m_events, m_outgoing));
        QVERIFY(m_dialogs->messageTexts().isEmpty());
    }

private:
    // Needs exactly twelve values in the order of eventColumns(), one for each placeholder, bound
    // by position. A default QVariant is stored as null, which is not the same as an empty text.
    void addCall(const QVariantList& values)
    {
        tv::store::runStoreCommand(
            m_store,
            QStringLiteral("insert into events (%1) values (?,?,?,?,?,?,?,?,?,?,?,?)")
                .arg(twelve()),
            values);
    }
    QVariantList storedCall(qint64 id) const
    {
        return tv::test::queryRows(
                   m_store,
                   QStringLiteral("select %1 from events where UniqueID = ?").arg(twelve()), {id})
            .at(0);
    }
    // Opens a new record set in place of the last one and stops on its last row. A case with one
    // call thus has it current at once; a case with more moves to the row it wants. An empty
    // result has no row to move to and is left as it opened.
    void openEvents(const QString& source =
                        QStringLiteral("select * from events order by datecomplete,timestart"))
    {
        m_events = std::make_unique<tv::store::DataSource>(QStringLiteral("Events"));
        m_events->setDatabasePath(m_store);
        m_events->setRecordSource(source);
        m_events->open();
        if (m_events->recordCount() > 0)
            m_events->moveLast();
    }
    // Queues the current call, answering No to any purge question.
    void queueQuietly()
    {
        m_dialogs->pushAnswer(Dialogs::Answer::No);
        subExportTicket(*m_events, m_outgoing);
        m_dialogs->clear();
        // The recorded hourglass states go too, so that front() later speaks of the message under
        // test and not of this one.
        m_dialogs->hourglassWhileShown.clear();
    }
    // Puts the first stored call in the list without the record set or any message, so a case can
    // start with one queued row and nothing yet shown.
    void queueStoredCall() { queueCall(m_outgoing, storedCall(1)); }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_store;
    QString m_outgoing;
    std::unique_ptr<tv::store::DataSource> m_events;
    std::unique_ptr<WatchingDialogs> m_dialogs;
    std::unique_ptr<RecordingConversionLibrary> m_library;
};

QTEST_MAIN(TestOutgoing)
#include "tst_outgoing.moc"
