/*
 * Tests the purge of old calls from a store file: reading the typed number of days, deleting the
 * calls before the cutoff date, and keeping backup copies beside the store. The purge tests make a
 * store with PurgeFixture, run purgeCallsBefore() with a fixed time, which also names the backup,
 * and compare the calls, the backups and the PurgeResult. Failure tests look at the stage and text
 * of the PurgeError instead. They hold the purge to one rule: if it fails, nothing is deleted and
 * no new copy is left behind.
 */
#include "lists/purge/purge.h"
#include "store/connection.h"
#include "store/storecommand.h"
#include "tests/lists/purgefixture.h"

#include <QFile>
#include <QProcess>
#include <QtTest>
#include <sys/file.h>
#include <sys/stat.h>

using namespace tv::lists;

namespace
{

// Thirty days before this date is 1 March. In backup names the time appears as 20260331-140509.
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
    void purgeOfNothingMakesNoCopy_data();
    void purgeOfNothingMakesNoCopy();
    void partialCopiesOfKilledPurgesAreRemoved_data();
    void partialCopiesOfKilledPurgesAreRemoved();
    void copyHasTheStoresPermissions_data();
    void copyHasTheStoresPermissions();
    void lockedStoreSaysWhatToDo_data();
    void lockedStoreSaysWhatToDo();
};

// Refused answers carry 0 days. Taken together, the rows fix the order of the work: blanks are
// skipped, the leading number is read and rounded, and the rounded value is checked against the
// range 0 to 32767.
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
    // A tie goes to the even neighbour: 2.5 becomes 2, while 3.5 becomes 4.
    QTest::newRow("half rounds down to even") << "2.5" << int(PurgeDays::Usable) << 2;
    QTest::newRow("half rounds up to even") << "3.5" << int(PurgeDays::Usable) << 4;
    QTest::newRow("above half rounds up") << "2.51" << int(PurgeDays::Usable) << 3;
    QTest::newRow("exponent") << "1e2" << int(PurgeDays::Usable) << 100;
    // Without digits after it the e does not start an exponent, so reading stops after the 5.
    QTest::newRow("e without digits is a word") << "5eggs" << int(PurgeDays::Usable) << 5;
    QTest::newRow("plus sign") << "+9" << int(PurgeDays::Usable) << 9;
    // Rounding comes before the sign check: -0.4 becomes 0 and is usable.
    QTest::newRow("small negative rounds to 0") << "-0.4" << int(PurgeDays::Usable) << 0;
    QTest::newRow("16-bit top") << "32767" << int(PurgeDays::Usable) << 32767;
    QTest::newRow("beyond 16 bits refused") << "40000" << int(PurgeDays::TooLarge) << 0;
    // 32767 is odd, so the tie goes to 32768, one above the top.
    QTest::newRow("rounds beyond 16 bits") << "32767.5" << int(PurgeDays::TooLarge) << 0;
    QTest::newRow("huge exponent refused") << "1e999" << int(PurgeDays::TooLarge) << 0;
    QTest::newRow("negative refused") << "-3" << int(PurgeDays::Negative) << 0;
    // The sign decides before the size, so this is Negative and not TooLarge.
    QTest::newRow("negative beyond 16 bits refused") << "-40000" << int(PurgeDays::Negative) << 0;
}

// Tries each answer in three locales. The decimal separator is put in per locale, so "2.5" is
// typed as "2,5" for de_DE and has to give the same number of days.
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
        // The refusal text must be empty exactly when the answer is usable, so that text and
        // status cannot disagree.
        QCOMPARE(purgeDaysRefusal(typed, read).isEmpty(), status == PurgeDays::Usable);
    }
    // A period is no decimal separator where the comma is: 3.5 reads as 3.
    QCOMPARE(readPurgeDays(QStringLiteral("3.5"), QLocale(QStringLiteral("de_DE"))).days, 3);
}

// Calls on the cutoff day itself stay. With 30 days the cutoff is 2026-03-01, so 2026-02-28 goes
// and 2026-03-01 is kept.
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
    // 366 days back is 2025-03-30, one day before the oldest call. The extra 2026-02-28 is the
    // late call that the test adds itself; it stands last because days() lists calls in the order
    // they were added.
    QTest::newRow("a year and a day keeps all") << 366 << all + QStringList{"2026-02-28"};
}

