#include "connection.h"
#include "purge.h"
#include "purgefixture.h"
#include "storecommand.h"

#include <QFile>
#include <QtTest>

using namespace tv::lists;

namespace
{

const QDateTime kMarch31(QDate(2026, 3, 31), QTime(14, 5, 9));

} // namespace

class TestPurge : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answerIsReadAsWholeDays_data();
    void answerIsReadAsWholeDays();
    void callsBeforeTheCutoffGo_data();
    void callsBeforeTheCutoffGo();
    void backupHoldsEveryCallAndRestores();
    void onlyTheNewestFiveBackupsAreKept();
    void failedDeleteLeavesStoreAndNoNewCopy();
    void failedBackupDeletesNothing();
    void missingStoreIsReported();
    void indexWithOwnCollationIsPurged();
    void countMatchesWhatWouldGo();
};

void TestPurge::answerIsReadAsWholeDays_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("days");
    // "." stands for the locale's decimal separator.
    QTest::newRow("default") << "30" << int(PurgeDays::Usable) << 30;
    QTest::newRow("zero") << "0" << int(PurgeDays::Usable) << 0;
    QTest::newRow("digits then a word") << "7 days" << int(PurgeDays::Usable) << 7;
    QTest::newRow("a word alone is 0") << "week" << int(PurgeDays::Usable) << 0;
    QTest::newRow("blanks alone are 0") << "   " << int(PurgeDays::Usable) << 0;
    QTest::newRow("leading blanks skipped") << "  \t12" << int(PurgeDays::Usable) << 12;
    QTest::newRow("blanks between digits skipped") << "1 5" << int(PurgeDays::Usable) << 15;
    QTest::newRow("half rounds down to even") << "2.5" << int(PurgeDays::Usable) << 2;
    QTest::newRow("half rounds up to even") << "3.5" << int(PurgeDays::Usable) << 4;
    QTest::newRow("above half rounds up") << "2.51" << int(PurgeDays::Usable) << 3;
    QTest::newRow("exponent") << "1e2" << int(PurgeDays::Usable) << 100;
    QTest::newRow("e without digits is a word") << "5eggs" << int(PurgeDays::Usable) << 5;
    QTest::newRow("plus sign") << "+9" << int(PurgeDays::Usable) << 9;
    QTest::newRow("small negative rounds to 0") << "-0.4" << int(PurgeDays::Usable) << 0;
    QTest::newRow("16-bit top") << "32767" << int(PurgeDays::Usable) << 32767;
    QTest::newRow("beyond 16 bits refused") << "40000" << int(PurgeDays::TooLarge) << 0;
    QTest::newRow("rounds beyond 16 bits") << "32767.5" << int(PurgeDays::TooLarge) << 0;
    QTest::newRow("huge exponent refused") << "1e999" << int(PurgeDays::TooLarge) << 0;
    QTest::newRow("negative refused") << "-3" << int(PurgeDays::Negative) << 0;
    QTest::newRow("negative beyond 16 bits refused") << "-40000" << int(PurgeDays::Negative) << 0;
}

void TestPurge::answerIsReadAsWholeDays()
{
    QFETCH(QString, answer);
    QFETCH(int, status);
    QFETCH(int, days);
    for (const char* name : {"en_US", "en_GB", "de_DE"}) {
        const QLocale locale(QString::fromLatin1(name));
        QString typed = answer;
        typed.replace(QLatin1Char('.'), locale.decimalPoint());
        const PurgeDays read = readPurgeDays(typed, locale);
        QVERIFY2(read.status == status, name);
        QVERIFY2(read.days == days, name);
        QCOMPARE(purgeDaysRefusal(typed, read).isEmpty(), status == PurgeDays::Usable);
    }
    // A period is no decimal separator where the comma is: 3.5 reads as 3.
    QCOMPARE(readPurgeDays(QStringLiteral("3.5"), QLocale(QStringLiteral("de_DE"))).days, 3);
}

