#include "clirunner.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace
{

// Calls of one day for the tests: tasks, requesters and sites.
struct SummaryStore : CliRunner {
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
    void textTableAddsUpByTask();
    void everyCategoryInAscendingOrder_data();
    void everyCategoryInAscendingOrder();
    void defaultsAreTodayAndTheProfileUser();
    void badInputIsRefused_data();
    void badInputIsRefused();
};

void TestSummary::textTableAddsUpByTask()
{
    SummaryStore s;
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
    QTest::addColumn<QString>("format");
    QTest::newRow("csv") << "csv";
    QTest::newRow("json") << "json";
}

void TestSummary::everyCategoryInAscendingOrder()
{
    QFETCH(QString, format);
    SummaryStore s;
    // Twelve tasks, more than the graph charts, entered out of order, and two
    // that differ only in letter case.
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
        QCOMPARE(lines.first(), QStringLiteral("\"Task, \"\"quoted\"\"\",4"));
        names << "Task, \"quoted\"";
        minutes << 4;
        for (const QString& l : lines.mid(1)) {
            names << l.section(',', 0, 0);
            minutes << l.section(',', 1).toDouble();
        }
    }
    QCOMPARE(names.size(), 13);
    QCOMPARE(names.first(), QStringLiteral("Task, \"quoted\""));
    QCOMPARE(names.at(1), QStringLiteral("task 01"));
    QCOMPARE(names.last(), QStringLiteral("task 12"));
    QCOMPARE(minutes.last(), 12.0);
}

void TestSummary::defaultsAreTodayAndTheProfileUser()
{
    SummaryStore s;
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
    SummaryStore s;
    const CliRunner::Result r = s.run(QStringList{"summary"} + args);
    QCOMPARE(r.code, 2);
    QVERIFY2(QString::fromUtf8(r.err).contains(message), r.err.constData());
    QVERIFY(r.out.isEmpty());
}

QTEST_GUILESS_MAIN(TestSummary)
#include "tst_summary.moc"
