// tickvale-cli as a Unix tool among others: output that cannot be written is
// an error, --version, and each command's own --help.

#include "tests/cli/clirunner.h"
#include "tests/support/testrun.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// Runs the program with its standard output sent where a shell redirection
// (`> /dev/full`, `>&-`) sends it.
CliRunner::Result runRedirected(const CliRunner& cli, const QStringList& args,
                                const QString& redirection)
{
    // The shell replaces itself with the program through exec, so the exit code and error text
    // collected at the end are the program's own.
    QProcess p;
    p.setProcessEnvironment(cli.environment());
    // After -c and its script, the first argument becomes $0, here the program, and the rest
    // become "$@". The quotes keep an argument with blanks whole. Just the redirection is pasted
    // into the script, because the shell has to parse it as syntax.
    p.start(QStringLiteral("/bin/sh"),
            QStringList{QStringLiteral("-c"),
                        QStringLiteral("exec \"$0\" \"$@\" %1").arg(redirection),
                        CliRunner::program(), QStringLiteral("--data-dir"), cli.dir.path()} +
                args);
    return CliRunner::finish(p);
}

// A store with calls enough to fill more than a stream buffer.
void seed(const CliRunner& cli)
{
    // These take the ids 1 to 3, so a call added later gets 4, the number expected in the messages
    // below. Their day, 2024-03-01, is the one the summary rows ask for.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(cli.run({"add", "--date", "2024-03-01", "--start", "09:00", "--stop", "10:00",
                          "--rate", "60", "--task", QString(200, QLatin1Char('a' + i))})
                     .code,
                 0);
}

} // namespace

