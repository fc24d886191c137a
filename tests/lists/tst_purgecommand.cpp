/*
 * Runs the purge command from the question for the number of days through the confirmation to the
 * closing message, with ScriptedDialogs giving the answers. init() pins the clock and installs the
 * scripted dialogs before each test, and cleanup() takes both back. In between, a test queues its
 * answers, calls purgeOldEvents() on a fixture store and checks the dialogs in the order they were
 * shown. Unless the purge goes through, no backup may appear.
 */
#include "dialogs/dialogs.h"
#include "lists/purge/purge.h"
#include "lists/purgecommand.h"
#include "store/clock.h"
#include "tests/lists/purgefixture.h"

#include <QFile>
#include <QtTest>

using namespace tv;
using namespace tv::lists;

namespace
{

const QDateTime kMarch31(QDate(2026, 3, 31), QTime(14, 5, 9));
// With 30 days the cutoff is 2026-03-01: the first two go, the last two stay.
const QStringList kDays{"2026-01-05", "2026-02-28", "2026-03-01", "2026-03-31"};

} // namespace

// The menu command's questions and messages, answered from a script.
class TestPurgeCommand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        store::pinClock(kMarch31);
        m_dialogs.clear();
        setDialogs(&m_dialogs);
    }
    // Qt Test calls this after a failed test too, so the scripted dialogs and the pinned time do
    // not carry over.
    void cleanup()
    {
        setDialogs(nullptr);
        store::pinClock({});
    }

    void defaultAnswerPurgesAfterConfirmation();
    void nothingHappens_data();
    void nothingHappens();
    void unusableAnswersAreRefused_data();
    void unusableAnswersAreRefused();
    void storeFailuresAreReported();

private:
    ScriptedDialogs m_dialogs;
};

// The pinned clock supplies the day the 30 days are counted from and the time in the backup's
// name. Two of the four calls leave the store, while the backup holds all four.
void TestPurgeCommand::defaultAnswerPurgesAfterConfirmation()
{
    PurgeFixture fx(kDays);
    m_dialogs.pushInput(QStringLiteral("30"));
    m_dialogs.pushAnswer(Dialogs::Answer::Yes);
    purgeOldEvents(fx.store);

    const auto& shown = m_dialogs.shown();
    QCOMPARE(shown.size(), size_t(3));
    QCOMPARE(shown[0].kind, ScriptedDialogs::Shown::Kind::Input);
    QCOMPARE(shown[0].message.text, QStringLiteral("Delete data older than this many days:"));
    QCOMPARE(shown[0].message.title, QStringLiteral("Purge Data"));
    QCOMPARE(shown[0].defaultText, QStringLiteral("30"));
    QCOMPARE(shown[1].message.text, QStringLiteral("Are you sure you wish to proceed?"));
    QCOMPARE(shown[1].message.title, QStringLiteral("Please confirm"));
    QCOMPARE(shown[1].message.buttons, Dialogs::Buttons::YesNo);
    QCOMPARE(shown[2].message.title, QStringLiteral("Complete"));
    QCOMPARE(shown[2].message.buttons, Dialogs::Buttons::Ok);
    const QString backup =
        QDir(fx.dir.path()).filePath(QStringLiteral("PCDizudavar-backup-20260331-140509.mdb"));
    QVERIFY(shown[2].message.text.startsWith(
        QStringLiteral("Purge Complete\n\n2 calls were deleted.")));
    QVERIFY(shown[2].message.text.contains(QDir::toNativeSeparators(backup)));
    QCOMPARE(fx.days(), (QStringList{"2026-03-01", "2026-03-31"}));
    QCOMPARE(PurgeFixture::calls(backup).size(), 4);
}

// A confirm of -1 means that no answer is queued, since the command has to stop before the
// confirmation. "boxes" is the number of dialogs expected.
void TestPurgeCommand::nothingHappens_data()
{
    QTest::addColumn<bool>("answered");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("confirm");
    QTest::addColumn<int>("boxes");
    QTest::newRow("cancel") << false << QString() << -1 << 1;
    // An empty answer ends the command as Cancel does and is not taken as 0 days.
    QTest::newRow("empty answer") << true << QString() << -1 << 1;
    // Zero days would delete the three calls before 31 March, so it is the No that keeps them.
    QTest::newRow("No at the confirmation") << true << "0" << int(Dialogs::Answer::No) << 2;
}

void TestPurgeCommand::nothingHappens()
{
    QFETCH(bool, answered);
    QFETCH(QString, answer);
    QFETCH(int, confirm);
    QFETCH(int, boxes);
    PurgeFixture fx(kDays);
    m_dialogs.pushInput(answered ? std::optional<QString>(answer) : std::nullopt);
    if (confirm >= 0)
        m_dialogs.pushAnswer(Dialogs::Answer(confirm));
    purgeOldEvents(fx.store);
    QCOMPARE(int(m_dialogs.shown().size()), boxes);
    QCOMPARE(fx.calls().size(), kDays.size());
    QCOMPARE(fx.backups(), QStringList());
}

void TestPurgeCommand::unusableAnswersAreRefused_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("why");
    QTest::newRow("beyond 16 bits") << "40000"
                                    << "\"40000\" is more days than";
    QTest::newRow("negative") << "-3"
                              << "\"-3\" is a negative number of days";
}

// The refusal takes the place of the confirmation, so two dialogs are shown: the question and the
// reason, which also names the range allowed.
void TestPurgeCommand::unusableAnswersAreRefused()
{
    QFETCH(QString, answer);
    QFETCH(QString, why);
    PurgeFixture fx(kDays);
    m_dialogs.pushInput(answer);
    m_dialogs.pushAnswer(Dialogs::Answer::Yes); // never asked
    purgeOldEvents(fx.store);
    const auto& shown = m_dialogs.shown();
    QCOMPARE(shown.size(), size_t(2));
    QVERIFY2(shown[1].message.text.startsWith(why), qPrintable(shown[1].message.text));
    QVERIFY(shown[1].message.text.contains(QStringLiteral("from 0 to 32767")));
    QCOMPARE(shown[1].message.title, QStringLiteral("Purge Data"));
    QCOMPARE(fx.calls().size(), kDays.size());
    QCOMPARE(fx.backups(), QStringList());
}

// The store is moved away before the command runs. Question and confirmation still come first, so
// the failure is the third dialog, in place of the completion message.
void TestPurgeCommand::storeFailuresAreReported()
{
    PurgeFixture fx(kDays);
    const QString moved = fx.store + QStringLiteral(".away");
    QVERIFY(QFile::rename(fx.store, moved));
    m_dialogs.pushInput(QStringLiteral("30"));
    m_dialogs.pushAnswer(Dialogs::Answer::Yes);
    purgeOldEvents(fx.store);
    QCOMPARE(m_dialogs.shown().size(), size_t(3));
    QCOMPARE(m_dialogs.shown()[2].message.title, QStringLiteral("Purge Data"));
    QVERIFY(m_dialogs.shown()[2].message.text.contains(QStringLiteral("could not be opened")));
    // The failed opening must not have created an empty store under the old name.
    QVERIFY(!QFile::exists(fx.store));
    QCOMPARE(fx.backups(), QStringList());
}

QTEST_MAIN(TestPurgeCommand)
#include "tst_purgecommand.moc"
