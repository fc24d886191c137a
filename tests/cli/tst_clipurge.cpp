/*
 * Tests the purge command on stores filled with calls on both sides of its cutoff day. The command
 * runs in a child process, and the store and its backup copies are then read directly through SQL,
 * so the checks do not rest on the program's own listing. Most tests use one old and one future
 * call; the test that kills the purge builds 20000 calls and restores them from a saved file
 * before each run. The store has to exist before calls are inserted, and connections opened by the
 * tests are closed again before the next command starts.
 */
#include "store/connection.h"
#include "store/schema.h"
#include "store/storecommand.h"
#include "tests/cli/clirunner.h"
#include "tests/support/testrun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>

namespace
{

// Far from today on both sides, so the test does not depend on the clock.
const QString kOld = QStringLiteral("2000-01-15");
// Computed once at program start, so the calls inserted and the lists expected hold the same day
// even if midnight passes in between.
const QString kFuture = QDate::currentDate().addYears(2).toString(Qt::ISODate);

} // namespace

// The helpers stand in a plain private section because Qt Test runs the private slots as tests.
class CliPurgeTest : public QObject
{
    Q_OBJECT

private:
    // A data folder made by the command line, holding an old and a future call.
    static void seed(const CliRunner& cli)
    {
        // The listing makes the store with its tables; the inserts below need them.
        QCOMPARE(cli.run({"list"}).code, 0);
        for (const QString& day : {kOld, kFuture})
            tv::store::runStoreCommand(
                store(cli),
                QStringLiteral("insert into events (UserID, DateComplete) values ('tester', ?)"),
                {day});
    }
    static QString store(const CliRunner& cli)
    {
        return QDir(cli.dir.path()).filePath(tv::store::kDesktopStoreFile);
    }
    // Dates are stored as ISO text, so ordering by text puts the oldest first. A query that fails
    // gives an empty list, which matches none of the lists expected by the callers.
    static QStringList days(const CliRunner& cli)
    {
        tv::store::ScopedConnection conn(store(cli), tv::store::ScopedConnection::ReadOnly);
        QSqlQuery q(QStringLiteral("select DateComplete from events order by DateComplete"),
                    conn.db());
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    // The pattern leaves the ending open, so a half-made copy counts here too if its name has the
    // middle part. A test that wants finished copies filters by .mdb.
    static QStringList backups(const CliRunner& cli)
    {
        return QDir(cli.dir.path()).entryList({QStringLiteral("*-backup-*")}, QDir::Files);
    }
    // Calls of a store file by date, before and from a day: "old new".
    static QString split(const QString& path, const QDate& cutoff)
    {
        tv::store::ScopedConnection conn(path, tv::store::ScopedConnection::ReadOnly);
        QSqlQuery q(conn.db());
        // A comparison is 1 or 0 in SQLite, so the sum counts the calls before the cutoff; over no
        // rows it is NULL, which coalesce turns into 0. With calls in 2000 and in two years' time
        // and a cutoff of 2001-01-01, the count is 2 and the sum 1, giving "1 1".
        q.prepare(
            QStringLiteral("select count(*), coalesce(sum(DateComplete < ?), 0) from events"));
        q.addBindValue(cutoff.toString(Qt::ISODate));
        if (!q.exec() || !q.next())
            return QStringLiteral("unreadable");
        const qint64 all = q.value(0).toLongLong();
        const qint64 old = q.value(1).toLongLong();
        return QStringLiteral("%1 %2").arg(old).arg(all - old);
    }
    // A sound database answers with the single row "ok"; otherwise the first row describes a
    // problem and the comparison shows it.
    static QString integrity(const QString& path)
    {
        tv::store::ScopedConnection conn(path, tv::store::ScopedConnection::ReadOnly);
        QSqlQuery q(QStringLiteral("pragma integrity_check"), conn.db());
        return q.next() ? q.value(0).toString() : QStringLiteral("unreadable");
    }

private Q_SLOTS:
    void withoutYesOnlyCounts()
    {
        CliRunner cli;
        seed(cli);
        // Of the two calls just the one from 2000 lies more than 30 days back, hence the count of
        // 1.
        const auto r = cli.run({"purge", "--older-than", "30"});
        QCOMPARE(r.code, 0);
        QVERIFY2(r.out.startsWith("1 calls dated before "), r.out.constData());
        QVERIFY(r.out.contains("would be deleted; run with --yes"));
        QCOMPARE(days(cli), (QStringList{kOld, kFuture}));
        QCOMPARE(backups(cli), QStringList());
    }

    void withYesBacksUpAndDeletes()
    {
        CliRunner cli;
        seed(cli);
        const auto r = cli.run({"purge", "--older-than", "30", "--yes"});
        QCOMPARE(r.code, 0);
        QCOMPARE(days(cli), QStringList{kFuture});
        const QStringList copies = backups(cli);
        QCOMPARE(copies.size(), 1);
        QVERIFY(copies.first().startsWith(QStringLiteral("PCDizudavar-backup-")));
        QVERIFY2(r.out.startsWith("1 calls dated before "), r.out.constData());
        // The output names the copy by its full path, so the user can find it without knowing the
        // data folder.
        QVERIFY(r.out.contains("Backup copy: " +
                               QDir(cli.dir.path()).filePath(copies.first()).toUtf8()));
    }

    // A nightly purge from cron that finds nothing old keeps the copies that
    // hold the calls purged before.
    void purgeOfNothingKeepsTheCopies()
    {
        CliRunner cli;
        seed(cli);
        QCOMPARE(cli.run({"purge", "--older-than", "30", "--yes"}).code, 0);
        const QStringList copies = backups(cli);
        QCOMPARE(copies.size(), 1);
        for (int night = 0; night < 6; ++night) {
            const auto r = cli.run({"purge", "--older-than", "30", "--yes"});
            QCOMPARE(r.code, 0);
            QVERIFY2(r.out.startsWith("0 calls dated before "), r.out.constData());
            QVERIFY2(r.out.endsWith("\nBackup copy: none (nothing was deleted).\n"),
                     r.out.constData());
        }
        // Equal lists of names mean that six further runs neither added a copy nor pushed the
        // first one out.
        QCOMPARE(backups(cli), copies);
        // The cutoff lies between the two seeded calls, so "1 1" shows that the copy holds the
        // purged call as well as the kept one.
        QCOMPARE(split(QDir(cli.dir.path()).filePath(copies.first()), QDate(2001, 1, 1)),
                 QStringLiteral("1 1"));
    }

    // Another program keeps the store locked: the purge names the store,
    // says nothing was deleted and what to do.
    void lockedStoreSaysWhatToDo()
    {
        CliRunner cli;
        seed(cli);
        QProcess shell;
        shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-interactive"), store(cli)});
        QVERIFY(shell.waitForStarted());
        // The word is put together by the query, so the statement's text does not contain it.
        // Seeing "locked" in the output means the shell has got past begin exclusive, and the
        // purge can start.
        shell.write("begin exclusive;\nselect 'lock' || 'ed';\n");
        QByteArray said;
        // The expression is evaluated again until it holds. Each pass appends what has arrived, so
        // a word split over two reads is still found.
        QTRY_VERIFY((said += shell.readAllStandardOutput()).contains("locked"));
        const auto r = cli.run({"purge", "--older-than", "30", "--yes"});
        // The end of its input makes the shell quit, which drops the lock. It must be gone before
        // days() reads the store below.
        shell.closeWriteChannel();
        QVERIFY(shell.waitForFinished(10000));
        QCOMPARE(r.code, 1);
        const QString err = QString::fromUtf8(r.err);
        QVERIFY2(err.contains(QStringLiteral("\"%1\"").arg(store(cli))), r.err.constData());
        QVERIFY2(err.contains(QStringLiteral("Nothing was deleted.")), r.err.constData());
        QVERIFY2(err.contains(QStringLiteral("Close it, or let it finish its change, then purge "
                                             "again.")),
                 r.err.constData());
        QCOMPARE(days(cli), (QStringList{kOld, kFuture}));
        QCOMPARE(backups(cli), QStringList());
    }

    // All rows pass --yes, so nothing but the refusal itself stands between a bad value and the
    // calls.
    void unusableDaysChangeNothing_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("why");
        QTest::newRow("no days") << QStringList{"purge", "--yes"}
                                 << QByteArray("--older-than DAYS");
        // Taken as 0 days, the word would put the cutoff at today and delete the old call.
        QTest::newRow("a word is not read as 0")
            << QStringList{"purge", "--older-than", "week", "--yes"} << QByteArray("'week'");
        // 40000 is above 32767, the largest signed 16-bit number; wrapped around it would become
        // -25536.
        QTest::newRow("beyond 16 bits")
            << QStringList{"purge", "--older-than", "40000", "--yes"} << QByteArray("more days");
        // The value starts with a dash, yet it must be read as the number for --older-than and not
        // as another option. Three negative days would move the cutoff into the future.
        QTest::newRow("negative") << QStringList{"purge", "--older-than", "-3", "--yes"}
                                  << QByteArray("negative number of days");
        QTest::newRow("--yes belongs to purge")
            << QStringList{"list", "--yes"} << QByteArray("--yes does not apply to list");
    }

