/*
 * Drives the built tickvale-cli as a child process and checks what a caller sees: exit code,
 * standard output, standard error and what the store holds afterwards. Each test makes its own
 * CliRunner and so works in a new temporary folder; tests with a backend column repeat the same
 * steps on each kind of store. Listings are read back with parseCsv, where row 0 is the header, so
 * a size of 1 means no calls, or with Qt's JSON parser. Some tests also open the store directly,
 * to plant values or count rows without going through the program. Exit code 2 is expected for
 * input the program refuses and 1 for a store that cannot be used.
 */
#include "store/connection.h"
#include "store/dialect.h"
#include "store/schema.h"
#include "store/storecommand.h"
#include "tests/cli/clirunner.h"
#include "tests/common/hostiletext.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QTest>

namespace
{

// Reads RFC 4180 text: quoted fields may hold commas, CRLF and doubled quotes.
QList<QStringList> parseCsv(const QByteArray& bytes)
{
    // Decoded before it is split, so the loop steps over characters and a letter of several bytes
    // is never cut.
    const QString text = QString::fromUtf8(bytes);
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // Inside quotes, two quotes stand for one. For "a""b" the second quote sees the
                // third behind it, adds one quote and skips it; the last one has no partner and
                // ends the quoted part, which leaves a"b.
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            row << field;
            field.clear();
        } else if (c == QLatin1Char('\r') && i + 1 < text.size() &&
                   text.at(i + 1) == QLatin1Char('\n')) {
            // Only CR and LF together, outside quotes, end a row. A lone CR or LF falls through to
            // the last branch and stays in the field.
            row << field;
            rows << row;
            row.clear();
            field.clear();
            ++i;
        } else {
            field += c;
        }
    }
    // A last line without its CRLF is not returned, so output that was cut short shows up as a
    // missing row. Empty output gives no rows at all, not even a header.
    return rows;
}

// The order of the columns in a CSV listing. The tests pick cells by these positions: 0 id, 1
// user, 3 date, 4 start, 5 stop, 6 minutes, 7 notes, 11 rate and 12 charge.
const QStringList kHeader{"UniqueID", "UserID",       "Task",  "DateComplete", "TimeStart",
                          "TimeStop", "TotalMinutes", "Notes", "UserField1",   "UserField2",
                          "ReqBy",    "Hourly",       "Charge"};

// Arguments of an add at 60 an hour, so the charge equals the minutes: 10:00 to 10:07 costs 7.
// Starts later than 11:00 need a stop of their own, or the call would run to the next day.
QStringList call(const QString& user, const QString& date, const QString& start,
                 const QString& stop = QStringLiteral("11:00"))
{
    return {"add", "--user", user, "--date", date, "--start",
            start, "--stop", stop, "--rate", "60"};
}

} // namespace

