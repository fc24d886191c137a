#include "clirunner.h"
#include "connection.h"
#include "schema.h"
#include "storecommand.h"

#include <QDir>
#include <QSqlQuery>
#include <QTest>

namespace
{

// Far from today on both sides, so the test does not depend on the clock.
const QString kOld = QStringLiteral("2000-01-15");
const QString kFuture = QDate::currentDate().addYears(2).toString(Qt::ISODate);

} // namespace

class CliPurgeTest : public QObject
{
    Q_OBJECT

private:
    // A data folder made by the command line, holding an old and a future call.
    static void seed(const CliRunner& cli)
    {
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
    static QStringList backups(const CliRunner& cli)
    {
        return QDir(cli.dir.path()).entryList({QStringLiteral("*-backup-*")}, QDir::Files);
    }

private Q_SLOTS:
    void withoutYesOnlyCounts()
    {
        CliRunner cli;
        seed(cli);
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
        QVERIFY(r.out.contains("Backup copy: " +
                               QDir(cli.dir.path()).filePath(copies.first()).toUtf8()));
    }

    void unusableDaysChangeNothing_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("why");
        QTest::newRow("no days") << QStringList{"purge", "--yes"}
                                 << QByteArray("--older-than DAYS");
        QTest::newRow("a word is not read as 0")
            << QStringList{"purge", "--older-than", "week", "--yes"} << QByteArray("'week'");
        QTest::newRow("beyond 16 bits")
            << QStringList{"purge", "--older-than", "40000", "--yes"} << QByteArray("more days");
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

    void germanLocaleReadsItsDecimalComma()
    {
        CliRunner cli;
        cli.locale = QStringLiteral("de_DE.UTF-8");
        seed(cli);
        // 2,5 days round to 2, halves to even.
        const auto r = cli.run({"purge", "--older-than", "2,5"});
        QCOMPARE(r.code, 0);
        QVERIFY2(r.out.contains(QDate::currentDate().addDays(-2).toString(Qt::ISODate).toUtf8()),
                 r.out.constData());
    }
};

QTEST_GUILESS_MAIN(CliPurgeTest)
#include "tst_clipurge.moc"
