// "&Import from Darezo PC" against the handheld emulator and the real
// conversion library, and each way the command can stop.

#include "adofiltr/adofiltr.h"
#include "adofiltr/handheld_files.h"
#include "dialogs/dialogs.h"
#include "exchange/conversionlibrary.h"
#include "exchange/import.h"
#include "exchange/importcopy.h"
#include "exchange/transfer.h"
#include "store/connection.h"
#include "store/importlog.h"
#include "store/schema.h"
#include "store/storeerror.h"
#include "tests/common/pgcluster.h"
#include "tests/support/exchangetestsupport.h"
#include "tests/support/handheldrun.h"
#include "tools/handheld/report.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <optional>

using tv::Dialogs;
using tv::exchange::ConversionLibrary;
using Function = ConversionLibrary::Function;
using tv::test::HandheldRun;
using tv::test::RecordingConversionLibrary;
using tv::test::runHandheld;
using tv::test::WatchingDialogs;

namespace
{

const QString kDeviceLocation = QLatin1String(tv::handheld::kDefaultDeviceLocation);
const QString kHandheldEvents = QStringLiteral("\\Program Files\\Darezo Tickvale\\ceevents.cdb");

// The texts of the five boxes of an import that goes through, in the order in which they appear.
// They are compared whole, so the spelling has to stay the program's.
const QString kAskImport = QStringLiteral("Are you sure you wish to import from Darezo PC?");
const QString kAskExit =
    QStringLiteral("Please Exit the Darezo PC Tickvale program before clicking OK.");
const QString kTransferred =
    QStringLiteral("Tranfer Complete.  Click Ok to Import data into desktop database.");
const QString kImported =
    QStringLiteral("Import complete. Darezo PC will be cleared for new entries");
const QString kCleared = QStringLiteral("Transfer Complete.");

// Runs statements on a file; returns the rows of the last one.
std::vector<QVariantList> sql(const QString& path, const QStringList& statements,
                              const QVariantList& values = {})
{
    // QSqlDatabase keeps connections by name for the whole program. The counter gives each call a
    // name of its own, so a call made from inside a dialog hook cannot take over another
    // connection.
    static int counter = 0;
    const QString name = QStringLiteral("import-test-%1").arg(++counter);
    std::vector<QVariantList> rows;
    {
        // The inner block ends the life of db and its queries before removeDatabase(), which warns
        // and leaves queries broken while the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open())
            qFatal("cannot open %s", qPrintable(path));
        for (const QString& s : statements) {
            QSqlQuery q(db);
            q.prepare(s);
            // The same values are bound to each statement of the list, so callers that pass values
            // give a single statement.
            for (const QVariant& v : values)
                q.addBindValue(v);
            if (!q.exec())
                qFatal("%s: %s", qPrintable(s), qPrintable(q.lastError().text()));
            rows.clear();
            while (q.next()) {
                QVariantList row;
                for (int i = 0; i < q.record().count(); ++i)
                    row << q.value(i);
                rows.push_back(row);
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

// A file that is missing or cannot be read gives an empty array, so a comparison before and after
// also holds when the file is absent both times, as in the row that removes the template.
QByteArray bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The columns of events without UniqueID. storeRows() puts UniqueID in front, so column c of this
// list is at index c + 1 of a row.
QString twelveColumns()
{
    return tv::store::eventColumns().join(QStringLiteral(", "));
}

} // namespace

// Declared ahead because the data rows of errorsEndTheCommand() carry functions that take the test
// object, and their type must be registered as a metatype before the class uses it.
class TestImport;
Q_DECLARE_METATYPE(std::function<void(TestImport*)>)
Q_DECLARE_METATYPE(std::optional<std::int32_t>)

class TestImport : public QObject
{
    Q_OBJECT

private slots:
    // Builds a desktop and a handheld folder side by side, then puts the recording dialogs and
    // library in place of the program's own. Tests that need a handheld database run its init
    // themselves.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_data = m_dir->path() + QStringLiteral("/data");
        m_root = m_dir->path() + QStringLiteral("/device");
        QVERIFY(QDir().mkpath(m_data));
        QVERIFY(QDir().mkpath(m_root));
        qputenv("TICKVALE_DEVICE_ROOT", m_root.toUtf8());
        tv::store::createMissingFiles(m_data, {QStringLiteral("desk")});
        // One call of the desktop's own, which an import must leave alone.
        sql(store(), {QStringLiteral("INSERT INTO events (%1) VALUES ('desk', 'Desk work', "
                                     "'2024-02-29', '08:00:00', '08:30:00', 30, 'own', '', '', "
                                     "'Me', 40, 20)")
                          .arg(twelveColumns())});
        // The desktop location ends in a separator because the names of the template and the copy
        // are appended to it directly, as the check on importCopyPath() further down shows.
        m_request = {m_data + QLatin1Char('/'), kDeviceLocation, QStringLiteral("desk"), store()};

        m_dialogs = std::make_unique<WatchingDialogs>();
        // The program gets a plain pointer while m_dialogs stays the owner, so cleanup() sets the
        // pointer back before the object is replaced by the next init(). The same holds for the
        // library.
        tv::setDialogs(m_dialogs.get());
        // In front of the real library, which converts unless a result is forced.
        m_library = std::make_unique<RecordingConversionLibrary>(true);
        tv::exchange::setConversionLibrary(m_library.get());
    }

    // Runs after each test, so the two flags of each recorded conversion are checked whatever the
    // test was about, and so is the cursor.
    void cleanup()
    {
        for (const RecordingConversionLibrary::Call& c : m_library->calls) {
            QCOMPARE(c.sync, 0);
            QCOMPARE(c.overwrite, -1);
        }
        tv::setDialogs(nullptr);
        tv::exchange::setConversionLibrary(nullptr);
        // The hourglass is gone whichever way the command ended.
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        qunsetenv("TICKVALE_DEVICE_ROOT");
        m_dir.reset();
    }

    void importsTheHandheldsCalls()
    {
        QCOMPARE(runHandheld({"init", "--user", "ann"}).exitCode, 0);
        // The three calls cover what could be lost on the way: an apostrophe and a line break in
        // the notes, a stop time after midnight, and a name in Greek letters.
        record({"--task", "Printer", "--reqby", "Bob", "--date", "2024-03-01", "--start", "09:00",
                "--stop", "09:45", "--hourly", "60", "--notes", "Customer's toner\nreplaced",
                "--field1", "T-1", "--field2", "Lab"});
        record({"--task", "Server", "--reqby", "Night desk", "--date", "2024-03-01", "--start",
                "23:50", "--stop", "00:10", "--hourly", "90"});
        record({"--task", "Phone", "--reqby", QStringLiteral("Γιώργος Παπαδόπουλος"), "--date",
                "2024-03-02", "--start", "14:00", "--stop", "14:20", "--hourly", "30"});
        const QJsonArray recorded = tv::test::handheldRows(QStringLiteral("events"));
        QCOMPARE(recorded.size(), 3);
        const std::vector<QVariantList> before = storeRows();

        tv::exchange::importFromHandheld(m_request);

        QCOMPARE(m_dialogs->messageTexts(),
                 (QStringList{kAskImport, kAskExit, kTransferred, kImported, kCleared}));
        // titles and buttons run in parallel with the boxes shown: entry i of each belongs to box
        // i. The two questions can be cancelled, the three reports cannot.
        const QStringList titles{"Please confirm", "Please Exit Darezo PC Tickvale",
                                 "File Transfer Complete", "Clear Darezo PC",
                                 "Tickvale Transfer Complete"};
        const std::vector<Dialogs::Buttons> buttons{
            Dialogs::Buttons::OkCancel, Dialogs::Buttons::OkCancel, Dialogs::Buttons::Ok,
            Dialogs::Buttons::Ok, Dialogs::Buttons::Ok};
        for (int i = 0; i < titles.size(); ++i) {
            QCOMPARE(m_dialogs->shown()[i].message.title, titles[i]);
            QCOMPARE(m_dialogs->shown()[i].message.buttons, buttons[i]);
        }
        // No hourglass over the questions; it is up for the rest.
        QCOMPARE(m_dialogs->hourglassWhileShown,
                 (std::vector<bool>{false, false, true, true, true}));

        const RecordingConversionLibrary::Call& conversion = m_library->calls.at(0);
        QCOMPARE(conversion.function, Function::DeviceToDesktop);
        // The copy is named by the user name followed by the template's name, here desk and
        // CEEVENTS.MDB, in the desktop folder.
        QCOMPARE(conversion.desktopFile, m_data + QStringLiteral("/deskCEEVENTS.MDB"));
        QCOMPARE(conversion.tableList, QStringLiteral("EVENTS.."));
        // The events file is converted once taken aside, and the handheld
        // then gets its fresh events file.
        QVERIFY2(conversion.deviceFile.startsWith(
                     QStringLiteral("\\Program Files\\Darezo Tickvale\\ceevents-")),
                 qPrintable(conversion.deviceFile));
        QVERIFY(conversion.deviceFile.endsWith(QLatin1String(".cdb")));
        QCOMPARE(m_library->functions(),
                 (std::vector<Function>{Function::DeviceToDesktop, Function::DesktopToDevice}));
        QCOMPARE(m_library->calls.at(1).deviceFile, kHandheldEvents);
        QCOMPARE(setAsideOnHandheld(), QStringList());

        // The desktop's own call as it was, then exactly the three calls.
        const std::vector<QVariantList> after = storeRows();
        QCOMPARE(after.size(), before.size() + 3);
        QCOMPARE(after.front(), before.front());
        const QStringList columns = tv::store::eventColumns();
        for (int i = 0; i < 3; ++i) {
            const QJsonObject call = recorded[i].toObject();
            // before holds one row, so the handheld's calls are at 1, 2 and 3 of after, in the
            // order in which they were recorded.
            const QVariantList& row = after[before.size() + i];
            QVERIFY(row[0].toLongLong() > before.back()[0].toLongLong());
            for (int c = 0; c < columns.size(); ++c)
                QVERIFY2(tv::handheld::toJson(row[c + 1]) == call[columns[c]],
                         qPrintable(QStringLiteral("call %1, %2: %3")
                                        .arg(i)
                                        .arg(columns[c], row[c + 1].toString())));
        }
        // Index 0 is UniqueID, so 4 and 5 are TimeStart and TimeStop, 7 the notes and 10 the
        // requester, in the order of the twelve columns.
        const QVariantList& printer = after[before.size()];
        QCOMPARE(printer[7].toString(), QStringLiteral("Customer's toner\nreplaced"));
        const QVariantList& server = after[before.size() + 1];
        QCOMPARE(server[4].toString(), QStringLiteral("23:50:00"));
        QCOMPARE(server[5].toString(), QStringLiteral("00:10:00"));
        const QVariantList& phone = after[before.size() + 2];
        QCOMPARE(phone[10].toString(), QStringLiteral("Γιώργος Παπαδόπουλος"));

        // The handheld is empty and the import copy stays on the desktop.
        QCOMPARE(tv::test::handheldRows(QStringLiteral("events")).size(), 0);
        QVERIFY(QFileInfo(m_data + QStringLiteral("/deskCEEVENTS.MDB")).isFile());

        // A second import finds nothing more to add.
        m_dialogs->clear();
        // The handheld now has its fresh, empty events file. The same five boxes appear, and
        // storeRows() equal to after shows that no row was added, changed or renumbered.
        tv::exchange::importFromHandheld(m_request);
        QCOMPARE(m_dialogs->messageTexts(),
                 (QStringList{kAskImport, kAskExit, kTransferred, kImported, kCleared}));
        QCOMPARE(storeRows(), after);
        QCOMPARE(tv::test::handheldRows(QStringLiteral("events")).size(), 0);
    }

    // The earlier program's events template (an Access file) at the desktop
    // location: converted once, kept, and the import goes on.
    void importsOverTheEarlierProgramsTemplate()
    {
        const QString templ = m_data + QStringLiteral("/CEEVENTS.MDB");
        QProcess xz;
        // xz unpacks the fixture straight into the template's place and so replaces the file that
        // init() had created there. xz has to be on the search path.
        xz.setStandardOutputFile(templ);
        xz.start(QStringLiteral("xz"),
                 {QStringLiteral("-dc"),
                  QStringLiteral(TV_LEGACY_FIXTURES "/store-2000/CEEVENTS.MDB.xz")});
        QVERIFY(xz.waitForFinished(60000) && xz.exitCode() == 0);
        const QByteArray jet = bytes(templ);
        // The header contains NUL bytes, so its length is given: 4 bytes and the 15 characters of
        // Standard Jet DB are 19. Taken as a plain C string it would end at once and match
        // anything.
        QVERIFY(jet.startsWith(QByteArray("\x00\x01\x00\x00Standard Jet DB", 19)));
        QCOMPARE(runHandheld({"init", "--user", "ann"}).exitCode, 0);
        record({"--task", "Printer", "--date", "2024-03-01", "--start", "09:00", "--stop", "09:45",
                "--hourly", "60"});
        const std::size_t before = storeRows().size();
        tv::exchange::importFromHandheld(m_request);
        const QStringList said = m_dialogs->messageTexts();
        // One box more than usual: at index 2, between the two questions and the transfer, comes
        // the notice naming the file under which the original was kept.
        QCOMPARE(said.size(), 6);
        QVERIFY2(said[2].contains(QStringLiteral("CEEVENTS.jet-original.MDB")),
                 qPrintable(said[2]));
        QCOMPARE(said.mid(0, 2), (QStringList{kAskImport, kAskExit}));
        QCOMPARE(said.mid(3), (QStringList{kTransferred, kImported, kCleared}));
        QCOMPARE(storeRows().size(), before + 1);
        // The original is kept byte for byte under its new name, while the template's place holds
        // a SQLite file; its header begins with the text checked next.
        QCOMPARE(bytes(m_data + QStringLiteral("/CEEVENTS.jet-original.MDB")), jet);
        QVERIFY(bytes(templ).startsWith("SQLite format 3"));
        // Said once: the next import finds the template converted.
        m_dialogs->clear();
        tv::exchange::importFromHandheld(m_request);
        QCOMPARE(m_dialogs->messageTexts(),
                 (QStringList{kAskImport, kAskExit, kTransferred, kImported, kCleared}));
    }

    void cancelChangesNothing_data()
    {
        QTest::addColumn<QList<int>>("answers");
        QTest::newRow("cancel at the first question") << QList<int>{int(Dialogs::Answer::Cancel)};
        QTest::newRow("cancel at the second question")
            << QList<int>{int(Dialogs::Answer::Ok), int(Dialogs::Answer::Cancel)};
    }

    void cancelChangesNothing()
    {
        QFETCH(QList<int>, answers);
        QCOMPARE(runHandheld({"init"}).exitCode, 0);
        record(
            {"--task", "Printer", "--date", "2024-03-01", "--start", "09:00", "--stop", "09:30"});
        const QString events = handheldEventsFile();
        const QByteArray eventsBefore = bytes(events);
        // Equal bytes would not show a file rewritten with the same content, so the time of the
        // last change is compared as well.
        const QDateTime modifiedBefore = QFileInfo(events).lastModified();
        const QByteArray storeBefore = bytes(store());
        // Answers are used up in order, one for each box, so two entries mean OK to the first
        // question and Cancel to the second.
        for (int a : answers)
            m_dialogs->pushAnswer(Dialogs::Answer(a));

        tv::exchange::importFromHandheld(m_request);

        // The list is cut to the number of answers: one answer leaves the first question alone,
        // two leave both, and nothing may follow a cancel.
        QCOMPARE(m_dialogs->messageTexts(),
                 QStringList({kAskImport, kAskExit}).mid(0, answers.size()));
        QVERIFY(m_library->calls.empty());
        QCOMPARE(bytes(events), eventsBefore);
        QCOMPARE(QFileInfo(events).lastModified(), modifiedBefore);
        QCOMPARE(bytes(store()), storeBefore);
        QVERIFY(!QFile::exists(m_data + QStringLiteral("/deskCEEVENTS.MDB")));
        QCOMPARE(m_dialogs->hourglassWhileShown, std::vector<bool>(answers.size(), false));
    }

    // Failures from the template copy on: one "Error " box after the two
    // questions, the handheld untouched and the store unchanged.
    void errorsEndTheCommand_data()
    {
        // arrange spoils one thing before the import. conversions counts the calls that reach the
        // library, converted says whether the handheld's calls came over: a library that cannot be
        // bound gives 1 and false, a missing store 2 and true, since the fresh events file is sent
        // before the append.
        QTest::addColumn<std::function<void(TestImport*)>>("arrange");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("conversions");
        QTest::addColumn<bool>("converted");

        QTest::newRow("empty device location")
            << std::function<void(TestImport*)>(
                   [](TestImport* t) { t->m_request.deviceLocation.clear(); })
            << QStringLiteral("Error ") + tv::exchange::setupNotPerformedText() << 0 << false;
        QTest::newRow("device location shorter than the file name")
            << std::function<void(TestImport*)>(
                   [](TestImport* t) { t->m_request.deviceLocation = QStringLiteral("\\a.cdb"); })
            << QStringLiteral("Error The Darezo PC database location \"\\a.cdb\" is too short") << 0
            << false;
        QTest::newRow("template missing")
            << std::function<void(TestImport*)>([](TestImport* t) {
                   QVERIFY(QFile::remove(t->m_data + QStringLiteral("/CEEVENTS.MDB")));
               })
            << QStringLiteral("Error Could not find file '%1/CEEVENTS.MDB'.  The desktop folder "
                              "holds it: please select File and then DeskTop Defaults, correct "
                              "\"Database Location (Desktop):\" and click Save.")
            << 0 << false;
        QTest::newRow("no user name to name the copy by")
            << std::function<void(TestImport*)>(
                   [](TestImport* t) { t->m_request.userName.clear(); })
            << QStringLiteral("Error No user name is set, so the import copy would overwrite "
                              "the events template %1/CEEVENTS.MDB.  Please select File and then "
                              "Edit Desktop Defaults and enter your user name.")
            << 0 << false;
        QTest::newRow("import copy not writable")
            << std::function<void(TestImport*)>([](TestImport* t) {
                   // A folder under the copy's name cannot be opened for writing as a file, which
                   // makes the failure independent of the rights of the user running the test.
                   QVERIFY(QDir().mkdir(t->m_data + QStringLiteral("/deskCEEVENTS.MDB")));
               })
            << QStringLiteral("Error Could not write file '%1/deskCEEVENTS.MDB': ") << 0 << false;
        QTest::newRow("conversion library not bound")
            << std::function<void(TestImport*)>([](TestImport* t) {
                   t->m_library->bindError = QStringLiteral("The conversion library adofiltr "
                                                            "could not be loaded.");
               })
            << QStringLiteral("Error The conversion library adofiltr could not be loaded.") << 1
            << false;
        QTest::newRow("desktop store missing")
            << std::function<void(TestImport*)>(
                   [](TestImport* t) { t->m_request.storePath += QStringLiteral(".gone"); })
            << QStringLiteral("Error Could not find file '%1/PCDizudavar.mdb.gone'.") << 2 << true;
        QTest::newRow("shared store unreachable")
            << std::function<void(TestImport*)>([](TestImport* t) {
                   // A host that starts with a slash is, for libpq, a folder that holds a Unix
                   // socket. This one does not exist, so connecting fails on this machine without
                   // going to a network.
                   t->m_request.storePath =
                       QStringLiteral("postgresql://desk@/calls?host=%1/no-server").arg(t->m_data);
               })
            << QStringLiteral("Error Cannot reach the shared store: ") << 2 << true;
    }

    void errorsEndTheCommand()
    {
        QFETCH(std::function<void(TestImport*)>, arrange);
        QFETCH(QString, message);
        QFETCH(int, conversions);
        QFETCH(bool, converted);
        QCOMPARE(runHandheld({"init"}).exitCode, 0);
        record(
            {"--task", "Printer", "--date", "2024-03-01", "--start", "09:00", "--stop", "09:30"});
        // Taken before arrange(), which in one row deletes the template; the last part of the test
        // puts these bytes back.
        const QByteArray templateOriginal = bytes(m_data + QStringLiteral("/CEEVENTS.MDB"));
        arrange(this);
        // The states to compare with are read after arrange(), so what it changed itself is not
        // counted against the import. Where the request names a store that is missing, store()
        // still names the real one.
        const QByteArray eventsBefore = bytes(handheldEventsFile());
        const QByteArray storeBefore = bytes(store());
        const QByteArray templateBefore = bytes(m_data + QStringLiteral("/CEEVENTS.MDB"));

        tv::exchange::importFromHandheld(m_request);

        // A conversion that went through is reported before the append fails.
        QStringList earlier{kAskImport, kAskExit};
        if (converted)
            earlier << kTransferred;
        const QStringList texts = m_dialogs->messageTexts();
        QCOMPARE(texts.size(), earlier.size() + 1);
        QCOMPARE(texts.mid(0, earlier.size()), earlier);
        const int last = int(earlier.size());
        // arg() warns when a text has no place for its value, so the folder is filled in only
        // where the message has %1.
        const QString expected =
            message.contains(QLatin1String("%1")) ? message.arg(m_data) : message;
        // Just the start is compared because the rest can be the system's own wording or, after a
        // conversion, the note checked below.
        QVERIFY2(texts[last].startsWith(expected), qPrintable(texts[last]));
        // Converted, the calls lie set aside on the handheld, which looks
        // empty: the message says where they are.
        if (converted)
            QVERIFY2(texts[last].endsWith(QLatin1String(
                         "The calls of Darezo PC were not imported; they are kept on it, set "
                         "aside, and will be imported next time.")),
                     qPrintable(texts[last]));
        QCOMPARE(m_dialogs->shown()[last].message.title, QStringLiteral("Error"));
        QCOMPARE(m_dialogs->shown()[last].message.buttons, Dialogs::Buttons::Ok);
        // The two questions are shown with the normal cursor; from there on the hourglass stays
        // up, the error box included.
        std::vector<bool> hourglass(texts.size(), true);
        hourglass[0] = hourglass[1] = false;
        QCOMPARE(m_dialogs->hourglassWhileShown, hourglass);
        QCOMPARE(int(m_library->calls.size()), conversions);
        QCOMPARE(bytes(store()), storeBefore);
        QCOMPARE(bytes(m_data + QStringLiteral("/CEEVENTS.MDB")), templateBefore);
        // The call is still on the handheld: untouched before the conversion,
        // taken aside after it.
        if (!converted)
            QCOMPARE(bytes(handheldEventsFile()), eventsBefore);
        QCOMPARE(handheldTasks(), QStringList{"Printer"});

        // Put right, the next import brings it in once and clears the handheld.
        m_request = {m_data + QLatin1Char('/'), kDeviceLocation, QStringLiteral("desk"), store()};
        // Clears away the folder that one row made in the copy's place; for the other rows there
        // is no folder of this name and the call does nothing.
        QDir(m_data + QStringLiteral("/deskCEEVENTS.MDB")).removeRecursively();
        if (!QFile::exists(m_data + QStringLiteral("/CEEVENTS.MDB"))) {
            QFile restored(m_data + QStringLiteral("/CEEVENTS.MDB"));
            QVERIFY(restored.open(QIODevice::WriteOnly));
            restored.write(templateOriginal);
        }
        m_library->bindError.clear();
        m_dialogs->clear();
        QCOMPARE(tv::exchange::importFromHandheld(m_request),
                 tv::exchange::ImportOutcome::Imported);
        // Printer appears once even in the rows where a conversion had already gone through, so
        // retrying does not double the call.
        QCOMPARE(storeTasks(), (QStringList{"Desk work", "Printer"}));
        QCOMPARE(handheldTasks(), QStringList());
        QCOMPARE(setAsideOnHandheld(), QStringList());
    }

    // A call that does not read as Insert reads it stays on the handheld,
    // named with its date and start and why; the others are imported.
    void callsThatDoNotReadStayOnTheHandheld_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("reason");
        QTest::newRow("task over 255 characters")
            << "Task" << QVariant(QString(300, QLatin1Char('x'))) << "Task takes at most 255";
        QTest::newRow("requester over 255 characters")
            << "ReqBy" << QVariant(QString(256, QLatin1Char('r'))) << "ReqBy takes at most 255";
        QTest::newRow("date that is no date")
            << "DateComplete" << QVariant(QStringLiteral("not a date")) << "DateComplete";
        QTest::newRow("time that is no time")
            << "TimeStart" << QVariant(QStringLiteral("99:99")) << "TimeStart";
        QTest::newRow("minutes that are no number")
            << "TotalMinutes" << QVariant(QStringLiteral("abc")) << "TotalMinutes";
        // The length is given because the first byte is NUL. The bytes are bound as a BLOB, which
        // SQLite keeps as such in a column declared for numbers.
        QTest::newRow("binary rate")
            << "Hourly" << QVariant(QByteArray("\x00\xff", 2)) << "Hourly holds binary data";
        QTest::newRow("NUL in the notes")
            << "Notes" << QVariant(QStringLiteral("a") + QChar(0) + QStringLiteral("b"))
            << "Notes holds a NUL character";
    }

    void callsThatDoNotReadStayOnTheHandheld()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QString, reason);
        QCOMPARE(runHandheld({"init"}).exitCode, 0);
        record({"--task", "Good", "--date", "2024-03-01", "--start", "09:00", "--stop", "09:30"});
        // Written straight into the handheld's file, first as a readable call and then with the
        // one column replaced, so the outcome can depend on that column alone.
        sql(handheldEventsFile(),
            {QStringLiteral("INSERT INTO events (%1) VALUES ('ann', 'Bad', '2024-03-01', "
                            "'10:00:00', '10:10:00', 10, '', '', '', '', 0, 0)")
                 .arg(twelveColumns())});
        // The column name is filled into the text, since names cannot be bound; the value is
        // bound, which keeps the NUL and the binary bytes intact.
        sql(handheldEventsFile(),
            {QStringLiteral("UPDATE events SET %1 = ? WHERE Task = 'Bad' OR length(Task) > 255")
                 .arg(column)},
            {value});
        // typeof() is read beside the value, so a value rewritten in another storage class would
        // show. The row is found as the one that is not Good, because Task itself may be the
        // column that was replaced.
        const auto badValue = [&] {
            return sql(handheldEventsFile(),
                       {QStringLiteral("SELECT %1, typeof(%1) FROM events WHERE Task IS NOT 'Good'")
                            .arg(column)});
        };
        const std::vector<QVariantList> before = badValue();

        // What stays is named first, before the messages that say the import
        // went through, with its date in the locale's form.
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        // The guard sets the C locale again however the function is left; a failed QVERIFY returns
        // at once and would otherwise pass en_US on to the next tests.
        const auto resetLocale = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
        // The second run shows that what stays is reported each time, while the good call is not
        // added again and the stored value of the other does not change.
        for (int run = 0; run < 2; ++run) {
            m_dialogs->clear();
            QCOMPARE(tv::exchange::importFromHandheld(m_request),
                     tv::exchange::ImportOutcome::CallsLeft);
            const QStringList texts = m_dialogs->messageTexts();
            QCOMPARE(texts.size(), 6);
            QCOMPARE(texts.mid(0, 2), (QStringList{kAskImport, kAskExit}));
            QCOMPARE(texts.mid(3), (QStringList{kTransferred, kImported, kCleared}));
            QCOMPARE(m_dialogs->shown()[2].message.title,
                     QStringLiteral("Calls left on Darezo PC"));
            // A date that can be read is shown in the short en_US form, 3/1/2024; one that cannot
            // is shown as it is stored. A start time that cannot be read is shown as stored too,
            // 99:99 in its row.
            const QString date = column == QLatin1String("DateComplete")
                                     ? QStringLiteral("not a date")
                                     : QStringLiteral("3/1/2024");
            const QString start = column == QLatin1String("TimeStart") ? QStringLiteral("99:99")
                                                                       : QStringLiteral("10:00:00");
            QVERIFY2(texts[2].contains(QStringLiteral("\n%1 %2: ").arg(date, start)),
                     qPrintable(texts[2]));
            QVERIFY2(texts[2].contains(reason), qPrintable(texts[2]));
            QVERIFY(!texts[2].contains(QChar(0)));
            // The good call once in the store; the other as it was, on the handheld.
            QCOMPARE(sql(store(), {QStringLiteral("SELECT count(*) FROM events WHERE Task = "
                                                  "'Good'")})
                         .front()
                         .front()
                         .toInt(),
                     1);
            QCOMPARE(storeRows().size(), std::size_t(2));
            QCOMPARE(badValue(), before);
            QCOMPARE(setAsideOnHandheld(), QStringList());
        }
    }