// Keeps no fields and has no init or cleanup, so the tests share no state through it and can run
// alone or in another order.
class CliTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The message only has to occur somewhere in standard error. An empty message matches whatever
    // was said, so the rows that expect success check the exit code alone.
    void exitCodes_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("help") << QStringList{"--help"} << 0 << "";
        QTest::newRow("no command") << QStringList{} << 2 << "No command given.";
        QTest::newRow("unknown command")
            << QStringList{"vacuum"} << 2 << "Unknown command 'vacuum'.";
        QTest::newRow("unknown option")
            << QStringList{"list", "--colour"} << 2 << "Unknown option 'colour'.";
        QTest::newRow("option of another command")
            << QStringList{"list", "--task", "x"} << 2 << "Option --task does not apply to list.";
        QTest::newRow("update needs an id") << QStringList{"update"} << 2 << "update needs --id N.";
        QTest::newRow("key not a whole number")
            << QStringList{"delete", "--id", "abc"} << 2
            << "Data error The option --id holds \"abc\", which is not a whole number.";
        QTest::newRow("key of no call")
            << QStringList{"delete", "--id", "999"} << 2 << "Data error No call has the id 999.";
        QTest::newRow("update of no call") << QStringList{"update", "--id", "999", "--notes", "x"}
                                           << 2 << "Data error No call has the id 999.";
        QTest::newRow("empty Hourly as on Insert")
            << QStringList{"add", "--start", "10:00", "--stop", "10:30"} << 2
            << "Data error The option --rate is empty. Type the hourly rate as a number, such as "
               "37.5.";
        QTest::newRow("bad date as on Insert")
            << QStringList{"add", "--date", "13-45-2024", "--rate", "60"} << 2
            << "tickvale-cli: --date \"13-45-2024\" is not a date";
        QTest::newRow("bad start time") << QStringList{"add", "--start", "soon", "--rate", "60"}
                                        << 2 << "Data error The option --start holds \"soon\"";
        // Seconds are dropped before the minutes are counted: 10:00:05 and 10:00:50 both lie in
        // minute 10:00, which gives 0 minutes and no error.
        QTest::newRow("a call within one minute costs nothing")
            << QStringList{"add", "--start", "10:00:05", "--stop", "10:00:50", "--rate", "60"} << 0
            << "";
        QTest::newRow("a charge that is no number names its option")
            << QStringList{"add", "--rate", "60", "--charge", "abc"} << 2
            << "Data error The option --charge holds \"abc\", which is not a number. Type the "
               "charge as a number, such as 22.50.";
        // One character above the limit of 255, the shortest text that has to be refused.
        QTest::newRow("too long a task")
            << QStringList{"add", "--rate", "60", "--charge", "1", "--task", QString(256, 'a')} << 2
            << "Data error The option --task holds 256 characters, more than the 255 it takes.";
        QTest::newRow("bad criteria date") << QStringList{"list", "--from", "someday"} << 2
                                           << "tickvale-cli: --from \"someday\" is not a date";
        QTest::newRow("unknown format")
            << QStringList{"list", "--format", "xml"} << 2 << "Unknown format 'xml'";
        QTest::newRow("good add") << QStringList{"add", "--rate", "60", "--charge", "0"} << 0 << "";
    }
    void exitCodes()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, message);
        CliRunner cli;
        const auto r = cli.run(args);
        QCOMPARE(r.code, code);
        QVERIFY2(QString::fromUtf8(r.err).contains(message), r.err.constData());
        // A refused command writes nothing to standard output, so a script reading it cannot take
        // half a listing for a result.
        if (code != 0)
            QVERIFY(r.out.isEmpty());
        // A refused add must also leave the store without a call. All dates are listed, because a
        // call stored under a wrong date would not show in the default listing of today.
        if (args.value(0) == QLatin1String("add") && code != 0) {
            const auto list = cli.run({"list", "--all-dates"});
            QCOMPARE(parseCsv(list.out).size(), 1); // the header only: nothing written
        }
    }

    // Two stores that cannot be used: a file that is no database, and a data folder that cannot be
    // made. The command line itself is right in both, so the code is 1 and not 2.
    void storeFailuresExitWithOne()
    {
        CliRunner cli;
        QFile f(QDir(cli.dir.path()).filePath(tv::store::kDesktopStoreFile));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("this is not a database, just text that is long enough to be read as a header");
        f.close();
        const auto r = cli.run({"list"});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.startsWith("Data error "), r.err.constData());

        CliRunner blocked;
        // A folder below a plain file cannot be made by any user. A folder without write
        // permission would not serve as well, since root may write there.
        const QString file = QDir(blocked.dir.path()).filePath("plain-file");
        QFile plain(file);
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        // The runner's own --data-dir is left out by passing false, so that the only folder named
        // is the one that cannot be made.
        QCOMPARE(blocked.run({"--data-dir", file + "/inside", "list"}, false).code, 1);
    }

    void firstRunCreatesTheStore()
    {
        CliRunner cli;
        // Neither "new" nor "folder" exists yet, so the program has to make both levels.
        const QString folder = QDir(cli.dir.path()).filePath("new/folder");
        const auto r =
            cli.run({"--data-dir", folder, "add", "--rate", "60", "--charge", "1"}, false);
        QCOMPARE(r.code, 0);
        for (const QString& name : {tv::store::kDesktopStoreFile, tv::store::kOutgoingFile,
                                    tv::store::kEventsTemplateFile, tv::store::kDefaultsFile})
            QVERIFY2(QFile::exists(QDir(folder).filePath(name)), qPrintable(name));
        // The new call carries the profile's user, the login name.
        const auto list = cli.run({"--data-dir", folder, "list", "--format", "json"}, false);
        // Neither add nor list names a date, so both go by today and the new call is found.
        const QJsonArray calls = QJsonDocument::fromJson(list.out).array();
        QCOMPARE(calls.size(), 1);
        // CliRunner sets USER to "tester" in the program's environment, so this does not depend on
        // who runs the tests.
        QCOMPARE(calls[0].toObject()["UserID"].toString(), QStringLiteral("tester"));
        // On success add prints the new id and nothing else; later tests use that output directly
        // as the value of --id.
        QCOMPARE(calls[0].toObject()["UniqueID"].toInt(),
                 QString::fromUtf8(r.out).trimmed().toInt());
    }

    // The profile is the data folder's own, beside a shared store too: add
    // without --user and summary take its user; the shared store's profile
    // row, made by whoever came first, is nobody's.
    void profileIsTheDataFolders_data() { tv::test::addBackendRows(); }
    void profileIsTheDataFolders()
    {
        QFETCH(QString, backend);
        // Stands before the CliRunner, whose constructor asks the shared cluster for a new
        // database when the backend is PostgreSQL.
        TV_REQUIRE_BACKEND(backend);
        CliRunner cli(backend);
        QCOMPARE(cli.run({"list"}).code, 0); // makes the folder's files and the store
        // Taken from the data folder and not from location(), which names the shared store when
        // there is one. With a store file the two are the same file.
        const QString own = QDir(cli.dir.path()).filePath(tv::store::kDesktopStoreFile);
        tv::store::runStoreCommand(own, QStringLiteral("update UserID set UserID = ?"),
                                   {QStringLiteral("ann")});
        // A different name in the shared store's profile row tells the two sources apart: a
        // program that read the wrong profile would store the call under "lead" instead of "ann".
        if (backend == tv::test::kPostgres)
            tv::store::runStoreCommand(cli.location(),
                                       QStringLiteral("update UserID set UserID = ?"),
                                       {QStringLiteral("lead")});
        QCOMPARE(cli.run({"add", "--date", "2024-03-15", "--start", "10:00", "--stop", "10:30",
                          "--rate", "60", "--user-field1", "T-1"})
                     .code,
                 0);
        const QJsonArray calls =
            QJsonDocument::fromJson(cli.run({"list", "--all-dates", "--format", "json"}).out)
                .array();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].toObject()["UserID"].toString(), QStringLiteral("ann"));
        const auto summary =
            cli.run({"summary", "--from", "2024-03-15", "--to", "2024-03-15", "--by", "field1"});
        // The summary is given no --user either, so the name in its output has to come from the
        // data folder's profile as well.
        QCOMPARE(summary.code, 0);
        QVERIFY2(summary.out.contains("ann, ") && summary.out.contains("T-1"),
                 summary.out.constData());
    }

    // Eight desktops' first commands at once against a store nobody has
    // used: each add works, the store is made once with one profile row
    // (and, on a server, one schema-version row). On a server the eight are
    // lined up first: each has found the store empty and waits at the lock
    // of whoever makes it, so all race to make it.
    void firstRunsAtOnceMakeTheStoreOnce_data() { tv::test::addBackendRows(); }
    void firstRunsAtOnceMakeTheStoreOnce()
    {
        QFETCH(QString, backend);
        TV_REQUIRE_BACKEND(backend);
        CliRunner cli(backend);
        constexpr int kDesktops = 8;
        const QString database =
            cli.store.section(QLatin1Char('/'), 3).section(QLatin1Char('?'), 0, 0);
        const auto psql = [&](const QString& sql) {
            return tv::test::sharedCluster().psql(database, sql);
        };
        // Counts the sessions still waiting for the schema lock. The holder is left out by "not
        // granted". For a lock taken with one number, PostgreSQL shows the low 32 bits of the key
        // in objid, so the comparison works for a key that fits in them.
        const QString waiting =
            QStringLiteral("select count(*) from pg_locks where locktype = 'advisory' "
                           "and objid = %1 and not granted")
                .arg(tv::store::kSchemaLockKey);
        QProcess holder; // holds the lock until the eight wait at it
        if (backend == tv::test::kPostgres) {
            holder.setProcessChannelMode(QProcess::MergedChannels);
            // An advisory lock belongs to the session that took it, so this psql has to stay open.
            // A single call of the psql helper would end and give the lock back at once.
            holder.start(QDir(tv::test::PgCluster::binDir()).filePath("psql"),
                         {"-X", "-q", "-A", "-t", "-h", tv::test::sharedCluster().socketDir(), "-U",
                          "postgres", "-d", database});
            QVERIFY(holder.waitForStarted());
            holder.write(QStringLiteral("select pg_advisory_lock(%1);\n")
                             .arg(tv::store::kSchemaLockKey)
                             .toUtf8());
            // The select returns one row, printed as a line once the lock is granted. Starting the
            // desktops before that line could let one of them get the lock first.
            QVERIFY(QTest::qWaitFor([&] { return holder.canReadLine(); }, 60000));
        }
        // Held by pointer because a QProcess can be neither copied nor moved. If a check below
        // fails and the test returns early, the destructors kill the programs that still run.
        std::vector<std::unique_ptr<QProcess>> desktops;
        for (int i = 0; i < kDesktops; ++i) {
            desktops.push_back(std::make_unique<QProcess>());
            // Only started here and not waited for, so that all eight are under way before the
            // first one is finished. The number in the notes tells their calls apart later.
            cli.start(*desktops.back(), {"add", "--start", "10:00", "--stop", "10:30", "--rate",
                                         "60", "--notes", QString::number(i)});
        }
        if (backend == tv::test::kPostgres) {
            // The lock is given back only when all eight wait at it. Released earlier, the first
            // desktop could make the store before the others had looked, and there would be no
            // race to test.
            QVERIFY2(QTest::qWaitFor([&] { return psql(waiting).toInt() == kDesktops; }, 600000),
                     qPrintable(psql(waiting)));
            // Gives the lock back and ends psql, after which the waiting desktops get it one after
            // another.
            holder.write("select pg_advisory_unlock_all();\n\\q\n");
            QVERIFY(holder.waitForFinished(60000));
        }
        // Every desktop has to succeed. Finding the store already made by another one is no reason
        // to fail.
        for (auto& p : desktops) {
            const CliRunner::Result r = CliRunner::finish(*p);
            QVERIFY2(r.code == 0, r.err.constData());
        }
        tv::store::ScopedConnection conn(cli.location(), tv::store::ScopedConnection::ReadOnly);
        QSqlQuery q(conn.db());
        // Gives -1 when the query fails or returns no row, so that a failure cannot pass for a
        // count of 0.
        const auto count = [&](const QString& sql) {
            return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
        };
        // Each desktop wrote its own number, so eight different notes mean that no call was lost
        // when the store was made.
        QCOMPARE(count("select count(distinct Notes) from events"), kDesktops);
        QCOMPARE(count("select count(*) from UserID"), 1);
        if (backend == tv::test::kPostgres) {
            QCOMPARE(count("select count(*) from tv_schema_version"), 1);
            // The complete list of tables is compared, so a table left over from a second attempt
            // to make the store would show too. The names are in lower case because PostgreSQL
            // folds unquoted names.
            QCOMPARE(psql("select string_agg(tablename, ',' order by tablename) from pg_tables "
                          "where schemaname = 'public'"),
                     QStringLiteral("events,quicknotes,requester,taskid,tv_copied,tv_imported,"
                                    "tv_imports,tv_schema_version,tv_written,userid"));
        } else {
            // No file half made or left beside the store.
            QCOMPARE(QDir(cli.dir.path()).entryList({"*.new*"}, QDir::Files), QStringList());
        }
    }

    void addComputesMinutesAndChargeAsTheWindow_data()
    {
        tv::test::addBackendColumn();
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<double>("charge");
        for (const QString& b : tv::test::backends()) {
            // The seconds of 10:00:59 are dropped, which leaves 7 minutes and not 6; 7 / 60 * 25 =
            // 2.9167, stored as 2.92.
            tv::test::newRow(b, "7 minutes at 25")
                << QStringList{"--start", "10:00:59", "--stop", "10:07", "--rate", "25"} << 7
                << 2.92;
            // Three seconds apart, but from minute 9:59 to minute 10:00, so 1 minute is charged:
            // 30 / 60 = 0.5.
            tv::test::newRow(b, "minute boundaries, not elapsed")
                << QStringList{"--start", "09:59:58", "--stop", "10:00:01", "--rate", "30"} << 1
                << 0.5;
            tv::test::newRow(b, "within one minute: 0 minutes at no charge")
                << QStringList{"--start", "10:00:05", "--stop", "10:00:50", "--rate", "60"} << 0
                << 0.0;
            tv::test::newRow(b, "a rate of 0 costs nothing")
                << QStringList{"--start", "10:00", "--stop", "10:30", "--rate", "0"} << 30 << 0.0;
            tv::test::newRow(b, "past midnight at 60")
                << QStringList{"--start", "23:50:00", "--stop", "00:05:00", "--rate", "60"} << 15
                << 15.0;
            // 30 minutes up to midnight and 45 after it make 75; 75 / 60 * 85.75 = 107.1875,
            // rounded to 107.19.
            tv::test::newRow(b, "stop before start is the next day")
                << QStringList{"--start", "23:30", "--stop", "00:45", "--rate", "85.75"} << 75
                << 107.19;
            // The times would give 60 minutes and a charge of 60, and the 45 given minutes a
            // charge of 45. Neither given value is worked out anew.
            tv::test::newRow(b, "given minutes and charge are kept")
                << QStringList{"--start", "10:00",     "--stop", "11:00",    "--rate",
                               "60",      "--minutes", "45",     "--charge", "10"}
                << 45 << 10.0;
            // The minutes given count for the charge, not the hour between the times. Their sign
            // is kept: -15 / 60 * 60 = -15.
            tv::test::newRow(b, "given minutes give the charge")
                << QStringList{"--start", "10:00", "--stop",    "11:00",
                               "--rate",  "60",    "--minutes", "-15"}
                << -15 << -15.0;
        }
    }
    void addComputesMinutesAndChargeAsTheWindow()
    {
        QFETCH(QString, backend);
        TV_REQUIRE_BACKEND(backend);
        QFETCH(QStringList, args);
        QFETCH(int, minutes);
        QFETCH(double, charge);
        CliRunner cli(backend);
        QCOMPARE(cli.run(QStringList{"add", "--date", "2024-03-15"} + args).code, 0);
        const auto rows =
            parseCsv(cli.run({"list", "--from", "2024-03-15", "--to", "2024-03-15"}).out);
        // The header and the one call; the cells below are read from row 1.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[1][6].toInt(), minutes);
        QCOMPARE(rows[1][12].toDouble(), charge);
    }

    void fields7And8CrossOnAddAndUpdate_data() { tv::test::addBackendRows(); }
    void fields7And8CrossOnAddAndUpdate()
    {
        QFETCH(QString, backend);
        TV_REQUIRE_BACKEND(backend);
        CliRunner cli(backend);
        const auto add = cli.run({"add", "--rate", "60", "--charge", "1", "--user-field1", "first",
                                  "--user-field2", "second", "--date", "2024-03-15"});
        QCOMPARE(add.code, 0);
        const QString id = QString::fromUtf8(add.out).trimmed();
        auto rows = parseCsv(cli.run({"list", "--all-dates"}).out);
        // Two columns from position 8. The header is checked first, so that the values below are
        // known to stand under the right names.
        QCOMPARE(rows[0].mid(8, 2), (QStringList{"UserField1", "UserField2"}));
        QCOMPARE(rows[1].mid(8, 2), (QStringList{"first", "second"}));
        // Only the second field is given. An update that mixed up the two would overwrite "first"
        // or leave "second" standing.
        QCOMPARE(cli.run({"update", "--id", id, "--user-field2", "two"}).code, 0);
        rows = parseCsv(cli.run({"list", "--all-dates"}).out);
        QCOMPARE(rows[1].mid(8, 2), (QStringList{"first", "two"}));
    }

    void updateKeepsWhatIsNotGiven_data() { tv::test::addBackendRows(); }
    void updateKeepsWhatIsNotGiven()
    {
        QFETCH(QString, backend);
        TV_REQUIRE_BACKEND(backend);
        CliRunner cli(backend);
        const QString id =
            QString::fromUtf8(cli.run({"add", "--user", "ann", "--task", "Mail", "--requester",
                                       "Bob", "--date", "2024-03-15", "--start", "10:00", "--stop",
                                       "10:07", "--rate", "25", "--notes", "first"})
                                  .out)
                .trimmed();
        auto before = parseCsv(cli.run({"list", "--all-dates"}).out)[1];
        // 7 minutes at 25 an hour. The value is checked here so that the comparison after the next
        // update starts from a known charge.
        QCOMPARE(before[12], QStringLiteral("2.92"));

        QCOMPARE(cli.run({"update", "--id", id, "--notes", "second"}).code, 0);
        auto after = parseCsv(cli.run({"list", "--all-dates"}).out)[1];
        // Only the changed cell is edited in the old row and then the whole rows are compared, so
        // a change to any other column fails the test, the charge included.
        before[7] = QStringLiteral("second");
        QCOMPARE(after, before);

        // New stop time: minutes and charge follow it.
        QCOMPARE(cli.run({"update", "--id", id, "--stop", "10:30"}).code, 0);
        after = parseCsv(cli.run({"list", "--all-dates"}).out)[1];
        QCOMPARE(after[5], QStringLiteral("10:30:00"));
        QCOMPARE(after[6], QStringLiteral("30"));
        // 30 / 60 * 25 = 12.50. A listing writes no trailing zeros, so it reads 12.5.
        QCOMPARE(after[12], QStringLiteral("12.5"));

        // A new start after the stop: the call runs over midnight.
        QCOMPARE(cli.run({"update", "--id", id, "--start", "23:30", "--stop", "00:45", "--rate",
                          "85.75"})
                     .code,
                 0);
        after = parseCsv(cli.run({"list", "--all-dates"}).out)[1];
        QCOMPARE(after[6], QStringLiteral("75"));
        QCOMPARE(after[12], QStringLiteral("107.19"));
        // Brings the call back to 30 minutes and a charge of 12.5, so that the charge of 0 in the
        // next step can only come from the new rate.
        QCOMPARE(
            cli.run({"update", "--id", id, "--start", "10:00", "--stop", "10:30", "--rate", "25"})
                .code,
            0);
        after = parseCsv(cli.run({"list", "--all-dates"}).out)[1];

        // A rate of 0 costs nothing, as in the window.
        QCOMPARE(cli.run({"update", "--id", id, "--rate", "0"}).code, 0);
        after = parseCsv(cli.run({"list", "--all-dates"}).out)[1];
        QCOMPARE(after[11], QStringLiteral("0"));
        QCOMPARE(after[12], QStringLiteral("0"));

        // A value that does not read changes nothing.
        const auto bad = cli.run({"update", "--id", id, "--date", "never", "--notes", "third"});
        // The notes in that command were fine, but the date was not. The row has to equal the last
        // one read, so the good value may not be written on its own.
        QCOMPARE(bad.code, 2);
        QCOMPARE(parseCsv(cli.run({"list", "--all-dates"}).out)[1], after);
    }

    void deleteRemovesTheCall_data() { tv::test::addBackendRows(); }
    void deleteRemovesTheCall()
    {
        QFETCH(QString, backend);
        TV_REQUIRE_BACKEND(backend);
        CliRunner cli(backend);
        // The two calls differ only in their user, so a delete that went by anything other than
        // the id could remove both or the wrong one.
        const QString a =
            QString::fromUtf8(cli.run(call("a", "2024-03-15", "10:00")).out).trimmed();
        const QString b =
            QString::fromUtf8(cli.run(call("b", "2024-03-15", "10:00")).out).trimmed();
        QCOMPARE(cli.run({"delete", "--id", a}).code, 0);
        const auto rows = parseCsv(cli.run({"list", "--all-dates"}).out);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[1][0], b);
    }

    void listSelectsAndOrders_data() { tv::test::addBackendRows(); }
    void listSelectsAndOrders()
    {
        QFETCH(QString, backend);
        TV_REQUIRE_BACKEND(backend);
        CliRunner cli(backend);
        // The numbers at the line ends are the ids: a new store counts from 1 in the order of
        // adding. The expected strings below are lists of these ids.
        QCOMPARE(cli.run(call("zoe", "2024-03-15", "09:00")).code, 0);    // 1
        QCOMPARE(cli.run(call("Müller", "2024-03-15", "10:30")).code, 0); // 2
        QCOMPARE(cli.run(call("müller", "2024-03-14", "08:00")).code, 0); // 3
        QCOMPARE(cli.run(call("Müller", "2024-03-15", "10:00")).code, 0); // 4
        QCOMPARE(cli.run(call("adam", "2024-03-16", "10:00")).code, 0);   // 5
        // Returns the ids of a listing in their order, with the header skipped. It looks at the
        // output alone and not at the exit code, so a refused command also gives an empty string.
        const auto ids = [&](const QStringList& args) {
            QStringList out;
            const auto rows = parseCsv(cli.run(QStringList{"list"} + args).out);
            for (int i = 1; i < rows.size(); ++i)
                out << rows[i][0];
            return out.join(QLatin1Char(' '));
        };
        // Users as people read them, letter case ignored; then date and start.
        QCOMPARE(ids({"--all-dates"}), QStringLiteral("5 3 4 2 1"));
        QCOMPARE(ids({"--from", "03-15-2024", "--to", "03-15-2024"}), QStringLiteral("4 2 1"));
        // The name is typed in capitals with an umlaut, because SQLite's own case folding covers
        // ASCII letters only and would not match Ü with ü.
        QCOMPARE(ids({"--from", "2024-03-14", "--to", "2024-03-15", "--user", "MÜLLER"}),
                 QStringLiteral("3 4 2"));
        // A range that runs backwards is refused with nothing on standard output, so no id comes
        // back.
        QCOMPARE(ids({"--from", "2024-03-16", "--to", "2024-03-14"}), QString());
        QCOMPARE(ids({"--all-dates", "--user", "ADAM"}), QStringLiteral("5"));
        // Without dates the window's defaults apply: today only.
        QCOMPARE(ids({}), QString());
    }

    void csvAndJsonShapes_data() { tv::test::addBackendRows(); }
    void csvAndJsonShapes()
    {
        QFETCH(QString, backend);
        TV_REQUIRE_BACKEND(backend);
        CliRunner cli(backend);
        QCOMPARE(cli.run(call("ann", "2024-03-15", "10:00", "10:07")).code, 0);
        const auto csv = cli.run({"list", "--all-dates"});
        // Compared as raw bytes, since parseCsv would not show a missing CRLF at the end of the
        // output for what it is.
        QVERIFY(csv.out.startsWith(kHeader.join(QLatin1Char(',')).toUtf8() + "\r\n"));
        QVERIFY(csv.out.endsWith("\r\n"));
        QCOMPARE(parseCsv(csv.out)[1], (QStringList{"1", "ann", "", "2024-03-15", "10:00:00",
                                                    "10:07:00", "7", "", "", "", "", "60", "7"}));
        const auto json = cli.run({"list", "--all-dates", "--format", "json"});
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(json.out, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        const QJsonObject o = doc.array().at(0).toObject();
        // A shared store names the login that last wrote each call.
        QCOMPARE(o.keys().size(), backend == tv::test::kPostgres ? 14 : 13);
        if (backend == tv::test::kPostgres)
            QCOMPARE(o["WrittenBy"].toString(), QStringLiteral("postgres"));
        QCOMPARE(o["UniqueID"].toInteger(), 1);
        QCOMPARE(o["TotalMinutes"].toInteger(), 7);
        QCOMPARE(o["Hourly"].toDouble(), 60.0);
        QCOMPARE(o["DateComplete"].toString(), QStringLiteral("2024-03-15"));
        // The keys come in column order.
        QVERIFY(json.out.indexOf("\"UniqueID\"") < json.out.indexOf("\"UserID\""));
        QVERIFY(json.out.indexOf("\"ReqBy\"") < json.out.indexOf("\"Hourly\""));
        const auto empty =
            cli.run({"list", "--from", "2020-01-01", "--to", "2020-01-01", "--format", "json"});
        QCOMPARE(QJsonDocument::fromJson(empty.out).array().size(), 0);
    }

    // A stored real comes out as the shortest digits that read back as it,
    // never in exponent form, in JSON as in CSV.
    void storedRealsListedInTheirShortestDigits_data()
    {
        QTest::addColumn<double>("charge");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("cents") << 45.83 << QByteArray("45.83");
        QTest::newRow("whole real without a point") << 55.0 << QByteArray("55");
        // The sum is not the same double as 0.3, and it takes 17 digits to read back as itself.
        // Fewer digits would give another number.
        QTest::newRow("sum binary cannot hold") << 0.1 + 0.2 << QByteArray("0.30000000000000004");
        QTest::newRow("negative") << -12.5 << QByteArray("-12.5");
        // The values here and in the next row are ones that common number formatting would print
        // as 1e-07 and 1e+21.
        QTest::newRow("tiny without exponent") << 1e-7 << QByteArray("0.0000001");
        QTest::newRow("huge without exponent") << 1e21 << QByteArray("1000000000000000000000");
    }
    void storedRealsListedInTheirShortestDigits()
    {
        QFETCH(double, charge);
        QFETCH(QByteArray, text);
        CliRunner cli;
        QCOMPARE(cli.run(call("ann", "2024-03-15", "10:00", "10:07")).code, 0);
        // Written with SQL, so that the double reaches the column as it is, without passing
        // through what add does with a typed charge.
        tv::store::runStoreCommand(cli.location(), QStringLiteral("update events set Charge = ?"),
                                   {charge});
        const auto json = cli.run({"list", "--all-dates", "--format", "json"});
        // Charge is the last key, so the closing brace marks the end of the number; without it, 55
        // would also match 55.5. In the CSV check the comma in front and the CRLF behind do the
        // same.
        QVERIFY2(json.out.contains("\"Charge\": " + text + "}"), json.out.constData());
        QCOMPARE(QJsonDocument::fromJson(json.out).array().at(0).toObject()["Charge"].toDouble(),
                 charge);
        const auto csv = cli.run({"list", "--all-dates"});
        QVERIFY2(csv.out.contains("," + text + "\r\n"), csv.out.constData());
    }

    void storedBytesListedAsTheirText_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QByteArray>("csv");
        // E9 on its own is no valid UTF-8, so it comes out as the three bytes EF BF BD. The "!"
        // behind it also ends the C++ escape, which would otherwise take in further hex digits.
        QTest::newRow("bytes not UTF-8 listed as U+FFFD")
            << QByteArray("caf\xE9!") << QByteArray("\"caf\xEF\xBF\xBD!\"")
            << QByteArray("caf\xEF\xBF\xBD!");
        QTest::newRow("control character escaped by its code")
            << QByteArray("a\x1F\x01z") << QByteArray("\"a\\u001f\\u0001z\"")
            << QByteArray("a\x1F\x01z");
        // Each format escapes in its own way: JSON puts a backslash before both characters, while
        // CSV doubles the quote, wraps the field in quotes and leaves the backslash alone.
        QTest::newRow("quote and backslash escaped")
            << QByteArray("say \"hi\" \\") << QByteArray("\"say \\\"hi\\\" \\\\\"")
            << QByteArray("\"say \"\"hi\"\" \\\"");
        QTest::newRow("formula after an apostrophe in CSV only")
            << QByteArray("=1+1") << QByteArray("\"=1+1\"") << QByteArray("'=1+1");
        QTest::newRow("accented UTF-8 as stored")
            << QByteArray("\xC3\x89milie") << QByteArray("\"\xC3\x89milie\"")
            << QByteArray("\xC3\x89milie");
    }
    // The bytes are bound as a byte array, which SQLite would store as a blob; the cast in the
    // update keeps the same bytes but makes the value text. Both listings are then searched as raw
    // bytes, since parsing them would hide how a character was escaped.
    void storedBytesListedAsTheirText()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QByteArray, json);
        QFETCH(QByteArray, csv);
        CliRunner cli;
        QCOMPARE(cli.run(call("ann", "2024-03-15", "10:00", "10:07")).code, 0);
        // Another program may leave any bytes in a text column.
        tv::store::runStoreCommand(
            cli.location(), QStringLiteral("update events set Notes = cast(? as text)"), {stored});
        const auto listed = cli.run({"list", "--all-dates", "--format", "json"});
        QVERIFY2(listed.out.contains("\"Notes\": " + json + ","), listed.out.constData());
        // The output still has to parse as a whole, which a raw control character or a stray quote
        // would prevent.
        QCOMPARE(QJsonDocument::fromJson(listed.out).array().size(), 1);
        const auto rows = cli.run({"list", "--all-dates"});
        QVERIFY2(rows.out.contains("," + csv + ","), rows.out.constData());
    }

    void hostileTextListedBackByteForByte_data()
    {
        tv::test::addBackendColumn();
        QTest::addColumn<QString>("text");
        for (const QString& b : tv::test::backends()) {
            for (const tv::test::HostileText& h : tv::test::hostileTexts())
                tv::test::newRow(b, h.rule) << h.text;
            // This text is also the name of a real option, so it shows whether a value can be
            // mistaken for one.
            tv::test::newRow(b, "looks like an option") << QStringLiteral("--all-dates");
        }
    }
    void hostileTextListedBackByteForByte()
    {
        QFETCH(QString, backend);
        TV_REQUIRE_BACKEND(backend);
        QFETCH(QString, text);
        CliRunner cli(backend);
        const QString note = tv::test::hostileNote() + text;
        // Each text is joined to its option with "=", so that one starting with "-" stays a value
        // and is not read as an option of its own.
        const auto add =
            cli.run({"add", "--date", "2024-03-15", "--rate", "60", "--charge", "1",
                     "--user=" + text, "--task=" + text, "--requester=" + text, "--notes=" + note,
                     "--user-field1=" + text, "--user-field2=" + text});
        QCOMPARE(add.code, 0);
        QCOMPARE(cli.run({"list", "--all-dates"}).code, 0);

        // --exact-texts: every text as stored, byte for byte.
        const auto rows =
            parseCsv(cli.run({"list", "--all-dates", "--exact-texts", "--user=" + text}).out);
        // The listing was also narrowed with --user, so finding the row shows that the text is
        // compared as data in a query, not only stored as data.
        QCOMPARE(rows.size(), 2);
        // The columns that hold the bare text: user, task, the two user fields and requester.
        // Column 7, the notes, holds a longer text and is checked separately.
        for (int column : {1, 2, 8, 9, 10})
            QCOMPARE(rows[1][column].toUtf8(), text.toUtf8());
        QCOMPARE(rows[1][7].toUtf8(), note.toUtf8());
        // By default a text a spreadsheet would run as a formula ("--all-dates"
        // is one: it starts with "-") comes after an apostrophe; the others as
        // they are.
        const bool formula = QStringLiteral("=+-@\t\r").contains(text.left(1)) && !text.isEmpty();
        const auto guarded = parseCsv(cli.run({"list", "--all-dates", "--user=" + text}).out);
        QCOMPARE(guarded.size(), 2);
        // An empty text has no first character to guard. It needs its own test in the flag above,
        // because contains() is true for an empty string.
        for (int column : {1, 2, 8, 9, 10})
            QCOMPARE(guarded[1][column].toUtf8(),
                     ((formula ? QStringLiteral("'") : QString()) + text).toUtf8());
        // The apostrophe depends on how a field begins. The note begins with hostileNote() in
        // every row of the data, so it is expected without one even when the text added behind it
        // looks like a formula.
        QCOMPARE(guarded[1][7].toUtf8(), note.toUtf8());

        const auto json = cli.run({"list", "--all-dates", "--format", "json"});
        const QJsonObject o = QJsonDocument::fromJson(json.out).array().at(0).toObject();
        // JSON carries no apostrophe, as no spreadsheet opens it as cells, so the texts are
        // compared as they were given and without --exact-texts.
        for (const char* c : {"UserID", "Task", "ReqBy", "UserField1", "UserField2"})
            QCOMPARE(o[c].toString().toUtf8(), text.toUtf8());
        QCOMPARE(o["Notes"].toString().toUtf8(), note.toUtf8());

        // The table is still there and holds the one call.
        tv::store::ScopedConnection conn(cli.location(), tv::store::ScopedConnection::ReadOnly);
        QSqlQuery q(conn.db());
        QVERIFY(q.exec(QStringLiteral("select count(*) from events")) && q.next());
        QCOMPARE(q.value(0).toInt(), 1);
    }

    // A person's store file into the team's store and back: every column
    // kept, keys included; a clash of keys copies nothing.
    void copyStoreMovesEveryColumnBothWays()
    {
        TV_REQUIRE_BACKEND(tv::test::kPostgres);
        CliRunner mine;
        for (const char* user : {"ann", "Müller", "zoe"})
            QCOMPARE(mine.run(call(QString::fromUtf8(user), "2024-03-15", "10:00")).code, 0);
        // Leaves a gap in the keys. The next call gets 4, so the store holds 1, 3 and 4, and a
        // copy that numbered the calls anew would give 1, 2 and 3.
        QCOMPARE(mine.run({"delete", "--id", "2"}).code, 0);
        // A note with a line break and quotes, and a charge that the rate does not explain, so
        // that a copy which worked values out again or cut a text would differ.
        QCOMPARE(mine.run({"add", "--user", "bob", "--date", "2024-03-16", "--rate", "37.5",
                           "--notes", "line one\nline 'two'", "--charge", "1.25"})
                     .code,
                 0);
        const QByteArray before = mine.run({"list", "--all-dates"}).out;

        CliRunner team(tv::test::kPostgres);
        const auto copied =
            team.run({"copy-store", "--from", mine.dir.path(), "--to", team.store}, false);
        QCOMPARE(copied.code, 0);
        QVERIFY2(copied.out.startsWith("3 calls copied"), copied.out.constData());
        // The listings are compared byte for byte, and they contain the keys, so this covers the
        // ids, the values and the order at once.
        QCOMPARE(team.run({"list", "--all-dates"}).out, before);
        // New calls on the team's store come after the copied keys.
        const auto added = team.run(call("new", "2024-03-17", "09:00"));
        // The highest copied key is 4. A server sequence still standing at its start would hand
        // out a key that is already in use.
        QCOMPARE(added.out.trimmed(), QByteArray("5"));

        // Copied again, the keys clash: refused whole.
        const auto again =
            team.run({"copy-store", "--from", mine.dir.path(), "--to", team.store}, false);
        QCOMPARE(again.code, 1);
        QVERIFY2(again.err.contains("Nothing was copied"), again.err.constData());
        // The header, the three copied calls and the one added: the refused copy changed nothing,
        // not even for keys that were free.
        QCOMPARE(parseCsv(team.run({"list", "--all-dates"}).out).size(), 5);

        // And back into a new folder.
        CliRunner back;
        const QString folder = QDir(back.dir.path()).filePath(QStringLiteral("back"));
        // The folder does not exist before this copy. The listing below then reads it as an
        // ordinary data folder.
        QCOMPARE(back.run({"copy-store", "--from", team.store, "--to", folder}, false).code, 0);
        QCOMPARE(back.run({"--data-dir", folder, "list", "--all-dates"}, false).out,
                 team.run({"list", "--all-dates"}).out);
    }

    // Every member's store appended to the team's under new keys: each
    // call once, also when a store is appended twice; a store that cannot
    // be appended whole appends nothing.
    void copyStoreNewKeysAppendsEveryMembersCallsOnce()
    {
        TV_REQUIRE_BACKEND(tv::test::kPostgres);
        CliRunner ann;
        CliRunner bob;
        for (const char* start : {"09:00", "10:00"})
            QCOMPARE(ann.run(call("ann", "2024-03-15", start, "23:00")).code, 0);
        for (const char* start : {"11:00", "12:00", "13:00"})
            QCOMPARE(bob.run(call("bob", "2024-03-15", start, "23:00")).code, 0);
        CliRunner team(tv::test::kPostgres);
        // Appends a member's whole store to the team's and returns the result unchecked, because
        // the callers expect success as well as refusal.
        const auto append = [&](const CliRunner& member) {
            return team.run(
                {"copy-store", "--new-keys", "--from", member.dir.path(), "--to", team.store},
                false);
        };
        // Writes the team's calls as "user start" in listing order, joined by "|". The ids are
        // left out on purpose, as the new keys are not what is being compared.
        const auto users = [&] {
            QStringList u;
            for (const QStringList& row : parseCsv(team.run({"list", "--all-dates"}).out).mid(1))
                u << row.value(1) + QLatin1Char(' ') + row.value(4);
            return u.join(QLatin1Char('|'));
        };
        const auto first = append(ann);
        QVERIFY2(first.code == 0, first.err.constData());
        QVERIFY2(first.out.startsWith("2 calls appended under new keys"), first.out.constData());
        // Bob's keys 1 to 3 are taken by Ann's calls and the next: new ones.
        const auto second = append(bob);
        QCOMPARE(second.code, 0);
        QVERIFY2(second.out.startsWith("3 calls appended"), second.out.constData());
        const QString all = QStringLiteral("ann 09:00:00|ann 10:00:00|bob 11:00:00|bob "
                                           "12:00:00|bob 13:00:00");
        QCOMPARE(users(), all);

        // Appended again, with one call more: only that one comes.
        QCOMPARE(bob.run(call("bob", "2024-03-15", "14:00", "23:00")).code, 0);
        // Three of Bob's four calls came over the first time. The team's store has to remember
        // them by where they came from, since their keys there differ from Bob's.
        const auto again = append(bob);
        QCOMPARE(again.code, 0);
        QVERIFY2(again.out.startsWith("1 calls appended") &&
                     again.out.contains("3 calls were appended from there before and left out"),
                 again.out.constData());
        QCOMPARE(users(), all + QStringLiteral("|bob 14:00:00"));

        // A store holding a call the shared store cannot keep appends nothing.
        CliRunner carl;
        QCOMPARE(carl.run(call("carl", "2024-03-15", "15:00", "23:00")).code, 0);
        {
            // Kept in a block of its own, so that the connection is closed again before the append
            // opens the same file.
            const tv::store::ScopedConnection c(carl.location());
            // PostgreSQL text cannot hold a NUL character, while SQLite stores it. The note really
            // contains one, because QStringLiteral knows its length and does not stop at the NUL.
            tv::store::execBound(c.db(),
                                 QStringLiteral("insert into events (UserID, Notes) values (?, ?)"),
                                 {QStringLiteral("carl"), QStringLiteral("a\u0000b")});
        }
        const auto refused = append(carl);
        QCOMPARE(refused.code, 1);
        QVERIFY2(refused.err.contains("NUL character") &&
                     refused.err.contains("nothing was copied"),
                 refused.err.constData());
        // Carl's first call was fine and could have been stored alone; that it is missing too
        // shows that the append is all or nothing.
        QCOMPARE(users(), all + QStringLiteral("|bob 14:00:00"));

        // Appending is for a shared store: a store file is filled by a plain copy.
        const auto toFile = ann.run(
            {"copy-store", "--new-keys", "--from", bob.dir.path(), "--to", ann.dir.path()}, false);
        QCOMPARE(toFile.code, 1);
        QVERIFY2(toFile.err.contains("--new-keys appends to a shared store"),
                 toFile.err.constData());
    }

    void datesFollowTheLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // empty: refused with exit code 2
        struct Row {
            const char* name;
            const char* locale;
            const char* typed;
            const char* stored;
        };
        // The same digits are used under several locales: 13/4/2026 is refused where the month
        // comes first, as there is no month 13 and the order is not turned round, and is 13 April
        // where the day comes first.
        const Row rows[] = {
            {"month first", "en_US.UTF-8", "4/3/2026", "2026-04-03"},
            {"month first refuses a thirteenth month", "en_US.UTF-8", "13/4/2026", ""},
            {"day first", "en_GB.UTF-8", "3/4/2026", "2026-04-03"},
            {"day first reads a thirteenth day", "en_GB.UTF-8", "13/4/2026", "2026-04-13"},
            {"day first refuses month-first text", "en_GB.UTF-8", "04-13-2026", ""},
            {"day first with dots", "de_DE.UTF-8", "3.4.2026", "2026-04-03"},
            {"day first in hyphens", "nl_NL.UTF-8", "3-4-2026", "2026-04-03"},
            {"day first in slashes", "fr_FR.UTF-8", "3/4/26", "2026-04-03"},
            {"iso under a day-first locale", "en_GB.UTF-8", "2026-04-03", "2026-04-03"},
        };
        for (const Row& r : rows)
            QTest::newRow(r.name) << r.locale << r.typed << r.stored;
    }
    void datesFollowTheLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        CliRunner cli;
        cli.locale = locale;
        const auto added = cli.run(
            {"add", "--date", typed, "--start", "10:00", "--stop", "11:00", "--rate", "60"});
        if (stored.isEmpty()) {
            QCOMPARE(added.code, 2);
            // The refusal has to name the option, so that the user knows which value to mend; the
            // listing below then shows that no call was stored.
            QVERIFY2(added.err.startsWith("tickvale-cli: --date "), added.err.constData());
            QCOMPARE(parseCsv(cli.run({"list", "--all-dates"}).out).size(), 1);
            return;
        }
        QCOMPARE(added.code, 0);
        // The criteria read the same text as the same day.
        const auto rows = parseCsv(cli.run({"list", "--from", typed, "--to", typed}).out);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[1][3], stored);
    }

    // ISO dates read the same on every machine; a date that does not read and
    // a range that runs backwards are usage errors naming what was given.
    void dateRuleOfTheCommandLine_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message"); // the start of standard error
        for (const char* l : {"en_US.UTF-8", "en_GB.UTF-8", "de_DE.UTF-8"}) {
            const QString locale = QString::fromLatin1(l);
            // Adds a row with its locale already filled in; the caller streams the other three
            // columns. The locale is part of the row's name, so the same rule gets a different
            // name in each round of the loop.
            const auto row = [&](const QString& rule) -> QTestData& {
                return QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(rule, locale)))
                       << locale;
            };
            for (const char* command : {"list", "report", "summary"}) {
                // Only report is given an output file. The name is a placeholder that the test
                // replaces with a path in its own folder.
                const QStringList pdf = QLatin1String(command) == QLatin1String("report")
                                            ? QStringList{"--pdf", "out.pdf"}
                                            : QStringList{};
                row(QStringLiteral("iso range reads on %1").arg(command))
                    << QStringList{command, "--from", "2026-12-01", "--to", "2026-12-31"} + pdf << 0
                    << "";
                row(QStringLiteral("backwards range on %1").arg(command))
                    << QStringList{command, "--from", "2026-12-31", "--to", "2026-12-01"} + pdf << 2
                    << "tickvale-cli: --from 2026-12-31 is after --to 2026-12-01";
                // The text has the right form, but February has no 30th day, so checking the
                // pattern alone would let it through.
                row(QStringLiteral("no such day on %1").arg(command))
                    << QStringList{command, "--to", "2026-02-30"} + pdf << 2
                    << "tickvale-cli: --to \"2026-02-30\" is not a date; give it as yyyy-mm-dd";
            }
            row(QStringLiteral("not a date on add"))
                << QStringList{"add", "--date", "soon", "--rate", "60"} << 2
                << "tickvale-cli: --date \"soon\" is not a date";
            row(QStringLiteral("iso date on add"))
                << QStringList{"add", "--date", "2026-12-31", "--rate", "60", "--charge", "1"} << 0
                << "";
        }
    }
    void dateRuleOfTheCommandLine()
    {
        QFETCH(QString, locale);
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, message);
        CliRunner cli;
        cli.locale = locale;
        // The rows are built before a runner and its folder exist, so the path is filled in here.
        // Without this the report would be written to the directory the tests run in.
        for (QString& a : args)
            if (a == QLatin1String("out.pdf"))
                a = QDir(cli.dir.path()).filePath(a);
        const auto r = cli.run(args);
        QCOMPARE(r.code, code);
        // Stricter than exitCodes: a command that succeeds may say nothing at all on standard
        // error.
        if (message.isEmpty())
            QVERIFY2(r.err.isEmpty(), r.err.constData());
        else
            QVERIFY2(QString::fromUtf8(r.err).startsWith(message), r.err.constData());
        if (code != 0)
            QVERIFY2(r.err.contains("Try 'tickvale-cli --help'."), r.err.constData());
    }

    // The defaults are today's date as the program writes it in the locale;
    // read back, it is today again (nl_NL read it day-first: 3 April as 4 March).
    void todayIsTodayInEveryLocale_data()
    {
        QTest::addColumn<QString>("locale");
        for (const char* l :
             {"en_US.UTF-8", "en_GB.UTF-8", "de_DE.UTF-8", "nl_NL.UTF-8", "fr_FR.UTF-8"})
            QTest::newRow(l) << QString::fromLatin1(l);
    }
    void todayIsTodayInEveryLocale()
    {
        QFETCH(QString, locale);
        CliRunner cli;
        cli.locale = locale;
        // The day is read before the command and again at the end, and either one is accepted,
        // because midnight may pass in between.
        const QDate before = QDate::currentDate();
        QCOMPARE(cli.run({"add", "--start", "00:00", "--stop", "00:01", "--rate", "60"}).code, 0);
        // Without dates the list runs from today to today. Were the default written day-first and
        // read month-first, the call would be missing here or carry another date.
        const auto rows = parseCsv(cli.run({"list"}).out);
        QCOMPARE(rows.size(), 2);
        const QDate stored = QDate::fromString(rows[1][3], Qt::ISODate);
        QVERIFY2(stored == before || stored == QDate::currentDate(), qPrintable(rows[1][3]));
    }

    // Numbers read one way on every machine: a "." is the decimal point, a
    // "," only where it means one number in every locale; a text read two
    // ways is refused naming both. A charge alone stores a call.
    void numberRuleOfTheCommandLine_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        // One column with two uses, told apart by the code: the stored rate when it is 0,
        // otherwise the start of the error message.
        QTest::addColumn<QString>("rate");   // as stored, or the start of standard error
        QTest::addColumn<QString>("charge"); // as stored
        for (const char* l : {"en_US.UTF-8", "en_GB.UTF-8", "de_DE.UTF-8"}) {
            const QString locale = QString::fromLatin1(l);
            const auto row = [&](const char* rule) -> QTestData& {
                return QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(rule, locale)))
                       << locale;
            };
            // The point counts as the decimal point in de_DE too, where it separates thousands.
            // The rate keeps its three decimals and the charge for one hour is rounded to 1.23.
            row("a point is the decimal point") << QStringList{"--rate", "1.234"} << 0 << "1.234"
                                                << "1.23";
            // A thousands group has three digits and only two follow this comma, so the text has
            // one meaning and is taken as 12.5.
            row("a comma that cannot separate thousands is the decimal point")
                << QStringList{"--rate", "12,50"} << 0 << "12.5"
                << "12.5";
            // The point settles what the comma means: three digits stand between them, so the
            // comma separates thousands and the value is 1234.5.
            row("thousands before a point") << QStringList{"--rate", "1,234.5"} << 0 << "1234.5"
                                            << "1234.5";
            row("a charge alone needs no rate") << QStringList{"--charge", "45.5"} << 0 << "0"
                                                << "45.5";
            row("a charge of eight figures alone")
                << QStringList{"--charge", "12345678.90"} << 0 << "0"
                << "12345678.9";
            // Exactly three digits follow the comma and there is no point, so both readings are
            // possible: 1234 or 1.234. The refusal is the same in every locale, even where one
            // reading would be usual.
            row("a comma read two ways is refused")
                << QStringList{"--rate", "1,234"} << 2
                << "tickvale-cli: --rate \"1,234\" reads as 1234 where \",\" separates thousands "
                   "(en_US) and as 1.234 where it is the decimal point (de_DE)."
                << "";
            // Unlike the row above, this text has only one sensible reading. It is still refused,
            // because accepting it would give the point a second meaning.
            row("a point before a comma is refused")
                << QStringList{"--charge", "1.234,50"} << 2
                << "tickvale-cli: --charge \"1.234,50\" is not a number here: a \".\" is always "
                   "the decimal point. Write it as 1234.5."
                << "";
            row("minutes read two ways are refused")
                << QStringList{"--minutes", "1,500", "--rate", "60"} << 2
                << "tickvale-cli: --minutes \"1,500\" reads as 1500"
                << "";
        }
    }
    void numberRuleOfTheCommandLine()
    {
        QFETCH(QString, locale);
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, rate);
        QFETCH(QString, charge);
        CliRunner cli;
        cli.locale = locale;
        // The call lasts exactly one hour, so the charge worked out is the rate itself rounded to
        // cents, which makes the expected values easy to check.
        const auto r = cli.run(
            QStringList{"add", "--date", "2026-12-01", "--start", "09:00", "--stop", "10:00"} +
            args);
        QCOMPARE(r.code, code);
        const auto rows = parseCsv(cli.run({"list", "--all-dates"}).out);
        if (code != 0) {
            // In a refused row this column holds the expected start of the message, not a rate.
            QVERIFY2(QString::fromUtf8(r.err).startsWith(rate), r.err.constData());
            QCOMPARE(rows.size(), 1); // nothing stored
            return;
        }
        QVERIFY2(r.err.isEmpty(), r.err.constData());
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[1][11], rate);
        QCOMPARE(rows[1][12], charge);
    }

    // Options of the spreadsheet file and of CSV's texts that do not go
    // together are refused before anything is written.
    void outputOptionsGoTogether_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("xlsx needs a file") << QStringList{"list", "--format", "xlsx"}
                                           << "tickvale-cli: --format xlsx needs --output FILE.";
        QTest::newRow("a file is for xlsx") << QStringList{"summary", "--output", "OUT"}
                                            << "tickvale-cli: --output is for --format xlsx";
        QTest::newRow("exact texts are for CSV")
            << QStringList{"list", "--format", "json", "--exact-texts"}
            << "tickvale-cli: --exact-texts is for CSV";
        QTest::newRow("exact texts are not for the text table")
            << QStringList{"summary", "--exact-texts"} << "tickvale-cli: --exact-texts is for CSV";
        // The options agree with each other in this row; it is the writing that fails, as the
        // folder does not exist and is not made.
        QTest::newRow("a spreadsheet in a folder that is not there")
            << QStringList{"list", "--format", "xlsx", "--output", "gone/calls.xlsx"}
            << "tickvale-cli: Cannot write";
    }
    void outputOptionsGoTogether()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        CliRunner cli;
        // Replaces the placeholders with paths in the runner's folder. The replacement works on
        // parts of arguments and minds letter case, so "OUT" leaves the option --output untouched.
        args.replaceInStrings(QStringLiteral("OUT"), cli.dir.filePath(QStringLiteral("s.xlsx")));
        args.replaceInStrings(QStringLiteral("gone/"), cli.dir.filePath(QStringLiteral("gone/")));
        const auto r = cli.run(args);
        // Any code but 0 is accepted, because the rows mix options that do not go together with a
        // file that cannot be written.
        QVERIFY(r.code != 0);
        QVERIFY2(QString::fromUtf8(r.err).startsWith(message), r.err.constData());
        QVERIFY(r.out.isEmpty());
        QVERIFY(!QFile::exists(cli.dir.filePath(QStringLiteral("s.xlsx"))));
        // The pattern has a star at both ends, so it also finds a half-written file that carries a
        // longer name beside the final one.
        QCOMPARE(QDir(cli.dir.path()).entryList({QStringLiteral("*.xlsx*")}, QDir::Files),
                 QStringList());
    }

    void germanLocaleReadsTypedValues()
    {
        CliRunner cli;
        cli.locale = QStringLiteral("de_DE.UTF-8");
        // The comma in 37,5 is followed by one digit and can only be a decimal point. One hour at
        // that rate gives the same charge.
        QCOMPARE(cli.run({"add", "--date", "15.03.2024", "--start", "10:00", "--stop", "11:00",
                          "--rate", "37,5"})
                     .code,
                 0);
        const auto rows =
            parseCsv(cli.run({"list", "--from", "15.03.2024", "--to", "15.03.2024"}).out);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[1][3], QStringLiteral("2024-03-15"));
        // Listings are written with a point and ISO dates in every locale, so what was typed as
        // 37,5 and 15.03.2024 comes out in the common form.
        QCOMPARE(rows[1][11], QStringLiteral("37.5"));
        QCOMPARE(rows[1][12], QStringLiteral("37.5"));
    }
};

// The program under test runs in processes of its own, so the test needs no more than a core
// application and works without a display.
QTEST_GUILESS_MAIN(CliTest)
#include "tst_cli.moc"
