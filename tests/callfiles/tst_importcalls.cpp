/*
 * These tests run the command-line program as a separate process and check what import-calls
 * stores, prints and refuses. A Store owns a data folder and gives each run that folder and a
 * fixed time zone, so state passes from one run to the next only through the store and the files
 * written beside it. The usual path is to fill a store or write a file, import it, and compare a
 * listing or the printed count with what is expected. Importing the same calls again has to add
 * nothing, so the order of runs within a test matters. The tests that need timew or Python's
 * icalendar skip themselves where these are absent.
 */
#include "tests/cli/clirunner.h"
#include "tests/common/backends.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

namespace
{

// A store the test fills through tickvale-cli, its times in one zone.
struct Store : CliRunner {
    explicit Store(const QString& backend) : CliRunner(backend) {}
    QString zone = QStringLiteral("Europe/Berlin");

    // Starts one process and hands it to finish() for its result. The arguments follow --data-dir,
    // so each run of one Store works on the same folder.
    Result run(const QStringList& args, const QByteArray& input = {}) const
    {
        QProcess p;
        QProcessEnvironment env = environment();
        // The zone goes into the child's environment only; the test process keeps its own. Local
        // times in the results therefore don't depend on the machine's setting.
        env.insert(QStringLiteral("TZ"), zone);
        p.setProcessEnvironment(env);
        p.start(program(), QStringList{QStringLiteral("--data-dir"), dir.path()} + args);
        if (!input.isEmpty())
            p.write(input);
        // Closed even when there is no input, so a command that reads standard input sees its end
        // instead of waiting for more.
        p.closeWriteChannel();
        return finish(p);
    }
    // A failed listing only warns and still returns what was printed, so it is the caller's
    // comparison that fails the test.
    QByteArray list(const QString& format) const
    {
        const Result r = run({"list", "--all-dates", "--format", format});
        if (r.code != 0)
            qWarning("%s", r.err.constData());
        return r.out;
    }
    // Writes into the store's own folder and returns the full path. An existing file of that name
    // is truncated, so a test can replace the content and go on using the path it already has. The
    // file is closed on return, before a child process reads it.
    QString file(const QString& name, const QByteArray& bytes) const
    {
        const QString path = QDir(dir.path()).filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write the test file");
        return path;
    }
};

// Calls a CSV or JSON writer and reader trip over.
const QList<QStringList> kAwkwardCalls{
    {"--task", "say \"hi\", then 'bye'", "--requester", "O'Brien; Ltd", "--notes",
     "line one\nline two\r\nline three", "--start", "09:00:00", "--stop", "10:30:00", "--rate",
     "37.5"},
    {"--task", "山田 サポート", "--requester", "Ελένη", "--user", "Łukasz", "--notes", "العربية",
     "--start", "23:30:00", "--stop", "00:15:00", "--rate", "60"},
    {"--task", "=HYPERLINK(\"x\")", "--requester", "+1", "--notes", "-minus\t@at", "--start",
     "00:00:00", "--stop", "00:00:00", "--rate", "0", "--charge", "0"},
    {"--task", "", "--requester", "", "--notes", "", "--user-field1", "a,b", "--user-field2", "\"",
     "--start", "12:00:59", "--stop", "12:01:00", "--minutes", "7", "--rate", "1.25"},
    // The same call twice: both come in, each once.
    {"--task", "twin", "--start", "08:00", "--stop", "08:05", "--rate", "12"},
    {"--task", "twin", "--start", "08:00", "--stop", "08:05", "--rate", "12"},
};

// A listing without its keys: the first field of each CSV record (no
// awkward text starts a line with digits and a comma), each JSON UniqueID.
QByteArray withoutKeys(QByteArray listing)
{
    // Without the multiline option ^ matches only at the very start, so later records are found by
    // the CRLF before them. Group 1 puts that line break back: "\r\n12,tester" becomes
    // "\r\ntester".
    static const QRegularExpression csvKey(QStringLiteral("(^|\r\n)\\d+,"));
    // Takes the comma and blank after the number too, so this fits only a key that has another
    // member after it, written with exactly this spacing.
    static const QRegularExpression jsonKey(QStringLiteral("\"UniqueID\": \\d+, "));
    QString text = QString::fromUtf8(listing);
    text.replace(csvKey, QStringLiteral("\\1"));
    text.replace(jsonKey, QString());
    return text.toUtf8();
}

} // namespace

