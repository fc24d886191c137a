#include "backends.h"
#include "connection.h"
#include "schema.h"
#include "testrun.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

namespace
{

QString helperProgram()
{
    return tv::test::builtFile(QStringLiteral("tv_crash_adder"));
}

} // namespace

// A process adding calls is killed at random moments; every call it reported
// as stored must be in the store, and the store must stay sound.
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
        tv::store::createMissingFiles(dir.path(), {QStringLiteral("tester")});
        const QString store =
            tv::test::storeOf(backend, QDir(dir.path()).filePath(tv::store::kDesktopStoreFile));
        const QString helper = helperProgram();
        QVERIFY2(QFile::exists(helper), qPrintable(helper));

        QRandomGenerator rng(20240315);
        QMap<qint64, QString> reported; // id -> notes it was stored with
        constexpr int kKills = 30;
        for (int run = 0; run < kKills; ++run) {
            QProcess p;
            p.start(helper, {store, QString::number(run)});
            QVERIFY(p.waitForStarted());
            // Let it get into its loop, then kill it at a random moment.
            QVERIFY(p.waitForReadyRead(10000));
            QTest::qWait(int(rng.bounded(1, 60)));
            ::kill(pid_t(p.processId()), SIGKILL);
            QVERIFY(p.waitForFinished(10000));
            QCOMPARE(p.exitStatus(), QProcess::CrashExit);
            // Only whole lines were reported; a cut last line was not.
            const QList<QByteArray> lines = p.readAllStandardOutput().split('\n');
            for (int i = 0; i + 1 < lines.size(); ++i) {
                const QList<QByteArray> parts = lines.at(i).split(' ');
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
        tv::store::createMissingFiles(dir.path(), {QStringLiteral("tester")});
        const QString store =
            tv::test::storeOf(backend, QDir(dir.path()).filePath(tv::store::kDesktopStoreFile));
        QRandomGenerator rng(20261215);
        QSet<QString> reported;
        for (int run = 0; run < 10; ++run) {
            QProcess p;
            p.start(helperProgram(), {store, QString::number(run), QStringLiteral("batch")});
            QVERIFY(p.waitForStarted());
            QVERIFY(p.waitForReadyRead(20000));
            QTest::qWait(int(rng.bounded(1, 40)));
            ::kill(pid_t(p.processId()), SIGKILL);
            QVERIFY(p.waitForFinished(10000));
            const QList<QByteArray> lines = p.readAllStandardOutput().split('\n');
            for (int i = 0; i + 1 < lines.size(); ++i)
                reported << QStringLiteral("run %1 batch %2").arg(run).arg(lines.at(i).toInt());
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
};

QTEST_GUILESS_MAIN(CrashTest)
#include "tst_crash.moc"
