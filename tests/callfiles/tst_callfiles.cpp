/*
 * Feeds short Timewarrior, CSV and JSON texts to the code that reads calls from files, and checks
 * the calls, keys, faults and formats that come back; one test goes the other way and writes a
 * calendar event. In the reading tests berlin() supplies the rules, readCalls() turns the text
 * into calls or throws a FileFault, and said() flattens each call to one line, so a data row can
 * state its result as plain text. The rules fix user, time zone and locale, so results do not
 * depend on the machine. The tests share no state and can run in any order.
 */
#include "exchange/callfiles/callimport.h"
#include "exchange/callfiles/csvrecords.h"
#include "exchange/callfiles/icalendar.h"

#include <QTest>

using namespace tv::callfiles;

namespace
{

using Columns = QMap<QString, QString>;

// A call's values as one line: date start stop minutes task reqby user notes rate charge.
QString said(const FileCall& c)
{
    // The values are found by position: 0 user, 1 task, 2 date, 3 start, 4 stop, 5 minutes, 6
    // notes, 9 requester, 10 rate, 11 charge. Positions 7 and 8 are not printed, so the rows say
    // nothing about them.
    const QVariantList& v = c.values;
    // The eight texts are filled in together; the two numbers then take the lowest markers left,
    // %9 and %10. A text with a percent marker of its own would upset that, so rows must not use
    // one. Line breaks are shown as "|" to keep a call on one line.
    return QStringLiteral("%1 %2 %3 %4 [%5] [%6] [%7] [%8] %9 %10")
        .arg(v.at(2).toDate().toString(Qt::ISODate), v.at(3).toTime().toString(Qt::ISODate),
             v.at(4).toTime().toString(Qt::ISODate), v.at(5).toString(), v.at(1).toString(),
             v.at(9).toString(), v.at(0).toString(), v.at(6).toString().replace('\n', '|'))
        .arg(v.at(10).toDouble())
        .arg(v.at(11).toDouble());
}

// Keeps the reader's order, so comparing the lists also checks how many calls came back and in
// which sequence.
QStringList saidAll(const FileCalls& calls)
{
    QStringList out;
    for (const FileCall& c : calls.calls)
        out << said(c);
    return out;
}

// Berlin is one hour ahead of UTC in winter and two in summer, so both shifts can be tested. The
// US locale makes "1/5/2026" the fifth of January, and "me" is the user of calls whose file names
// none. Tests add tag prefixes or column names to these rules as they need them.
ImportRules berlin()
{
    ImportRules r;
    r.user = QStringLiteral("me");
    r.zone = QTimeZone("Europe/Berlin");
    r.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    return r;
}

} // namespace

class TestCallFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void timewarriorIntervals_data();
    void timewarriorIntervals();
    void csvRecords_data();
    void csvRecords();
    void faultsNameLineAndField_data();
    void faultsNameLineAndField();
    void identicalCallsKeepApartAndKeysRepeat();
    void formDetected_data();
    void formDetected();
    void calendarLinesFoldWithinUtf8();
};