void TestPurge::callsBeforeTheCutoffGo_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<QStringList>("kept");
    const QStringList all{"2025-03-31", "2026-02-28", "2026-03-01",
                          "2026-03-30", "2026-03-31", "2026-04-01"};
    QTest::newRow("30 on 31 March keeps 1 March")
        << 30 << QStringList{"2026-03-01", "2026-03-30", "2026-03-31", "2026-04-01"};
    QTest::newRow("0 deletes all before today") << 0 << QStringList{"2026-03-31", "2026-04-01"};
    QTest::newRow("1 keeps yesterday")
        << 1 << QStringList{"2026-03-30", "2026-03-31", "2026-04-01"};
    QTest::newRow("a year and a day keeps all") << 366 << all + QStringList{"2026-02-28"};
}

void TestPurge::callsBeforeTheCutoffGo()
{
    QFETCH(int, days);
    QFETCH(QStringList, kept);
    PurgeFixture fx(
        {"2025-03-31", "2026-02-28", "2026-03-01", "2026-03-30", "2026-03-31", "2026-04-01"});
    // Only the date decides: the last minute of the day before the cutoff goes.
    fx.addCall(QStringLiteral("2026-02-28"), QStringLiteral("23:59:59"));
    const int before = fx.calls().size();
    const PurgeResult r = purgeCallsBefore(fx.store, purgeCutoff(kMarch31.date(), days), kMarch31);
    QCOMPARE(fx.days(), kept);
    QCOMPARE(r.deleted, qint64(before - kept.size()));
    QCOMPARE(
        r.backupPath,
        QDir(fx.dir.path()).filePath(QStringLiteral("PCDizudavar-backup-20260331-140509.mdb")));
    QCOMPARE(fx.backups(), QStringList{QStringLiteral("PCDizudavar-backup-20260331-140509.mdb")});
    const QString text = purgeCompleteText(r, fx.store);
    QVERIFY(text.startsWith(QStringLiteral("Purge Complete")));
    QVERIFY(text.contains(QDir::toNativeSeparators(r.backupPath)));
}

void TestPurge::backupHoldsEveryCallAndRestores()
{
    PurgeFixture fx({"2026-01-05", "2026-02-10", "2026-03-31"});
    const QStringList before = fx.calls();
    const PurgeResult r = purgeCallsBefore(fx.store, kMarch31.date(), kMarch31);
    QCOMPARE(r.deleted, qint64(2));
    QCOMPARE(PurgeFixture::calls(r.backupPath), before);
    // The copy is a whole store: lists and profile came along.
    tv::store::verifyFile(r.backupPath, tv::store::kDesktopStoreFile);
    QVERIFY(QFile::remove(fx.store));
    QVERIFY(QFile::copy(r.backupPath, fx.store));
    QCOMPARE(fx.calls(), before);
    // The restored store takes new calls after the ones it holds.
    fx.addCall(QStringLiteral("2026-04-01"));
    QCOMPARE(fx.calls().size(), before.size() + 1);
}

void TestPurge::onlyTheNewestFiveBackupsAreKept()
{
    PurgeFixture fx({"2020-01-01"});
    QFile other(QDir(fx.dir.path()).filePath(QStringLiteral("PCDizudavar-backup-notes.txt")));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();
    QStringList made;
    for (int i = 0; i < 7; ++i) {
        // Two purges in the same second get copies of their own.
        const QDateTime at = kMarch31.addSecs(i == 6 ? 5 * 60 : i * 60);
        made << QFileInfo(purgeCallsBefore(fx.store, at.date(), at).backupPath).fileName();
    }
    QCOMPARE(made.at(6), QStringLiteral("PCDizudavar-backup-20260331-141009-2.mdb"));
    QCOMPARE(fx.backups(), (QStringList{"PCDizudavar-backup-20260331-140709.mdb",
                                        "PCDizudavar-backup-20260331-140809.mdb",
                                        "PCDizudavar-backup-20260331-140909.mdb",
                                        "PCDizudavar-backup-20260331-141009-2.mdb",
                                        "PCDizudavar-backup-20260331-141009.mdb"}));
    QVERIFY(other.exists());
}

