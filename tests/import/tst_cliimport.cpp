// "tickvale-cli import" against the handheld emulator: the same import for
// scripts, its boxes on standard error and its outcome in the exit code.

#include "tests/common/backends.h"
#include "tests/support/handheldrun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

using tv::test::runHandheld;

namespace
{

// exitCode stays -1 when the process did not finish in time, crashed or, at a terminal, could not
// be given one, so a comparison with 0 or 1 fails for these.
struct CliRun {
    int exitCode = -1;
    QString out, err;
};

CliRun runCli(const QStringList& arguments)
{
    QProcess p;
    p.setProgram(tv::test::builtFile(QStringLiteral("tickvale-cli")));
    p.setArguments(arguments);
    // No terminal: without --yes the questions are not answered.
    p.setStandardInputFile(QProcess::nullDevice());
    p.start();
    CliRun r;
    if (!p.waitForFinished(60000))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Runs tickvale-cli with a terminal as its standard input, as a person runs
// it, and types each answer when its question is shown.
CliRun runCliAtTerminal(const QStringList& arguments, const QList<QByteArray>& answers)
{
    CliRun r;
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    // The other end of the pseudo-terminal can be opened only after grantpt() and unlockpt(), so
    // both come before its name is handed to the process.
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        qWarning("no pseudo-terminal");
        return r;
    }
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    QProcess p;
    p.setProgram(tv::test::builtFile(QStringLiteral("tickvale-cli")));
    p.setArguments(arguments);
    p.setStandardInputFile(QString::fromLocal8Bit(::ptsname(master)));
    p.start();
    QByteArray err;
    qsizetype answered = 0;
    QElapsedTimer timer;
    timer.start();
    while (p.state() != QProcess::NotRunning && timer.elapsed() < 60000) {
        // This waits on standard output, while the questions arrive on standard error; the 50 ms
        // limit therefore sets how often the loop looks at the questions and the clock.
        p.waitForReadyRead(50);
        err += p.readAllStandardError();
        // What the terminal echoes is not needed.
        char echo[256];
        // The master end was made non-blocking, so read() gives -1 once nothing is left. A
        // blocking read would stop the loop here before any answer is typed.
        while (::read(master, echo, sizeof echo) > 0) {
        }
        // err grows over the whole run and its prompts are counted afresh, so a prompt split over
        // two reads still counts. With one prompt seen and none answered, 1 > 0 types the first
        // answer; then 1 > 1 holds the next back until the second prompt appears.
        if (err.count("[OK/cancel] ") > answered && answered < answers.size()) {
            const QByteArray& a = answers.at(answered++);
            if (::write(master, a.constData(), size_t(a.size())) != a.size())
                qWarning("could not type the answer");
        }
    }
    if (tv::test::killIfRunning(p))
        p.waitForFinished(10000);
    else if (p.exitStatus() == QProcess::NormalExit)
        r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(err + p.readAllStandardError());
    ::close(master);
    return r;
}

} // namespace