// A row gives the export, the prefixes for task, requester and user tags, the calls expected, and
// how many intervals are still running.
void TestCallFiles::timewarriorIntervals_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("taskTag");
    QTest::addColumn<QString>("requesterTag");
    QTest::addColumn<QString>("userTag");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<int>("open");
    const QString none;
    // 08:00 and 09:30 UTC become 09:00 and 10:30, which is 90 minutes. The annotation comes first
    // in the notes, and the tags left over follow on a line of their own, joined by a space.
    QTest::newRow("UTC becomes the local time, the first tag the task, the rest notes")
        << QByteArray(R"([{"id":1,"start":"20260105T080000Z","end":"20260105T093000Z",
                          "tags":["Printer","urgent","vip"],"annotation":"jam"}])")
        << none << none << none
        << QStringList{"2026-01-05 09:00:00 10:30:00 90 [Printer] [] [me] [jam|urgent vip] 0 0"}
        << 0;
    QTest::newRow("summer time is two hours ahead")
        << QByteArray(R"([{"start":"20260706T070000Z","end":"20260706T071500Z","tags":["A"]}])")
        << none << none << none << QStringList{"2026-07-06 09:00:00 09:15:00 15 [A] [] [me] [] 0 0"}
        << 0;
    // The prefix is cut off the value, so "req:Ann" gives Ann. "x" is the first tag but does not
    // become the task, because "t:Mail" names it; "x" goes to the notes instead.
    QTest::newRow("prefixes take their tags; the task's prefix names the task")
        << QByteArray(R"([{"start":"20260105T080000Z","end":"20260105T090000Z",
                          "tags":["x","req:Ann","who:bo","t:Mail"]}])")
        << "t:"
        << "req:"
        << "who:" << QStringList{"2026-01-05 09:00:00 10:00:00 60 [Mail] [Ann] [bo] [x] 0 0"} << 0;
    // 22:15 to 00:05 UTC is 23:15 to 01:05 in Berlin. The cut falls at 23:00 UTC, the local
    // midnight, and the parts add up to the whole: 45 + 65 = 110 minutes.
    QTest::newRow("over midnight: split at local midnight, the first stops at 00:00:00")
        << QByteArray(R"([{"start":"20260105T221500Z","end":"20260106T000500Z","tags":["M"]}])")
        << none << none << none
        << QStringList{"2026-01-05 23:15:00 00:00:00 45 [M] [] [me] [] 0 0",
                       "2026-01-06 00:00:00 01:05:00 65 [M] [] [me] [] 0 0"}
        << 0;
    // The end, 23:00 UTC, is exactly 00:00 in Berlin. No second call of zero minutes may appear
    // for the next day.
    QTest::newRow("ending at local midnight: one call")
        << QByteArray(R"([{"start":"20260105T220000Z","end":"20260105T230000Z","tags":[]}])")
        << none << none << none << QStringList{"2026-01-05 23:00:00 00:00:00 60 [] [] [me] [] 0 0"}
        << 0;
    // The second interval has no end, so it gives no call and only raises openIntervals to 1.
    QTest::newRow("a running interval is left out and counted")
        << QByteArray(R"([{"start":"20260105T080000Z","end":"20260105T081000Z"},
                          {"start":"20260105T090000Z","tags":["on"]}])")
        << none << none << none << QStringList{"2026-01-05 09:00:00 09:10:00 10 [] [] [me] [] 0 0"}
        << 1;
}

void TestCallFiles::timewarriorIntervals()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, taskTag);
    QFETCH(QString, requesterTag);
    QFETCH(QString, userTag);
    QFETCH(QStringList, calls);
    QFETCH(int, open);
    ImportRules rules = berlin();
    rules.taskTag = taskTag;
    rules.requesterTag = requesterTag;
    rules.userTag = userTag;
    // Each export doubles as a sample for the format detection. The reader is then told the format
    // outright, so a wrong guess and a wrong reading fail separately.
    QCOMPARE(detectFormat(json), CallFormat::Timewarrior);
    const FileCalls read = readCalls(json, CallFormat::Timewarrior, rules);
    QCOMPARE(saidAll(read), calls);
    QCOMPARE(read.openIntervals, open);
}

