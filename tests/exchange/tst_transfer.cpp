// The device transfer service as the program's commands use it.

#include "adofiltr/adofiltr.h"
#include "adofiltr/handheld_files.h"
#include "dialogs/dialogs.h"
#include "exchange/conversionlibrary.h"
#include "exchange/devicesearch.h"
#include "exchange/transfer.h"
#include "rapi/rapi.h"
#include "store/schema.h"
#include "tests/exchange/sqlitefixture.h"
#include "tests/support/exchangetestsupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using tv::Dialogs;
using tv::exchange::ConversionLibrary;
using tv::test::RecordingConversionLibrary;
using tv::test::WatchingDialogs;

namespace
{

// Ends in the database file name. The part before it is the folder \Program Files\Darezo
// Tickvale\, which the tests with a device root create under that root.
const QString kDefaultLocation = QLatin1String(tv::handheld::kDefaultDeviceLocation);

} // namespace

// The tests fall into two groups. By default init puts a recording double in place of the
// conversion library, so a test chooses the answer and then reads back the call and the message
// box. The later tests pass nullptr to setConversionLibrary and let the real library work on the
// temporary desktop and device folders of Fixture. In both groups the watching dialogs stand in
// for message boxes, and their texts are compared word for word. The dialogs and the library are
// global settings, so cleanup has to take back what init installed.
class TestTransfer : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_dialogs = std::make_unique<WatchingDialogs>();
        // Only a bare pointer is handed over. The test object keeps ownership, so the double must
        // stay alive until cleanup has withdrawn the pointer.
        tv::setDialogs(m_dialogs.get());
        // Nothing reaches the real library: every call answers 0 unless told otherwise.
        m_library = std::make_unique<RecordingConversionLibrary>();
        tv::exchange::setConversionLibrary(m_library.get());
    }

    void cleanup()
    {
        // Every table list handed to the library names tables each followed by "..".
        for (const RecordingConversionLibrary::Call& c : m_library->calls)
            QVERIFY2(c.tableList.endsWith(QLatin1String("..")), qPrintable(c.tableList));
        // The pointers are withdrawn here because the next init destroys the old doubles when it
        // assigns new ones.
        tv::setDialogs(nullptr);
        tv::exchange::setConversionLibrary(nullptr);
        // An hourglass left over would show up in this test instead of disturbing the following
        // ones.
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        // Fixture sets this variable but does not remove it.
        qunsetenv("TICKVALE_DEVICE_ROOT");
    }

    // The results are kept in 64 bits because codes such as 0x80004005 do not fit a signed 32-bit
    // number as written. The test narrows them before use.
    void sendReportsTheResult_data()
    {
        QTest::addColumn<qint64>("result");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        // The general text, expected for each code that has no message of its own.
        const QString error = QStringLiteral(
            "An error occurred transferring the data.  Make sure Darezo Tickvale is not running.");
        QTest::newRow("transfer complete") << qint64(0) << "Transfer Complete."
                                           << "Tickvale Transfer Complete";
        QTest::newRow("destination table exists")
            << qint64(0x800A0F01) << "Destination table already exisit!"
            << "Tickvale";
        QTest::newRow("table missing on the device")
            << qint64(0x80040E37) << "Table doesn't exist on device"
            << "Tickvale";
        QTest::newRow("file not reachable")
            << qint64(0x80070002)
            << "Could not connect.  A possible reason for this error is your Darezo PC database "
               "location needs to be updated.  Please select File and then Edit Desktop "
               "Defaults.  Then fix the location of the pocket pc databases.  If this error "
               "continues after you have updated the location please send an email to " +
                   tv::exchange::supportMailAddress() + "."
            << "Please read";
        // Success is 0 and nothing else. A check for negative values only would report this row as
        // complete.
        QTest::newRow("positive code is a failure") << qint64(1) << error << "Error";
        QTest::newRow("other negative code is a failure") << qint64(-1) << error << "Error";
        QTest::newRow("unspecified failure") << qint64(0x80004005) << error << "Error";
    }

    void sendReportsTheResult()
    {
        QFETCH(qint64, result);
        QFETCH(QString, text);
        QFETCH(QString, title);
        // Narrowing turns the code into the negative number a library call returns: 0x80070002 is
        // 2147942402, and less 2^32 it becomes -2147024894.
        m_library->result = static_cast<std::int32_t>(result);

        // Neither file has to exist, since the double only records the names.
        tv::exchange::subSendToDevice(
            QStringLiteral("/data/ceimport.mdb"),
            QStringLiteral("\\Program Files\\Darezo Tickvale\\ceImport.cdb"),
            QStringLiteral("events.."));

        // One box for each send, whatever the result. The size is checked first because front()
        // needs an entry.
        QCOMPARE(m_dialogs->shown().size(), std::size_t(1));
        const Dialogs::Message& m = m_dialogs->shown().front().message;
        QCOMPARE(m.text, text);
        QCOMPARE(m.title, title);
        QCOMPARE(m.buttons, Dialogs::Buttons::Ok);
        // The hourglass stays up until the box is closed, then goes.
        QCOMPARE(m_dialogs->hourglassWhileShown, std::vector<bool>{true});
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);

        // The arguments must arrive unchanged, with the device path still in the handheld's
        // spelling and not turned into a local one. The result under test does not affect them.
        QCOMPARE(m_library->calls.size(), std::size_t(1));
        const RecordingConversionLibrary::Call& c = m_library->calls.front();
        QCOMPARE(c.function, ConversionLibrary::Function::DesktopToDevice);
        QCOMPARE(c.desktopFile, QStringLiteral("/data/ceimport.mdb"));
        QCOMPARE(c.tableList, QStringLiteral("events.."));
        QCOMPARE(c.deviceFile, QStringLiteral("\\Program Files\\Darezo Tickvale\\ceImport.cdb"));
        QCOMPARE(c.sync, 0);
        QCOMPARE(c.overwrite, -1);
    }

    // The address itself is not fixed here, only that there is one and that the text ends with it
    // and a full stop.
    void supportAddressIsConfigured()
    {
        QVERIFY(tv::exchange::supportMailAddress().contains(QLatin1Char('@')));
        QVERIFY(tv::exchange::possibleReasonText().endsWith(tv::exchange::supportMailAddress() +
                                                            QLatin1Char('.')));
    }

    void sendReportsAnUnboundLibrary()
    {
        // When the library cannot be bound, its own explanation is shown unchanged instead of a
        // text chosen by a result code.
        m_library->bindError = QStringLiteral("The conversion library adofiltr has no function "
                                              "DESKTOPTODEVICE, so nothing was transferred.  "
                                              "Please reinstall Tickvale.");
        tv::exchange::subSendToDevice(QStringLiteral("/data/dizudavar.mdb"), kDefaultLocation,
                                      QStringLiteral("taskid..quicknotes..userid..Requester.."));
        QCOMPARE(m_dialogs->messageTexts(), QStringList{m_library->bindError});
        QCOMPARE(m_dialogs->shown().front().message.title, QStringLiteral("Error"));
        QCOMPARE(m_dialogs->hourglassWhileShown, std::vector<bool>{true});
    }

    // "\dizudav.cdb" has 12 characters and "dizudavar.cdb" has 13, so no folder can be cut off
    // before the name. An empty location gets different advice: the setup was never done.
    void clearNeedsADeviceLocation_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::newRow("empty location")
            << QString()
            << "You have not performed the setup routine to locate the file on the device.  "
               "Please do so now by selecting File from the main screen"
            << "Error";
        QTest::newRow("shorter than the file name")
            << QStringLiteral("\\dizudav.cdb")
            << "The Darezo PC database location \"\\dizudav.cdb\" is too short to end in the "
               "file name dizudavar.cdb, so the folder of the Darezo PC files is not known.  "
               "Please select File and then DeskTop Defaults and fix the location of the Darezo "
               "PC database."
            << "Invalid Device Location";
    }

    void clearNeedsADeviceLocation()
    {
        QFETCH(QString, location);
        QFETCH(QString, text);
        QFETCH(QString, title);
        // The first member is the desktop folder with its slash at the end, the second the
        // location of the database on the handheld.
        tv::exchange::subClearDeviceEvents({QStringLiteral("/data/"), location});
        QCOMPARE(m_dialogs->messageTexts(), QStringList{text});
        QCOMPARE(m_dialogs->shown().front().message.title, title);
        // No call reaches the handheld.
        QVERIFY(m_library->calls.empty());
    }

    void clearSendsTheEventsTemplate()
    {
        tv::exchange::subClearDeviceEvents({QStringLiteral("/data/"), kDefaultLocation});
        QCOMPARE(m_library->calls.size(), std::size_t(1));
        const RecordingConversionLibrary::Call& c = m_library->calls.front();
        // The folder and the name are simply joined, which is why the folder has to bring its own
        // slash.
        QCOMPARE(c.desktopFile, QStringLiteral("/data/ceevents.mdb"));
        // Only the folder comes from the configured location: its file name dizudavar.cdb is cut
        // off and ceevents.cdb put in its place.
        QCOMPARE(c.deviceFile, QStringLiteral("\\Program Files\\Darezo Tickvale\\ceevents.cdb"));
        QCOMPARE(c.tableList, QStringLiteral("events.."));
        // The double answers 0 unless told otherwise, so the clearing ends like any successful
        // send, with a single box.
        QCOMPARE(m_dialogs->messageTexts(), QStringList{"Transfer Complete."});
    }

    // The folder is what remains when the 13 characters of the database name are taken off the
    // end, with the backslash kept. A location that is exactly the name leaves an empty folder,
    // which is valid.
    void deviceFolder_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("folder");
        QTest::newRow("default location")
            << kDefaultLocation << QStringLiteral("\\Program Files\\Darezo Tickvale\\");
        // The name is in other case than dizudavar.cdb and the folder comes out just the same.
        QTest::newRow("found in My Documents") << QStringLiteral("\\My Documents\\DizuDavar.CDB")
                                               << QStringLiteral("\\My Documents\\");
        QTest::newRow("exactly the file name") << QStringLiteral("dizudavar.cdb") << QString();
    }

    void deviceFolder()
    {
        QFETCH(QString, location);
        QFETCH(QString, folder);
        QCOMPARE(tv::exchange::deviceFolder(location), folder);
        // The other handheld files lie beside the database.
        QCOMPARE(tv::exchange::deviceFolder(location) + QLatin1String("ceevents.cdb"),
                 folder + QLatin1String(tv::handheld::kEventsFileName));
        QCOMPARE(tv::exchange::deviceFolder(location) + QLatin1String("ceImport.cdb"),
                 folder + QLatin1String(tv::handheld::kTasksFileName));
    }

    void deviceFolderOfAShortLocationThrows()
    {
        // With 12 characters this is one short of the name. It is the limit next to the "exactly
        // the file name" row, which still succeeds.
        QVERIFY_THROWS_EXCEPTION(tv::exchange::ExchangeError,
                                 tv::exchange::deviceFolder(QStringLiteral("izudavar.cdb")));
    }

    // Only ordinary files count. The name is matched without regard to case and may hold
    // wildcards, while folders, dot files and pipes are passed over even when the name fits
    // exactly.
    void fileExists_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("exists");
        QTest::newRow("ordinary file") << "ceimport.mdb" << true;
        QTest::newRow("read-only file") << "readonly.mdb" << true;
        QTest::newRow("name in other case") << "CEIMPORT.MDB" << true;
        QTest::newRow("pattern") << "ce*.m?b" << true;
        QTest::newRow("folder") << "folder.mdb" << false;
        QTest::newRow("hidden dot file") << ".hidden.mdb" << false;
        QTest::newRow("special file") << "pipe.mdb" << false;
        QTest::newRow("missing file") << "none.mdb" << false;
        // The path then ends in a slash and names no file, although the folder exists.
        QTest::newRow("folder path only") << "" << false;
    }

    void fileExists()
    {
        QFETCH(QString, name);
        QFETCH(bool, exists);
        // A new folder for each row. All the entries are created every time, so each answer is
        // given with the others present.
        QTemporaryDir dir;
        const QString base = dir.path() + QLatin1Char('/');
        for (const char* file : {"ceimport.mdb", "readonly.mdb", ".hidden.mdb"}) {
            QFile f(base + QLatin1String(file));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // Set only after the file has been created, since it could not be opened for writing
        // afterwards.
        QFile::setPermissions(base + QStringLiteral("readonly.mdb"), QFileDevice::ReadOwner);
        QVERIFY(QDir().mkdir(base + QStringLiteral("folder.mdb")));
        // The named pipe has an entry in the folder like any file, so only a look at its type can
        // rule it out.
        QCOMPARE(::mkfifo(QFile::encodeName(base + QStringLiteral("pipe.mdb")).constData(), 0600),
                 0);
        QCOMPARE(tv::exchange::FileExists(base + name), exists);
    }

    // With the real library and a device root.
    void clearReplacesTheHandheldEvents()
    {
        // Replaces the double from init by the real library, which then works on the files of
        // Fixture.
        tv::exchange::setConversionLibrary(nullptr);
        Fixture f;
        // Creates the desktop files, among them the events template that the clearing sends.
        tv::store::createMissingFiles(f.data, {QStringLiteral("ann")});
        // Two events, so a count of 0 afterwards can only come from the file having been replaced
        // or emptied.
        fixture::eventsFile(f.deviceFolder + QStringLiteral("/ceevents.cdb"),
                            {QStringLiteral("x"), QStringLiteral("y")});

        tv::exchange::subClearDeviceEvents({f.data + QLatin1Char('/'), kDefaultLocation});

        QCOMPARE(m_dialogs->messageTexts(), QStringList{"Transfer Complete."});
        QCOMPARE(fixture::column(f.deviceFolder + QStringLiteral("/ceevents.cdb"),
                                 QStringLiteral("SELECT count(*) FROM events")),
                 QStringList{"0"});
        // The service opens the connection for a transfer by itself and has to close it again.
        assertConnectionClosed();
    }

    // The earlier program's events template (an Access file) at the
    // desktop location: converted once, said once, and the clearing goes on.
    void clearOverTheEarlierProgramsTemplate()
    {
        tv::exchange::setConversionLibrary(nullptr);
        Fixture f;
        tv::store::createMissingFiles(f.data, {QStringLiteral("ann")});
        // Has to come after createMissingFiles: the template made there is overwritten by the old
        // Access file, which then lies under the expected name.
        const QString templ = f.data + QStringLiteral("/CEEVENTS.MDB");
        QProcess xz;
        xz.setStandardOutputFile(templ);
        // Unpacks to standard output, which goes straight into the template file.
        xz.start(QStringLiteral("xz"),
                 {QStringLiteral("-dc"),
                  QStringLiteral(TV_LEGACY_FIXTURES "/store-2000/CEEVENTS.MDB.xz")});
        QVERIFY(xz.waitForFinished(60000) && xz.exitCode() == 0);
        // Taken before the clearing, which converts the file, to compare with the copy that is
        // kept.
        const QByteArray jet = fixture::bytes(templ);
        fixture::eventsFile(f.deviceFolder + QStringLiteral("/ceevents.cdb"),
                            {QStringLiteral("x")});

        tv::exchange::subClearDeviceEvents({f.data + QLatin1Char('/'), kDefaultLocation});

        const QStringList said = m_dialogs->messageTexts();
        // The note on the conversion comes first, then the usual result. The size is checked
        // before said is indexed.
        QCOMPARE(said.size(), 2);
        QVERIFY2(said[0].contains(QStringLiteral("CEEVENTS.jet-original.MDB")),
                 qPrintable(said[0]));
        QCOMPARE(said[1], QStringLiteral("Transfer Complete."));
        // The original is kept byte for byte under the new name, so nothing of the old file is
        // lost.
        QCOMPARE(fixture::bytes(f.data + QStringLiteral("/CEEVENTS.jet-original.MDB")), jet);
        QCOMPARE(fixture::column(f.deviceFolder + QStringLiteral("/ceevents.cdb"),
                                 QStringLiteral("SELECT count(*) FROM events")),
                 QStringList{"0"});
        // Empties the list so that the second run is judged alone. Its single message shows that
        // the converted file is not taken for an Access file again.
        m_dialogs->clear();
        tv::exchange::subClearDeviceEvents({f.data + QLatin1Char('/'), kDefaultLocation});
        QCOMPARE(m_dialogs->messageTexts(), QStringList{"Transfer Complete."});
    }

    // A file that is no database cannot be carried over: it is replaced
    // whole and kept beside under a dated name.
    void damagedHandheldFileIsReplacedWhole()
    {
        tv::exchange::setConversionLibrary(nullptr);
        Fixture f;
        tv::store::createMissingFiles(f.data, {QStringLiteral("ann")});
        const QString deviceFile = f.deviceFolder + QStringLiteral("/ceevents.cdb");
        // The first 15 bytes are those of a SQLite file, but the sixteenth is 0xAB where the
        // format has a zero. The file resembles a database at the start and still cannot be read
        // as one.
        const QByteArray junk = QByteArray("SQLite format 3").append(4096, '\xAB');
        {
            // The inner block closes the file, so its content is written out before the send looks
            // at it.
            QFile file(deviceFile);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(junk);
        }

        tv::exchange::subClearDeviceEvents({f.data + QLatin1Char('/'), kDefaultLocation});

        // The end of the name depends on the moment of the run, so it is found by pattern and then
        // used for the expected message.
        const QStringList kept =
            QDir(f.deviceFolder).entryList({QStringLiteral("ceevents.cdb.damaged-*")});
        QCOMPARE(kept.size(), 1);
        QCOMPARE(fixture::bytes(f.deviceFolder + QLatin1Char('/') + kept.front()), junk);
        QCOMPARE(fixture::column(deviceFile, QStringLiteral("SELECT count(*) FROM events")),
                 QStringList{"0"});
        // The send itself succeeded, so its message comes first and the note on the damaged file
        // second. The note names the handheld path, not the local one.
        QCOMPARE(m_dialogs->messageTexts(),
                 (QStringList{"Transfer Complete.",
                              QStringLiteral("The Darezo PC file \\Program Files\\Darezo "
                                             "Tickvale\\ceevents.cdb could not be read, so it "
                                             "was replaced whole.  The damaged file was kept "
                                             "beside it as %1.")
                                  .arg(kept.front())}));
    }

    // The table a send misses is on the desktop side: the message names the
    // desktop file and the table.
    void missingDesktopTableIsNamed()
    {
        tv::exchange::setConversionLibrary(nullptr);
        Fixture f;
        tv::store::createMissingFiles(f.data, {QStringLiteral("ann")});
        // The template stays a valid database and only the table is gone, which separates this
        // case from a damaged file.
        fixture::exec(f.data + QStringLiteral("/CEEVENTS.MDB"), {"DROP TABLE events"});
        fixture::eventsFile(f.deviceFolder + QStringLiteral("/ceevents.cdb"), {"kept"});

        tv::exchange::subClearDeviceEvents({f.data + QLatin1Char('/'), kDefaultLocation});

        // The name is given as spelled on disk, although the clearing asks for ceevents.mdb in
        // lower case.
        QCOMPARE(m_dialogs->messageTexts(),
                 QStringList{QStringLiteral("The desktop file %1/CEEVENTS.MDB has no table "
                                            "events, so nothing was sent to Darezo PC.")
                                 .arg(f.data)});
        // The old event is still there: the missing table is noticed before the handheld file is
        // replaced.
        QCOMPARE(fixture::column(f.deviceFolder + QStringLiteral("/ceevents.cdb"),
                                 QStringLiteral("SELECT Task FROM events")),
                 QStringList{"kept"});
    }

    void failedSendKeepsTheHandheldFile()
    {
        tv::exchange::setConversionLibrary(nullptr);
        Fixture f;
        tv::store::createMissingFiles(f.data, {QStringLiteral("ann")});
        const QString deviceFile = f.deviceFolder + QStringLiteral("/ceevents.cdb");
        fixture::eventsFile(deviceFile, {QStringLiteral("recorded")});
        // Comparing bytes is stricter than comparing rows: even a rewrite with the same content
        // would show.
        const QByteArray before = fixture::bytes(deviceFile);

        // events exists and TaskID does not. One missing table stops the whole send, so the events
        // are not replaced either.
        tv::exchange::subSendToDevice(
            f.data + QStringLiteral("/CEEVENTS.MDB"),
            QStringLiteral("\\Program Files\\Darezo Tickvale\\ceevents.cdb"),
            QStringLiteral("events..TaskID.."));

        QCOMPARE(m_dialogs->messageTexts(),
                 QStringList{QStringLiteral("The desktop file %1/CEEVENTS.MDB has no table "
                                            "TaskID, so nothing was sent to Darezo PC.")
                                 .arg(f.data)});
        QCOMPARE(fixture::bytes(deviceFile), before);
        assertConnectionClosed();
    }

    // A send that fails says why where it can be told, then the design's
    // words: the desktop file does not read, the handheld's folder is
    // read-only or full. The folder is a small file system of its own.
    void failedSendNamesItsCause_data()
    {
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QString>("cause"); // with DATA and DEVICE, the two folders
        const QString design = QStringLiteral(
            "\n\nAn error occurred transferring the data.  Make sure Darezo Tickvale is not "
            "running.");
        // This row ends without the general words, as the message already says what to do about
        // the file.
        QTest::newRow("damaged outgoing list")
            << "damaged"
            << QStringLiteral("The file \"DATA/CEImport.mdb\" is damaged or is not a database "
                              "(file is not a database). Restore it from a backup, or move it "
                              "out of its folder so that Tickvale creates a new, empty one at "
                              "its next start.");
        QTest::newRow("read-only handheld folder")
            << "read-only"
            << QStringLiteral(
                   "The Darezo PC folder DEVICE is on a read-only file system, so nothing "
                   "was sent.") +
                   design;
        QTest::newRow("full handheld folder")
            << "full"
            << QStringLiteral("There is no space left in the Darezo PC folder DEVICE, so nothing "
                              "was sent.") +
                   design;
    }
    void failedSendNamesItsCause()
    {
        QFETCH(QString, problem);
        QFETCH(QString, cause);
        tv::exchange::setConversionLibrary(nullptr);
        Fixture f;
        tv::store::createMissingFiles(f.data, {QStringLiteral("ann")});
        // SQLite's printf repeats the x 200000 times, far more than the 64k (65536 bytes) of the
        // small file system in the "full" row.
        fixture::exec(f.data + QStringLiteral("/CEImport.mdb"),
                      {"INSERT INTO events (UserID, Task, Notes) VALUES ('ann', 'Visit', "
                       "printf('%.*c', 200000, 'x'))"});
        // Unmounts when the test function is left by any way, including a failed check. It is
        // declared after f and therefore destroyed before it, so the folder is free again when the
        // temporary folder is removed.
        struct Mount {
            QString folder;
            bool mounted = false;
            ~Mount()
            {
                if (mounted)
                    QProcess::execute(QStringLiteral("umount"), {folder});
            }
        } mount{f.deviceFolder};
        // Damages the desktop file and mounts nothing, so this row also runs without root.
        if (problem == QLatin1String("damaged")) {
            QFile file(f.data + QStringLiteral("/CEImport.mdb"));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(QByteArray(8192, 'x'));
        } else {
            // Room for a little, not for the list.
            const QString options = problem == QLatin1String("full") ? QStringLiteral("size=64k")
                                                                     : QStringLiteral("ro,size=1m");
            // The empty file system covers the device folder that Fixture made. A nonzero result,
            // also when mount could not be started, skips the row.
            if (QProcess::execute(QStringLiteral("mount"),
                                  {QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                   QStringLiteral("-o"), options, QStringLiteral("tmpfs"),
                                   f.deviceFolder}) != 0)
                QSKIP("mounting a small file system needs root");
            // Set only after the mount succeeded, so the skip above does not try to unmount a
            // folder that was never mounted.
            mount.mounted = true;
        }

        tv::exchange::subSendToDevice(
            f.data + QStringLiteral("/CEImport.mdb"),
            QStringLiteral("\\Program Files\\Darezo Tickvale\\ceImport.cdb"),
            QStringLiteral("events.."));

        // The placeholders are filled in here because the temporary folders are not known when the
        // rows are built. The replacement respects case, so "database" in the text is left alone.
        QCOMPARE(m_dialogs->messageTexts(),
                 QStringList{cause.replace(QLatin1String("DATA"), f.data)
                                 .replace(QLatin1String("DEVICE"), f.deviceFolder)});
        // The connection must be given back after a failed send as well.
        assertConnectionClosed();
    }

    void sendWithoutAHandheldCannotConnect()
    {
        tv::exchange::setConversionLibrary(nullptr);
        Fixture f;
        tv::store::createMissingFiles(f.data, {QStringLiteral("ann")});
        // Has to follow Fixture, whose constructor has just set the variable to a root that
        // exists.
        qputenv("TICKVALE_DEVICE_ROOT", QByteArray("/nonexistent/device"));
        tv::exchange::subClearDeviceEvents({f.data + QLatin1Char('/'), kDefaultLocation});
        QCOMPARE(m_dialogs->messageTexts().size(), 1);
        // Only the beginning is compared. sendReportsTheResult already checks the full text, which
        // is the one for a file that cannot be reached.
        QVERIFY(m_dialogs->messageTexts().front().startsWith(QLatin1String("Could not connect.")));
        QCOMPARE(m_dialogs->shown().front().message.title, QStringLiteral("Please read"));
    }

    // Folders linked into themselves, into each other and out of the root:
    // the search ends, finds the database inside and nothing outside.
    void searchEndsDespiteLinkLoops()
    {
        Fixture f;
        const QString root = f.dir.path() + QStringLiteral("/device");
        QVERIFY(QDir().mkpath(f.dir.path() + QStringLiteral("/outside")));
        // Bears the name the search looks for, so following the link out of the root could turn up
        // this file.
        fixture::exec(f.dir.path() + QStringLiteral("/outside/dizudavar.cdb"), {});
        QVERIFY(QDir().mkpath(root + QStringLiteral("/A")));
        QVERIFY(QDir().mkpath(root + QStringLiteral("/B")));
        // Three ways round: A/Up leads back to the root, and A/ToB and B/ToA lead into each other.
        // A search that followed them freely would not end.
        QVERIFY(QFile::link(root, root + QStringLiteral("/A/Up")));
        QVERIFY(QFile::link(root + QStringLiteral("/B"), root + QStringLiteral("/A/ToB")));
        QVERIFY(QFile::link(root + QStringLiteral("/A"), root + QStringLiteral("/B/ToA")));
        QVERIFY(QFile::link(f.dir.path() + QStringLiteral("/outside"),
                            root + QStringLiteral("/A/Out")));
        // Lies in a real folder, reached without any link, and is the one answer allowed.
        fixture::exec(f.deviceFolder + QStringLiteral("/DizuDavar.cdb"), {});

        // subSearchDevice is called on an open connection here, so the test opens and closes it.
        // It is closed before the result is compared, as a failed check would return and leave it
        // open.
        QCOMPARE(CeRapiInit(), 0);
        const auto found = tv::exchange::subSearchDevice();
        CeRapiUninit();
        // The result is a handheld path in the spelling found on disk, ready to be used as the
        // device location.
        QCOMPARE(found, std::optional<QString>(
                            QStringLiteral("\\Program Files\\Darezo Tickvale\\DizuDavar.cdb")));
    }

private:
    // One temporary folder holds both sides: data for the desktop and device for the handheld's
    // root. Creating it sets TICKVALE_DEVICE_ROOT, which cleanup removes, and the files go when
    // the test function ends.
    struct Fixture {
        Fixture()
        {
            data = dir.path() + QStringLiteral("/data");
            deviceFolder = dir.path() + QStringLiteral("/device/Program Files/Darezo Tickvale");
            QDir().mkpath(data);
            QDir().mkpath(deviceFolder);
            qputenv("TICKVALE_DEVICE_ROOT", (dir.path() + QStringLiteral("/device")).toUtf8());
        }
        QTemporaryDir dir;
        // Both paths end without a slash, so callers add one where the service expects it.
        QString data, deviceFolder;
    };

    // Without a connection a listing fails with this error, so an ordinary call is enough to show
    // that none was left open. A failure ends only this helper, but the test is still marked as
    // failed.
    static void assertConnectionClosed()
    {
        CE_FIND_DATA data{};
        QCOMPARE(CeFindFirstFile(u"\\*", &data), INVALID_HANDLE_VALUE);
        QCOMPARE(CeGetLastError(), CE_ERROR_DEVICE_NOT_CONNECTED);
    }

    std::unique_ptr<WatchingDialogs> m_dialogs;
    std::unique_ptr<RecordingConversionLibrary> m_library;
};

// The tests look at the override cursor, which belongs to the GUI application, so the core
// application used for tst_rapi would not do.
QTEST_MAIN(TestTransfer)
#include "tst_transfer.moc"
