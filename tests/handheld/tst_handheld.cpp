// tickvale-handheld driven as a person would, and the exchange with it.

#include "exchange/conversionlibrary.h"
#include "store/schema.h"
#include "tests/support/handheldrun.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using tv::test::HandheldRun;
using tv::test::runHandheld;

// Drives the handheld program through runHandheld and checks exit codes, output and the files left
// on disk. Each test runs against its own temporary device folder, which init names in an
// environment variable and cleanup withdraws, so one test's records never reach another. Within a
// test the order of runs matters, since state passes between commands only through the device's
// files. The sql helper edits or reads those files directly, and the exchange test also calls the
// conversion functions that copy tables between desktop and device.
class TestHandheld : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and every data row, so each row of
    // mistakesAreReported starts from a device without files.
    void init()
    {
        // Assigning the new directory destroys the previous one, and QTemporaryDir then deletes
        // its folder from disk.
        m_dir = std::make_unique<QTemporaryDir>();
        // Only the path is made here, not the folder. Tests that need something there first create
        // it themselves or run init.
        m_root = m_dir->path() + QStringLiteral("/device");
        qputenv("TICKVALE_DEVICE_ROOT", m_root.toUtf8());
    }

    void cleanup() { qunsetenv("TICKVALE_DEVICE_ROOT"); }

    void recordsAndListsCalls()
    {
        QCOMPARE(runHandheld({"init", "--user", "ann"}).exitCode, 0);
        const HandheldRun first = runHandheld(
            {"record", "--task", "Printer", "--reqby", "O'Brien", "--date", "2024-03-01", "--start",
             "09:00", "--stop", "09:45", "--hourly", "60", "--notes", "toner\nand paper"});
        QCOMPARE(first.exitCode, 0);
        QCOMPARE(first.out, QStringLiteral("Recorded call 1.\n"));
        // Two seconds that cross from 09:59 into 10:00, chosen so that counted minutes differ from
        // elapsed time.
        QCOMPARE(
            runHandheld({"record", "--task", "Mail", "--date", "2024-03-01", "--start", "09:59:58",
                         "--stop", "10:00:01", "--hourly", "30", "--field1", "ticket 7"})
                .exitCode,
            0);
        // The stop lies before the start, so the times give no usable length; the explicit minutes
        // and charge must be stored as given. The --user option overrides the ann set by init for
        // this call only.
        QCOMPARE(runHandheld({"record", "--user", "bob", "--task", "Phone", "--date", "2024-03-02",
                              "--start", "14:00", "--stop", "13:50", "--minutes", "12", "--charge",
                              "3.5"})
                     .exitCode,
                 0);

        const HandheldRun text = runHandheld({"events"});
        QCOMPARE(text.exitCode, 0);
        const QStringList lines = text.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // One heading plus three calls. The printer note holds a line break, so this count also
        // proves that the text listing flattens it to a space; the JSON below must keep it.
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines[0].startsWith(QLatin1String("UniqueID  UserID  Task")));
        QVERIFY(lines[1].contains(QLatin1String("Printer")));
        QVERIFY(lines[1].contains(QLatin1String("toner and paper")));
        QVERIFY(lines[3].contains(QLatin1String("bob")));

        const HandheldRun json = runHandheld({"events", "--json"});
        const QJsonArray calls = QJsonDocument::fromJson(json.out.toUtf8()).array();
        QCOMPARE(calls.size(), 3);
        const QJsonObject printer = calls[0].toObject();
        QCOMPARE(printer[QStringLiteral("UserID")].toString(), QStringLiteral("ann"));
        QCOMPARE(printer[QStringLiteral("ReqBy")].toString(), QStringLiteral("O'Brien"));
        QCOMPARE(printer[QStringLiteral("TimeStart")].toString(), QStringLiteral("09:00:00"));
        QCOMPARE(printer[QStringLiteral("TotalMinutes")].toInt(), 45);
        // 45 minutes at 60 an hour is 45 * 60 / 60 = 45.0.
        QCOMPARE(printer[QStringLiteral("Charge")].toDouble(), 45.0);
        QCOMPARE(printer[QStringLiteral("Notes")].toString(), QStringLiteral("toner\nand paper"));
        // Minute boundaries, not elapsed minutes: 09:59:58 to 10:00:01 is one.
        QCOMPARE(calls[1].toObject()[QStringLiteral("TotalMinutes")].toInt(), 1);
        // One minute at 30 an hour is 30 / 60 = 0.5.
        QCOMPARE(calls[1].toObject()[QStringLiteral("Charge")].toDouble(), 0.5);
        QCOMPARE(calls[2].toObject()[QStringLiteral("TotalMinutes")].toInt(), 12);
        QCOMPARE(calls[2].toObject()[QStringLiteral("Charge")].toDouble(), 3.5);
    }

    void mistakesAreReported_data()
    {
        // Each entry is a whole command line, run in order; the message is the text expected in
        // the error output of the last one.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("list before init")
            << QStringList{"events"} << "run \"tickvale-handheld init\"";
        QTest::newRow("init twice") << QStringList{"init", "init"} << "use --force";
        // Well formed, but February 2024 ends on the 29th, so a check of the pattern alone would
        // let it through.
        QTest::newRow("date not a date")
            << QStringList{"init", "record --date 2024-02-30"} << "is not a date";
        QTest::newRow("time not a time")
            << QStringList{"init", "record --start 25:00"} << "is not a time";
        QTest::newRow("unknown command") << QStringList{"dance"} << "unknown command";
    }

    void mistakesAreReported()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        HandheldRun last;
        // Splitting at single spaces means an argument in the table can't itself contain a space.
        // Only the final run is checked, the earlier ones being setup.
        for (const QString& line : arguments)
            last = runHandheld(line.split(QLatin1Char(' ')));
        QCOMPARE(last.exitCode, 1);
        QVERIFY2(last.err.contains(message), qPrintable(last.err));
    }

    void initReusesFoldersInOtherCase()
    {
        // On a case-sensitive file system a lookup by exact spelling would miss this folder and
        // make a second one beside it, which the last check rules out.
        QVERIFY(QDir().mkpath(m_root + QStringLiteral("/PROGRAM FILES")));
        QCOMPARE(runHandheld({"init"}).exitCode, 0);
        QVERIFY(
            QFile::exists(m_root + QStringLiteral("/PROGRAM FILES/Darezo Tickvale/dizudavar.cdb")));
        QVERIFY(!QFile::exists(m_root + QStringLiteral("/Program Files")));
    }

    // The desktop sends its defaults and tasks; the handheld shows them. The
    // desktop takes the handheld's calls back through the conversion only.
    void exchangesWithTheDesktop()
    {
        QCOMPARE(runHandheld({"init", "--user", "ann"}).exitCode, 0);
        QCOMPARE(runHandheld({"record", "--task", "Backup", "--date", "2024-05-06", "--start",
                              "08:00", "--stop", "08:30"})
                     .exitCode,
                 0);
        const QString data = m_dir->path() + QStringLiteral("/data");
        QVERIFY(QDir().mkpath(data));
        tv::store::createMissingFiles(data, {QStringLiteral("desk")});
        // The UPDATE has no WHERE clause, so it changes every profile row.
        sql(data + QStringLiteral("/dizudavar.mdb"),
            {"INSERT INTO TaskID VALUES ('Install', 80)", "INSERT INTO Requester VALUES ('Cy')",
             "INSERT INTO QuickNotes VALUES ('Called back')",
             "UPDATE UserID SET UserID = 'desk', UserField1Desc = 'Ticket'"});
        sql(data + QStringLiteral("/CEImport.mdb"),
            {"INSERT INTO events (UserID, Task, DateComplete, TimeStart, TimeStop, TotalMinutes, "
             "Hourly, Charge) VALUES ('desk', 'Visit Cy', '2024-05-07', '10:00:00', '11:00:00', "
             "60, 80, 80)"});

        // Device paths are written with backslashes from the device's own root, and the conversion
        // has to map them into the temporary device folder.
        const QString folder = QStringLiteral("\\Program Files\\Darezo Tickvale\\");
        // The tables are named in one string, each followed by two dots, and in a different letter
        // case from the SQL above, so matching must ignore case.
        QCOMPARE(
            tv::exchange::desktopToDevice(data + QStringLiteral("/dizudavar.mdb"),
                                          QStringLiteral("taskid..quicknotes..userid..Requester.."),
                                          folder + QStringLiteral("dizudavar.cdb")),
            0);
        // The file was filled as CEImport.mdb and is asked for here as ceimport.mdb; finding it
        // must not depend on case either.
        QCOMPARE(tv::exchange::desktopToDevice(data + QStringLiteral("/ceimport.mdb"),
                                               QStringLiteral("events.."),
                                               folder + QStringLiteral("ceImport.cdb")),
                 0);

        const QJsonObject defaults =
            QJsonDocument::fromJson(runHandheld({"defaults", "--json"}).out.toUtf8()).object();
        QCOMPARE(
            defaults[QStringLiteral("profile")].toObject()[QStringLiteral("UserID")].toString(),
            QStringLiteral("desk"));
        QCOMPARE(defaults[QStringLiteral("tasks")]
                     .toArray()[0]
                     .toObject()[QStringLiteral("task")]
                     .toString(),
                 QStringLiteral("Install"));
        QCOMPARE(defaults[QStringLiteral("requesters")].toArray().size(), 1);
        QCOMPARE(defaults[QStringLiteral("quickNotes")].toArray().size(), 1);
        const QJsonArray tasks =
            QJsonDocument::fromJson(runHandheld({"tasks", "--json"}).out.toUtf8()).array();
        QCOMPARE(tasks.size(), 1);
        QCOMPARE(tasks[0].toObject()[QStringLiteral("Task")].toString(),
                 QStringLiteral("Visit Cy"));
        QVERIFY(runHandheld({"tasks"}).out.contains(QLatin1String("Visit Cy")));

        // The import's first stage: the handheld's calls into a copy of the template.
        const QString copy = data + QStringLiteral("/annCEEVENTS.MDB");
        QVERIFY(QFile::copy(data + QStringLiteral("/CEEVENTS.MDB"), copy));
        QCOMPARE(tv::exchange::deviceToDesktop(copy, QStringLiteral("EVENTS.."),
                                               folder + QStringLiteral("ceevents.cdb")),
                 0);
        // The two columns are joined because sql returns only the first. A single row also shows
        // that the template held no calls and that the desktop's Visit Cy task didn't get in among
        // them.
        QCOMPARE(sql(copy, {"SELECT Task || ' ' || TotalMinutes FROM events"}),
                 QStringList{"Backup 30"});
    }

    // A defaults file with several profile rows: the desktop's editor shows
    // and changes the last, so the handheld shows and uses that one.
    void profileRowIsTheOneTheEditorChanges()
    {
        QCOMPARE(runHandheld({"init", "--user", "first"}).exitCode, 0);
        // Adds a second profile row after the one init made for first.
        sql(m_root + QStringLiteral("/Program Files/Darezo Tickvale/dizudavar.cdb"),
            {"INSERT INTO UserID VALUES ('edited', 'Ticket', 'Site')"});
        const QJsonObject defaults =
            QJsonDocument::fromJson(runHandheld({"defaults", "--json"}).out.toUtf8()).object();
        const QJsonObject profile = defaults[QStringLiteral("profile")].toObject();
        QCOMPARE(profile[QStringLiteral("UserID")].toString(), QStringLiteral("edited"));
        QCOMPARE(profile[QStringLiteral("UserField1Desc")].toString(), QStringLiteral("Ticket"));
        const QString text = runHandheld({"defaults"}).out;
        QVERIFY2(text.contains(QLatin1String("edited")) && !text.contains(QLatin1String("first")),
                 qPrintable(text));
        // No --user is given, so the call has to take its user from the profile.
        QCOMPARE(runHandheld({"record", "--task", "Mail"}).exitCode, 0);
        const QJsonArray calls =
            QJsonDocument::fromJson(runHandheld({"events", "--json"}).out.toUtf8()).array();
        QCOMPARE(calls[0].toObject()[QStringLiteral("UserID")].toString(),
                 QStringLiteral("edited"));
    }

    void noTasksYet()
    {
        QCOMPARE(runHandheld({"init"}).exitCode, 0);
        QCOMPARE(runHandheld({"tasks"}).out, QStringLiteral("No tasks sent to the handheld.\n"));
        // An empty list must still be a valid JSON array, so scripts can parse it; trimmed drops
        // the surrounding whitespace.
        QCOMPARE(runHandheld({"tasks", "--json"}).out.trimmed(), QStringLiteral("[\n]"));
    }

private:
    // Runs statements on a desktop file; returns the first column of the last one.
    static QStringList sql(const QString& path, const QStringList& statements)
    {
        QStringList out;
        {
            // The inner block ends the lives of db and q before removeDatabase, which otherwise
            // warns that the connection is still in use. That also frees the name fixture for the
            // next call.
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
            db.setDatabaseName(path);
            // SQLite creates a file that doesn't exist, so a mistyped path tends to show up as a
            // failing statement rather than here. Either failure aborts the whole test program.
            if (!db.open())
                qFatal("cannot open %s", qPrintable(path));
            QSqlQuery q(db);
            for (const QString& s : statements) {
                if (!q.exec(s))
                    qFatal("%s", qPrintable(s));
                // Cleared for every statement, so a list ending in an INSERT or UPDATE returns
                // nothing.
                out.clear();
                while (q.next())
                    out << q.value(0).toString();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
        return out;
    }

    // Owns the folder on disk; the paths built from it are valid only until the next init.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_root;
};

// Runs with a QCoreApplication, so no display is needed. The moc include follows because the
// Q_OBJECT class is defined in this source file, not a header.
QTEST_GUILESS_MAIN(TestHandheld)
#include "tst_handheld.moc"