void TestPurge::failedDeleteLeavesStoreAndNoNewCopy()
{
    PurgeFixture fx({"2026-01-05", "2026-03-31"});
    tv::store::runStoreCommand(fx.store,
                               QStringLiteral("create trigger keep before delete on events begin "
                                              "select raise(abort, 'calls are kept'); end"));
    const QStringList before = fx.calls();
    try {
        purgeCallsBefore(fx.store, kMarch31.date(), kMarch31);
        QFAIL("the purge did not fail");
    } catch (const PurgeError& e) {
        QCOMPARE(e.stage(), PurgeError::Delete);
        QVERIFY(e.text().contains(QStringLiteral("calls are kept")));
        QVERIFY(e.text().endsWith(QStringLiteral("Nothing was deleted.")));
    }
    QCOMPARE(fx.calls(), before);
    QCOMPARE(fx.backups(), QStringList());
    // The store is not left locked.
    fx.addCall(QStringLiteral("2026-04-01"));
}

void TestPurge::failedBackupDeletesNothing()
{
    PurgeFixture fx({"2026-01-05", "2026-03-31"});
    // Something that is not a file stands where the copy is written.
    QVERIFY(
        QDir(fx.dir.path()).mkdir(QStringLiteral("PCDizudavar-backup-20260331-140509.mdb.part")));
    try {
        purgeCallsBefore(fx.store, kMarch31.date(), kMarch31);
        QFAIL("the purge did not fail");
    } catch (const PurgeError& e) {
        QCOMPARE(e.stage(), PurgeError::Backup);
        QVERIFY(e.text().startsWith(QStringLiteral("The backup copy")));
    }
    QCOMPARE(fx.calls().size(), 2);
    QCOMPARE(fx.backups(), QStringList());
}

void TestPurge::missingStoreIsReported()
{
    PurgeFixture fx;
    QVERIFY(QFile::remove(fx.store));
    for (int i = 0; i < 2; ++i) {
        try {
            if (i == 0)
                purgeCallsBefore(fx.store, kMarch31.date(), kMarch31);
            else
                countCallsBefore(fx.store, kMarch31.date());
            QFAIL("no failure");
        } catch (const PurgeError& e) {
            QCOMPARE(e.stage(), PurgeError::Open);
            QVERIFY(e.text().contains(QDir::toNativeSeparators(fx.store)));
        }
    }
    QVERIFY(!QFile::exists(fx.store));
    QCOMPARE(fx.backups(), QStringList());
}

void TestPurge::indexWithOwnCollationIsPurged()
{
    PurgeFixture fx({"2026-01-05", "2026-03-31"});
    tv::store::runStoreCommand(
        fx.store, QStringLiteral("create index events_reqby on events (ReqBy collate TVNOCASE)"));
    const PurgeResult r = purgeCallsBefore(fx.store, kMarch31.date(), kMarch31);
    QCOMPARE(r.deleted, qint64(1));
    tv::store::ScopedConnection conn(r.backupPath, tv::store::ScopedConnection::ReadOnly);
    QSqlQuery q(QStringLiteral("select name from sqlite_master where name = 'events_reqby'"),
                conn.db());
    QVERIFY(q.next());
}

void TestPurge::countMatchesWhatWouldGo()
{
    PurgeFixture fx({"2026-01-05", "2026-02-28", "2026-03-01", "2026-03-31"});
    const QDate cutoff = purgeCutoff(kMarch31.date(), 30);
    QCOMPARE(countCallsBefore(fx.store, cutoff), qint64(2));
    QCOMPARE(fx.calls().size(), 4);
    QCOMPARE(purgeCallsBefore(fx.store, cutoff, kMarch31).deleted, qint64(2));
}

QTEST_GUILESS_MAIN(TestPurge)
#include "tst_purge.moc"
