// Every kind of file the program writes, opened, changed, checked, vacuumed
// and dumped by the standard sqlite3 shell: what an administrator does to
// back up or repair a file needs no part of Tickvale.

#include "exchange/conversionlibrary.h"
#include "store/schema.h"
#include "store/storecommand.h"
#include "tests/support/handheldrun.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using tv::test::runHandheld;

namespace
{

// An exitCode of -1 means no normal exit: the shell was not found, overran its time or crashed. In
// the first two cases err carries the explanation, so a caller that prints err shows the cause.
struct ShellRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// The standard shell on a file, the statements on its input, stopping at the
// first error.
ShellRun shell(const QString& file, const QByteArray& input, const QStringList& options = {})
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (program.isEmpty())
        return {-1, {}, QStringLiteral("the sqlite3 shell is not installed (Debian: sqlite3)")};
    QProcess p;
    p.start(program, options + QStringList{QStringLiteral("-bail"), file});
    p.write(input);
    // The end of input is what makes the shell leave; with the channel open it would wait for more
    // statements until the time limit below.
    p.closeWriteChannel();
    if (!p.waitForFinished(60000))
        return {-1, {}, QStringLiteral("the sqlite3 shell did not finish")};
    // exitCode() has a meaning after a normal exit only, so a crash is turned into -1. The output
    // is decoded as UTF-8 because the rows hold names such as Łukasz and Đorđe.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// An insert, an update and a delete a person might type for each table.
QByteArray changesFor(const QString& table)
{
    const QString t = table.toLower();
    // The update changes both new rows, UserID included, so an index over that column has to be
    // rewritten as well. The delete then takes rows without a date, and the dated row stays with
    // its ReqBy of O'Brien, which the test looks for at its end.
    if (t == QLatin1String("events"))
        return "INSERT INTO events (UserID, Task, DateComplete, TimeStart, TimeStop, "
               "TotalMinutes, Notes, ReqBy, Hourly, Charge) VALUES ('Łukasz', 'Shell', "
               "'2026-02-03', '10:00:00', '10:30:00', 30, 'two\nlines', 'O''Brien', 60, 30);\n"
               "INSERT INTO events (UserID, Task) VALUES ('zoë', 'Shell');\n"
               "UPDATE events SET UserID = upper(UserID), Notes = 'changed' WHERE Task = "
               "'Shell';\n"
               "DELETE FROM events WHERE Task = 'Shell' AND DateComplete IS NULL;\n";
    if (t == QLatin1String("taskid"))
        return "INSERT INTO TaskID VALUES ('Shell', 12.5);\n"
               "UPDATE TaskID SET defaulthourly = 13 WHERE task = 'Shell';\n"
               "DELETE FROM TaskID WHERE task = 'Nobody';\n";
    if (t == QLatin1String("requester") || t == QLatin1String("quicknotes")) {
        const QByteArray column = t == QLatin1String("requester") ? "requester" : "quicknote";
        return "INSERT INTO " + table.toUtf8() + " VALUES ('Ørjan');\nUPDATE " + table.toUtf8() +
               " SET " + column + " = 'Đorđe' WHERE " + column + " = 'Ørjan';\nDELETE FROM " +
               table.toUtf8() + " WHERE " + column + " = 'Nobody';\n";
    }
    if (t == QLatin1String("userid"))
        return "UPDATE UserID SET UserField1Desc = 'Ticket';\n"
               "INSERT INTO UserID (UserID) VALUES ('spare');\n"
               "DELETE FROM UserID WHERE UserID = 'spare';\n";
    // Any other table gets a row of defaults, which needs no knowledge of its columns.
    // last_insert_rowid() belongs to the connection, so the delete finds that row because both
    // statements run in the same shell.
    return "INSERT INTO \"" + table.toUtf8() + "\" DEFAULT VALUES;\nDELETE FROM \"" +
           table.toUtf8() + "\" WHERE rowid = last_insert_rowid();\n";
}

QStringList tablesOf(const QString& file)
{
    // The sqlite_ names are SQLite's own tables, such as sqlite_sequence, and get no changes here.
    // Sorting by name lets the lists of two files be compared directly.
    const ShellRun r =
        shell(file, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                    "'sqlite_%' ORDER BY name;\n");
    return r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Each table's rows, as the shell prints them, in a fixed order.
QString contentsOf(const QString& file)
{
    QByteArray sql;
    // The table's name is selected as the first column, so a row that landed in another table
    // would show as a difference. rowid fixes the order without itself being printed, unless a
    // declared column stands for it.
    for (const QString& t : tablesOf(file))
        sql += "SELECT '" + t.toUtf8() + "', * FROM \"" + t.toUtf8() + "\" ORDER BY rowid;\n";
    return shell(file, sql).out;
}

} // namespace

class TestSqliteShell : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each data row, so a row starts with an empty data folder and sees
    // nothing of the changes made by the one before. The variable has to be set before the first
    // handheld command or conversion runs.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_data = m_dir->filePath(QStringLiteral("data"));
        m_root = m_dir->filePath(QStringLiteral("device"));
        QVERIFY(QDir().mkpath(m_data));
        qputenv("TICKVALE_DEVICE_ROOT", m_root.toUtf8());
    }
    void cleanup() { qunsetenv("TICKVALE_DEVICE_ROOT"); }

    void everyFileServesTheStandardShell_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("desktop store") << "data/PCDizudavar.mdb";
        QTest::newRow("outgoing list") << "data/CEImport.mdb";
        QTest::newRow("events template") << "data/CEEVENTS.MDB";
        QTest::newRow("handheld defaults") << "data/dizudavar.mdb";
        QTest::newRow("handheld database") << "device/Program Files/Darezo Tickvale/dizudavar.cdb";
        QTest::newRow("handheld calls") << "device/Program Files/Darezo Tickvale/ceevents.cdb";
        QTest::newRow("handheld tasks") << "device/Program Files/Darezo Tickvale/ceImport.cdb";
        // The same file as in the first row; the test finds this case by the word earlier in the
        // row's name, so renaming the row would drop the collation step.
        QTest::newRow("desktop store of an earlier version, after the first open")
            << "data/PCDizudavar.mdb";
    }
    void everyFileServesTheStandardShell()
    {
        QFETCH(QString, file);
        writeEveryFile();
        const QString path = m_dir->filePath(file);
        // Checked first because the shell creates a file that does not exist and would then show
        // an empty database.
        QVERIFY2(QFile::exists(path), qPrintable(path));
        if (QString::fromLatin1(QTest::currentDataTag()).contains(QLatin1String("earlier"))) {
            // Earlier versions ordered the user index by the program's own
            // collation; the command line's first open brings it up to date.
            tv::store::runStoreCommand(path, QStringLiteral("drop index events_user_nocase"));
            tv::store::runStoreCommand(
                path, QStringLiteral("create index events_user_nocase on events (UserID collate "
                                     "TVNOCASE, DateComplete, TimeStart)"));
            // The plain shell has no collation called TVNOCASE, so its error here proves that the
            // index really is in the earlier form before the program opens the file.
            QVERIFY(
                shell(path, "PRAGMA integrity_check;\n").err.contains(QLatin1String("TVNOCASE")));
            QProcess cli;
            cli.start(tv::test::builtFile(QStringLiteral("tickvale-cli")),
                      {QStringLiteral("--data-dir"), m_data, QStringLiteral("list"),
                       QStringLiteral("--all-dates"), QStringLiteral("--user"),
                       QStringLiteral("müller"), QStringLiteral("--format"),
                       QStringLiteral("json")});
            QVERIFY(cli.waitForFinished(60000));
            QCOMPARE(cli.exitCode(), 0);
            // Both spellings of the one user.
            QCOMPARE(QJsonDocument::fromJson(cli.readAllStandardOutput()).array().size(), 2);
        }
        const QStringList tables = tablesOf(path);
        QVERIFY(!tables.isEmpty());

        QByteArray changes;
        for (const QString& t : tables)
            changes += changesFor(t);
        ShellRun r = shell(path, changes);
        QVERIFY2(r.exitCode == 0 && r.err.isEmpty(), qPrintable(r.err));

        r = shell(path, "PRAGMA integrity_check;\nVACUUM;\nPRAGMA integrity_check;\n");
        QVERIFY2(r.exitCode == 0 && r.err.isEmpty(), qPrintable(r.err));
        QCOMPARE(r.out, QStringLiteral("ok\nok\n"));

        // A dump loads into a new file that holds the same rows.
        r = shell(path, ".dump\n");
        QVERIFY2(r.exitCode == 0 && r.err.isEmpty(), qPrintable(r.err));
        const QString copy = m_dir->filePath(QStringLiteral("copy.db"));
        const ShellRun load = shell(copy, r.out.toUtf8());
        QVERIFY2(load.exitCode == 0 && load.err.isEmpty(), qPrintable(load.err));
        QCOMPARE(shell(copy, "PRAGMA integrity_check;\n").out, QStringLiteral("ok\n"));
        QCOMPARE(tablesOf(copy), tables);
        QCOMPARE(contentsOf(copy), contentsOf(path));
        // Two empty outputs would compare equal; this makes sure that there were rows. The name
        // comes from the events row of changesFor() or the Requester row of writeEveryFile().
        QVERIFY(contentsOf(path).contains(QStringLiteral("O'Brien")));
    }

