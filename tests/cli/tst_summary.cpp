/*
 * Tests the summary command from outside: calls are entered with the add command, then summary is
 * run and its exit code and output are compared with expected text or parsed values. SummaryStore
 * extends the command runner with fixed values for whatever a test does not vary, so the expected
 * totals follow from the minutes each test passes in. Tests of grouping, order and defaults run on
 * each backend row, while the terminal and bad-input tests use SQLite alone.
 */
#include "tests/cli/clirunner.h"
#include "tests/common/backends.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace
{

// Calls of one day for the tests: tasks, requesters and sites.
struct SummaryStore : CliRunner {
    explicit SummaryStore(const QString& backend) : CliRunner(backend) {}
    // Start and stop stay 09:00 and 09:30 whatever minutes is. An expected total of 300 for one
    // call therefore shows that summary adds up the minutes given, not the span between the two
    // times.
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
        // An empty site leaves the option out altogether, whereas an empty task or requester is
        // still passed, as an empty argument.
        if (!site.isEmpty())
            args << "--user-field2" << site;
        const Result r = run(args);
        // By default a failed QCOMPARE returns from this helper only. The test is marked as failed
        // but its body runs on, so later mismatches may just follow from this one.
        QCOMPARE(r.code, 0);
    }
    // Splits at the line feed and drops empty lines, so indexes count printed lines only and CSV
    // lines keep their trailing carriage return. A failed run is only logged here; the caller
    // notices it through the text it compares.
    QStringList lines(const QStringList& args)
    {
        const Result r = run(args);
        if (r.code != 0)
            qWarning("%s", r.err.constData());
        return QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

} // namespace

// Qt Test runs each slot once per row made by the slot of the same name ending in _data, and
// QFETCH looks values up by column name, so both halves of a pair must agree on names and types.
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
    void everyGroupingHasTheSameTotal_data() { tv::test::addBackendRows(); }
    void everyGroupingHasTheSameTotal();
    void categoriesInReadingOrder_data();
    void categoriesInReadingOrder();
    void textTableIsSafeOnATerminal_data();
    void textTableIsSafeOnATerminal();
};

// The text table goes to a terminal: a name holding control characters or an
// escape sequence is shown with visible escapes, never acted on, and the
// columns line up by the width the names take on screen (two columns a CJK
// character, none a combining mark).
void TestSummary::textTableIsSafeOnATerminal_data()
{
    QTest::addColumn<QString>("task");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("columns"); // the width of what is shown
    // Each escape character is shown as two, a backslash and an e: 6 for the first sequence, 3 for
    // "red" and 5 for the second give 14.
    QTest::newRow("an escape sequence")
        << QStringLiteral("\x1b[31mred\x1b[0m") << QStringLiteral("\\e[31mred\\e[0m") << 14;
    QTest::newRow("a line break and a tab")
        << QStringLiteral("two\nlines\tx") << QStringLiteral("two\\nlines\\tx") << 13;
    // Both controls take the four-character \xNN form, so the width is 4 + 4 + 4 + 4 = 16.
    QTest::newRow("a bell and a C1 control")
        << QStringLiteral("ding\adong\u009b") << QStringLiteral("ding\\x07dong\\x9B") << 16;
    QTest::newRow("a mark that turns the line")
        << QStringLiteral("\u202Eevil") << QStringLiteral("\\u202Eevil") << 10;
    QTest::newRow("wide characters") << QStringLiteral("山田") << QStringLiteral("山田") << 4;
    // Three code points but two columns: the accent adds no width, so padding by string length
    // would come out one space short.
    QTest::newRow("a combining mark")
        << QStringLiteral("e\u0301x") << QStringLiteral("e\u0301x") << 2;
}

void TestSummary::textTableIsSafeOnATerminal()
{
    QFETCH(QString, task);
    QFETCH(QString, shown);
    QFETCH(int, columns);
    SummaryStore s(QStringLiteral("sqlite"));
    s.add("anna", task, 30);
    s.add("anna", "Backup", 45);
    const CliRunner::Result r =
        s.run({"summary", "--user", "anna", "--from", "2026-03-04", "--to", "2026-03-04"});
    QCOMPARE(r.code, 0);
    // The cast matters where char is signed: UTF-8 bytes from 0x80 up would otherwise be negative
    // and fail. Characters encoded in such bytes pass this loop, so U+202E is searched for
    // separately and the C1 control is caught by the exact line below.
    for (const char c : r.out)
        QVERIFY2(uchar(c) >= 0x20 || c == '\n', r.out.constData());
    QVERIFY(!r.out.contains("\xe2\x80\xae")); // U+202E
    const QStringList lines = QString::fromUtf8(r.out).split(QLatin1Char('\n'));
    // The name column is as wide as the widest name shown, "Backup" at least.
    const int width = qMax(columns, 6);
    // QString(n, ' ') pads the name to the column width. For the two wide characters that is 6 - 4
    // = 2 spaces; for a name wider than "Backup" it is none, and the "Backup" line gets the
    // padding instead.
    QVERIFY2(
        lines.contains(shown + QString(width - columns, u' ') + QStringLiteral("       30   0:30")),
        r.out.constData());
    QVERIFY2(lines.contains(QStringLiteral("Backup") + QString(width - 6, u' ') +
                            QStringLiteral("       45   0:45")),
             r.out.constData());
    QVERIFY2(lines.contains(QStringLiteral("Total") + QString(width - 5, u' ') +
                            QStringLiteral("       75   1:15")),
             r.out.constData());
}