    void unusableDaysChangeNothing()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, why);
        CliRunner cli;
        seed(cli);
        const auto r = cli.run(args);
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(why), r.err.constData());
        QCOMPARE(days(cli), (QStringList{kOld, kFuture}));
        QCOMPARE(backups(cli), QStringList());
    }

    // A purge killed at any moment (copying, deleting, committing) leaves the
    // store with every old call or with none, sound, and no copy named as a
    // backup that does not hold the store whole.
    void killedPurgeDeletesAllOrNothing()
    {
        CliRunner cli;
        QCOMPARE(cli.run({"list"}).code, 0);
        // Read once, so that the dates of all calls and the cutoff are counted from the same day.
        const QDate today = QDate::currentDate();
        const QDate cutoff = today.addDays(-700);
        {
            tv::store::ScopedConnection conn(store(cli), tv::store::ScopedConnection::ReadWrite);
            QSqlDatabase db = conn.db();
            // One transaction for all inserts spares a commit to disk for each of the 20000 rows.
            QVERIFY(db.transaction());
            QSqlQuery q(db);
            // The values are bound by position, so the four addBindValue calls must keep the order
            // user, date, start, notes; the task is fixed in the statement.
            q.prepare(QStringLiteral("insert into events (UserID, Task, DateComplete, TimeStart, "
                                     "Notes) values (?, 'Printer', ?, ?, ?)"));
            // Names beyond ASCII too: the user index is kept in the
            // program's own order while the rows go.
            const QStringList users{"anna", "Inés", "Müller", "Bernd"};
            for (int i = 0; i < 20000; ++i) {
                q.addBindValue(users.at(i % users.size()));
                // Integer division puts 20 calls on each of 1000 days, from 1400 to 401 days back.
                // The 700 days before the cutoff hold 14000 calls and the other 300 hold 6000.
                q.addBindValue(today.addDays(-1400 + i / 20).toString(Qt::ISODate));
                q.addBindValue(QStringLiteral("09:%1:00").arg(i % 60, 2, 10, QLatin1Char('0')));
                q.addBindValue(QStringLiteral("call %1 of a long day at the desk").arg(i));
                QVERIFY(q.exec());
            }
            QVERIFY(db.commit());
        }
        const QString whole = split(store(cli), cutoff);
        QCOMPARE(whole, QStringLiteral("14000 6000"));
        // The name fits neither the backup pattern nor the one for partial copies, so the saved
        // file stays out of both lists. Within this test the variable hides the helper seed().
        const QString seed = QDir(cli.dir.path()).filePath(QStringLiteral("seed.bin"));
        QVERIFY(QFile::copy(store(cli), seed));
        const QStringList purge{"purge", "--older-than", "700", "--yes"};

        // How long a whole purge takes here, to kill the later ones within it.
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(cli.run(purge).code, 0);
        // At least 20 ms, so that the random wait below has a range to choose from even where a
        // purge is very quick.
        const int span = int(qMax<qint64>(timer.elapsed(), 20));
        QCOMPARE(split(store(cli), cutoff), QStringLiteral("0 6000"));

        // The fixed start value repeats the same random sequence, while the waits still scale with
        // the time measured above.
        QRandomGenerator rng(20261215);
        int untouched = 0;
        for (int run = 0; run < 12; ++run) {
            // Copies from the timed purge or the round before would otherwise be counted as this
            // round's.
            for (const QString& name : backups(cli))
                QVERIFY(QFile::remove(QDir(cli.dir.path()).filePath(name)));
            // QFile::copy does not overwrite, so the purged store has to go before the full one is
            // put back.
            QVERIFY(QFile::remove(store(cli)));
            QVERIFY(QFile::copy(seed, store(cli)));
            QProcess p;
            cli.start(p, purge);
            QVERIFY(p.waitForStarted());
            QTest::qWait(int(rng.bounded(1, span)));
            // The wait may outlast the purge: then it has ended by itself.
            if (tv::test::killIfRunning(p))
                QVERIFY(p.waitForFinished(10000));
            const QString after = split(store(cli), cutoff);
            QVERIFY2(after == whole || after == QStringLiteral("0 6000"), qPrintable(after));
            QCOMPARE(integrity(store(cli)), QStringLiteral("ok"));
            untouched += after == whole;
            // Only a finished copy carries a backup's name; when calls went,
            // it is there.
            const QStringList copies =
                backups(cli).filter(QRegularExpression(QStringLiteral("\\.mdb$")));
            // A kill before the copy is finished leaves none, and one between copying and deleting
            // leaves a copy beside an untouched store. Both are allowed; deleted calls without a
            // copy are not.
            QVERIFY(copies.size() <= 1);
            if (after != whole)
                QCOMPARE(copies.size(), 1);
            for (const QString& name : copies)
                QCOMPARE(split(QDir(cli.dir.path()).filePath(name), cutoff), whole);
            // The next purge removes what a kill left half-copied.
            QCOMPARE(cli.run(purge).code, 0);
            QCOMPARE(QDir(cli.dir.path()).entryList({QStringLiteral("*.part*")}, QDir::Files),
                     QStringList());
        }
        // Logged and not checked, because it depends on where in the purge the kills happen to
        // fall.
        qInfo("%d of 12 killed purges had deleted nothing", untouched);
    }

    void germanLocaleReadsItsDecimalComma()
    {
        CliRunner cli;
        // Set before seed(), so the store is made under the same locale that the purge then runs
        // in.
        cli.locale = QStringLiteral("de_DE.UTF-8");
        seed(cli);
        // 2,5 days round to 2, halves to even.
        const auto r = cli.run({"purge", "--older-than", "2,5"});
        QCOMPARE(r.code, 0);
        // The cutoff is printed even when nothing is deleted, which makes the rounding visible:
        // rounding up would show the day three days back.
        QVERIFY2(r.out.contains(QDate::currentDate().addDays(-2).toString(Qt::ISODate).toUtf8()),
                 r.out.constData());
    }
};

QTEST_GUILESS_MAIN(CliPurgeTest)
#include "tst_clipurge.moc"
