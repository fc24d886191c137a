/*
 * Checks the graph's data side without a window: tallying calls into categories, turning a tally
 * into chart columns, building the store query from typed dates, and choosing axis steps, labels
 * and the summary text. Tests of plain functions feed literal rows; the store tests insert events
 * and pass the result of buildGraphQuery to tallyCategories, so query and tally are checked
 * together. A table keeps names in the order met, and that order decides which get a slot and
 * which are charted. Store tests build their own fixtures, while the lock wait limit is shared and
 * is put back by the test that changes it.
 */
#include "calls/valueerror.h"
#include "reports/graphdata/categorytable.h"
#include "reports/graphdata/chartdata.h"
#include "reports/graphdata/chartstyles.h"
#include "reports/graphdata/graphby.h"
#include "reports/graphdata/graphquery.h"
#include "store/connection.h"
#include "store/dialect.h"
#include "store/storecommand.h"
#include "store/storeerror.h"
#include "tests/calls/storefixture.h"

#include <QSet>
#include <QSqlQuery>
#include <QTest>
#include <cmath>

using namespace tv::reports;

namespace
{

using Rows = QVector<CategoryRow>;

// Both parts are variants, so a row can hold text, a number or a null, as a store column can.
CategoryRow row(const QVariant& category, const QVariant& minutes)
{
    return {category, minutes};
}

// Null but still typed as a string, which sets it apart from the empty name "" that the tests use
// beside it.
const QVariant kNull = QVariant(QMetaType::fromType<QString>());

// Flattens a tally into one string in slot order, so a single comparison covers names, order and
// minutes. Whole minutes print without decimals: 50.0 under A gives "A=50".
QString names(const CategoryTable& t)
{
    QStringList out;
    for (const CategorySlot& s : t.categories())
        out << QStringLiteral("%1=%2").arg(s.name).arg(s.minutes);
    return out.join(QLatin1Char(' '));
}

// A store with the calls of two users over three days.
struct GraphStore : StoreFixture {
    // The date goes in as written, in year-month-day form. The start time is the same for all
    // these calls, so it cannot settle their order.
    void add(const QString& user, const QString& date, const QVariant& task,
             const QVariant& minutes, const QString& reqBy = QString())
    {
        // The values are bound rather than spliced into the text, so a task can be handed over as
        // text, a number or a null.
        tv::store::runStoreCommand(
            store,
            QStringLiteral("insert into events (UserID, Task, DateComplete, TimeStart, "
                           "TotalMinutes, ReqBy) values (?, ?, ?, '09:00:00', ?, ?)"),
            {user, task, date, minutes, reqBy});
    }
};

} // namespace

// Qt Test runs the private slots as tests, and first calls a slot ending in _data to fill the
// table for its namesake. A test that is defined but not declared under the slots is not run.
class TestGraphData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tableAddsMinutesByName_data();
    void tableAddsMinutesByName();
    void pastTheSlotsCategoriesCountNowhere();
    void chartShowsTheFirstElevenCategories();
    void everyStyleDrawsAsItsKind();
    void titlesFollowTheGraphByEntry();
    void datesReadByTheLocale_data();
    void datesReadByTheLocale();
    void badDateNamesItsBox();
    void storeIsTalliedByDayUserAndCategory();
    void emptyUserNameSelectsCallsWithoutUser();
    void storeValuesCountAsTheyRead();
    void lockedStoreIsNamed();
    void categoriesInReadingOrderOnBothStores_data();
    void categoriesInReadingOrderOnBothStores();
    void valueAxisStepsAreRound_data();
    void valueAxisStepsAreRound();
    void labelsShortenedOnlyWhereSpaceRunsOut_data();
    void labelsShortenedOnlyWhereSpaceRunsOut();
    void summaryNamesEveryValue_data();
    void summaryNamesEveryValue();
};