// Calls with an empty task, requester or field have a "(none)" row, so the
// user's time is the same whatever it is grouped by.
void TestSummary::everyGroupingHasTheSameTotal()
{
    QFETCH(QString, backend);
    TV_REQUIRE_BACKEND(backend);
    SummaryStore s(backend);
    // The four calls come to 300 + 30 + 25 + 985 = 1340 minutes, or 22:20. Task, requester and
    // site are each empty in two of them, in different combinations, and field1 is never set.
    s.add("anna", "A", 300, "2026-03-04", "Bob", "North");
    s.add("anna", "", 30, "2026-03-04", "Bob", "");
    s.add("anna", "B", 25, "2026-03-04", "", "South");
    s.add("anna", "", 985, "2026-03-04", "", "");
    const QStringList range{"summary",    "--user", "anna",       "--from",
                            "2026-03-04", "--to",   "2026-03-04", "--by"};
    const QStringList byTask = s.lines(range + QStringList{"task"});
    // The first four lines are the title, the user and dates, the headings and the rule. The two
    // calls without a task share one row, 30 + 985 = 1015, which comes after the named tasks.
    QCOMPARE(byTask.mid(4), (QStringList{"A           300   5:00", "B            25   0:25",
                                         "(none)     1015  16:55", "------  -------  -----",
                                         "Total      1340  22:20"}));
    for (const char* by : {"reqby", "field1", "field2"}) {
        const QStringList out = s.lines(range + QStringList{by});
        QVERIFY2(out.last().startsWith("Total ") && out.last().endsWith("1340  22:20"),
                 qPrintable(QStringLiteral("%1: %2").arg(by, out.join('|'))));
    }
    // The same row in the other forms: an empty name in CSV, null in JSON.
    const QStringList csv = s.lines(range + QStringList{"field1", "--format", "csv"});
    // No call has a field1, so all the minutes fall into the single row with the empty name.
    QCOMPARE(csv.join('|'), QStringLiteral("UserField1,Minutes\r|,1340\r"));
    const auto json =
        QJsonDocument::fromJson(s.run(range + QStringList{"reqby", "--format", "json"}).out)
            .array();
    // Bob's row comes first with 300 + 30 minutes; the row without a requester follows with 25 +
    // 985 = 1010.
    QCOMPARE(json.size(), 2);
    QVERIFY(json.at(1).toObject().value("category").isNull());
    QCOMPARE(json.at(1).toObject().value("minutes").toDouble(), 1010.0);
}

void TestSummary::categoriesInReadingOrder_data()
{
    // Declares only the backend column, because the rows here are the product of backends and
    // locales. Each row streams its remaining value after newRow has been given the backend.
    tv::test::addBackendColumn();
    QTest::addColumn<QString>("locale");
    for (const QString& b : tv::test::backends())
        for (const char* l : {"en_US.UTF-8", "en_GB.UTF-8", "de_DE.UTF-8"})
            tv::test::newRow(b,
                             qPrintable(QStringLiteral("lower case and accents among capitals, %1")
                                            .arg(QLatin1String(l))))
                << QString::fromLatin1(l);
}

