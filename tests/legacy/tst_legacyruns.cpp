// Conversions as a person meets them: killed at any moment, and a folder of
// the earlier program's files copied straight into a shared store.
#include "tests/cli/clirunner.h"
#include "tests/legacy/legacyfixture.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

using namespace legacy_fixture;

namespace
{

// The rows of the files' tables a complete conversion holds, by file.
qint64 storeRowCount(const QString& file)
{
    // Stays -1 when the file cannot be opened or a query fails, so a failed read cannot pass for a
    // count, not even for an empty table.
    qint64 n = -1;
    // The address of the local n names the connection: no other call running at the same time can
    // have it, so names do not clash.
    const QString name = QStringLiteral("count-%1").arg(quintptr(&n));
    {
        // The inner block destroys the database handle and both queries before removeDatabase
        // runs; Qt requires that no handle or query still uses a connection being removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        // Read-only, so that counting cannot create a missing file or alter the one being checked.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            // One of the tables each file holds, whichever it has.
            if (q.exec(QStringLiteral("SELECT (SELECT count(*) FROM sqlite_master WHERE name = "
                                      "'events'), (SELECT count(*) FROM sqlite_master WHERE name "
                                      "= 'TaskID')")) &&
                q.next()) {
                // A file without an events table is counted by TaskID; if it lacks that too, the
                // second query fails and n stays -1.
                const bool events = q.value(0).toInt() == 1;
                QSqlQuery c(db);
                if (c.exec(events ? QStringLiteral("SELECT count(*) FROM events")
                                  : QStringLiteral("SELECT count(*) FROM TaskID")) &&
                    c.next())
                    n = c.value(0).toLongLong();
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return n;
}

qint64 truthRowCount(const QJsonObject& truth, const QString& file)
{
    // A file or table absent from the truth reads as an empty array and counts 0, which still
    // differs from the -1 of a failed read.
    const QJsonObject tables = truth[file].toObject();
    return tables.contains("events") ? tables["events"].toArray().size()
                                     : tables["TaskID"].toArray().size();
}

} // namespace

// Each test lays the Jet files of a fixture into fresh folders, runs the real program on them and
// compares the resulting stores with the fixture's recorded truth. Files are told apart by hash:
// one that still has its original hash is unconverted.
class TestLegacyRuns : public QObject
{
    Q_OBJECT

private slots:
    void killedAtAnyMoment();
    void startsAtOnceConvertOnce();
    void copyStoreOfAJetFolder();
};

// Measures one undisturbed conversion, then starts 40 more on fresh folders and kills each after a
// random delay. After each kill every file must be either the old one or a finished store, and a
// second start in the same folder must complete the work.
void TestLegacyRuns::killedAtAnyMoment()
{
    const QJsonObject truth = legacy_fixture::truth(QStringLiteral("store-2000"));
    QMap<QString, QByteArray> original;
    {
        CliRunner probe;
        QVERIFY(layOut(QStringLiteral("store-2000"), probe.dir.path()));
        // Hashed before the probe runs, because the list command converts the files in place.
        for (const QString& name : desktopFiles())
            original.insert(name, sha256(readFile(QDir(probe.dir.path()).filePath(name))));
        // How long a whole conversion takes here: the kills land within it.
        QElapsedTimer t;
        t.start();
        QCOMPARE(probe.run({"list"}).code, 0);
        // In microseconds, the unit usleep takes below.
        const qint64 whole = t.nsecsElapsed() / 1000;
        QVERIFY(whole > 0);
        // Half as long again as measured: 200 ms gives delays of up to 300 ms, so late kills are
        // tried even when a run is slower than the probe. The map carries the number out of this
        // block.
        original.insert(QStringLiteral("budget"), QByteArray::number(whole * 3 / 2));
    }
    // Taken out again, so that the map holds nothing but file hashes from here on.
    const qint64 budgetUs = original.take(QStringLiteral("budget")).toLongLong();

    int jetLeft = 0, storeLeft = 0, killed = 0;
    for (int run = 0; run < 40; ++run) {
        CliRunner cli;
        QVERIFY(layOut(QStringLiteral("store-2000"), cli.dir.path()));
        const QDir dir(cli.dir.path());
        QProcess p;
        cli.start(p, {"list"});
        QVERIFY(p.waitForStarted());
        QThread::usleep(QRandomGenerator::global()->bounded(budgetUs));
        // A run that ended before its delay is not counted as killed, but its files go through the
        // same checks.
        if (tv::test::killIfRunning(p))
            ++killed;
        // The process must be gone before the files are read, or they could still change between
        // the hash and the count.
        QVERIFY(p.waitForFinished(60000));

        // Each file: the Jet file untouched, or the whole store.
        for (const QString& name : desktopFiles()) {
            const QString file = dir.filePath(name);
            // Any change to the bytes means the file was replaced, and then it must be sound and
            // hold every row; a half-written file fails one of the two checks below.
            if (sha256(readFile(file)) == original.value(name)) {
                ++jetLeft;
                continue;
            }
            ++storeLeft;
            QCOMPARE(integrityCheck(file), QStringLiteral("ok"));
            QCOMPARE(storeRowCount(file), truthRowCount(truth, name));
        }
        // The next start finishes what the killed one left, and keeps each
        // original once.
        const CliRunner::Result next = cli.run({"list"});
        QVERIFY2(next.code == 0, next.err.constData());
        for (const QString& name : desktopFiles()) {
            QCOMPARE(storeRowCount(dir.filePath(name)), truthRowCount(truth, name));
            // "PCDizudavar.mdb" gives "PCDizudavar.jet-original.mdb". Its hash must be that of the
            // untouched file, so a retry may not keep a converted store as the original.
            const QFileInfo info(name);
            const QString kept = info.completeBaseName() + ".jet-original." + info.suffix();
            QCOMPARE(sha256(readFile(dir.filePath(kept))), original.value(name));
        }
        // The stores and their kept originals make eight files; a leftover temporary file or a
        // second kept copy would raise the number.
        QCOMPARE(dir.entryList(QDir::Files).size(), 8);
    }
    // Reported but not asserted, since where the random kills land differs from run to run.
    qInfo("%d runs killed; files left as Jet %d times, as the finished store %d times", killed,
          jetLeft, storeLeft);
}

void TestLegacyRuns::startsAtOnceConvertOnce()
{
    // Four starts on the same fresh folder: one converts, the others wait
    // for it and find the stores.
    const QJsonObject truth = legacy_fixture::truth(QStringLiteral("store-2000"));
    CliRunner cli;
    QVERIFY(layOut(QStringLiteral("store-2000"), cli.dir.path()));
    const QDir dir(cli.dir.path());
    const QByteArray jet = sha256(readFile(dir.filePath("PCDizudavar.mdb")));
    // Held by pointer because a QProcess can be neither copied nor moved into a vector.
    std::vector<std::unique_ptr<QProcess>> runs;
    for (int i = 0; i < 4; ++i) {
        runs.push_back(std::make_unique<QProcess>());
        cli.start(*runs.back(), {"list", "--all-dates"});
    }
    QList<QByteArray> outputs;
    int told = 0;
    // Collected after all four have been started, so that the runs overlap; finishing each inside
    // the first loop would run them one after another.
    for (auto& p : runs) {
        const CliRunner::Result r = CliRunner::finish(*p);
        QVERIFY2(r.code == 0, r.err.constData());
        outputs << r.out;
        told += r.err.contains("converted") ? 1 : 0;
    }
    // Exactly one start reports a conversion on its error output; two would mean the work was done
    // twice.
    QCOMPARE(told, 1);
    for (const QByteArray& out : outputs)
        QCOMPARE(out, outputs.first());
    for (const QString& name : desktopFiles())
        QCOMPARE(storeRowCount(dir.filePath(name)), truthRowCount(truth, name));
    QCOMPARE(sha256(readFile(dir.filePath("PCDizudavar.jet-original.mdb"))), jet);
    QCOMPARE(dir.entryList(QDir::Files).size(), 8);
}

// Copies a folder of unconverted files into a PostgreSQL store and compares every call with the
// truth, then appends a second folder twice to show that the repeat adds nothing.
void TestLegacyRuns::copyStoreOfAJetFolder()
{
    if (!tv::test::PgCluster::unavailableReason().isEmpty())
        QSKIP(qPrintable(tv::test::PgCluster::unavailableReason()));
    QVERIFY2(tv::test::sharedCluster().isRunning(), qPrintable(tv::test::sharedCluster().error()));
    CliRunner earlier;
    QVERIFY(layOut(QStringLiteral("store-2000"), earlier.dir.path()));
    CliRunner team(tv::test::kPostgres);

    const CliRunner::Result copied =
        team.run({"copy-store", "--from", earlier.dir.path(), "--to", team.store}, false);
    QVERIFY2(copied.code == 0, copied.err.constData());
    QVERIFY2(copied.out.startsWith("1946 calls copied"), copied.out.constData());
    // The message names the kept original, which shows that the source folder's files were
    // converted on the way.
    QVERIFY2(copied.err.contains("PCDizudavar.jet-original.mdb"), copied.err.constData());

    // Every call once, under its own key, with its values.
    const CliRunner::Result listed = team.run({"list", "--all-dates", "--format", "json"});
    QCOMPARE(listed.code, 0);
    QMap<qint64, QJsonObject> byKey;
    for (const QJsonValue& v : QJsonDocument::fromJson(listed.out).array())
        byKey.insert(v.toObject().value("UniqueID").toInteger(), v.toObject());
    const QJsonArray events = legacy_fixture::truth(QStringLiteral("store-2000"))["PCDizudavar.mdb"]
                                  .toObject()["events"]
                                  .toArray();
    QCOMPARE(byKey.size(), events.size());
    for (const QJsonValue& e : events) {
        const QJsonObject want = e.toObject();
        // A key missing from the listing gives an empty object, whose undefined values differ from
        // the wanted ones, so the loop below names the call.
        const QJsonObject got = byKey.value(want.value("UniqueID").toInteger());
        for (const QString& column : want.keys()) {
            const QJsonValue a = want.value(column), b = got.value(column);
            // Numbers are compared by value, whichever way each side writes them; anything else
            // must agree in type and value.
            QVERIFY2(a.isDouble() && b.isDouble() ? a.toDouble() == b.toDouble() : a == b,
                     qPrintable(QStringLiteral("call %1 %2")
                                    .arg(want.value("UniqueID").toInteger())
                                    .arg(column)));
        }
    }

    // A second team member's earlier files, appended under new keys, once.
    CliRunner other;
    QVERIFY(layOut(QStringLiteral("store-2003-double"), other.dir.path()));
    const CliRunner::Result appended = team.run(
        {"copy-store", "--new-keys", "--from", other.dir.path(), "--to", team.store}, false);
    QVERIFY2(appended.code == 0, appended.err.constData());
    QVERIFY2(appended.out.startsWith("292 calls appended"), appended.out.constData());
    // The same folder again: its calls must be recognised although they were stored under new
    // keys, leaving 1946 + 292 = 2238 in the listing below.
    const CliRunner::Result again = team.run(
        {"copy-store", "--new-keys", "--from", other.dir.path(), "--to", team.store}, false);
    QVERIFY2(again.code == 0, again.err.constData());
    QVERIFY2(again.out.startsWith("0 calls appended"), again.out.constData());
    QCOMPARE(QJsonDocument::fromJson(team.run({"list", "--all-dates", "--format", "json"}).out)
                 .array()
                 .size(),
             1946 + 292);
}

QTEST_GUILESS_MAIN(TestLegacyRuns)
#include "tst_legacyruns.moc"