// Most checks compare the output as a whole and not for a fragment, so an extra warning on
// standard error or a stray line fails the test too.
class CliUnixTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every program's --help prints its usage on a machine without a display
    // (a server, a build machine, a shell over ssh) and leaves nothing behind:
    // no scratch folder in the temporary folder, none where it was started.
    void everyHelpPrintsWithoutADisplay_data()
    {
        QTest::addColumn<QString>("program");
        for (const char* p : {"Tickvale", "tickvale-cli", "tickvale-handheld", "vorn-container",
                              "tickvale-graph-styles", "tickvale-screenshots"})
            QTest::newRow(p) << QString::fromLatin1(p);
    }
    void everyHelpPrintsWithoutADisplay()
    {
        QFETCH(QString, program);
        const QString path = tv::test::builtFile(program);
        // A build may leave out some of the programs; their rows are then skipped instead of
        // failing.
        if (!QFileInfo(path).isExecutable())
            QSKIP("not built");
        QTemporaryDir scratch;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Without these variables Qt finds no display server. QT_QPA_PLATFORM goes as well, since
        // a test machine may set it to a platform that needs no display, which would hide a
        // program that wants one.
        for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"})
            env.remove(QLatin1String(v));
        // The temporary folder, the home folder and the working directory are all the same empty
        // folder, so one listing at the end catches anything left in any of them.
        env.insert(QStringLiteral("TMPDIR"), scratch.path());
        env.insert(QStringLiteral("HOME"), scratch.path());
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(scratch.path());
        p.start(path, {QStringLiteral("--help")});
        QVERIFY(p.waitForFinished(60000));
        const QByteArray out = p.readAllStandardOutput();
        // The exit code means something just after a normal exit, so a crash is ruled out first.
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0,
                 p.readAllStandardError().constData());
        // The missing first letter lets both "Usage:" and "usage:" match.
        QVERIFY2(out.contains("sage:"), out.constData());
        QCOMPARE(
            QDir(scratch.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList());
    }

    void unwritableOutputFails_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("redirection");
        QTest::addColumn<QString>("message");
        // Opening /dev/full succeeds and writing to it fails for lack of space, so the error shows
        // up at the write or at the flush of a buffer, not at the start.
        const QString full = QStringLiteral("> /dev/full");
        // This starts the program with descriptor 1 closed. The system gives a newly opened file
        // the lowest free number, so a file could take the place of standard output; the look at
        // the store after the run covers that case.
        const QString closed = QStringLiteral(">&-");
        const QString noSpace = QStringLiteral(
            "tickvale-cli: Standard output could not be written: No space left on device.\n");
        const QString badFd = QStringLiteral(
            "tickvale-cli: Standard output could not be written: Bad file descriptor.\n");
        const QStringList list{"list", "--all-dates"};
        QTest::newRow("list, disk full") << list << full << noSpace;
        QTest::newRow("list, output closed") << list << closed << badFd;
        QTest::newRow("list as JSON, disk full")
            << list + QStringList{"--format", "json"} << full << noSpace;
        // No seeded call falls on this day. The error is still expected, so a listing without
        // calls has to write something.
        QTest::newRow("empty list, disk full")
            << QStringList{"list", "--from", "2000-01-01", "--to", "2000-01-01"} << full << noSpace;
        QTest::newRow("summary, disk full")
            << QStringList{"summary", "--from", "2024-03-01", "--to", "2024-03-01"} << full
            << noSpace;
        QTest::newRow("summary as CSV, output closed")
            << QStringList{"summary",    "--from",   "2024-03-01", "--to",
                           "2024-03-01", "--format", "csv"}
            << closed << badFd;
        // Without --yes the purge just counts, so the three calls must still be there afterwards
        // although all are older than 30 days.
        QTest::newRow("purge count, disk full")
            << QStringList{"purge", "--older-than", "30"} << full << noSpace;
        QTest::newRow("help, disk full") << QStringList{"--help"} << full << noSpace;
        QTest::newRow("version, output closed") << QStringList{"--version"} << closed << badFd;
        // The call is stored all the same: the message keeps its id.
        QTest::newRow("add, disk full")
            << QStringList{"add", "--rate", "60", "--charge", "1"} << full
            << "tickvale-cli: The call was stored with the id 4, but standard output could not be "
               "written: No space left on device.\n";
        // The id in the message lets a script that lost the output find the call, and not add it a
        // second time.
        QTest::newRow("add, output closed")
            << QStringList{"add", "--rate", "60", "--charge", "1"} << closed
            << "tickvale-cli: The call was stored with the id 4, but standard output could not be "
               "written: Bad file descriptor.\n";
    }

    void unwritableOutputFails()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, redirection);
        QFETCH(QString, message);
        CliRunner cli;
        seed(cli);
        const auto r = runRedirected(cli, args, redirection);
        QCOMPARE(r.code, 1);
        // Compared as a whole, so the message must appear once and with nothing around it.
        QCOMPARE(QString::fromUtf8(r.err), message);
        // The store is sound and holds what it held, and the call added.
        const auto list = cli.run({"list", "--all-dates", "--format", "json"});
        QCOMPARE(list.code, 0);
        // The key occurs once per call in the JSON, so counting it counts the calls: the 3 seeded
        // ones, and a fourth after add, whose failed output does not undo the insert.
        QCOMPARE(list.out.count("\"UniqueID\""), args.first() == QLatin1String("add") ? 4 : 3);
    }

    void versionOfEachProgram_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("args");
        QTest::newRow("tickvale-cli") << "tickvale-cli" << QStringList{"--version"};
        // The version is printed in place of running the command, so list must not create a store
        // here either.
        QTest::newRow("tickvale-cli, with a command")
            << "tickvale-cli" << QStringList{"list", "--version"};
        QTest::newRow("tickvale-handheld") << "tickvale-handheld" << QStringList{"--version"};
    }

    void versionOfEachProgram()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, args);
        CliRunner cli;
        QProcess p;
        p.setProcessEnvironment(cli.environment());
        p.start(tv::test::builtFile(program), args);
        const auto r = CliRunner::finish(p);
        QCOMPARE(r.code, 0);
        // The sum is wrapped in QByteArray to give both sides of the comparison the same type,
        // even where Qt's string builder makes + return another one.
        QCOMPARE(r.out, QByteArray(program.toUtf8() + ' ' + TICKVALE_VERSION + '\n'));
        QCOMPARE(r.err, QByteArray());
        // Nothing was made: the version needs no data folder.
        QCOMPARE(QDir(cli.dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
    }

    // Each command's help lists its own options and no other command's.
    void helpOfOneCommand_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("usage");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("notOptions");
        // Shared by add and update, which describe a call with the same options; update needs --id
        // on top, and add must not list it.
        const QStringList call{"--user",  "--task",        "--requester",   "--date",
                               "--start", "--stop",        "--minutes",     "--notes",
                               "--rate",  "--user-field1", "--user-field2", "--charge"};
        // The options that choose calls, shared by list and report. The summary row spells out its
        // own because --all-dates must not appear there.
        const QStringList criteria{"--from", "--to", "--user", "--all-dates"};
        QTest::newRow("add") << QStringList{"add", "--help"} << "add [OPTIONS]" << call
                             << QStringList{"--id", "--older-than", "--format", "--pdf"};
        QTest::newRow("update") << QStringList{"update", "--help"} << "update --id N [OPTIONS]"
                                << call + QStringList{"--id"}
                                << QStringList{"--older-than", "--all-dates"};
        QTest::newRow("delete") << QStringList{"delete", "--help"} << "delete --id N"
                                << QStringList{"--id"} << QStringList{"--task", "--from"};
        QTest::newRow("list") << QStringList{"list", "--help"} << "list [OPTIONS]"
                              << criteria + QStringList{"--format"}
                              << QStringList{"--task", "--pdf", "--yes", "--by"};
        QTest::newRow("purge") << QStringList{"purge", "--help"}
                               << "purge --older-than DAYS [--yes]"
                               << QStringList{"--older-than", "--yes"}
                               << QStringList{"--from", "--task", "--format"};
        QTest::newRow("report") << QStringList{"report", "--help"} << "report --pdf FILE [OPTIONS]"
                                << criteria + QStringList{"--task",   "--reqby", "--field1",
                                                          "--field2", "--title", "--pdf"}
                                << QStringList{"--format", "--yes", "--older-than"};
        QTest::newRow("summary") << QStringList{"summary", "--help"} << "summary [OPTIONS]"
                                 << QStringList{"--by", "--user", "--from", "--to", "--format"}
                                 << QStringList{"--all-dates", "--task", "--pdf"};
        QTest::newRow("import") << QStringList{"import", "--help"} << "import [--yes]"
                                << QStringList{"--yes"} << QStringList{"--from", "--task"};
        QTest::newRow("copy-store")
            << QStringList{"copy-store", "--help"} << "copy-store --from FOLDER|URL --to FOLDER|URL"
            << QStringList{"--from", "--to", "--new-keys"} << QStringList{"--user", "--all-dates"};
        // Help comes before the values are checked: "someday" is no date, yet the command must end
        // with 0 and print the help of list.
        QTest::newRow("help first, options given")
            << QStringList{"-h", "list", "--from", "someday"} << "list [OPTIONS]" << criteria
            << QStringList{"--older-than"};
    }

    void helpOfOneCommand()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, usage);
        QFETCH(QStringList, options);
        QFETCH(QStringList, notOptions);
        CliRunner cli;
        const auto r = cli.run(args);
        QCOMPARE(r.code, 0);
        QCOMPARE(r.err, QByteArray());
        const QString help = QString::fromUtf8(r.out);
        // The usage may take two lines.
        QCOMPARE(
            help.section(QStringLiteral("\n\n"), 0, 0).simplified(),
            QStringLiteral("Usage: tickvale-cli [--data-dir DIR] [--store URL] %1").arg(usage));
        // An option's line: two blanks, its name, then its value or description.
        const auto listed = [&](const QString& option) {
            // The name has to follow a line's start and two blanks and end at a blank or line
            // break. So "--user" is not found in the line of "--user-field1", and an option
            // mentioned inside a description does not count as listed.
            return help.contains(QRegularExpression(
                QStringLiteral("(^|\\n)  %1( |\\n)").arg(QRegularExpression::escape(option))));
        };
        // These four belong to every command's help. The line for --help may begin with -h, which
        // the pattern does not match, so that form is accepted separately.
        for (const QString& o :
             options + QStringList{"--data-dir", "--store", "--help", "--version"})
            QVERIFY2(listed(o) || (o == QLatin1String("--help") && help.contains("-h, --help")),
                     qPrintable(o));
        for (const QString& o : notOptions)
            QVERIFY2(!listed(o), qPrintable(o));
        // Nothing is longer than a terminal's 80 columns.
        for (const QString& line : help.split(QLatin1Char('\n')))
            QVERIFY2(line.size() <= 80, qPrintable(line));
    }

    // Asking for help does not excuse a wrong command name: the code is that of bad input, and
    // standard output stays empty so that a script reading it gets no text.
    void helpOfAnUnknownCommandIsRefused()
    {
        CliRunner cli;
        const auto r = cli.run({"vacuum", "--help"});
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains("Unknown command 'vacuum'."), r.err.constData());
        QCOMPARE(r.out, QByteArray());
    }
};

// The test program itself runs without a display as well; the programs it starts are separate
// processes with the environment set for them above.
QTEST_GUILESS_MAIN(CliUnixTest)
#include "tst_cliunix.moc"