// The store holds seven calls, six from the fixture and the late one. With 30 days four are kept,
// so deleted has to be 3: 2025-03-31 and both calls of 2026-02-28.
void TestPurge::callsBeforeTheCutoffGo()
{
    QFETCH(int, days);
    QFETCH(QStringList, kept);
    PurgeFixture fx(
        {"2025-03-31", "2026-02-28", "2026-03-01", "2026-03-30", "2026-03-31", "2026-04-01"});
    // Only the date decides: the last minute of the day before the cutoff goes.
    fx.addCall(QStringLiteral("2026-02-28"), QStringLiteral("23:59:59"));
    const int before = fx.calls().size();
    // kMarch31 goes in twice: its date fixes the cutoff, its full time names the backup.
    const PurgeResult r = purgeCallsBefore(fx.store, purgeCutoff(kMarch31.date(), days), kMarch31);
    QCOMPARE(fx.days(), kept);
    QCOMPARE(r.deleted, qint64(before - kept.size()));
    const QString text = purgeCompleteText(r, fx.store);
    QVERIFY(text.startsWith(QStringLiteral("Purge Complete")));
    // A copy is made only when calls go.
    if (r.deleted == 0) {
        QCOMPARE(r.backupPath, QString());
        QCOMPARE(fx.backups(), QStringList());
        return;
    }
    QCOMPARE(
        r.backupPath,
        QDir(fx.dir.path()).filePath(QStringLiteral("PCDizudavar-backup-20260331-140509.mdb")));
    QCOMPARE(fx.backups(), QStringList{QStringLiteral("PCDizudavar-backup-20260331-140509.mdb")});
    QVERIFY(text.contains(QDir::toNativeSeparators(r.backupPath)));
}

// The backup must equal the list of calls from before the purge, although two of the three are
// gone from the store by then.
void TestPurge::backupHoldsEveryCallAndRestores()
{
    PurgeFixture fx({"2026-01-05", "2026-02-10", "2026-03-31"});
    const QStringList before = fx.calls();
    const PurgeResult r = purgeCallsBefore(fx.store, kMarch31.date(), kMarch31);
    QCOMPARE(r.deleted, qint64(2));
    QCOMPARE(PurgeFixture::calls(r.backupPath), before);
    // The copy is a whole store: lists and profile came along.
    tv::store::verifyFile(r.backupPath, tv::store::kDesktopStoreFile);
    // QFile::copy() does not overwrite, so the store has to be removed before the backup can take
    // its place.
    QVERIFY(QFile::remove(fx.store));
    QVERIFY(QFile::copy(r.backupPath, fx.store));
    QCOMPARE(fx.calls(), before);
    // The restored store takes new calls after the ones it holds.
    fx.addCall(QStringLiteral("2026-04-01"));
    QCOMPARE(fx.calls().size(), before.size() + 1);
}

// Seven purges in a row leave five backups: the copies of 14:05:09 and 14:06:09 are the oldest and
// go.
void TestPurge::onlyTheNewestFiveBackupsAreKept()
{
    PurgeFixture fx({"2020-01-01"});
    // Shares the prefix of the backups but not the rest of their form, so the clean-up must leave
    // it.
    QFile other(QDir(fx.dir.path()).filePath(QStringLiteral("PCDizudavar-backup-notes.txt")));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();
    QStringList made;
    for (int i = 0; i < 7; ++i) {
        // Each purge deletes a call, so each makes a copy.
        if (i > 0)
            fx.addCall(QStringLiteral("2020-01-0%1").arg(i + 1));
        // Two purges in the same second get copies of their own.
        const QDateTime at = kMarch31.addSecs(i == 6 ? 5 * 60 : i * 60);
        // The time for i = 6 repeats that of i = 5, 14:10:09, so the last copy gets "-2" in its
        // name.
        made << QFileInfo(purgeCallsBefore(fx.store, at.date(), at).backupPath).fileName();
    }
    QCOMPARE(made.at(6), QStringLiteral("PCDizudavar-backup-20260331-141009-2.mdb"));
    // In this list "-" sorts before ".", so the later "-2" copy stands ahead of the first one of
    // the same second. Name order is therefore not the order of age.
    QCOMPARE(fx.backups(), (QStringList{"PCDizudavar-backup-20260331-140709.mdb",
                                        "PCDizudavar-backup-20260331-140809.mdb",
                                        "PCDizudavar-backup-20260331-140909.mdb",
                                        "PCDizudavar-backup-20260331-141009-2.mdb",
                                        "PCDizudavar-backup-20260331-141009.mdb"}));
    QVERIFY(other.exists());
}

// The trigger makes SQLite itself abort the delete, so the purge fails at its Delete stage. The
// error must pass on the trigger's reason, and no copy may remain, as it would take up one of the
// five places.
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

// A copy is written under its final name plus ".part". A directory of exactly that name, which
// includes the time passed to the purge, makes the writing fail.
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

// The first pass purges and the second one counts; both must fail at the Open stage and name the
// path.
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
    // SQLite by default creates a missing file when opening it, so this checks that neither call
    // left an empty store behind.
    QVERIFY(!QFile::exists(fx.store));
    QCOMPARE(fx.backups(), QStringList());
}

// TVNOCASE is not built into SQLite. Deleting a row also updates the index, which needs that
// collation on the purge's own connection; without it the delete would fail. The index must be in
// the backup too.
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