class TestCliImport : public QObject
{
    Q_OBJECT

private slots:
    // Each test, and each data row, starts with a data folder the program has opened once and a
    // handheld that holds exactly one call, the 90 minutes of Site visit. The counts of 0 and 1 in
    // the tests rest on this.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_data = m_dir->path() + QStringLiteral("/data");
        qputenv("TICKVALE_HOME", m_data.toUtf8());
        qputenv("TICKVALE_DEVICE_ROOT", (m_dir->path() + QStringLiteral("/device")).toUtf8());
        QCOMPARE(runCli({"list"}).exitCode, 0);
        QCOMPARE(runHandheld({"init", "--user", "ann"}).exitCode, 0);
        QCOMPARE(runHandheld({"record", "--task", "Site visit", "--date", "2024-03-01", "--start",
                              "13:00", "--stop", "14:30"})
                     .exitCode,
                 0);
    }

    // TICKVALE_STORE is set by the shared-store row alone; left in place it would send the next
    // tests to that database. cleanup() also runs after a failed test.
    void cleanup()
    {
        qunsetenv("TICKVALE_HOME");
        qunsetenv("TICKVALE_DEVICE_ROOT");
        qunsetenv("TICKVALE_STORE");
        m_dir.reset();
    }

    void unansweredQuestionImportsNothing()
    {
        const CliRun r = runCli({"import"});
        QCOMPARE(r.exitCode, 1);
        // Standard input is the null device here, so the question meets the end of input. It has
        // to be the first thing printed, and the run ends before the handheld or the store
        // changes.
        QVERIFY2(r.err.startsWith(QLatin1String(
                     "Please confirm: Are you sure you wish to import from Darezo PC?\n")),
                 qPrintable(r.err));
        QVERIFY(r.err.contains(QLatin1String("give --yes")));
        QCOMPARE(storeTasks(), QStringList());
        QCOMPARE(handheldCalls(), 1);
    }

    // On a shared store the settings, the handheld and the profile's user
    // are still the data folder's; the calls go to the shared store.
    void yesImportsAndClears_data() { tv::test::addBackendRows(); }
    void yesImportsAndClears()
    {
        QFETCH(QString, backend);
        TV_REQUIRE_BACKEND(backend);
        // Set after init() has run its list, so that first run used the data folder and the import
        // below is the first to name the shared store.
        if (backend == tv::test::kPostgres)
            qputenv("TICKVALE_STORE", tv::test::sharedCluster().createDatabase().toUtf8());
        const CliRun r = runCli({"import", "--yes"});
        QCOMPARE(r.exitCode, 0);
        // The boxes go to standard error and leave standard output empty. The list below fixes
        // their order and their exact wording, spelling included, each as its title, a colon and
        // its text.
        QCOMPARE(r.out, QString());
        QCOMPARE(r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 (QStringList{
                     "Please confirm: Are you sure you wish to import from Darezo PC?",
                     "Please Exit Darezo PC Tickvale: Please Exit the Darezo PC Tickvale program "
                     "before clicking OK.",
                     "File Transfer Complete: Tranfer Complete.  Click Ok to Import data into "
                     "desktop database.",
                     "Clear Darezo PC: Import complete. Darezo PC will be cleared for new entries",
                     "Tickvale Transfer Complete: Transfer Complete."}));
        QCOMPARE(storeTasks(), QStringList{"Site visit"});
        QCOMPARE(handheldCalls(), 0);
        // A nightly run with nothing new succeeds and adds nothing.
        QCOMPARE(runCli({"import", "--yes"}).exitCode, 0);
        QCOMPARE(storeTasks(), QStringList{"Site visit"});
    }

    // At a terminal the two questions are asked; Enter answers OK, and the
    // end of input (Ctrl-D) cancels, as for other programs that ask.
    void answersTypedAtTheTerminal_data()
    {
        QTest::addColumn<QList<QByteArray>>("answers");
        QTest::addColumn<bool>("imported");
        // Byte 4 is the terminal's end-of-file character: typed on an empty line it makes the
        // reader see the end of input.
        const QByteArray ctrlD("\x04");
        QTest::newRow("Enter answers OK") << QList<QByteArray>{"\n", "\n"} << true;
        QTest::newRow("ok typed") << QList<QByteArray>{"ok\n", "OK\n"} << true;
        // One answer is enough, since a cancelled first question means the second is not asked.
        QTest::newRow("cancel typed") << QList<QByteArray>{"cancel\n"} << false;
        QTest::newRow("end of input at the first question cancels")
            << QList<QByteArray>{ctrlD} << false;
        QTest::newRow("end of input at the second question cancels")
            << QList<QByteArray>{"\n", ctrlD} << false;
    }
    void answersTypedAtTheTerminal()
    {
        QFETCH(QList<QByteArray>, answers);
        QFETCH(bool, imported);
        const CliRun r = runCliAtTerminal({"import"}, answers);
        QCOMPARE(r.exitCode, imported ? 0 : 1);
        QCOMPARE(r.err.contains(QLatin1String("File Transfer Complete")), imported);
        QCOMPARE(storeTasks(), imported ? QStringList{"Site visit"} : QStringList());
        QCOMPARE(handheldCalls(), imported ? 0 : 1);
    }

    void callLeftOnTheHandheldFailsTheRun()
    {
        QCOMPARE(runHandheld({"record", "--task", "Odd", "--date", "2024-03-01", "--start", "15:00",
                              "--stop", "15:10", "--minutes", "10"})
                     .exitCode,
                 0);
        {
            // The handheld's file is changed directly to put text into the minutes. db and its
            // query live in this block because removeDatabase() needs all objects using the
            // connection to be gone.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "handheld");
            db.setDatabaseName(
                m_dir->path() +
                QStringLiteral("/device/Program Files/Darezo Tickvale/ceevents.cdb"));
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec(
                QStringLiteral("UPDATE events SET TotalMinutes = 'abc' WHERE Task = 'Odd'")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("handheld"));

        const CliRun r = runCli({"import", "--yes"});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QLatin1String("Calls left on Darezo PC: These calls cannot be "
                                              "stored")),
                 qPrintable(r.err));
        // Named with its date in the locale's form, not as the handheld keeps it.
        QVERIFY2(r.err.contains(QLatin1String(" 15:00:00: TotalMinutes")) &&
                     !r.err.contains(QLatin1String("2024-03-01")),
                 qPrintable(r.err));
        QCOMPARE(storeTasks(), QStringList{"Site visit"});
        QCOMPARE(handheldCalls(), 1);
    }

    // A call over midnight comes in as running into the next day, whether the
    // handheld counted it so or as a negative count within one day.
    void callsOverMidnightArePositive()
    {
        // From 23:30 to 00:45 are 75 minutes, and 75 / 60 * 85.75 = 107.1875, stored as 107.19.
        QCOMPARE(runHandheld({"record", "--task", "Late", "--date", "2024-03-01", "--start",
                              "23:30", "--stop", "00:45", "--hourly", "85.75"})
                     .exitCode,
                 0);
        // The same times within one day give 45 - 1410 = -1365 minutes and a charge of -22.75 *
        // 85.75 = -1950.81. Both are turned into the values of the call above.
        QCOMPARE(runHandheld({"record", "--task", "Counted within a day", "--date", "2024-03-01",
                              "--start", "23:30", "--stop", "00:45", "--hourly", "85.75",
                              "--minutes", "-1365", "--charge", "-1950.81"})
                     .exitCode,
                 0);
        // -5 is not what the times give in either way of counting, so it is taken as entered and
        // kept with its charge.
        QCOMPARE(runHandheld({"record", "--task", "Given minutes kept", "--date", "2024-03-01",
                              "--start", "23:30", "--stop", "00:45", "--hourly", "60", "--minutes",
                              "-5", "--charge", "-5"})
                     .exitCode,
                 0);
        QCOMPARE(runCli({"import", "--yes"}).exitCode, 0);
        const CliRun r = runCli({"list", "--all-dates", "--format", "json"});
        QMap<QString, QPair<double, double>> calls;
        for (const QJsonValue& v : QJsonDocument::fromJson(r.out.toUtf8()).array()) {
            const QJsonObject o = v.toObject();
            calls.insert(o.value(QStringLiteral("Task")).toString(),
                         {o.value(QStringLiteral("TotalMinutes")).toDouble(),
                          o.value(QStringLiteral("Charge")).toDouble()});
        }
        // Pairs are compared with ==, without a tolerance, so the charge must come out rounded to
        // two decimals.
        QCOMPARE(calls.value(QStringLiteral("Late")), qMakePair(75.0, 107.19));
        QCOMPARE(calls.value(QStringLiteral("Counted within a day")), qMakePair(75.0, 107.19));
        QCOMPARE(calls.value(QStringLiteral("Given minutes kept")), qMakePair(-5.0, -5.0));
    }

private:
    // Reads through the program itself, so the answer comes from the data folder's store or, while
    // TICKVALE_STORE is set, from the shared one.
    QStringList storeTasks() const
    {
        const CliRun r = runCli({"list", "--all-dates", "--format", "json"});
        QStringList tasks;
        for (const QJsonValue& v : QJsonDocument::fromJson(r.out.toUtf8()).array())
            tasks << v.toObject().value(QStringLiteral("Task")).toString();
        return tasks;
    }

    static int handheldCalls()
    {
        return int(
            QJsonDocument::fromJson(runHandheld({"events", "--json"}).out.toUtf8()).array().size());
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_data;
};

QTEST_GUILESS_MAIN(TestCliImport)
#include "tst_cliimport.moc"