void TestSummary::categoriesInReadingOrder()
{
    QFETCH(QString, backend);
    QFETCH(QString, locale);
    TV_REQUIRE_BACKEND(backend);
    SummaryStore s(backend);
    s.locale = locale;
    // One minute each, so the minutes cannot decide the order, and the names are entered in an
    // order that differs from the expected one.
    for (const char* task :
         {"Zebra", "abc", "Printer setup", "\xc3\x84rger", "Siobh\xc3\xa1n", "\xc3\x89mile", "ABC"})
        s.add("anna", QString::fromUtf8(task), 1);
    const CliRunner::Result r = s.run({"summary", "--user", "anna", "--from", "2026-03-04", "--to",
                                       "2026-03-04", "--format", "json"});
    QCOMPARE(r.code, 0);
    QStringList names;
    for (const QJsonValue& v : QJsonDocument::fromJson(r.out).array())
        names << v.toObject().value("category").toString();
    // Plain byte order would put "Zebra" before "abc" and the names starting with an accented
    // letter last. Here accented letters sort beside their base letters, and "ABC" precedes "abc"
    // when only case differs. The result must be the same in all three locales.
    QCOMPARE(names, (QStringList{"ABC", "abc", QString::fromUtf8("\xc3\x84rger"),
                                 QString::fromUtf8("\xc3\x89mile"), "Printer setup",
                                 QString::fromUtf8("Siobh\xc3\xa1n"), "Zebra"}));
}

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
    // The user is typed in capitals and the dates month first: the calls entered for "anna" must
    // still be found, the heading repeats the name as typed, and the dates appear as yyyy-mm-dd.
    // The total is 30 + 15 + 5 + 20 = 70, without the next day's 500 or bert's.
    const QStringList out =
        s.lines({"summary", "--user", "ANNA", "--from", "03-04-2026", "--to", "03-04-2026"});
    QCOMPARE(out, (QStringList{"Time spent by Task", "ANNA, 2026-03-04 to 2026-03-04",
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
        // Splitting at the full CSV line ending leaves no carriage return on the last field. The
        // heading is taken off next, so the loop sees data lines only.
        QStringList lines = QString::fromUtf8(r.out).split("\r\n", Qt::SkipEmptyParts);
        QCOMPARE(lines.takeFirst(), QStringLiteral("Task,Minutes"));
        const QString quoted = QStringLiteral("\"Task, \"\"quoted\"\"\",4");
        QVERIFY(lines.contains(quoted));
        for (const QString& l : lines) {
            // The quoted name contains a comma, so cutting at the first one would yield only part
            // of it; that line is recognised whole instead. The minutes are the last field in both
            // kinds of line.
            names << (l == quoted ? QStringLiteral("Task, \"quoted\"") : l.section(',', 0, 0));
            minutes << l.section(',', -1).toDouble();
        }
    }
    QStringList expected;
    for (int i = 1; i <= 12; ++i)
        expected << QStringLiteral("task %1").arg(i, 2, 10, QLatin1Char('0'));
    // Both stores as people read, letter case aside (a space before a comma).
    expected.append(QStringLiteral("Task, \"quoted\""));
    // With case counted, the capital T would put the quoted name first. With case aside, the names
    // first differ after "task", where a space sorts before a comma, so it comes last.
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
    // The heading gives the days as read, in the form every machine reads.
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    s.add("tester", "Today's task", 25, QDate::currentDate().toString(Qt::ISODate), "Bob", "North");
    s.add("tester", "Other", 5, QDate::currentDate().toString(Qt::ISODate), "Ann", "South");
    // No user or dates are given, so finding both calls depends on the defaults matching the user
    // "tester" and today's date used above.
    QStringList out = s.lines({"summary", "--by", "field2", "--format", "csv"});
    QCOMPARE(out.join('|'), QStringLiteral("UserField2,Minutes\r|North,25\r|South,5\r"));
    out = s.lines({"summary", "--by", "reqby"});
    QCOMPARE(out.at(0), QStringLiteral("Time spent by Requested By"));
    // A single arg call replaces both %1 markers, as the default range starts and ends today.
    QCOMPARE(out.at(1), QStringLiteral("tester, %1 to %1").arg(today));
    QVERIFY(out.at(2).startsWith(QStringLiteral("Request by")));
    QVERIFY(out.at(4).startsWith(QStringLiteral("Ann ")));
}

void TestSummary::badInputIsRefused_data()
{
    QTest::addColumn<QStringList>("args");
    // Holds a fragment to be found in the error output, not necessarily the whole message.
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown grouping") << QStringList{"--by", "notes"} << "Unknown --by 'notes'";
    QTest::newRow("unknown format") << QStringList{"--format", "xml"} << "Unknown format 'xml'";
    QTest::newRow("list option") << QStringList{"--all-dates"} << "does not apply to summary";
    // Well formed but impossible, since February has no 30th day; the message repeats the text as
    // it was typed.
    QTest::newRow("start not a date")
        << QStringList{"--from", "02-30-2026"}
        << "tickvale-cli: --from \"02-30-2026\" is not a date; give it as yyyy-mm-dd";
    QTest::newRow("end not a date")
        << QStringList{"--to", "2026-13-01"} << "tickvale-cli: --to \"2026-13-01\" is not a date";
    QTest::newRow("backwards range names both dates")
        << QStringList{"--from", "2026-12-31", "--to", "2026-12-01"}
        << "tickvale-cli: --from 2026-12-31 is after --to 2026-12-01";
}

void TestSummary::badInputIsRefused()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    // No calls are added, so each row must be refused on its arguments alone.
    SummaryStore s(tv::test::kSqlite);
    const CliRunner::Result r = s.run(QStringList{"summary"} + args);
    QCOMPARE(r.code, 2);
    QVERIFY2(QString::fromUtf8(r.err).contains(message), r.err.constData());
    // Nothing may reach standard output on a refusal, so a script reading it never takes an error
    // for a result.
    QVERIFY(r.out.isEmpty());
}

QTEST_GUILESS_MAIN(TestSummary)
#include "tst_summary.moc"
