/*
 * Checks concurrent adds by comparing two records of the same work: the tags the workers report as
 * stored and the notes read from the store afterwards.
 */
#include "tests/cli/addworkers.h"
#include "tests/common/backends.h"

#include <QTest>

// Many desktops at once on one store.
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
        AddWorkers workers(cli, 8, 200);
        const AddWorkers::Outcome o = workers.finish();
        QVERIFY2(o.failed.isEmpty(), qPrintable(o.failed.isEmpty() ? QString() : o.failed.first()));
        QCOMPARE(o.ok.size(), 1600);
        const QMap<QString, int> notes = storedNotes(cli.location());
        QCOMPARE(notes.size(), 1600);
        // The map holds 1600 distinct keys. If each is also among the 1600 reported tags, the two
        // sets match, so no loop in the other direction is needed.
        for (auto it = notes.cbegin(); it != notes.cend(); ++it) {
            QVERIFY2(it.value() == 1, qPrintable(it.key()));
            QVERIFY2(o.ok.contains(it.key()), qPrintable(it.key()));
        }
    }
};

QTEST_GUILESS_MAIN(ConcurrencyTest)
#include "tst_concurrency.moc"