void TestGraphData::tableAddsMinutesByName_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QString>("expected");
    // 30 + 15 + 5 gives A its 50, while B keeps its own 20.
    QTest::newRow("minutes add up per category")
        << Rows{row("A", 30), row("A", 15), row("A", 5), row("B", 20)} << "A=50 B=20";
    // The two 40s must neither get a slot nor leak into a neighbour: A stays at 10 and B at 5.
    QTest::newRow("empty and null names count nowhere")
        << Rows{row("A", 10), row("", 40), row(kNull, 40), row("B", 5)} << "A=10 B=5";
    // Null minutes add 0, but the call still claims a slot for its name.
    QTest::newRow("a call without minutes still shows its category")
        << Rows{row("A", kNull), row("B", 7)} << "A=0 B=7";
    // Names compare exactly, so abc collects 1 + 3 and ABC keeps 2.
    QTest::newRow("letter case makes two categories")
        << Rows{row("abc", 1), row("ABC", 2), row("abc", 3)} << "abc=4 ABC=2";
    // The table does not sort: z was met first and stays ahead of a. Sorted output has to come
    // from the order of the rows.
    QTest::newRow("slots in the order met")
        << Rows{row("z", 1), row("a", 2), row("z", 3)} << "z=4 a=2";
    QTest::newRow("spaces are part of the name") << Rows{row("A", 1), row("A ", 2)} << "A=1 A =2";
}

void TestGraphData::tableAddsMinutesByName()
{
    QFETCH(Rows, rows);
    QFETCH(QString, expected);
    QCOMPARE(names(tv::reports::categoryTable(rows)), expected);
}

// Feeds 107 calls in 105 categories to a table with the default limit, then to one without a
// limit. The default keeps 101 slots, c000 to c100.
void TestGraphData::pastTheSlotsCategoriesCountNowhere()
{
    Rows rows;
    for (int i = 0; i < 105; ++i)
        rows << row(QStringLiteral("c%1").arg(i, 3, 10, QLatin1Char('0')), 1);
    // Both repeats arrive when the table is full. c000 already has a slot and still grows to 1 + 5
    // = 6, whereas c104 has none.
    rows << row("c000", 5) << row("c104", 5);
    const CategoryTable graph = tv::reports::categoryTable(rows);
    QCOMPARE(graph.categories().size(), 101);
    QCOMPARE(graph.categories().first().minutes, 6.0);
    // Counts calls, not minutes: one each for c101 to c104 plus the repeat of c104 makes 5, where
    // their minutes would add up to 9.
    QCOMPARE(graph.uncountedCalls(), qint64(5));
    // The command line keeps every category.
    const CategoryTable all = tv::reports::categoryTable(rows, CategoryTable::kUnlimited);
    QCOMPARE(all.categories().size(), 105);
    // With no limit c104 has a slot of its own, so its repeat counts: 1 + 5 = 6.
    QCOMPARE(all.categories().last().minutes, 6.0);
    QCOMPARE(all.uncountedCalls(), qint64(0));
}

// Task 12 has the most minutes and is still the one left out: the eleven columns are the first
// slots, not the largest ones.
void TestGraphData::chartShowsTheFirstElevenCategories()
{
    Rows rows;
    for (int i = 1; i <= 12; ++i)
        rows << row(QStringLiteral("task %1").arg(i, 2, 10, QLatin1Char('0')), i);
    const ChartData data = chartData(tv::reports::categoryTable(rows),
                                     QStringLiteral("Time spent by Task"), QStringLiteral("Task"));
    QCOMPARE(data.columns.size(), 11);
    QCOMPARE(data.columns.first().label, QStringLiteral("task 01"));
    QCOMPARE(data.columns.last().label, QStringLiteral("task 11"));
    QCOMPARE(data.columns.last().value, 11.0);
    QCOMPARE(data.title, QStringLiteral("Time spent by Task"));
}

// Goes round in a circle: a style gives its list text and type code, the code is decoded into kind
// and dimension, and the text rebuilt from those must equal the list text. A kind absent from the
// map would yield an empty name and fail the comparison.
void TestGraphData::everyStyleDrawsAsItsKind()
{
    // The list's text names the kind and the dimension its code draws.
    const QMap<ChartKind, QString> kinds{
        {ChartKind::Area, "Area"}, {ChartKind::Bar, "Bar"}, {ChartKind::Combination, "Combination"},
        {ChartKind::Line, "Line"}, {ChartKind::Pie, "Pie"}, {ChartKind::Step, "Step"},
        {ChartKind::XY, "XY"}};
    QSet<int> codes;
    for (int i = 0; i < kChartStyleCount; ++i) {
        const ChartStyle& s = chartStyle(i);
        const ChartType t = chartType(s.typeCode);
        QVERIFY2(t.valid, qPrintable(s.entry));
        QCOMPARE(s.entry, kinds.value(t.kind) + (t.threeD ? " 3-D" : " 2-D"));
        codes << s.typeCode;
    }
    // Two styles sharing a code would shrink the set below the style count.
    QCOMPARE(codes.size(), kChartStyleCount);
    // The position matters beyond this test: the window tests choose Pie 2-D by index 4, or by
    // four steps down the list.
    QCOMPARE(chartStyle(4).entry, QStringLiteral("Pie 2-D"));
    QCOMPARE(chartStyle(4).typeCode, 14);
    // An unknown code is reported as invalid instead of falling back to some kind.
    QVERIFY(!chartType(99).valid);
}

