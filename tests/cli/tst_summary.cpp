#include "backends.h"
#include "clirunner.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace
{

// Calls of one day for the tests: tasks, requesters and sites.
struct SummaryStore : CliRunner {
    explicit SummaryStore(const QString& backend) : CliRunner(backend) {}
    void add(const QString& user, const QString& task, int minutes,
             const QString& date = QStringLiteral("2026-03-04"),
             const QString& reqBy = QStringLiteral("Ann"), const QString& site = QString())
    {
        QStringList args{"add",
                         "--user",
                         user,
                         "--task",
                         task,
                         "--date",
                         date,
                         "--start",
                         "09:00",
                         "--stop",
                         "09:30",
                         "--minutes",
                         QString::number(minutes),
                         "--rate",
                         "60",
                         "--requester",
                         reqBy};
        if (!site.isEmpty())
            args << "--user-field2" << site;
        const Result r = run(args);
        QCOMPARE(r.code, 0);
    }
    QStringList lines(const QStringList& args)
    {
        const Result r = run(args);
        if (r.code != 0)
            qWarning("%s", r.err.constData());
        return QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

} // namespace

class TestSummary : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textTableAddsUpByTask_data() { tv::test::addBackendRows(); }
    void textTableAddsUpByTask();
    void everyCategoryInAscendingOrder_data();
    void everyCategoryInAscendingOrder();
    void defaultsAreTodayAndTheProfileUser_data() { tv::test::addBackendRows(); }
    void defaultsAreTodayAndTheProfileUser();
    void badInputIsRefused_data();
    void badInputIsRefused();
};

void TestSummary::textTableAddsUpByTask()
{
    QFETCH(QString, backend);
    TV_REQUIRE_BACKEND(backend);
    SummaryStore s(backend);
    s.add("anna", "A", 30);
    s.add("anna", "A", 15);
    s.add("anna", "A", 5);
    s.add("anna", "B", 20);
    s.add("anna", "B", 500, "2026-03-05"); // the day after
    s.add("bert", "B", 500);               // another user
    const QStringList out =
        s.lines({"summary", "--user", "ANNA", "--from", "03-04-2026", "--to", "03-04-2026"});
    QCOMPARE(out, (QStringList{"Time spent by Task", "ANNA, 03-04-2026 to 03-04-2026",
                               "Task   Minutes  Hours", "-----  -------  -----",
                               "A           50   0:50", "B           20   0:20",
                               "-----  -------  -----", "Total       70   1:10"}));
}

void TestSummary::everyCategoryInAscendingOrder_data()
{
    tv::test::addBackendColumn();
    QTest::addColumn<QString>("format");
    for (const QString& b : tv::test::backends()) {
        tv::test::newRow(b, "csv") << "csv";
        tv::test::newRow(b, "json") << "json";
    }
}

void TestSummary::everyCategoryInAscendingOrder()
{
    QFETCH(QString, format);
    QFETCH(QString, backend);
    TV_REQUIRE_BACKEND(backend);
    SummaryStore s(backend);
    // Twelve tasks, more than the graph charts, entered out of order, and one
    // that needs quoting in CSV.
    for (int i = 12; i >= 1; --i)
        s.add("anna", QStringLiteral("task %1").arg(i, 2, 10, QLatin1Char('0')), i);
    s.add("anna", "Task, \"quoted\"", 4);
    const CliRunner::Result r = s.run({"summary", "--user", "anna", "--from", "2026-03-04", "--to",
                                       "2026-03-04", "--format", format});
    QCOMPARE(r.code, 0);
    QStringList names;
    QList<double> minutes;
    if (format == QLatin1String("json")) {
        const QJsonArray rows = QJsonDocument::fromJson(r.out).array();
        for (const QJsonValue& v : rows) {
            names << v.toObject().value("category").toString();
            minutes << v.toObject().value("minutes").toDouble();
        }
    } else {
        QStringList lines = QString::fromUtf8(r.out).split("\r\n", Qt::SkipEmptyParts);
        QCOMPARE(lines.takeFirst(), QStringLiteral("Task,Minutes"));
        const QString quoted = QStringLiteral("\"Task, \"\"quoted\"\"\",4");
        QVERIFY(lines.contains(quoted));
        for (const QString& l : lines) {
            names << (l == quoted ? QStringLiteral("Task, \"quoted\"") : l.section(',', 0, 0));
            minutes << l.section(',', -1).toDouble();
        }
    }
    QStringList expected;
    for (int i = 1; i <= 12; ++i)
        expected << QStringLiteral("task %1").arg(i, 2, 10, QLatin1Char('0'));
    // The file orders by characters (capitals first); the shared store as
    // people read, letter case aside (a space before a comma).
    if (backend == tv::test::kPostgres)
        expected.append(QStringLiteral("Task, \"quoted\""));
    else
        expected.prepend(QStringLiteral("Task, \"quoted\""));
    QCOMPARE(names, expected);
    QCOMPARE(minutes.at(names.indexOf(QStringLiteral("task 12"))), 12.0);
    QCOMPARE(minutes.at(names.indexOf(QStringLiteral("Task, \"quoted\""))), 4.0);
}

void TestSummary::defaultsAreTodayAndTheProfileUser()
{
    QFETCH(QString, backend);
    TV_REQUIRE_BACKEND(backend);
    SummaryStore s(backend);
    // The first run makes the profile with the login name.
    const QString today = QDate::currentDate().toString(QStringLiteral("MM-dd-yyyy"));
    s.add("tester", "Today's task", 25, QDate::currentDate().toString(Qt::ISODate), "Bob", "North");
    s.add("tester", "Other", 5, QDate::currentDate().toString(Qt::ISODate), "Ann", "South");
    QStringList out = s.lines({"summary", "--by", "field2", "--format", "csv"});
    QCOMPARE(out.join('|'), QStringLiteral("UserField2,Minutes\r|North,25\r|South,5\r"));
    out = s.lines({"summary", "--by", "reqby"});
    QCOMPARE(out.at(0), QStringLiteral("Time spent by Requested By"));
    QCOMPARE(out.at(1), QStringLiteral("tester, %1 to %1").arg(today));
    QVERIFY(out.at(2).startsWith(QStringLiteral("Request by")));
    QVERIFY(out.at(4).startsWith(QStringLiteral("Ann ")));
}

void TestSummary::badInputIsRefused_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown grouping") << QStringList{"--by", "notes"} << "Unknown --by 'notes'";
    QTest::newRow("unknown format") << QStringList{"--format", "xml"} << "Unknown format 'xml'";
    QTest::newRow("list option") << QStringList{"--all-dates"} << "does not apply to summary";
    QTest::newRow("start not a date")
        << QStringList{"--from", "02-30-2026"} << "The start date \"02-30-2026\" is not a date.";
}

void TestSummary::badInputIsRefused()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    SummaryStore s(tv::test::kSqlite);
    const CliRunner::Result r = s.run(QStringList{"summary"} + args);
    QCOMPARE(r.code, 2);
    QVERIFY2(QString::fromUtf8(r.err).contains(message), r.err.constData());
    QVERIFY(r.out.isEmpty());
}

QTEST_GUILESS_MAIN(TestSummary)
#include "tst_summary.moc"