// Qt Test calls the slot ending in _data first and then runs the test once for each row it added.
// Each test here fetches "backend", so its rows must have that column.
class TestImportCalls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTripEndsEqual_data();
    void roundTripEndsEqual();
    void badRecordStoresNothing_data() { tv::test::addBackendRows(); }
    void badRecordStoresNothing();
    void dryRunStoresNothing_data() { tv::test::addBackendRows(); }
    void dryRunStoresNothing();
    void timewarriorAsItsSummarySays_data() { tv::test::addBackendRows(); }
    void timewarriorAsItsSummarySays();
    void calendarReadByIcalendar_data() { tv::test::addBackendRows(); }
    void calendarReadByIcalendar();
};

void TestImportCalls::roundTripEndsEqual_data()
{
    tv::test::addBackendColumn();
    QTest::addColumn<QString>("format");
    // Each backend is crossed with both formats, so a fault shows which pair it belongs to.
    for (const QString& b : tv::test::backends()) {
        tv::test::newRow(b, "through CSV") << QStringLiteral("csv");
        tv::test::newRow(b, "through JSON") << QStringLiteral("json");
    }
}

// Every call comes back equal, row for row; the same file again, and the
// other form of the same calls, add nothing.
void TestImportCalls::roundTripEndsEqual()
{
    QFETCH(QString, backend);
    QFETCH(QString, format);
    TV_REQUIRE_BACKEND(backend);
    Store from(backend);
    // Each call is added by a run of its own, all on one date. The second runs from 23:30 to
    // 00:15, so its stop is earlier than its start.
    for (const QStringList& call : kAwkwardCalls)
        QCOMPARE(from.run(QStringList{"add", "--date", "2026-01-05"} + call).code, 0);
    const QByteArray listed = from.list(format);
    const QString other = format == QLatin1String("csv") ? "json" : "csv";

    Store into(backend);
    const QString file = into.file("calls." + format, listed);
    const CliRunner::Result first = into.run({"import-calls", file});
    QCOMPARE(first.code, 0);
    // Six, not five: the twins are equal in every field given, and the import must not take the
    // second for a repeat of the first.
    QCOMPARE(first.out, QByteArray("6 calls imported.\n"));
    // Equal but for the keys, which the store gives in the listing's order.
    QCOMPARE(withoutKeys(into.list("csv")), withoutKeys(from.list("csv")));
    // Both forms are compared whichever one was imported, so a value that one form can't show
    // still has the other to show it.
    QCOMPARE(withoutKeys(into.list("json")), withoutKeys(from.list("json")));
    // Taken with the keys left in. The comparison at the end then also notices a call that was
    // removed and stored anew under another key.
    const QByteArray imported = into.list(format);

    // The file has two twins and the store has two, so both are accounted for and none is left to
    // import.
    const CliRunner::Result again = into.run({"import-calls", file});
    QCOMPARE(again.code, 0);
    QCOMPARE(again.out, QByteArray("0 calls imported; 6 were imported before and left out.\n"));
    // Listed from the first store in the format not yet imported, so calls must be recognised by
    // their content and not by the form they came in.
    const QString otherFile = into.file("calls." + other, from.list(other));
    QCOMPARE(into.run({"import-calls", otherFile}).out,
             QByteArray("0 calls imported; 6 were imported before and left out.\n"));
    QCOMPARE(into.list(format), imported);
}

void TestImportCalls::badRecordStoresNothing()
{
    QFETCH(QString, backend);
    TV_REQUIRE_BACKEND(backend);
    Store s(backend);
    const QString file = s.file("t.csv", "Project,Day,From,To\n"
                                         "A,2026-01-05,09:00,10:00\n"
                                         "B,2026-01-05,10:00,10:30\n"
                                         "C,2026-01-32,10:30,11:00\n");
    // Each pair names the store's column first and the file's heading second. The error message
    // has both names: "Day" from the file, DateComplete from the store.
    const QStringList columns{"--column", "Task=Project",   "--column", "DateComplete=Day",
                              "--column", "TimeStart=From", "--column", "TimeStop=To"};
    const CliRunner::Result r = s.run(QStringList{"import-calls", file} + columns);
    QCOMPARE(r.code, 2);
    QVERIFY2(r.err.contains("Line 4: The column \"Day\" (DateComplete) holds \"2026-01-32\", "
                            "which is not a date. Nothing was imported."),
             r.err.constData());
    QCOMPARE(s.list("json"), QByteArray("[]\n"));
    // Mended, the file comes in whole; what the person does next.
    QFile::remove(file);
    // The same name gives the same path, so the file variable still points to the new content.
    s.file("t.csv", "Project,Day,From,To\nA,2026-01-05,09:00,10:00\nB,2026-01-05,10:00,10:30\n"
                    "C,2026-01-31,10:30,11:00\n");
    QCOMPARE(s.run(QStringList{"import-calls", file} + columns).out,
             QByteArray("3 calls imported.\n"));
    QCOMPARE(s.run({"list", "--all-dates"}).out.count('\n'), 4);
}