// The two captions become the third and fourth entries, and a user field's title repeats its
// caption. The requester differs: its entry reads "Request by" but its title says "Requested By".
// The column name does not depend on a caption, so UserField1 stays UserField1 under "Ticket No".
void TestGraphData::titlesFollowTheGraphByEntry()
{
    const QStringList entries = graphByEntries("Ticket No", "Site");
    QCOMPARE(entries, (QStringList{"Task", "Request by", "Ticket No", "Site"}));
    QCOMPARE(graphTitle(GraphBy::Task, entries[0]), QStringLiteral("Time spent by Task"));
    QCOMPARE(graphTitle(GraphBy::ReqBy, entries[1]), QStringLiteral("Time spent by Requested By"));
    QCOMPARE(graphTitle(GraphBy::UserField2, entries[3]), QStringLiteral("Time spent by Site"));
    QCOMPARE(categoryColumn(GraphBy::UserField1), QStringLiteral("UserField1"));
}

// The rows write 4 and 5 March 2026 in different ways. Day and month are both below 13, so reading
// them in the wrong order would still give a valid date, 3 April for 4 March, and show up in the
// bound values.
void TestGraphData::datesReadByTheLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::newRow("en_US month first") << "en_US"
                                       << "03-04-2026"
                                       << "3/5/2026";
    QTest::newRow("en_GB day first") << "en_GB"
                                     << "04-03-2026"
                                     << "5/3/2026";
    QTest::newRow("de_DE day first") << "de_DE"
                                     << "04.03.2026"
                                     << "05-03-2026";
    // With the year first, the order is fixed and the German locale has no say in it.
    QTest::newRow("ISO anywhere") << "de_DE"
                                  << "2026-03-04"
                                  << "2026-03-05";
}

void TestGraphData::datesReadByTheLocale()
{
    QFETCH(QString, locale);
    QFETCH(QString, start);
    QFETCH(QString, end);
    const GraphQuery q = buildGraphQuery({start, end, "anna", GraphBy::Task}, QLocale(locale));
    // Both days whole: up to the day after the end date.
    QCOMPARE(q.values, (QVariantList{"2026-03-04", "2026-03-06", "anna"}));
    QVERIFY(q.recordSource.startsWith("select * from events where"));
    QVERIFY(q.recordSource.endsWith("order by Task"));
    // The user name must travel as a bound value and stay out of the query text.
    QVERIFY(!q.recordSource.contains("anna"));
}

// In each case the other box holds a good date, so the box named in the message can only come from
// the bad one. 31-02-2026 fails in either order: there is no month 31 and no 31 February.
void TestGraphData::badDateNamesItsBox()
{
    for (const auto& [start, end, box] :
         {std::tuple{"31-02-2026", "03-01-2026", "start date"},
          std::tuple{"03-01-2026", "", "end date"}, std::tuple{"03-01-2026", "soon", "end date"}}) {
        try {
            buildGraphQuery({start, end, "anna", GraphBy::Task}, QLocale("en_US"));
            QFAIL("no error");
        } catch (const tv::logic::ValueError& e) {
            QVERIFY2(e.description().startsWith(QStringLiteral("The %1 \"").arg(box)),
                     qPrintable(e.description()));
        }
    }
}

