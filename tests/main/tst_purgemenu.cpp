/*
 * Plays a purge of old events from the File menu and checks both the dialogs it shows and what is
 * left on disk. The test pins the clock, fills a fresh data folder with four calls, queues the
 * replies and then clicks the menu item. Afterwards it reads the recorded dialogs, the remaining
 * rows and the backup's file name. The replies have to be queued before the click, because the
 * dialogs are answered from that queue.
 */
#include "dialogs/dialogs.h"
#include "main/ui/frmtickvale.h"
#include "store/clock.h"
#include "store/connection.h"
#include "store/schema.h"
#include "store/storecommand.h"
#include "tests/main/menuclick.h"

#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace tv;
using namespace tv::ui;

// File > Purge old Events, played with the mouse on a fresh data folder.
class TestPurgeMenu : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { setDialogs(&m_dialogs); }
    void cleanup()
    {
        // QtTest runs cleanup() after a failed check too, so neither the scripted dialogs nor the
        // pinned time stays in force after the test.
        setDialogs(nullptr);
        store::pinClock({});
    }
    void purgeFromTheFileMenu();

private:
    ScriptedDialogs m_dialogs;
};

void TestPurgeMenu::purgeFromTheFileMenu()
{
    // Both the cut-off day and the backup's name follow from this moment, so changing it changes
    // the expected values below.
    store::pinClock(QDateTime(QDate(2026, 3, 31), QTime(9, 15, 0)));
    QTemporaryDir data;
    store::createMissingFiles(data.path(), {QStringLiteral("alice")});
    const ProgramPaths paths{data.path()};
    // The days lie on both sides of the cut-off: 30 days before 2026-03-31 is 2026-03-01.
    for (const char* day : {"2026-02-27", "2026-02-28", "2026-03-01", "2026-03-31"})
        store::runStoreCommand(
            paths.storePath(),
            QStringLiteral("insert into events (UserID, DateComplete, TimeStart) values (?,?,?)"),
            {QStringLiteral("alice"), QString::fromLatin1(day), QStringLiteral("08:00:00")});

    frmTickvale w(paths);
    w.load();
    w.subStartNewEntry();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    m_dialogs.pushInput(QStringLiteral("30")); // the default, taken with Enter
    m_dialogs.pushAnswer(Dialogs::Answer::Yes);
    QVERIFY(clickMenuItem(w.menuBar(), w.menus().mnuFile, w.menus().mnuPurge));
    QTRY_COMPARE(int(m_dialogs.shown().size()), 3);
    QCOMPARE(m_dialogs.shown()[0].message.title, QStringLiteral("Purge Data"));
    QCOMPARE(m_dialogs.shown()[0].defaultText, QStringLiteral("30"));
    QCOMPARE(m_dialogs.shown()[1].message.title, QStringLiteral("Please confirm"));
    QCOMPARE(m_dialogs.shown()[2].message.title, QStringLiteral("Complete"));
    QVERIFY(m_dialogs.shown()[2].message.text.contains(QStringLiteral("2 calls were deleted.")));

    store::ScopedConnection conn(paths.storePath(), store::ScopedConnection::ReadOnly);
    QSqlQuery q(QStringLiteral("select DateComplete from events order by DateComplete"), conn.db());
    QStringList days;
    while (q.next())
        days << q.value(0).toString();
    // The cut-off day itself is kept, so two of the four calls go, as the closing message says.
    QCOMPARE(days, (QStringList{"2026-03-01", "2026-03-31"}));
    QCOMPARE(QDir(data.path()).entryList({QStringLiteral("*-backup-*")}),
             QStringList{QStringLiteral("PCDizudavar-backup-20260331-091500.mdb")});
}

QTEST_MAIN(TestPurgeMenu)
#include "tst_purgemenu.moc"