// `columns` maps a call's field to the header the file uses for it. A field that is not in the map
// is looked for under its own name.
void TestCallFiles::csvRecords_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<Columns>("columns");
    QTest::addColumn<QStringList>("calls");
    const QByteArray own = "UniqueID,UserID,Task,DateComplete,TimeStart,TimeStop,TotalMinutes,"
                           "Notes,UserField1,UserField2,ReqBy,Hourly,Charge\r\n";
    // The times are 90 minutes apart but the file says 95, and 95 is kept. Inside quotes a comma
    // and a line break belong to the text, and a doubled quote stands for one.
    QTest::newRow("list's own CSV reads back as written, minutes kept")
        << own + "7,ann,\"a,\"\"b\"\"\",2026-01-05,09:00:00,10:30:00,95,\"x\ny\",,,Bob,40,60\r\n"
        << Columns{}
        << QStringList{"2026-01-05 09:00:00 10:30:00 95 [a,\"b\"] [Bob] [ann] [x|y] 40 60"};
    // A leading apostrophe before "=", "-" or "@" keeps a spreadsheet from taking the cell for a
    // formula; it is removed on reading.
    QTest::newRow("a spreadsheet guard reads as the text")
        << own + "1,ann,'=1+2,2026-01-05,09:00:00,09:10:00,10,'-x,,,'@me,0,0\r\n"
        << Columns{} << QStringList{"2026-01-05 09:00:00 09:10:00 10 [=1+2] [@me] [ann] [-x] 0 0"};
    // The apostrophe is followed by a plain letter here, so it belongs to the text and must
    // survive.
    QTest::newRow("a quote that guards nothing stays")
        << own + "1,ann,'quoted',2026-01-05,09:00:00,09:10:00,10,,,,,0,0\r\n"
        << Columns{} << QStringList{"2026-01-05 09:00:00 09:10:00 10 ['quoted'] [] [ann] [] 0 0"};
    // 23:30 to 00:15 gives 45 minutes, and 45 at 60 an hour gives a charge of 45. Without a stop
    // date this stays one call on the day of its start, unlike the next row.
    QTest::newRow("empty minutes and charge follow times and rate; a stop before the start "
                  "is on the next day")
        << own + "1,ann,T,2026-01-05,23:30:00,00:15:00,,,,,,60,\r\n"
        << Columns{} << QStringList{"2026-01-05 23:30:00 00:15:00 45 [T] [] [ann] [] 60 45"};
    // The stop date has a column of its own, so the 90 minutes are split into 60 before midnight
    // and 30 after it, and both parts repeat the task, user and notes.
    QTest::newRow("Toggl's headers, a stop date: split at midnight")
        << QByteArray("User,Project,Description,Start date,Start time,End date,End time\n"
                      "Ann,Mail,Fix it,2026-01-05,23:00:00,2026-01-06,00:30:00\n")
        << Columns{{"UserID", "User"},          {"Task", "Project"},
                   {"Notes", "Description"},    {"DateComplete", "Start date"},
                   {"TimeStart", "Start time"}, {"StopDate", "End date"},
                   {"TimeStop", "End time"}}
        << QStringList{"2026-01-05 23:00:00 00:00:00 60 [Mail] [] [Ann] [Fix it] 0 0",
                       "2026-01-06 00:00:00 00:30:00 30 [Mail] [] [Ann] [Fix it] 0 0"};
    // The duration 1:15:00 is read as 75 minutes. The file has no user column, so the call goes to
    // "me".
    QTest::newRow("Kimai: a date in the locale's order, 12-hour times, a duration as minutes")
        << QByteArray("Date,From,To,Duration,Customer,Project\n"
                      "1/5/2026,9:00 AM,10:15 AM,1:15:00,ACME,Desk\n")
        << Columns{{"DateComplete", "Date"},     {"TimeStart", "From"}, {"TimeStop", "To"},
                   {"TotalMinutes", "Duration"}, {"ReqBy", "Customer"}, {"Task", "Project"}}
        << QStringList{"2026-01-05 09:00:00 10:15:00 75 [Desk] [ACME] [me] [] 0 0"};
    // There is no DateComplete column: the day comes from the start cell. A "T" or a space may
    // separate date and time, and the seconds may be missing.
    QTest::newRow("date and time in one cell")
        << QByteArray("Start,End,Task\n2026-01-05T09:00:00,2026-01-05 09:20,Q\n")
        << Columns{{"TimeStart", "Start"}, {"TimeStop", "End"}}
        << QStringList{"2026-01-05 09:00:00 09:20:00 20 [Q] [] [me] [] 0 0"};
}

void TestCallFiles::csvRecords()
{
    QFETCH(QByteArray, csv);
    QFETCH(Columns, columns);
    QFETCH(QStringList, calls);
    // The format is given, not detected: formDetected() expects a header like the list's own to
    // count as Tickvale, yet these rows read it as plain CSV.
    ImportRules rules = berlin();
    rules.columns = columns;
    QCOMPARE(saidAll(readCalls(csv, CallFormat::Csv, rules)), calls);
}