    // Calls recorded on the handheld while the boxes of the import are open
    // go into the fresh events file: kept there, imported by the next import.
    void callRecordedDuringTheImportIsKept_data()
    {
        QTest::addColumn<QString>("box");
        QTest::newRow("while the transfer is reported") << kTransferred;
        QTest::newRow("while the clear is announced") << kImported;
        QTest::newRow("while the clear is reported") << kCleared;
    }

    void callRecordedDuringTheImportIsKept()
    {
        QFETCH(QString, box);
        QCOMPARE(runHandheld({"init"}).exitCode, 0);
        record({"--task", "First", "--date", "2024-03-01", "--start", "09:00", "--stop", "09:30"});
        // The hook runs while the import waits in the box, so the call is recorded in the middle
        // of the command, at the one box that the row names.
        m_dialogs->whileShown = [&](const Dialogs::Message& m) {
            if (m.text == box)
                record({"--task", "Late", "--date", "2024-03-01", "--start", "11:00", "--stop",
                        "11:15"});
        };

        QCOMPARE(tv::exchange::importFromHandheld(m_request),
                 tv::exchange::ImportOutcome::Imported);
        // Switched off before the next import, whose boxes have the same texts and would record
        // Late a second time.
        m_dialogs->whileShown = nullptr;
        QCOMPARE(storeTasks(), (QStringList{"Desk work", "First"}));
        // Late is in the fresh events file, which the clear leaves alone because it removes just
        // the file set aside.
        QCOMPARE(handheldTasks(), QStringList{"Late"});
        verifyEachCallOnce({"First", "Late"});

        m_dialogs->clear();
        QCOMPARE(tv::exchange::importFromHandheld(m_request),
                 tv::exchange::ImportOutcome::Imported);
        QCOMPARE(storeTasks(), (QStringList{"Desk work", "First", "Late"}));
        QCOMPARE(handheldTasks(), QStringList());
    }