private:
    // The desktop files as a first run makes them, with what the program
    // writes into them; the handheld's own files as the emulator and the
    // conversion make them.
    void writeEveryFile()
    {
        tv::store::createMissingFiles(m_data, {QStringLiteral("Ann")});
        // The ten values are bound in the order of the column list: 45 minutes at 60 an hour make
        // the charge of 45. The line break and the apostrophe are there for the dump, which must
        // carry both.
        const auto insertCall = [](const QString& file, const QString& user) {
            tv::store::runStoreCommand(
                file,
                QStringLiteral("insert into events (UserID, Task, DateComplete, TimeStart, "
                               "TimeStop, TotalMinutes, Notes, ReqBy, Hourly, Charge) values "
                               "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {user, QStringLiteral("Printer"), QStringLiteral("2026-01-05"),
                 QStringLiteral("09:00:00"), QStringLiteral("09:45:00"), 45,
                 QStringLiteral("toner\nand paper"), QStringLiteral("O'Brien"), 60.0, 45.0});
        };
        const QDir data(m_data);
        // Ü and ü lie outside ASCII, where SQLite's built-in NOCASE does not fold case, so finding
        // both rows by müller depends on the program's own comparison.
        for (const QString& user : {QStringLiteral("Müller"), QStringLiteral("MÜLLER")})
            insertCall(data.filePath(tv::store::kDesktopStoreFile), user);
        insertCall(data.filePath(tv::store::kOutgoingFile), QStringLiteral("Ann"));
        for (const QString& file : {tv::store::kDesktopStoreFile, tv::store::kDefaultsFile}) {
            tv::store::runStoreCommand(data.filePath(file),
                                       QStringLiteral("insert into TaskID values (?, ?)"),
                                       {QStringLiteral("Printer"), 60.0});
            tv::store::runStoreCommand(data.filePath(file),
                                       QStringLiteral("insert into Requester values (?)"),
                                       {QStringLiteral("O'Brien")});
        }
        QCOMPARE(runHandheld({"init", "--user", "ann"}).exitCode, 0);
        QCOMPARE(runHandheld({"record", "--task", "Backup", "--reqby", "Zoë", "--date",
                              "2024-05-06", "--start", "08:00", "--stop", "08:30"})
                     .exitCode,
                 0);
        const QString folder = QStringLiteral("\\Program Files\\Darezo Tickvale\\");
        // A result of 0 is success. The list names the tables, each followed by two dots, and the
        // target is a path as the handheld writes it, which ends up below m_root.
        QCOMPARE(
            tv::exchange::desktopToDevice(data.filePath(tv::store::kDefaultsFile),
                                          QStringLiteral("taskid..quicknotes..userid..Requester.."),
                                          folder + QStringLiteral("dizudavar.cdb")),
            0);
        QCOMPARE(tv::exchange::desktopToDevice(data.filePath(tv::store::kOutgoingFile),
                                               QStringLiteral("events.."),
                                               folder + QStringLiteral("ceImport.cdb")),
                 0);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_data;
    QString m_root;
};

QTEST_GUILESS_MAIN(TestSqliteShell)
#include "tst_sqliteshell.moc"