// Lines are counted from 1 with the header included. `field` is the call's field, not the file's
// header, and `says` need only be the beginning of the message.
void TestCallFiles::faultsNameLineAndField_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("format");
    QTest::addColumn<Columns>("columns");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("says");
    const int csv = int(CallFormat::Csv);
    const int timew = int(CallFormat::Timewarrior);
    const QByteArray head = "Task,DateComplete,TimeStart,TimeStop,Notes\n";
    QTest::newRow("a bad time after a record of two lines: the line it starts on")
        << head + "a,2026-01-05,09:00,09:10,\"two\nlines\"\nb,2026-01-05,9 o'clock,10:00,\n"
        << csv << Columns{} << 4 << "TimeStart"
        << "Line 4: The column TimeStart holds \"9 o'clock\", which is not a time.";
    QTest::newRow("a bad date names the file's header and the field")
        << QByteArray("When,From,To\nsoon,09:00,10:00\n") << csv
        << Columns{{"DateComplete", "When"}, {"TimeStart", "From"}, {"TimeStop", "To"}} << 2
        << "DateComplete"
        << "Line 2: The column \"When\" (DateComplete) holds \"soon\", which is not a date.";
    QTest::newRow("a header named by --column that the file lacks")
        << head + "a,2026-01-05,09:00,09:10,\n"
        << csv << Columns{{"ReqBy", "Client"}} << 1 << "ReqBy"
        << "Line 1: The header row has no column \"Client\" (--column ReqBy=Client).";
    QTest::newRow("a text longer than its column")
        << head + "a,2026-01-05,09:00,09:10,\n" + QByteArray(300, 'x') +
               ",2026-01-05,09:00,09:10,\n"
        << csv << Columns{} << 3 << "Task"
        << "Line 3: The column Task holds 300 characters";
    // The fault names the line where the quote opened, not the end of the file where the reader
    // noticed it. No field is named.
    QTest::newRow("an open quote") << head + "a,2026-01-05,09:00,09:10,\"never\n"
                                   << csv << Columns{} << 2 << QString()
                                   << "Line 2: A quoted field opened on this line is never closed.";
    // The interval lasts 26 hours. Its times are reported as the file has them, in UTC, not in
    // Berlin time. The valid interval before it does not help: the whole read fails.
    QTest::newRow("an interval of 24 hours or more")
        << QByteArray("[\n{\"start\":\"20260105T080000Z\",\"end\":\"20260105T090000Z\"},\n"
                      "{\"start\":\"20260105T080000Z\",\"end\":\"20260106T100000Z\"}\n]")
        << timew << Columns{} << 3 << "TimeStop"
        << "Line 3: The interval from 2026-01-05 08:00:00 to 2026-01-06 10:00:00 lasts 24 hours";
}

void TestCallFiles::faultsNameLineAndField()
{
    QFETCH(QByteArray, text);
    QFETCH(int, format);
    QFETCH(Columns, columns);
    QFETCH(int, line);
    QFETCH(QString, field);
    QFETCH(QString, says);
    ImportRules rules = berlin();
    rules.columns = columns;
    try {
        readCalls(text, CallFormat(format), rules);
        // Reached only if nothing was thrown, which makes a silently accepted file a failure too.
        QFAIL("the file was read");
    } catch (const FileFault& f) {
        QCOMPARE(f.line(), line);
        QCOMPARE(f.field(), field);
        QVERIFY2(f.description().startsWith(says), qPrintable(f.description()));
    }
}

// Two calls alike are two calls; the same file read again gives the same keys.
void TestCallFiles::identicalCallsKeepApartAndKeysRepeat()
{
    // The first two records are equal in every column, so a key made from the values alone would
    // be the same for both. The third differs only in its task.
    const QByteArray csv = "Task,DateComplete,TimeStart,TimeStop\n"
                           "a,2026-01-05,09:00,09:10\na,2026-01-05,09:00,09:10\n"
                           "b,2026-01-05,09:00,09:10\n";
    const FileCalls first = readCalls(csv, CallFormat::Csv, berlin());
    // Also protects the indexing below, as a failed comparison leaves the test.
    QCOMPARE(first.calls.size(), std::size_t(3));
    QVERIFY(first.calls[0].key != first.calls[1].key);
    QVERIFY(first.calls[0].key != first.calls[2].key);
    // Equal keys on a second read mean that a key holds nothing random and nothing counted on from
    // the earlier read.
    const FileCalls again = readCalls(csv, CallFormat::Csv, berlin());
    for (std::size_t i = 0; i < 3; ++i)
        QCOMPARE(again.calls[i].key, first.calls[i].key);
    // Timewarrior's intervals by their times, whatever their tags say now.
    const FileCalls tagged =
        readCalls(R"([{"start":"20260105T080000Z","end":"20260105T090000Z","tags":["a"]}])",
                  CallFormat::Timewarrior, berlin());
    const FileCalls retagged =
        readCalls(R"([{"start":"20260105T080000Z","end":"20260105T090000Z","tags":["b"]}])",
                  CallFormat::Timewarrior, berlin());
    // The tag is the task here, so the task has changed from a to b and the key has not; in the
    // CSV above a different task gave a different key.
    QCOMPARE(retagged.calls[0].key, tagged.calls[0].key);
}