    // The clear removes the file taken aside; when that fails, its calls are
    // in the store once and the next import removes it without adding them
    // again.
    void failedClearImportsNothingTwice()
    {
        QCOMPARE(runHandheld({"init"}).exitCode, 0);
        record({"--task", "First", "--date", "2024-03-01", "--start", "09:00", "--stop", "09:30"});
        // Kept outside the hook, because the checks after the import and the steps that put the
        // file back need the name that was blocked.
        QString blocked;
        m_dialogs->whileShown = [&](const Dialogs::Message& m) {
            if (m.text != kImported)
                return;
            // A folder in place of the file taken aside: it cannot be deleted.
            blocked = deviceFolder() + QLatin1Char('/') + setAsideOnHandheld().value(0);
            // With .kept at its end the name no longer matches ceevents-*.cdb, so the handheld's
            // calls are out of reach until the file is put back; the folder then stands under the
            // old name.
            QVERIFY(QFile::rename(blocked, blocked + QStringLiteral(".kept")));
            QVERIFY(QDir().mkdir(blocked));
        };

        // The import ends as Failed although First is in the store, because the clear is part of
        // the command. The error box takes the fifth place, where the report of the clear would
        // be.
        QCOMPARE(tv::exchange::importFromHandheld(m_request), tv::exchange::ImportOutcome::Failed);
        m_dialogs->whileShown = nullptr;
        const QStringList texts = m_dialogs->messageTexts();
        QCOMPARE(texts.size(), 5);
        QCOMPARE(m_dialogs->shown()[4].message.title, QStringLiteral("Error"));
        QVERIFY2(texts[4].contains(QStringLiteral("could not be deleted")), qPrintable(texts[4]));
        QVERIFY2(texts[4].contains(QFileInfo(blocked).fileName()), qPrintable(texts[4]));
        QCOMPARE(storeTasks(), (QStringList{"Desk work", "First"}));
        // The file is back as the failed clear left it, and a new call comes.
        QVERIFY(QDir().rmdir(blocked));
        QVERIFY(QFile::rename(blocked + QStringLiteral(".kept"), blocked));
        // The call is now in both places: in the store and in the file that the clear was to
        // remove. The next import has to tell it from Second, which is new.
        QCOMPARE(handheldTasks(), QStringList{"First"});
        record({"--task", "Second", "--date", "2024-03-01", "--start", "10:00", "--stop", "10:30"});

        m_dialogs->clear();
        QCOMPARE(tv::exchange::importFromHandheld(m_request),
                 tv::exchange::ImportOutcome::Imported);
        QCOMPARE(storeTasks(), (QStringList{"Desk work", "First", "Second"}));
        QCOMPARE(handheldTasks(), QStringList());
        QCOMPARE(setAsideOnHandheld(), QStringList());
    }