// Counting must leave the store alone: all four calls are still there after it. The purge with the
// same cutoff, 2026-03-01, then deletes the two that were counted.
void TestPurge::countMatchesWhatWouldGo()
{
    PurgeFixture fx({"2026-01-05", "2026-02-28", "2026-03-01", "2026-03-31"});
    const QDate cutoff = purgeCutoff(kMarch31.date(), 30);
    QCOMPARE(countCallsBefore(fx.store, cutoff), qint64(2));
    QCOMPARE(fx.calls().size(), 4);
    QCOMPARE(purgeCallsBefore(fx.store, cutoff, kMarch31).deleted, qint64(2));
}

// A nightly purge from cron mostly finds nothing to delete. A copy of each
// such run would push out, within five nights, the only copies that hold the
// calls purged before.
void TestPurge::purgeOfNothingMakesNoCopy_data()
{
    QTest::addColumn<QStringList>("days");
    QTest::addColumn<int>("emptyRuns");
    QTest::newRow("empty store") << QStringList{} << 1;
    QTest::newRow("only calls after the cutoff") << QStringList{"2026-03-31", "2026-04-01"} << 1;
    QTest::newRow("a call on the cutoff day stays") << QStringList{"2026-03-31"} << 1;
    // Six is one more than the five backups that are kept: if each empty run made a copy, the real
    // one would be gone at the end.
    QTest::newRow("six empty runs after a real one keep its copy")
        << QStringList{"2026-01-05", "2026-03-31"} << 6;
}

void TestPurge::purgeOfNothingMakesNoCopy()
{
    QFETCH(QStringList, days);
    QFETCH(int, emptyRuns);
    PurgeFixture fx(days);
    QStringList kept;
    QDateTime at = kMarch31;
    // The call of 2026-01-05 marks the row that starts with a real purge. The list to compare with
    // is read after it, so it holds what the empty runs have to leave.
    if (days.contains(QStringLiteral("2026-01-05"))) {
        const PurgeResult first = purgeCallsBefore(fx.store, kMarch31.date(), at);
        QCOMPARE(first.deleted, qint64(1));
        kept << QFileInfo(first.backupPath).fileName();
    }
    const QStringList before = fx.calls();
    for (int i = 0; i < emptyRuns; ++i) {
        at = at.addDays(1);
        const PurgeResult r = purgeCallsBefore(fx.store, kMarch31.date(), at);
        QCOMPARE(r.deleted, qint64(0));
        QCOMPARE(r.backupPath, QString());
        QCOMPARE(purgeCompleteText(r, fx.store),
                 QStringLiteral("Purge Complete\n\nNo call is that old: nothing was deleted, "
                                "and no backup copy was made."));
    }
    QCOMPARE(fx.calls(), before);
    QCOMPARE(fx.backups(), kept);
    // No partial copy either, and the store is not left locked.
    QCOMPARE(QDir(fx.dir.path()).entryList({QStringLiteral("*.part*")}, QDir::Files),
             QStringList());
    fx.addCall(QStringLiteral("2026-04-02"));
}

// A purge killed while copying leaves "<copy>.part", as large as the store.
void TestPurge::partialCopiesOfKilledPurgesAreRemoved_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("beingWritten");
    QTest::addColumn<bool>("removed");
    QTest::newRow("left by a killed purge")
        << "PCDizudavar-backup-20260330-020000.mdb.part" << false << true;
    QTest::newRow("of a copy made twice in a second")
        << "PCDizudavar-backup-20260330-020000-2.mdb.part" << false << true;
    // The name has the form of a partial copy, so the lock alone keeps this file.
    QTest::newRow("being written by another purge")
        << "PCDizudavar-backup-20260331-140500.mdb.part" << true << false;
    // The name must begin with that of the purged store and go on with "-backup-" and a time. This
    // row fails the first condition, the next row the second.
    QTest::newRow("of another store") << "Other-backup-20260330-020000.mdb.part" << false << false;
    QTest::newRow("a file of the person's") << "PCDizudavar.mdb.part" << false << false;
}

// Each row runs twice, with a call to delete and without one, because leftovers are removed also
// when the purge makes no copy itself.
void TestPurge::partialCopiesOfKilledPurgesAreRemoved()
{
    QFETCH(QString, name);
    QFETCH(bool, beingWritten);
    QFETCH(bool, removed);
    for (const bool deletes : {true, false}) {
        PurgeFixture fx({deletes ? "2026-01-05" : "2026-03-31"});
        const QString path = QDir(fx.dir.path()).filePath(name);
        // A flock lock belongs to the open file, not to the process, so the purge meets it
        // although it runs in this same process. The object has to stay open through the purge, or
        // the lock would be gone.
        QFile part(path);
        QVERIFY(part.open(QIODevice::WriteOnly));
        part.write(QByteArray(4096, 'x'));
        part.flush();
        // A purge writing its copy holds this lock on it until it is done.
        if (beingWritten)
            QCOMPARE(::flock(part.handle(), LOCK_EX | LOCK_NB), 0);
        else
            part.close();
        const PurgeResult r = purgeCallsBefore(fx.store, kMarch31.date(), kMarch31);
        QCOMPARE(r.deleted, qint64(deletes ? 1 : 0));
        QVERIFY2(QFileInfo::exists(path) == !removed, qPrintable(name));
        QCOMPARE(fx.backups().size(), deletes ? 1 : 0);
    }
}