// Only the content is passed in, no file name. Both JSON samples are arrays of objects, so the
// keys inside must tell them apart; for CSV it is the header row.
void TestCallFiles::formDetected_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("format");
    QTest::newRow("list's JSON") << QByteArray("[\n  {\"UniqueID\": 1, \"DateComplete\": \"x\"}]")
                                 << int(CallFormat::Tickvale);
    QTest::newRow("timew export") << QByteArray("[\n{\"id\":1,\"start\":\"x\"}\n]")
                                  << int(CallFormat::Timewarrior);
    QTest::newRow("list's CSV") << QByteArray("UniqueID,UserID,Task,DateComplete,TimeStart\r\n")
                                << int(CallFormat::Tickvale);
    QTest::newRow("another CSV") << QByteArray("Project,Start date\n") << int(CallFormat::Csv);
}

void TestCallFiles::formDetected()
{
    QFETCH(QByteArray, text);
    QFETCH(int, format);
    QCOMPARE(int(detectFormat(text)), format);
}

void TestCallFiles::calendarLinesFoldWithinUtf8()
{
    const QStringList columns{"UniqueID", "Task",  "DateComplete", "TimeStart",
                              "TimeStop", "Notes", "ReqBy",        "Charge"};
    // Each of the 40 characters takes three bytes in UTF-8, 120 in all, so the summary has to be
    // folded and a fold counted in bytes could land inside a character. The last three characters
    // are ones iCalendar text must escape.
    const QString task = QString(40, QChar(0x5C71)) + QStringLiteral(";,\\");
    // Matched to `columns` by position. The stop is earlier than the start, so the event has to
    // end on the next day.
    const QVariantList values{7,          task,       QStringLiteral("2026-01-05"),
                              "23:30:00", "00:15:00", QStringLiteral("a\nb"),
                              "Ann",      12.5};
    const QByteArray event = calendarEvent(
        columns, values, QStringLiteral("host:/s"),
        QDateTime(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc()), QTimeZone("Europe/Berlin"));
    for (const QByteArray& line : event.split('\n')) {
        QVERIFY2(line.size() <= 76, line.constData()); // 75 and the CR
        // A character cut in two would decode to replacement characters and come back as different
        // bytes.
        QVERIFY(QString::fromUtf8(line).toUtf8() == line);
    }
    // Folding may break a line anywhere, so it is undone before searching. The copy is needed
    // because replace() changes the array it is called on.
    const QByteArray unfolded = QByteArray(event).replace("\r\n ", "");
    QVERIFY(unfolded.contains("SUMMARY:" + task.left(40).toUtf8() + "\\;\\,\\\\\r\n"));
    QVERIFY(unfolded.contains("DTSTART;TZID=Europe/Berlin:20260105T233000\r\n"));
    // 00:15 is before 23:30, so the end carries 6 January although DateComplete says the 5th.
    QVERIFY(unfolded.contains("DTEND;TZID=Europe/Berlin:20260106T001500\r\n"));
    // Requester and charge travel in the description around the notes. The line breaks are written
    // as a backslash and an n, and 12.5 is shown with two decimals.
    QVERIFY(unfolded.contains("DESCRIPTION:Requested by: Ann\\na\\nb\\nCharge: 12.50\r\n"));
    // Only the beginning is checked, with the call's number 7 in it; what follows is left open.
    QVERIFY(unfolded.contains("UID:call-7-"));
}

// Starts without a GUI application, so the tests run where there is no display; nothing here uses
// a widget.
QTEST_GUILESS_MAIN(TestCallFiles)
#include "tst_callfiles.moc"