    // On a shared store the calls are committed there just before the copy
    // notes their file. A stop between the two commits leaves the file on the
    // handheld, unnamed by the copy; the store's own note keeps its calls
    // from being imported again, alone or merged with calls recorded since.
    void sharedStoreImportsAFileOnce_data()
    {
        QTest::addColumn<bool>("callSince");
        QTest::newRow("retried with nothing new") << false;
        QTest::newRow("retried with a call recorded since") << true;
    }

    void sharedStoreImportsAFileOnce()
    {
        QFETCH(bool, callSince);
        requireServer();
        // A new database for each row, so its calls and its notes of imported files start empty.
        // It replaces the SQLite store in the request, while the copy stays in the desktop folder.
        m_request.storePath = tv::test::sharedCluster().createDatabase();
        const QString copy =
            tv::exchange::importCopyPath(m_request.desktopLocation, m_request.userName);
        QCOMPARE(runHandheld({"init"}).exitCode, 0);
        record({"--task", "First", "--date", "2024-03-01", "--start", "09:00", "--stop", "09:30"});
        QString kept;
        // Two things are done at the box that comes after the append and before the clear: the
        // copy loses its note of the file, and a folder in the file's place makes the clear fail.
        // This leaves the state of a stop between the two commits.
        m_dialogs->whileShown = [&](const Dialogs::Message& m) {
            if (m.text != kImported)
                return;
            // The copy's commit undone, and the program gone before the clear.
            sql(copy, {QStringLiteral("DELETE FROM %1").arg(tv::exchange::appendedTableName())});
            kept = deviceFolder() + QLatin1Char('/') + setAsideOnHandheld().value(0);
            QVERIFY(QFile::rename(kept, kept + QStringLiteral(".kept")));
            QVERIFY(QDir().mkdir(kept));
        };
        QCOMPARE(tv::exchange::importFromHandheld(m_request), tv::exchange::ImportOutcome::Failed);
        m_dialogs->whileShown = nullptr;
        QVERIFY(QDir().rmdir(kept));
        QVERIFY(QFile::rename(kept + QStringLiteral(".kept"), kept));
        QCOMPARE(tasksAt(m_request.storePath), QStringList{"First"});
        // The copy no longer names the file while the store has its call, so the retry can rely on
        // the store's note alone.
        QCOMPARE(tv::exchange::appendedFrom(copy), QStringList());
        QCOMPARE(handheldTasks(), QStringList{"First"});
        if (callSince)
            record({"--task", "Second", "--date", "2024-03-01", "--start", "10:00", "--stop",
                    "10:30"});

        m_dialogs->clear();
        QCOMPARE(tv::exchange::importFromHandheld(m_request),
                 tv::exchange::ImportOutcome::Imported);
        // First appears once in both cases. With a call recorded since, First and Second come over
        // together and just Second may be added.
        QCOMPARE(tasksAt(m_request.storePath),
                 (callSince ? QStringList{"First", "Second"} : QStringList{"First"}));
        QCOMPARE(handheldTasks(), QStringList());
        QCOMPARE(setAsideOnHandheld(), QStringList());
    }

