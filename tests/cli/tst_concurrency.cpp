#include "backends.h"
#include "clirunner.h"
#include "connection.h"

#include <QMap>
#include <QSet>
#include <QSqlQuery>
#include <QTest>

namespace
{

// A worker adds its calls one tickvale-cli add after another, each with a
// note of its own, and writes one line per add: "ok TAG" or "fail TAG text".
const QString kWorker =
    QStringLiteral("i=0; while [ $i -lt \"$2\" ]; do i=$((i+1)); tag=\"w$1 c$i\"; "
                   "if out=$(\"$0\" add --date 2024-03-15 --start 10:00 --stop 10:30 --rate 60 "
                   "--notes \"$tag\" 2>&1); then echo \"ok $tag\"; "
                   "else echo \"fail $tag $out\" | tr '\\n' ' '; echo; fi; done");

struct Outcome {
    QSet<QString> ok;
    QMap<QString, QString> failed; // tag -> what was said
};

void startWorkers(const CliRunner& cli, std::vector<std::unique_ptr<QProcess>>& workers, int count,
                  int calls)
{
    for (int w = 0; w < count; ++w) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = cli.environment();
        env.insert(QStringLiteral("TICKVALE_HOME"), cli.dir.path());
        p->setProcessEnvironment(env);
        p->start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), kWorker, CliRunner::program(),
                                             QString::number(w), QString::number(calls)});
        workers.push_back(std::move(p));
    }
}

Outcome finishWorkers(std::vector<std::unique_ptr<QProcess>>& workers)
{
    Outcome o;
    for (auto& p : workers) {
        if (!p->waitForFinished(-1))
            qFatal("a worker did not finish");
        const QList<QByteArray> lines = p->readAllStandardOutput().split('\n');
        for (const QByteArray& line : lines) {
            const QString text = QString::fromUtf8(line);
            const QStringList parts = text.split(QLatin1Char(' '));
            if (parts.size() < 3)
                continue;
            const QString tag = parts.at(1) + QLatin1Char(' ') + parts.at(2);
            if (parts.at(0) == QLatin1String("ok"))
                o.ok << tag;
            else
                o.failed.insert(tag, parts.mid(3).join(QLatin1Char(' ')));
        }
    }
    return o;
}

// Every stored note with the number of its rows.
QMap<QString, int> storedNotes(const QString& store)
{
    tv::store::ScopedConnection conn(store, tv::store::ScopedConnection::ReadOnly);
    QSqlQuery q(conn.db());
    QMap<QString, int> notes;
    if (!q.exec(QStringLiteral("select Notes, count(*) from events group by Notes")))
        qFatal("cannot read the calls");
    while (q.next())
        notes.insert(q.value(0).toString(), q.value(1).toInt());
    return notes;
}

} // namespace

// Many desktops at once on one store, and a server that goes away mid-run.
class ConcurrencyTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // 8 tickvale-cli add processes, 200 calls each, at once: 1,600 calls,
    // none lost, none doubled.
    void eightWritersAtOnce_data() { tv::test::addBackendRows(); }
    void eightWritersAtOnce()
    {
        QFETCH(QString, backend);
        TV_REQUIRE_BACKEND(backend);
        CliRunner cli(backend);
        std::vector<std::unique_ptr<QProcess>> workers;
        startWorkers(cli, workers, 8, 200);
        const Outcome o = finishWorkers(workers);
        QVERIFY2(o.failed.isEmpty(), qPrintable(o.failed.isEmpty() ? QString() : o.failed.first()));
        QCOMPARE(o.ok.size(), 1600);
        const QMap<QString, int> notes = storedNotes(cli.location());
        QCOMPARE(notes.size(), 1600);
        for (auto it = notes.cbegin(); it != notes.cend(); ++it) {
            QVERIFY2(it.value() == 1, qPrintable(it.key()));
            QVERIFY2(o.ok.contains(it.key()), qPrintable(it.key()));
        }
    }

    // The server stops and comes back while adds run: each add that said
    // it stored its call did, each that failed said so, none is doubled.
    void serverStoppedDuringARunOfAdds()
    {
        TV_REQUIRE_BACKEND(tv::test::kPostgres);
        tv::test::PgCluster own;
        QVERIFY2(own.isRunning(), qPrintable(own.error()));
        CliRunner cli;
        cli.store = own.createDatabase();
        std::vector<std::unique_ptr<QProcess>> workers;
        startWorkers(cli, workers, 2, 150);
        // Stopped once some calls are in, started again a moment later.
        for (int tries = 0; tries < 600; ++tries) {
            const QString n =
                own.psql(cli.store.section(QLatin1Char('/'), 3).section(QLatin1Char('?'), 0, 0),
                         QStringLiteral("select count(*) from events"));
            if (n.toInt() >= 40)
                break;
            QTest::qWait(50);
        }
        own.stop();
        QTest::qWait(1500);
        QVERIFY(own.start());
        const Outcome o = finishWorkers(workers);
        QVERIFY2(!o.failed.isEmpty(), "no add ran while the server was stopped");
        for (const QString& said : o.failed)
            QVERIFY2(said.contains(QLatin1String("shared store")), qPrintable(said));
        const QMap<QString, int> notes = storedNotes(cli.store);
        for (const QString& tag : o.ok)
            QVERIFY2(notes.value(tag) == 1, qPrintable(tag));
        for (auto it = notes.cbegin(); it != notes.cend(); ++it)
            QVERIFY2(it.value() == 1, qPrintable(it.key()));
        QCOMPARE(o.ok.size() + o.failed.size(), 300);
        qInfo("%lld adds stored, %lld failed while the server was away", qint64(o.ok.size()),
              qint64(o.failed.size()));
    }
};

QTEST_GUILESS_MAIN(ConcurrencyTest)
#include "tst_concurrency.moc"