void TestImportCalls::dryRunStoresNothing()
{
    QFETCH(QString, backend);
    TV_REQUIRE_BACKEND(backend);
    Store s(backend);
    const QByteArray csv = "Task,DateComplete,TimeStart,TimeStop\nA,2026-01-05,09:00,09:45\n";
    const QString file = s.file("t.csv", csv);
    const CliRunner::Result dry = s.run({"import-calls", file, "--dry-run", "--rate", "40"});
    QCOMPARE(dry.code, 0);
    QCOMPARE(dry.out, QByteArray("Line,UserID,Task,DateComplete,TimeStart,TimeStop,TotalMinutes,"
                                 "Notes,UserField1,UserField2,ReqBy,Hourly,Charge\r\n"
                                 "2,tester,A,2026-01-05,09:00:00,09:45:00,45,,,,,40,30\r\n"
                                 "1 calls would be imported.\n"));
    // The dry run exits with 0 and prints the call, yet the store must still be empty.
    QCOMPARE(s.list("json"), QByteArray("[]\n"));
    // The dash reads the same bytes from standard input. The dry run after it names the file and
    // must still find the call imported before, so where the bytes came from makes no difference.
    QCOMPARE(s.run({"import-calls", "-", "--rate", "40"}, csv).out,
             QByteArray("1 calls imported.\n"));
    // Only what would come in is printed.
    QCOMPARE(s.run({"import-calls", file, "--dry-run", "--rate", "40"}).out,
             QByteArray("Line,UserID,Task,DateComplete,TimeStart,TimeStop,TotalMinutes,"
                        "Notes,UserField1,UserField2,ReqBy,Hourly,Charge\r\n"
                        "0 calls would be imported; 1 were imported before and left out.\n"));
}