    // The append itself: a file the shared store noted is not appended again
    // (another person's file of the same name is).
    void sharedStoreAppendsANotedFileOnce()
    {
        requireServer();
        const QString url = tv::test::sharedCluster().createDatabase();
        const QString copy = m_data + QStringLiteral("/deskCEEVENTS.MDB");
        // The empty template, copied under the import copy's name and given one call, takes the
        // place of a finished conversion.
        QVERIFY(QFile::copy(m_data + QStringLiteral("/CEEVENTS.MDB"), copy));
        sql(copy, {QStringLiteral("INSERT INTO events (%1) VALUES ('ann', 'Printer', '2024-03-01', "
                                  "'10:00:00', '10:10:00', 10, '', '', '', '', 0, 0)")
                       .arg(twelveColumns())});
        // The name serves as the key under which the append is noted; the calls are read from the
        // copy, not from this path, and this test puts no such file on the handheld.
        const QString file = QStringLiteral("\\Program Files\\Darezo Tickvale\\ceevents-1.cdb");

        tv::exchange::subImportData(url, copy, file, QStringLiteral("desk"));
        // With the copy's own note gone, the store's note is what keeps the second append from
        // adding Printer again. The copy gets its note back in that second append, as the check on
        // appendedFrom() shows.
        sql(copy, {QStringLiteral("DELETE FROM %1").arg(tv::exchange::appendedTableName())});
        tv::exchange::subImportData(url, copy, file, QStringLiteral("desk"));
        QCOMPARE(tasksAt(url), QStringList{"Printer"});
        QCOMPARE(tv::exchange::appendedFrom(copy), QStringList{file});
        QCOMPARE(tv::store::importedFiles(url, QStringLiteral("desk"),
                                          {file, file + QStringLiteral("x")}),
                 QStringList{file});

        // The notes are kept for each user, so the same file name under ann counts as another file
        // and its call is added.
        tv::exchange::subImportData(url, copy, file, QStringLiteral("ann"));
        QCOMPARE(tasksAt(url), (QStringList{"Printer", "Printer"}));
    }