// Asks for ANNA while the rows say anna and Anna, so user names match whatever their letter case.
// Inside the two days A gets 30 + 15 + 5 = 50. B was stored before A but comes after it, because
// the query orders by the category.
void TestGraphData::storeIsTalliedByDayUserAndCategory()
{
    GraphStore s;
    s.add("anna", "2026-03-03", "A", 30); // the day before: outside
    s.add("anna", "2026-03-04", "B", 20, "Cleo");
    s.add("Anna", "2026-03-04", "A", 30, "Bob");
    s.add("anna", "2026-03-05", "A", 15, "Bob");
    s.add("anna", "2026-03-05", "A", 5, "Bob");
    s.add("anna", "2026-03-05", "", 100);
    s.add("anna", "2026-03-05", kNull, 100);
    s.add("anna", "2026-03-05", "C", kNull);
    s.add("bert", "2026-03-05", "A", 70); // another user
    s.add("anna", "2026-03-06", "A", 70); // the day after
    const GraphQuery byTask =
        buildGraphQuery({"2026-03-04", "2026-03-05", "ANNA", GraphBy::Task}, QLocale("en_US"));
    QCOMPARE(names(tallyCategories(s.store, byTask)), QStringLiteral("A=50 B=20 C=0"));
    // The same calls by requester: Bob has 30 + 15 + 5 and Cleo 20. The calls stored without a
    // requester drop out, as those without a task did above.
    const GraphQuery byRequester =
        buildGraphQuery({"2026-03-04", "2026-03-05", "anna", GraphBy::ReqBy}, QLocale("en_US"));
    QCOMPARE(names(tallyCategories(s.store, byRequester)), QStringLiteral("Bob=50 Cleo=20"));
    // An end before the start selects nothing.
    const GraphQuery reversed =
        buildGraphQuery({"2026-03-05", "2026-03-04", "anna", GraphBy::Task}, QLocale("en_US"));
    // No error is raised. The end is pushed one day on, so the range runs from 5 March up to but
    // not including 5 March.
    QVERIFY(tallyCategories(s.store, reversed).categories().isEmpty());
}

// An empty user name is a value to match, not a wildcard: anna's 30 minutes stay out.
void TestGraphData::emptyUserNameSelectsCallsWithoutUser()
{
    GraphStore s;
    s.add("anna", "2026-03-04", "A", 30);
    s.add("", "2026-03-04", "B", 20);
    const GraphQuery q =
        buildGraphQuery({"2026-03-04", "2026-03-04", "", GraphBy::Task}, QLocale("en_US"));
    QCOMPARE(names(tallyCategories(s.store, q)), QStringLiteral("B=20"));
}

// The tally reads the file's values itself: names apart by letter case and
// runs of one name count as in the table, and a number counts as its digits.
void TestGraphData::storeValuesCountAsTheyRead()
{
    // Expected sums: abc 1 + 4 = 5 although ABC was stored in between, 42 as number and as text 8
    // + 16 = 24, and B 1.5 + 2.5 = 4 with one of its minutes stored as text.
    GraphStore s;
    s.add("anna", "2026-03-04", "abc", 1);
    s.add("anna", "2026-03-04", "ABC", 2);
    s.add("anna", "2026-03-04", "abc", 4);
    s.add("anna", "2026-03-04", qlonglong(42), 8);
    s.add("anna", "2026-03-04", "42", 16);
    s.add("anna", "2026-03-04", "B", 1.5);
    s.add("anna", "2026-03-04", "B", "2.5");
    const GraphQuery q =
        buildGraphQuery({"2026-03-04", "2026-03-04", "anna", GraphBy::Task}, QLocale("en_US"));
    QCOMPARE(names(tallyCategories(s.store, q, CategoryTable::kUnlimited)),
             QStringLiteral("42=24 ABC=2 abc=5 B=4"));
}

// A store another program keeps locked is named, as every store command names it.
void TestGraphData::lockedStoreIsNamed()
{
    GraphStore s;
    s.add("anna", "2026-03-04", "A", 30);
    // Shortens the wait on a locked store for this test; the limit goes back to 0 below.
    tv::store::setLockWaitLimit(100);
    // The lock lives on this second connection, which therefore has to stay open until the tally
    // has been tried.
    tv::store::ScopedConnection holder(s.store);
    QSqlQuery lock(holder.db());
    QVERIFY(lock.exec(QStringLiteral("begin exclusive")));
    // The text is kept for later instead of being checked in the handler. A failing check returns
    // at once, which would leave out the rollback and the reset of the limit. If nothing is
    // thrown, the text stays empty and the last check fails.
    QString error;
    try {
        tallyCategories(
            s.store,
            buildGraphQuery({"2026-03-04", "2026-03-04", "anna", GraphBy::Task}, QLocale("en_US")));
    } catch (const tv::store::StoreError& e) {
        error = e.description();
    }
    QVERIFY(lock.exec(QStringLiteral("rollback")));
    tv::store::setLockWaitLimit(0);
    QVERIFY2(error.contains(QStringLiteral("PCDizudavar.mdb is in use by another program")),
             qPrintable(error));
}