void TestPurge::copyHasTheStoresPermissions_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("private store, private copy") << 0600;
    QTest::newRow("group may read") << 0640;
    QTest::newRow("all may read") << 0644;
    QTest::newRow("read-only store") << 0400;
}

// With a mask of 0 a new file keeps the full mode it is created with, so a private copy must get
// its permissions from the store and cannot owe them to the mask.
void TestPurge::copyHasTheStoresPermissions()
{
    QFETCH(int, mode);
    PurgeFixture fx({"2026-01-05", "2026-03-31"});
    // The copy follows the store, not the umask.
    const mode_t umask = ::umask(0);
    QVERIFY(::chmod(QFile::encodeName(fx.store).constData(), mode_t(mode)) == 0);
    PurgeResult r;
    // The error is caught here so that the mask, which holds for the whole process, is set back
    // before QFAIL leaves the test.
    try {
        r = purgeCallsBefore(fx.store, kMarch31.date(), kMarch31);
    } catch (const PurgeError& e) {
        ::umask(umask);
        QFAIL(qPrintable(e.text()));
    }
    ::umask(umask);
    struct stat st = {};
    QCOMPARE(::stat(QFile::encodeName(r.backupPath).constData(), &st), 0);
    // 07777 cuts off the file type bits of st_mode and leaves the permission bits.
    QCOMPARE(int(st.st_mode & 07777), mode);
}

// Another program holds the store locked (an SQLite tool in a write, say):
// the message names the store, says nothing was deleted and what to do.
void TestPurge::lockedStoreSaysWhatToDo_data()
{
    QTest::addColumn<QString>("lock");
    QTest::addColumn<int>("stage");
    // An exclusive transaction shuts out readers as well, so the purge already fails at the Open
    // stage.
    QTest::newRow("exclusive: the purge cannot read")
        << "begin exclusive;" << int(PurgeError::Open);
    // An immediate transaction lets others read but not write, so the failure comes with the
    // delete.
    QTest::newRow("a write under way: the purge cannot delete")
        << "begin immediate;" << int(PurgeError::Delete);
}

// Another process, the sqlite3 shell, holds the lock for as long as its input stays open. The
// calls are read before it starts, since an exclusive lock would block that read.
void TestPurge::lockedStoreSaysWhatToDo()
{
    QFETCH(QString, lock);
    QFETCH(int, stage);
    PurgeFixture fx({"2026-01-05", "2026-03-31"});
    const QStringList before = fx.calls();
    // The standard shell, answering line by line as at a terminal.
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-interactive"), fx.store});
    QVERIFY(shell.waitForStarted());
    // The query puts the word together, so "locked" is not in the text sent. Seeing it in the
    // output means that the begin before it has run.
    shell.write((lock + QStringLiteral("\nselect 'lock' || 'ed';\n")).toUtf8());
    QByteArray said;
    // QTRY_VERIFY evaluates its expression again until it holds; += collects output that arrives
    // in pieces.
    QTRY_VERIFY((said += shell.readAllStandardOutput()).contains("locked"));
    tv::store::setLockWaitLimit(300);
    try {
        purgeCallsBefore(fx.store, kMarch31.date(), kMarch31);
        QFAIL("the purge did not fail");
    } catch (const PurgeError& e) {
        QCOMPARE(int(e.stage()), stage);
        QVERIFY2(e.text().contains(QDir::toNativeSeparators(fx.store)), qPrintable(e.text()));
        QVERIFY2(e.text().contains(QStringLiteral("Nothing was deleted.")), qPrintable(e.text()));
        QVERIFY2(e.text().contains(QStringLiteral("Close it, or let it finish its change, then "
                                                  "purge again.")),
                 qPrintable(e.text()));
    }
    tv::store::setLockWaitLimit(0);
    // The end of its input makes the shell quit, which ends its open transaction. The test waits
    // for that before it reads the calls, as the lock could still block the read.
    shell.closeWriteChannel();
    QVERIFY(shell.waitForFinished(10000));
    QCOMPARE(fx.calls(), before);
    QCOMPARE(fx.backups(), QStringList());
}

QTEST_GUILESS_MAIN(TestPurge)
#include "tst_purge.moc"