    void failedConversionShowsItsResult_data()
    {
        // Without a result the real library runs and meets the missing file; a given result is
        // returned in place of a conversion.
        QTest::addColumn<std::optional<std::int32_t>>("result");
        QTest::addColumn<QString>("decimal");
        // The real library, with a handheld that has no events file.
        QTest::newRow("file not reachable") << std::optional<std::int32_t>() << "-2147024894";
        QTest::newRow("table missing on the handheld")
            << std::optional<std::int32_t>(tv::adofiltr::kNoSuchTable) << "-2147217865";
        QTest::newRow("positive code") << std::optional<std::int32_t>(1) << "1";
    }

    void failedConversionShowsItsResult()
    {
        QFETCH(std::optional<std::int32_t>, result);
        QFETCH(QString, decimal);
        QCOMPARE(runHandheld({"init"}).exitCode, 0);
        QVERIFY(QFile::remove(handheldEventsFile()));
        m_library->result = result;
        const QByteArray storeBefore = bytes(store());

        tv::exchange::importFromHandheld(m_request);

        // The code is joined to the text without a space, so the last row's text ends in data1. A
        // second box with the possible reason follows, and the ones for a finished transfer do not
        // appear.
        QCOMPARE(m_dialogs->messageTexts(),
                 (QStringList{kAskImport, kAskExit,
                              QStringLiteral("An error occurred transferring the data") + decimal,
                              tv::exchange::possibleReasonText()}));
        QCOMPARE(m_dialogs->shown()[2].message.title, QStringLiteral("Tickvale"));
        QCOMPARE(m_dialogs->shown()[3].message.title, QStringLiteral("Please read"));
        QCOMPARE(m_dialogs->shown()[3].message.buttons, Dialogs::Buttons::Ok);
        QVERIFY(tv::exchange::possibleReasonText().startsWith(
            QLatin1String("A possible reason for this error is your Darezo PC database location "
                          "needs to be updated.")));
        // One call to the library means that the import stopped there: the handheld got no fresh
        // events file, which the last check confirms.
        QCOMPARE(m_library->functions(), std::vector<Function>{Function::DeviceToDesktop});
        QCOMPARE(bytes(store()), storeBefore);
        QVERIFY(!QFile::exists(handheldEventsFile()));
    }