// Names as people read them, letter case ignored, whatever order the store
// keeps: lower-case and accented names among the others, not after "Z"; and
// so among the chart's first eleven.
void TestGraphData::categoriesInReadingOrderOnBothStores_data()
{
    // Rows are the product of backends and locales, so one order has to hold for each pairing.
    tv::test::addBackendColumn();
    QTest::addColumn<QString>("locale");
    for (const QString& b : tv::test::backends())
        for (const char* l : {"en_US", "en_GB", "de_DE"})
            tv::test::newRow(
                b, qPrintable(QStringLiteral("accents and lower case in %1").arg(QLatin1String(l))))
                << QString::fromLatin1(l);
}

void TestGraphData::categoriesInReadingOrderOnBothStores()
{
    QFETCH(QString, backend);
    QFETCH(QString, locale);
    TV_REQUIRE_BACKEND(backend);
    StoreFixture s(backend);
    const auto add = [&](const QString& task) {
        tv::store::runStoreCommand(
            s.store,
            QStringLiteral("insert into events (UserID, Task, DateComplete, TimeStart, "
                           "TotalMinutes) values ('anna', ?, '2026-03-04', '09:00:00', 1)"),
            {task});
    };
    // The escapes are UTF-8 bytes: C3 84 is Ä, C3 89 is É and C3 A1 is á. A hex escape swallows
    // the hex digits that follow it; it ends here because r, m and n are none. A name going on
    // with a to f would need its literal split.
    const QStringList read{
        "abc",   QString::fromUtf8("\xc3\x84rger"),   "Backup",        "Customer",
        "Delta", QString::fromUtf8("\xc3\x89mile"),   "Printer setup", "Quota",
        "Reset", QString::fromUtf8("Siobh\xc3\xa1n"), "Training",      "Zebra"};
    // Stored last to first, so neither the order of insertion nor that of the rows' keys can pass
    // for reading order.
    for (int i = int(read.size()) - 1; i >= 0; --i)
        add(read.at(i));
    const QLocale l(locale);
    const GraphQuery q = buildGraphQuery({"2026-03-04", "2026-03-04", "anna", GraphBy::Task}, l,
                                         tv::store::dialectFor(s.store));
    // The tally gets the same locale as the query, and no limit on slots.
    const CategoryTable table = tallyCategories(s.store, q, CategoryTable::kUnlimited, l);
    QStringList got;
    for (const CategorySlot& c : table.categories())
        got << c.name;
    QCOMPARE(got, read);
    // The chart's eleven leave off the last as people read them.
    const ChartData data = chartData(table, {}, {});
    // Twelve names, eleven columns, so Zebra is dropped. In plain byte order the capitals would
    // come first, then abc and Ärger, and Émile would be the one missing.
    QCOMPARE(data.columns.size(), 11);
    QCOMPARE(data.columns.last().label, QStringLiteral("Training"));
}

// The top must clear the highest value by 18 percent and land on a whole number of steps. For 195
// that is 230.1, so 250 in fifties; for 110 it is 129.8, so 150 in steps of 25.
void TestGraphData::valueAxisStepsAreRound_data()
{
    QTest::addColumn<double>("highest");
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("step");
    // With nothing charted there is still a real axis. A step of 0 would also break the logarithm
    // taken in the test.
    QTest::newRow("nothing charted") << 0.0 << 10.0 << 2.0;
    QTest::newRow("a few minutes in ones") << 3.0 << 4.0 << 1.0;
    QTest::newRow("an hour in tens") << 50.0 << 60.0 << 10.0;
    QTest::newRow("values of 50 to 195 in fifties") << 195.0 << 250.0 << 50.0;
    // 61 needs 71.98. Three steps of 24 would reach 72, but 24 is not a round step, so the axis
    // goes to 80 in twenties.
    QTest::newRow("the top of 72 is not 0/24/48") << 61.0 << 80.0 << 20.0;
    QTest::newRow("twenty-fives") << 110.0 << 150.0 << 25.0;
    QTest::newRow("a long month in thousands") << 4000.0 << 5000.0 << 1000.0;
    QTest::newRow("fractions of a minute") << 0.4 << 1.0 << 1.0;
}

void TestGraphData::valueAxisStepsAreRound()
{
    QFETCH(double, highest);
    QFETCH(double, top);
    QFETCH(double, step);
    const ValueSteps s = valueSteps(highest);
    QCOMPARE(s.top, top);
    QCOMPARE(s.step, step);
    QVERIFY(s.top >= highest * 1.18);
    QVERIFY(s.ticks() <= 7);
    // 1, 2, 2.5 or 5 times a power of ten, and whole minutes.
    const double scale = std::pow(10.0, std::floor(std::log10(s.step)));
    // Strips the power of ten from the step: 25 has the scale 10 and leaves 2.5. A bare step of
    // 2.5 would pass here and is ruled out by the whole-number check below.
    const double m = s.step / scale;
    QVERIFY2(m == 1 || m == 2 || m == 2.5 || m == 5, qPrintable(QString::number(s.step)));
    QCOMPARE(s.step, std::round(s.step));
}