// Intervals recorded with timew itself, in a zone an hour from UTC, one over
// midnight: each of Timewarrior's summary rows is one call, and the minutes
// add up to its total.
void TestImportCalls::timewarriorAsItsSummarySays()
{
    QFETCH(QString, backend);
    TV_REQUIRE_BACKEND(backend);
    const QString timew = QStandardPaths::findExecutable(QStringLiteral("timew"));
    if (timew.isEmpty())
        QSKIP("timew (timewarrior) is not installed");
    Store s(backend);
    // timew gets a database of its own, so the test neither sees nor changes the intervals of the
    // person running it.
    QTemporaryDir db;
    QDir(db.path()).mkpath(QStringLiteral("data"));
    // Opening for writing creates an empty configuration file, and the temporary object closes it
    // at once.
    QFile(QDir(db.path()).filePath("timewarrior.cfg")).open(QIODevice::WriteOnly);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TIMEWARRIORDB"), db.path());
    // timew reads the times typed below as local to this zone but exports them in UTC: 09:00 in
    // Berlin in January leaves as 08:00. The import runs in the same zone and so gets back to
    // 09:00.
    env.insert(QStringLiteral("TZ"), s.zone);
    // A timew run that fails or takes over 30 seconds ends the whole test program, since nothing
    // after it could be compared.
    const auto timewRun = [&](const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(timew, args);
        if (!p.waitForFinished(30000) || p.exitCode() != 0)
            qFatal("timew %s failed: %s", qPrintable(args.join(' ')),
                   p.readAllStandardError().constData());
        return p.readAllStandardOutput();
    };
    timewRun(
        {"track", "2026-01-05T09:00", "-", "2026-01-05T10:30", "Printer", "req:Ann", ":quiet"});
    // Crosses midnight, so it makes two rows and two calls: 45 minutes on the 5th and 65 on the
    // 6th. With 90 and 47 from the other finished intervals that is four calls and 247 minutes.
    timewRun({"track", "2026-01-05T23:15", "-", "2026-01-06T01:05", "Mail server", "req:Bob",
              "urgent", ":quiet"});
    timewRun({"track", "2026-01-07T08:00", "-", "2026-01-07T08:47", "山田 support", ":quiet"});
    // Still running, so the import leaves it out and counts it apart. It starts on the 8th, where
    // the summary's range ends, so it isn't among the summary rows either.
    timewRun({"start", "2026-01-08T08:00", "Running", ":quiet"});
    const QString file = s.file("timew.json", timewRun({"export"}));
    // At 60 an hour a minute costs 1, which is why the charge can be compared directly with the
    // minutes further down.
    const CliRunner::Result r =
        s.run({"import-calls", file, "--requester-tag", "req:", "--rate", "60"});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QByteArray("4 calls imported; 1 intervals still running left out.\n"));

    // Timewarrior's own rows: date (on its first row), tags, start, end, time.
    const QString summary =
        QString::fromUtf8(timewRun({"summary", "2026-01-01", "-", "2026-01-08", ":ids"}));
    // The groups are the date, the tags, the start, the end, and the hours and minutes of the
    // duration. The @ number is there because the summary is asked for :ids. The end is not
    // anchored, so a day's total after the duration does no harm.
    static const QRegularExpression row(
        QStringLiteral(R"(^(?:W\d+ (\d{4}-\d\d-\d\d) \w+)?\s+@\d+ (.*?)\s+(\d+:\d\d:\d\d)\s+)"
                       R"((\d+:\d\d:\d\d)\s+(\d+):(\d\d):\d\d)"));
    QStringList expected;
    QString day;
    qint64 total = 0;
    for (const QString& line : summary.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = row.match(line);
        if (!m.hasMatch())
            continue;
        // A row without a date belongs to the day of the row before it: the 23:15 row on the 5th
        // takes its date from the 09:00 row.
        if (!m.captured(1).isEmpty())
            day = m.captured(1);
        // Split at comma and blank, not at blanks alone, because a tag such as "Mail server" has a
        // blank inside. The first tag is expected as the Task.
        const QStringList tags = m.captured(2).split(QStringLiteral(", "));
        const qint64 minutes = m.captured(5).toLongLong() * 60 + m.captured(6).toLongLong();
        total += minutes;
        // value(0) is an empty string when no tag starts with "req:", as for the 47-minute
        // interval, and mid(4) of that stays empty. Otherwise it cuts the prefix: "req:Ann" gives
        // "Ann".
        const QString reqBy = tags.filter(QRegularExpression("^req:")).value(0).mid(4);
        // timew writes 9:00:00 where the listing has 09:00:00, so the times are filled up to eight
        // characters with zeros.
        expected << QStringLiteral("%1 %2 %3 %4 %5 %6")
                        .arg(day, m.captured(3).rightJustified(8, '0'),
                             m.captured(4).rightJustified(8, '0'), tags.first(), reqBy)
                        .arg(minutes);
    }
    QCOMPARE(expected.size(), 4);
    // The grand total stands alone on its line, which tells it from the rows; multiline lets ^ and
    // $ match at each line.
    const QRegularExpression totalLine(QStringLiteral(R"(^\s+(\d+):(\d\d):\d\d\s*$)"),
                                       QRegularExpression::MultilineOption);
    const QRegularExpressionMatch t = totalLine.match(summary);
    QVERIFY(t.hasMatch());
    QCOMPARE(total, t.captured(1).toLongLong() * 60 + t.captured(2).toLongLong());

    QStringList stored;
    qint64 storedTotal = 0;
    const QJsonArray calls = QJsonDocument::fromJson(s.list("json")).array();
    for (const QJsonValue& v : calls) {
        const QJsonObject c = v.toObject();
        stored << QStringLiteral("%1 %2 %3 %4 %5 %6")
                      .arg(c["DateComplete"].toString(), c["TimeStart"].toString(),
                           c["TimeStop"].toString(), c["Task"].toString(), c["ReqBy"].toString())
                      .arg(c["TotalMinutes"].toInteger());
        storedTotal += c["TotalMinutes"].toInteger();
        // Minutes and charge agree with the times and the rate.
        QCOMPARE(c["Charge"].toDouble(), double(c["TotalMinutes"].toInteger()));
    }
    // Sorted on both sides, so the test compares the calls and not the order in which either
    // program lists them.
    stored.sort();
    expected.sort();
    QCOMPARE(stored, expected);
    QCOMPARE(storedTotal, total);
    // The export again, with the running interval stopped: only it comes in.
    timewRun({"stop", "2026-01-08T08:30", ":quiet"});
    // Overwrites the first export, so the import below reads the four known calls and the one now
    // finished.
    s.file("timew.json", timewRun({"export"}));
    QCOMPARE(s.run({"import-calls", file, "--requester-tag", "req:"}).out,
             QByteArray("1 calls imported; 4 were imported before and left out.\n"));
}