    void handheldWithoutCallsIsStillCleared()
    {
        QCOMPARE(runHandheld({"init"}).exitCode, 0);
        const std::vector<QVariantList> before = storeRows();

        tv::exchange::importFromHandheld(m_request);

        QCOMPARE(m_dialogs->messageTexts(),
                 (QStringList{kAskImport, kAskExit, kTransferred, kImported, kCleared}));
        QCOMPARE(storeRows(), before);
        QCOMPARE(m_library->functions(),
                 (std::vector<Function>{Function::DeviceToDesktop, Function::DesktopToDevice}));
        QCOMPARE(m_library->calls[1].deviceFile, kHandheldEvents);
        QCOMPARE(tv::test::handheldRows(QStringLiteral("events")).size(), 0);
    }

    // The user name and the desktop folder end up in file names and in the
    // append statement; neither may change where files go or what runs.
    void namesWithQuotesAndSeparators_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("copyName");
        QTest::newRow("apostrophe in the user name") << "data"
                                                     << "O'Brien"
                                                     << "O'BrienCEEVENTS.MDB";
        // The folder name closes a quoted string and goes on with a statement; it would break the
        // append if the path were pasted into the SQL text as it is.
        QTest::newRow("apostrophe and statement in the folder") << "it's'); DETACH importcopy; --"
                                                                << "desk"
                                                                << "deskCEEVENTS.MDB";
        // Separators become underscores while dots stay: ../../outside turns into .._.._outside,
        // one file name with no folder in it.
        QTest::newRow("parent folders in the user name") << "data"
                                                         << "../../outside"
                                                         << ".._.._outsideCEEVENTS.MDB";
        QTest::newRow("absolute path as the user name") << "data"
                                                        << "/tmp/x"
                                                        << "_tmp_xCEEVENTS.MDB";
        QTest::newRow("backslashes in the user name") << "data"
                                                      << "..\\..\\x"
                                                      << ".._.._xCEEVENTS.MDB";
        QTest::newRow("dots only") << "data"
                                   << ".."
                                   << "..CEEVENTS.MDB";
        // The line break, the tab and byte 1 are each replaced by an underscore, so the user's
        // part of the name is a_b_c_.
        QTest::newRow("control characters in the user name") << "data"
                                                             << "a\nb\tc\x01"
                                                             << "a_b_c_CEEVENTS.MDB";
    }

    void namesWithQuotesAndSeparators()
    {
        QFETCH(QString, folder);
        QFETCH(QString, user);
        QFETCH(QString, copyName);
        const QString desktop = m_dir->path() + QLatin1Char('/') + folder;
        // One row uses a folder other than m_data; it gets its own set of files, so its store
        // starts without the call that init() added.
        if (desktop != m_data) {
            QVERIFY(QDir().mkpath(desktop));
            tv::store::createMissingFiles(desktop, {QStringLiteral("desk")});
        }
        m_request.desktopLocation = desktop + QLatin1Char('/');
        m_request.userName = user;
        m_request.storePath = desktop + QLatin1Char('/') + tv::store::kDesktopStoreFile;
        QCOMPARE(runHandheld({"init"}).exitCode, 0);
        record({"--task", "Printer", "--reqby", "O'Hara", "--date", "2024-03-01", "--start",
                "09:00", "--stop", "09:30"});
        // The folder above the desktop folder is listed before and after the import, so a file put
        // beside the desktop folder would show.
        const QStringList outsideBefore = QDir(m_dir->path()).entryList(QDir::AllEntries);

        tv::exchange::importFromHandheld(m_request);

        QCOMPARE(m_dialogs->messageTexts(),
                 (QStringList{kAskImport, kAskExit, kTransferred, kImported, kCleared}));
        QCOMPARE(tv::exchange::importCopyPath(m_request.desktopLocation, user),
                 m_request.desktopLocation + copyName);
        QCOMPARE(m_library->calls.at(0).desktopFile, m_request.desktopLocation + copyName);
        QVERIFY(QFileInfo(m_request.desktopLocation + copyName).isFile());
        QCOMPARE(QFileInfo(m_request.desktopLocation + copyName).absolutePath(), desktop);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries), outsideBefore);
        QCOMPARE(sql(m_request.storePath,
                     {QStringLiteral("SELECT ReqBy FROM events WHERE Task = 'Printer'")}),
                 (std::vector<QVariantList>{{QStringLiteral("O'Hara")}}));
        // In m_data there are the desktop's own call and Printer, hence 2; in a folder made for
        // the row just Printer.
        QCOMPARE(sql(m_request.storePath, {QStringLiteral("SELECT count(*) FROM events")})
                     .front()
                     .front()
                     .toInt(),
                 desktop == m_data ? 2 : 1);
    }

    void earlierCopyIsReplaced()
    {
        QCOMPARE(runHandheld({"init"}).exitCode, 0);
        record(
            {"--task", "Printer", "--date", "2024-03-01", "--start", "09:00", "--stop", "09:30"});
        // Plain text, not a database: the import has to replace the whole file rather than open
        // what it finds.
        QFile earlier(m_data + QStringLiteral("/deskCEEVENTS.MDB"));
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("left over from an import that broke off");
        earlier.close();

        tv::exchange::importFromHandheld(m_request);

        QCOMPARE(m_dialogs->messageTexts(),
                 (QStringList{kAskImport, kAskExit, kTransferred, kImported, kCleared}));
        QCOMPARE(sql(earlier.fileName(), {QStringLiteral("SELECT Task FROM events")}),
                 (std::vector<QVariantList>{{QStringLiteral("Printer")}}));
    }

    // The append stage on its own: every row of the copy or none.
    void appendAddsEveryRowOrNone()
    {
        const QString copy = m_data + QStringLiteral("/deskCEEVENTS.MDB");
        QVERIFY(QFile::copy(m_data + QStringLiteral("/CEEVENTS.MDB"), copy));
        const QString insert =
            QStringLiteral("INSERT INTO events (%1) VALUES ('ann', ?, '2024-03-01', '10:00:00', "
                           "'10:10:00', 10, '', '', '', '', 0, 0)")
                .arg(twelveColumns());
        // The copy's table has no length limit; the store's has.
        sql(copy, {QStringLiteral("DROP TABLE events"),
                   QLatin1String(tv::handheld::kEventsTable.create)});
        // The task of 256 characters lies between two that fit, so the failure comes with a
        // fitting row before it and another after it; neither may stay in the store.
        for (const QString& task :
             {QStringLiteral("first"), QString(256, QLatin1Char('x')), QStringLiteral("third")})
            sql(copy, {insert}, {task});
        const QByteArray before = bytes(store());

        QVERIFY_THROWS_EXCEPTION(tv::store::StoreError, tv::exchange::subImportData(store(), copy));
        QCOMPARE(bytes(store()), before);

        sql(copy, {QStringLiteral("DELETE FROM events WHERE length(Task) > 255")});
        tv::exchange::subImportData(store(), copy);
        // Ordered by UniqueID, so the rows must also have come over in the copy's order, behind
        // the desktop's own call.
        QCOMPARE(sql(store(), {QStringLiteral("SELECT Task FROM events ORDER BY UniqueID")}),
                 (std::vector<QVariantList>{{QStringLiteral("Desk work")},
                                            {QStringLiteral("first")},
                                            {QStringLiteral("third")}}));
    }

    void appendOfAMissingCopyCreatesNothing()
    {
        const QString copy = m_data + QStringLiteral("/nobodyCEEVENTS.MDB");
        // SQLite by default creates a missing file when it opens one, so the append has to notice
        // the absence and leave nothing behind.
        QVERIFY_THROWS_EXCEPTION(tv::store::StoreError, tv::exchange::subImportData(store(), copy));
        QVERIFY(!QFile::exists(copy));
    }

