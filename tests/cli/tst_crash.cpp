#include "store/connection.h"
#include "store/schema.h"
#include "tests/cli/addworkers.h"
#include "tests/common/backends.h"
#include "tests/support/testrun.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

namespace
{

QString helperProgram()
{
    return tv::test::builtFile(QStringLiteral("tv_crash_adder"));
}

// A fresh data folder's desktop store on the given backend.
QString freshStore(const QString& backend, const QTemporaryDir& dir)
{
    tv::store::createMissingFiles(dir.path(), {QStringLiteral("tester")});
    return tv::test::storeOf(backend, QDir(dir.path()).filePath(tv::store::kDesktopStoreFile));
}

// Starts the adder, lets it report its first work and kills it a random
// moment later; false when a step did not happen.
bool killWhileAdding(QProcess& p, const QStringList& args, QRandomGenerator& rng, int maxWaitMs)
{
    p.start(helperProgram(), args);
    if (!p.waitForStarted() || !p.waitForReadyRead(20000))
        return false;
    QTest::qWait(int(rng.bounded(1, maxWaitMs)));
    return tv::test::killIfRunning(p) && p.waitForFinished(10000);
}

// The whole lines a killed adder printed: a cut last line was not reported.
QList<QByteArray> wholeLines(QProcess& p)
{
    QList<QByteArray> lines = p.readAllStandardOutput().split('\n');
    lines.removeLast();
    return lines;
}

} // namespace