// Python's icalendar reads every call's start, end and summary as stored.
void TestImportCalls::calendarReadByIcalendar()
{
    QFETCH(QString, backend);
    TV_REQUIRE_BACKEND(backend);
    // Debian's own Python, which python3-icalendar installs into.
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3"))
                               ? QStringLiteral("/usr/bin/python3")
                               : QStringLiteral("python3");
    // A Python that can't be started fails waitForFinished() and skips the test just as a missing
    // module does.
    QProcess probe;
    probe.start(python, {"-c", "import icalendar"});
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
        QSKIP("python3-icalendar is not installed");
    Store s(backend);
    // A July date, so that the offset is the summer one; in January it would be +01:00.
    for (const QStringList& call : kAwkwardCalls)
        QCOMPARE(s.run(QStringList{"add", "--date", "2026-07-05"} + call).code, 0);
    const QString ics = s.file("calls.ics", s.list("ics"));
    QProcess py;
    // The script prints one array for each event, and the loop below reads it by position: 0 UID,
    // 1 summary, 2 start, 3 end, 4 zone, 5 description.
    py.start(python,
             {"-c",
              "import sys, json, icalendar\n"
              "cal = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())\n"
              "out = []\n"
              "for e in cal.walk('VEVENT'):\n"
              "    s, t = e.decoded('DTSTART'), e.decoded('DTEND')\n"
              "    out.append([str(e['UID']), str(e['SUMMARY']), s.isoformat(), t.isoformat(),\n"
              "                str(s.tzinfo), str(e.get('DESCRIPTION', ''))])\n"
              "print(json.dumps(out))\n",
              ics});
    QVERIFY(py.waitForFinished(30000));
    QVERIFY2(py.exitCode() == 0, py.readAllStandardError().constData());
    const QJsonArray events = QJsonDocument::fromJson(py.readAllStandardOutput()).array();
    const QJsonArray calls = QJsonDocument::fromJson(s.list("json")).array();
    // The loop pairs events and calls by index, so the counts must agree first, and the calendar
    // must keep the order of the JSON listing.
    QCOMPARE(events.size(), calls.size());
    QStringList uids;
    for (qsizetype i = 0; i < calls.size(); ++i) {
        const QJsonObject c = calls.at(i).toObject();
        const QJsonArray e = events.at(i).toArray();
        const QDate day = QDate::fromString(c["DateComplete"].toString(), Qt::ISODate);
        const QTime start = QTime::fromString(c["TimeStart"].toString(), Qt::ISODate);
        const QTime stop = QTime::fromString(c["TimeStop"].toString(), Qt::ISODate);
        // Summer time in Berlin: two hours ahead of UTC.
        const QString from = QDateTime(day, start).toString(Qt::ISODate) + "+02:00";
        // A stop before the start belongs to the next day: 23:30 to 00:15 on the 5th ends at
        // 2026-07-06T00:15:00. Equal times, as in the 00:00:00 call, stay on the same day.
        const QString to =
            QDateTime(stop < start ? day.addDays(1) : day, stop).toString(Qt::ISODate) + "+02:00";
        QCOMPARE(e.at(1).toString(), c["Task"].toString());
        QCOMPARE(e.at(2).toString(), from);
        QCOMPARE(e.at(3).toString(), to);
        // The zone must come through by name; the offset alone would not tell Berlin from other
        // places two hours ahead.
        QCOMPARE(e.at(4).toString(), QStringLiteral("Europe/Berlin"));
        if (!c["ReqBy"].toString().isEmpty())
            QVERIFY(e.at(5).toString().contains("Requested by: " + c["ReqBy"].toString()));
        uids << e.at(0).toString();
    }
    // The twins differ in nothing but their key, so this fails if UIDs are built from the visible
    // fields alone.
    uids.removeDuplicates();
    QCOMPARE(uids.size(), calls.size());
    // The same calls listed again keep their UIDs.
    QVERIFY(s.list("ics").contains(uids.first().toUtf8()));
}

QTEST_GUILESS_MAIN(TestImportCalls)
#include "tst_importcalls.moc"