private:
    // A server that is not available is reported as a skip with the reason; one that is available
    // but not running is a failure, reported with its error.
    static void requireServer()
    {
        if (const QString why = tv::test::PgCluster::unavailableReason(); !why.isEmpty())
            QSKIP(qPrintable(why));
        QVERIFY2(tv::test::sharedCluster().isRunning(),
                 qPrintable(tv::test::sharedCluster().error()));
    }

    // The task of every call in the store at a location, sorted.
    static QStringList tasksAt(const QString& location)
    {
        // sql() opens SQLite files alone, so a shared store is read through the program's own
        // connection, here read-only.
        const tv::store::ScopedConnection c(location, tv::store::ScopedConnection::ReadOnly);
        QSqlQuery q = tv::store::execBound(
            c.db(), QStringLiteral("SELECT Task FROM events ORDER BY Task"), {}, true);
        QStringList tasks;
        while (q.next())
            tasks << q.value(0).toString();
        return tasks;
    }

    QString store() const { return m_data + QLatin1Char('/') + tv::store::kDesktopStoreFile; }

    QString handheldEventsFile() const
    {
        return m_root + QStringLiteral("/Program Files/Darezo Tickvale/ceevents.cdb");
    }

    // UniqueID and the twelve columns of every call in the store.
    std::vector<QVariantList> storeRows() const
    {
        return sql(store(), {QStringLiteral("SELECT UniqueID, %1 FROM events ORDER BY UniqueID")
                                 .arg(twelveColumns())});
    }

    QString deviceFolder() const
    {
        return m_root + QStringLiteral("/Program Files/Darezo Tickvale");
    }

    // Events files taken aside and still on the handheld.
    QStringList setAsideOnHandheld() const
    {
        // The dash in the pattern leaves out ceevents.cdb itself, and QDir::Files leaves out a
        // folder that a test put in a file's place.
        return QDir(deviceFolder())
            .entryList({QStringLiteral("ceevents-*.cdb")}, QDir::Files, QDir::Name);
    }

    // The task of every call on the handheld, in its events file and in any
    // file taken aside, sorted.
    QStringList handheldTasks() const
    {
        QStringList tasks;
        QStringList files = setAsideOnHandheld();
        // Looked for first because opening a missing file with SQLite would create it, and the
        // query would then end the program for want of a table.
        if (QFile::exists(handheldEventsFile()))
            files << QStringLiteral("ceevents.cdb");
        for (const QString& file : files)
            for (const QVariantList& row : sql(deviceFolder() + QLatin1Char('/') + file,
                                               {QStringLiteral("SELECT Task FROM events")}))
                tasks << row.value(0).toString();
        tasks.sort();
        return tasks;
    }

    QStringList storeTasks() const
    {
        QStringList tasks;
        for (const QVariantList& row :
             sql(store(), {QStringLiteral("SELECT Task FROM events ORDER BY Task")}))
            tasks << row.value(0).toString();
        return tasks;
    }

    // Each call is in the store exactly once or on the handheld exactly once.
    void verifyEachCallOnce(const QStringList& tasks) const
    {
        const QStringList inStore = storeTasks();
        const QStringList onHandheld = handheldTasks();
        // The sum must be 1: a call in both places gives 2, a call lost gives 0, and the message
        // says where it was found.
        for (const QString& task : tasks)
            QVERIFY2(inStore.count(task) + onHandheld.count(task) == 1,
                     qPrintable(QStringLiteral("%1: %2 in the store, %3 on the handheld")
                                    .arg(task)
                                    .arg(inStore.count(task))
                                    .arg(onHandheld.count(task))));
    }

    static void record(const QStringList& options)
    {
        // Recording is preparation, so a failure ends the program rather than one test. This also
        // covers the calls made from a dialog hook in the middle of an import.
        const HandheldRun r = runHandheld(QStringList{QStringLiteral("record")} + options);
        if (r.exitCode != 0)
            qFatal("tickvale-handheld record: %s", qPrintable(r.err));
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_data;
    QString m_root;
    // Filled by init() with settings that work; tests change single fields of it before the
    // import, and it is filled again for the next test.
    tv::exchange::ImportRequest m_request;
    std::unique_ptr<WatchingDialogs> m_dialogs;
    std::unique_ptr<RecordingConversionLibrary> m_library;
};

// The cursor checks and the hourglass need a GUI application, so this program does not use the
// guiless main.
QTEST_MAIN(TestImport)
#include "tst_import.moc"