// Faults in the middle of work: a process adding calls is killed at random
// moments, and the shared store's server stops while adds run.
class CrashTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reportedCallsSurviveSigkill_data() { tv::test::addBackendRows(); }
    void reportedCallsSurviveSigkill()
    {
        QFETCH(QString, backend);
        TV_REQUIRE_BACKEND(backend);
        QTemporaryDir dir;
        const QString store = freshStore(backend, dir);
        QVERIFY2(QFile::exists(helperProgram()), qPrintable(helperProgram()));

        QRandomGenerator rng(20240315);
        QMap<qint64, QString> reported; // id -> notes it was stored with
        constexpr int kKills = 30;
        for (int run = 0; run < kKills; ++run) {
            QProcess p;
            QVERIFY(killWhileAdding(p, {store, QString::number(run)}, rng, 60));
            QCOMPARE(p.exitStatus(), QProcess::CrashExit);
            for (const QByteArray& line : wholeLines(p)) {
                const QList<QByteArray> parts = line.split(' ');
                QCOMPARE(parts.size(), 2);
                reported.insert(parts.at(0).toLongLong(),
                                QStringLiteral("run %1 call %2").arg(run).arg(parts.at(1)));
            }
            // A reader comes straight after the crash, as a listing would:
            // a write cut short must not keep it out.
            tv::store::ScopedConnection reader(store, tv::store::ScopedConnection::ReadOnly);
            QSqlQuery count(reader.db());
            QVERIFY2(count.exec(QStringLiteral("select count(*) from events")) && count.next(),
                     qPrintable(count.lastError().text()));
            QVERIFY(count.value(0).toInt() >= reported.size());
        }
        QVERIFY(reported.size() >= kKills);

        tv::store::ScopedConnection conn(store, tv::store::ScopedConnection::ReadOnly);
        QSqlQuery q(conn.db());
        if (backend == tv::test::kSqlite) {
            QVERIFY(q.exec(QStringLiteral("pragma integrity_check")));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("ok"));
        }
        QMap<qint64, QString> stored;
        QVERIFY(q.exec(QStringLiteral("select UniqueID, Notes from events")));
        while (q.next())
            stored.insert(q.value(0).toLongLong(), q.value(1).toString());
        for (auto it = reported.cbegin(); it != reported.cend(); ++it)
            QCOMPARE(stored.value(it.key()), it.value());
        qInfo("%lld calls reported over %d kills, %lld stored", qint64(reported.size()), kKills,
              qint64(stored.size()));
    }

    // Killed inside a transaction of fifty calls: each batch is in the store
    // whole or not at all, and every batch reported as committed is there.
    void killedTransactionLeavesNothingHalfWritten_data() { tv::test::addBackendRows(); }
    void killedTransactionLeavesNothingHalfWritten()
    {
        QFETCH(QString, backend);
        TV_REQUIRE_BACKEND(backend);
        QTemporaryDir dir;
        const QString store = freshStore(backend, dir);
        QRandomGenerator rng(20261215);
        QSet<QString> reported;
        for (int run = 0; run < 10; ++run) {
            QProcess p;
            QVERIFY(killWhileAdding(p, {store, QString::number(run), QStringLiteral("batch")}, rng,
                                    40));
            for (const QByteArray& line : wholeLines(p))
                reported << QStringLiteral("run %1 batch %2").arg(run).arg(line.toInt());
        }
        tv::store::ScopedConnection conn(store, tv::store::ScopedConnection::ReadOnly);
        QSqlQuery q(conn.db());
        QVERIFY(q.exec(QStringLiteral("select Notes, count(*) from events group by Notes")));
        QSet<QString> stored;
        while (q.next()) {
            QCOMPARE(q.value(1).toInt(), 50);
            stored << q.value(0).toString();
        }
        for (const QString& batch : reported)
            QVERIFY2(stored.contains(batch), qPrintable(batch));
    }

    // The server stops while two workers add calls, each in the middle of an
    // insert, and starts again: every add that said it stored its call did,
    // once; every one that failed said the shared store was the cause, and
    // one that never reached the server stored nothing; once the server is
    // back, the next adds work. Each step waits for what the workers report
    // or the server shows, never for a length of time.
    void serverStoppedDuringARunOfAdds()
    {
        TV_REQUIRE_BACKEND(tv::test::kPostgres);
        tv::test::PgCluster own;
        QVERIFY2(own.isRunning(), qPrintable(own.error()));
        CliRunner cli;
        cli.store = own.createDatabase();
        AddWorkers workers(cli, 2, 0);
        constexpr int kPatienceMs = 600000; // sanitized runs on a busy machine
        const auto waitFor = [&](const auto& done) {
            return QTest::qWaitFor(
                [&] {
                    workers.poll();
                    return done();
                },
                kPatienceMs);
        };
        // Some calls in, from both workers.
        QVERIFY(waitFor([&] { return workers.eachWrote(QStringLiteral("ok"), {}); }));
        // Both workers' next adds wait on a lock, inside their insert, when
        // the server stops.
        const QString database =
            cli.store.section(QLatin1Char('/'), 3).section(QLatin1Char('?'), 0, 0);
        auto locker = std::make_unique<tv::store::ScopedConnection>(cli.store);
        QVERIFY(locker->db().transaction());
        QSqlQuery lock(locker->db());
        QVERIFY2(lock.exec(QStringLiteral("lock table events in share mode")),
                 qPrintable(lock.lastError().text()));
        QVERIFY2(waitFor([&] {
                     return own.psql(database,
                                     QStringLiteral("select count(*) from pg_locks where "
                                                    "relation = 'events'::regclass and not "
                                                    "granted"))
                                .toInt() == 2;
                 }),
                 "the adds did not reach their insert");
        own.stop();
        locker.reset();
        workers.poll();
        const QList<int> atStop = workers.lineCounts();
        QVERIFY2(waitFor([&] { return workers.eachWrote(QStringLiteral("fail"), atStop); }),
                 "the adds went on without a server");
        // The adds cut off inside their insert were told so. Only adds that
        // ended before the stop may say "ok" before them: their lines may
        // be read late, and their calls are checked with the others below.
        for (int w = 0; w < workers.workers(); ++w) {
            const QStringList after = workers.lines(w, atStop.at(w));
            const auto cut = std::find_if(after.cbegin(), after.cend(), [](const QString& line) {
                return line.startsWith(QLatin1String("fail "));
            });
            QVERIFY(cut != after.cend());
            // It may have been saved: it says so, and which call to look for.
            QVERIFY2(cut->contains(QLatin1String("connection to the shared store was lost")) &&
                         cut->contains(QLatin1String("may not have been saved")) &&
                         cut->contains(QLatin1String("Look for the call of ")),
                     qPrintable(*cut));
            for (auto line = after.cbegin(); line != cut; ++line)
                QVERIFY2(line->startsWith(QLatin1String("ok ")), qPrintable(*line));
        }
        QVERIFY(own.start());
        const QList<int> atStart = workers.lineCounts();
        QVERIFY2(waitFor([&] { return workers.eachWrote(QStringLiteral("ok"), atStart); }),
                 "no add worked after the server came back");
        workers.stop();
        const AddWorkers::Outcome o = workers.finish();

        const QMap<QString, int> notes = storedNotes(cli.store);
        for (const QString& tag : o.ok)
            QVERIFY2(notes.value(tag) == 1, qPrintable(tag));
        for (auto it = notes.cbegin(); it != notes.cend(); ++it)
            QVERIFY2(it.value() == 1, qPrintable(it.key()));
        for (auto it = o.failed.cbegin(); it != o.failed.cend(); ++it) {
            QVERIFY2(it.value().contains(QLatin1String("shared store")),
                     qPrintable(it.key() + QLatin1String(": ") + it.value()));
            // Only a connection lost mid-command may leave its call stored,
            // and its message says to check.
            if (notes.contains(it.key()))
                QVERIFY2(it.value().contains(QLatin1String("may not have been saved")),
                         qPrintable(it.key() + QLatin1String(": ") + it.value()));
        }
        // The next command of someone who was told works, and finds the calls.
        const CliRunner::Result next = cli.run({"list", "--all-dates", "--format", "json"});
        QCOMPARE(next.code, 0);
        QCOMPARE(QJsonDocument::fromJson(next.out).array().size(), notes.size());
        qInfo("%lld adds stored, %lld failed while the server was away; the first said: %s",
              qint64(o.ok.size()), qint64(o.failed.size()), qPrintable(o.failed.first()));
    }
};

QTEST_GUILESS_MAIN(CrashTest)
#include "tst_crash.moc"