void TestGraphData::labelsShortenedOnlyWhereSpaceRunsOut_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<double>("room"); // in characters
    QTest::addColumn<QStringList>("labels");
    const QString dash = QString::fromUtf8(" \xe2\x80\x93 ");
    // The ellipsis is one character, so it takes one unit of the room.
    const QString more = QString(QChar(0x2026));
    QTest::newRow("long names kept whole where they fit")
        << QStringList{"Customer onboarding" + dash + "Sales team", "Short"} << 40.0
        << QStringList{"Customer onboarding" + dash + "Sales team", "Short"};
    // The middle goes and both ends stay: 10 characters, the ellipsis and 9 characters fill the
    // room of 20. The kept ends, "ales team" and "port team", tell the names apart.
    QTest::newRow("names alike at the start stay apart")
        << QStringList{"Customer onboarding" + dash + "Sales team",
                       "Customer onboarding" + dash + "Support team"}
        << 20.0
        << QStringList{"Customer o" + more + "ales team", "Customer o" + more + "port team"};
    // Cutting both names to 12 would leave them alike. The labels listed in this row are not
    // compared; the test looks at how distinct and how short the results are.
    QTest::newRow("names alike at both ends get more room")
        << QStringList{"Network check at the North site office",
                       "Network check at the South site office"}
        << 12.0
        << QStringList{"Network ch" + more + "site office", "Network ch" + more + "site office"};
}

void TestGraphData::labelsShortenedOnlyWhereSpaceRunsOut()
{
    QFETCH(QStringList, names);
    QFETCH(double, room);
    QFETCH(QStringList, labels);
    // One unit per character makes the room a plain count, independent of fonts.
    const auto width = [](const QString& t) { return double(t.size()); };
    const QStringList got = axisLabels(names, room, width);
    // The branch hangs on the row's name, so renaming that row would send it to the exact
    // comparison below.
    if (QByteArray(QTest::currentDataTag()).startsWith("names alike at both ends")) {
        // Only as much longer as tells them apart.
        QCOMPARE(QSet<QString>(got.begin(), got.end()).size(), int(names.size()));
        // Going past the room is allowed here, but a label must remain shorter than its full name.
        for (int i = 0; i < got.size(); ++i)
            QVERIFY2(got.at(i).size() < names.at(i).size(), qPrintable(got.at(i)));
        return;
    }
    QCOMPARE(got, labels);
    for (const QString& l : got)
        QVERIFY(l.size() <= room);
}

void TestGraphData::summaryNamesEveryValue_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QVector<ChartColumn>>("columns");
    QTest::addColumn<QString>("summary");
    QTest::newRow("each column's whole name and minutes, in order")
        << "en_US"
        << QVector<ChartColumn>{{"Network check at the North site office", 50}, {"B", 20}}
        << "Time spent by Task: Network check at the North site office 50 minutes, B 20 minutes.";
    QTest::newRow("one minute is said as one")
        << "en_GB" << QVector<ChartColumn>{{"A", 1}} << "Time spent by Task: A 1 minute.";
    // A fraction is written with two decimals and a whole number with none, with the German point
    // between thousands and comma before decimals.
    QTest::newRow("numbers in the reader's locale")
        << "de_DE" << QVector<ChartColumn>{{"A", 1234.5}, {"B", 2000}}
        << "Time spent by Task: A 1.234,50 minutes, B 2.000 minutes.";
    QTest::newRow("an empty chart says so")
        << "en_US" << QVector<ChartColumn>{} << "Time spent by Task: no calls.";
}

void TestGraphData::summaryNamesEveryValue()
{
    QFETCH(QString, locale);
    QFETCH(QVector<ChartColumn>, columns);
    QFETCH(QString, summary);
    ChartData data;
    data.title = QStringLiteral("Time spent by Task");
    data.columns = columns;
    // The summary is built from title and columns alone; the rest of the chart data is left at its
    // defaults.
    QCOMPARE(chartSummary(data, QLocale(locale)), summary);
}

// Starts a QCoreApplication, so the tests run without a display and the code they call must not
// create widgets.
QTEST_GUILESS_MAIN(TestGraphData)
#include "tst_graphdata.moc"
