/*
 * Checks how a set of window criteria becomes a select statement with bound values, and which
 * calls that statement then finds. The path is the same in most tests: mainWindow fills a
 * Criteria, buildSelection makes SQL and values from it, and a DataSource runs them on a temporary
 * store. Expected results are lists of UniqueID, so they rest on the order in which the calls were
 * inserted. Tests that need other rows make a StoreFixture of their own, while the rest read the
 * one filled in initTestCase. Further tests look at the SQL text, the order of users under several
 * locales, and the query plan.
 */
#include "calls/criteria.h"
#include "calls/recordcommands.h"
#include "calls/valueerror.h"
#include "store/datasource.h"
#include "store/storecommand.h"
#include "tests/calls/storefixture.h"
#include "tests/common/backends.h"

#include <QTest>
#include <algorithm>

using namespace tv::logic;

// QTest keeps a column's values in QVariant, so the type must be registered before addColumn and
// QFETCH can carry a Criteria.
Q_DECLARE_METATYPE(tv::logic::Criteria)

namespace
{

// A fixed locale keeps the reading of typed dates independent of the machine the tests run on.
const QLocale kC = QLocale::c();

// Plain pointers to literals in UTF-8, decoded in fieldsOf. The member order matters, because the
// tables below fill it by position.
struct Call {
    const char* user;
    const char* date;
    const char* start;
    const char* task;
    const char* reqBy;
};

// Stored out of order, so the selection's own order shows.
const Call kCalls[] = {
    {"zoe", "2024-03-15", "09:00:00", "Mail", "Anna"},       // 1
    {"Müller", "2024-03-15", "23:59:59", "Printer", "Bob"},  // 2
    {"müller", "2024-03-14", "08:00:00", "printer", "anna"}, // 3
    {"Müller", "2024-03-15", "00:00:00", "Mail", "Ännchen"}, // 4
    {"adam", "2024-03-16", "12:00:00", "Printer", "Bob"},    // 5
    {"Σίσυφος", "2024-03-15", "10:00:00", "Mail", "Bob"},    // 6
};

// Turns a table row into the fields insertCall takes. The key and the notes stay unset; the store
// gives the key on insert.
EntryFields fieldsOf(const Call& c)
{
    EntryFields f;
    f[FieldUserID] = QString::fromUtf8(c.user);
    f[FieldTask] = QString::fromUtf8(c.task);
    f[FieldReqBy] = QString::fromUtf8(c.reqBy);
    f[FieldDateComplete] = QString::fromLatin1(c.date);
    f[FieldTimeStart] = QString::fromLatin1(c.start);
    // Stop equals start, which agrees with the zero minutes below.
    f[FieldTimeStop] = QString::fromLatin1(c.start);
    f[FieldTotalMinutes] = QStringLiteral("0");
    // An empty rate or charge is refused as bad input, so both need a number even where no test
    // looks at them.
    f[FieldHourly] = QStringLiteral("0");
    f[FieldCharge] = QStringLiteral("0");
    // Derived from task and requester so that the report tests can be traced from the table: calls
    // 1, 4 and 6 get "u1-Mail", calls 1 and 3 get "u2-Anna" and "u2-anna".
    f[FieldUserField1] = QStringLiteral("u1-") + f[FieldTask];
    f[FieldUserField2] = QStringLiteral("u2-") + f[FieldReqBy];
    return f;
}

// Criteria as the main window gives them. The report switch and the hints taken from the store
// (spellings, index order) keep their defaults; tests that need them set them afterwards.
Criteria mainWindow(const QString& from, const QString& to, const QString& user = {},
                    bool allDates = false)
{
    Criteria c;
    c.allDates = allDates;
    c.fromDate = from;
    c.toDate = to;
    c.userName = user;
    return c;
}

// The keys of the calls a selection holds, in its order, read through a data
// source as the main window reads them.
QList<qint64> select(const QString& store, const Criteria& c)
{
    // No spellings or index hint are added here: the query is built from exactly what the caller
    // put into the criteria.
    const SelectionQuery q = buildSelection(c, kC);
    tv::store::DataSource events(QStringLiteral("Events"));
    events.setDatabasePath(store);
    events.setRecordSource(q.sql, q.values);
    events.open();
    QList<qint64> keys;
    // Looked up by name after opening, since the statement selects * and the key's position is the
    // table's affair.
    const int key = events.fieldIndex(QStringLiteral("UniqueID"));
    for (int row = 0; row < events.recordCount(); ++row)
        keys << events.value(row, key).toLongLong();
    return keys;
}

} // namespace

// One slot per rule of the selection, with a _data slot feeding rows where a rule has several
// cases. The store behind m_store is filled once and then only read, so the order of the tests
// does not matter.
class CriteriaTest : public QObject
{
    Q_OBJECT

    StoreFixture* m_store = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        // Filled in table order, which gives the calls the keys 1 to 6 that the expected lists
        // name. Inserting another call in between would shift them.
        m_store = new StoreFixture;
        for (const Call& c : kCalls)
            insertCall(m_store->store, fieldsOf(c), kC);
    }
    // QTest calls this once after the last test, so the store outlives all the rows that read it.
    void cleanupTestCase() { delete m_store; }

    // Users sort as people read them, letter case ignored, then by date and
    // start: Müller and müller are one user.
    void selection_data()
    {
        QTest::addColumn<Criteria>("criteria");
        QTest::addColumn<QList<qint64>>("keys");
        // Traced: adam is 5; the Müllers follow with 3 on the 14th, then 4 at 00:00:00 and 2 at
        // 23:59:59 on the 15th; zoe is 1 and the Greek name 6.
        QTest::newRow("all dates and empty user: every call by user, date, start")
            << mainWindow("", "", "", true) << QList<qint64>{5, 3, 4, 2, 1, 6};
        // Were the range read, only call 5 on the 16th would be left.
        QTest::newRow("all dates ticked ignores a set range")
            << mainWindow("03-16-2024", "03-16-2024", "", true) << QList<qint64>{5, 3, 4, 2, 1, 6};
        // Calls 4 and 2 lie on the first and last second of the day, while 3 and 5 lie on the days
        // around it.
        QTest::newRow("equal dates select that one day whatever the times")
            << mainWindow("03-15-2024", "03-15-2024") << QList<qint64>{4, 2, 1, 6};
        // A reversed range is no error: the conditions simply cannot both hold.
        QTest::newRow("from-date later than to-date selects nothing")
            << mainWindow("03-16-2024", "03-14-2024") << QList<qint64>{};
        // The ISO form is read as well as month-day-year. The upper bound becomes the 16th,
        // exclusive, so call 2 at 23:59:59 is in and call 5 is out.
        QTest::newRow("both days of a range included")
            << mainWindow("2024-03-14", "2024-03-15") << QList<qint64>{3, 4, 2, 1, 6};
        // An empty from-date drops the whole date condition, so the to-date does not cut off calls
        // 2 or 5. The reverse case, a from-date without a to-date, is refused in
        // unreadableDatesFailBeforeTheQuery.
        QTest::newRow("empty from-date with a to-date: no date condition")
            << mainWindow("", "03-14-2024") << QList<qint64>{5, 3, 4, 2, 1, 6};
        // Finds both stored spellings, and date and start alone order them: 3, then 4, then 2.
        QTest::newRow("user in capitals matches small letters beyond ASCII")
            << mainWindow("", "", "MÜLLER") << QList<qint64>{3, 4, 2};
        // The stored name ends in the final sigma ς but the typed one in Σ, so matching takes case
        // folding and not just lower-casing.
        QTest::newRow("user in Greek capitals matches")
            << mainWindow("", "", "ΣΊΣΥΦΟΣ") << QList<qint64>{6};
        QTest::newRow("user and day together")
            << mainWindow("03-14-2024", "03-14-2024", "mÜller") << QList<qint64>{3};
        // The text is compared as a name. The rows after this one still find their calls, so the
        // table is still there.
        QTest::newRow("statement text as a user matches nobody")
            << mainWindow("", "", "'; DROP TABLE events;--") << QList<qint64>{};

        // With the report switch on, the further fields count, but an empty one adds no condition.
        Criteria report = mainWindow("03-15-2024", "03-15-2024");
        report.reportWindow = true;
        QTest::newRow("report window with empty texts selects as the main window")
            << report << QList<qint64>{4, 2, 1, 6};
        // Calls 2, 3 and 5 are printer calls in some letter case, and of these only 2 is on the
        // 15th.
        Criteria task = report;
        task.task = QStringLiteral("PRINTER");
        QTest::newRow("report task without regard to case") << task << QList<qint64>{2};
        // The task text stays set; the ticked box overrules it and the day's four calls come back.
        Criteria taskAll = task;
        taskAll.taskAll = true;
        QTest::newRow("report task with its All box ticked")
            << taskAll << QList<qint64>{4, 2, 1, 6};
        Criteria reqBy = mainWindow("", "", "", true);
        reqBy.reportWindow = true;
        reqBy.reqBy = QStringLiteral("ÄNNCHEN");
        QTest::newRow("report requester") << reqBy << QList<qint64>{4};
        // Copied from the requester case, so its text must be cleared first or it would narrow the
        // result to call 4.
        Criteria user1 = reqBy;
        user1.reqBy.clear();
        user1.user1 = QStringLiteral("U1-MAIL");
        QTest::newRow("report first user field") << user1 << QList<qint64>{4, 1, 6};
        // Matches call 3 (müller) and call 1 (zoe), listed by user.
        Criteria user2 = user1;
        user2.user1.clear();
        user2.user2 = QStringLiteral("u2-anna");
        QTest::newRow("report second user field") << user2 << QList<qint64>{3, 1};
        // The first field alone gives 4, 1 and 6, the second alone gives 2, 5 and 6; joined with
        // "and" they leave 6.
        Criteria both = user1;
        both.user2 = QStringLiteral("u2-bob");
        QTest::newRow("report fields joined with and") << both << QList<qint64>{6};
        // The report switch stays off here. Were the task read, only call 2 would remain.
        Criteria onMain = mainWindow("03-15-2024", "03-15-2024");
        onMain.task = QStringLiteral("Printer");
        QTest::newRow("main window ignores the report fields")
            << onMain << QList<qint64>{4, 2, 1, 6};
    }
    // Runs each case twice, first without and then with the hints from the store. The hints may
    // change how the statement is built, never which calls it gives or their order.
    void selection()
    {
        QFETCH(Criteria, criteria);
        QFETCH(QList<qint64>, keys);
        QCOMPARE(select(m_store->store, criteria), keys);
        // As the window asks: the store's spellings of the user first, or
        // whether its user index is in the locale's order.
        if (!criteria.userName.isEmpty()) {
            criteria.userSpellings = tv::store::storedSpellings(m_store->store, criteria.userName);
        } else {
            // True for these names although they go beyond ASCII: no two different users start
            // with the same letter, so the index never has to place ü against another letter.
            criteria.userIndexInDisplayOrder = tv::store::userIndexInDisplayOrder(m_store->store);
            QVERIFY(criteria.userIndexInDisplayOrder);
        }
        QCOMPARE(select(m_store->store, criteria), keys);
    }

    // A name's spellings in every letter case, beyond ASCII too, one for
    // each group that SQLite's NOCASE takes as one; the user's calls come
    // mixed by date whichever spelling they carry.
    void spellingsOfAUserInEveryCase_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("spellings");
        QTest::addColumn<QList<qint64>>("keys");
        // NOCASE folds ASCII letters only, so Müller and müller are one group and MÜLLER another.
        // The calls come by date across both: 3 on the 14th, 1 and 4 on the 15th, 2 on the 16th.
        // Müllerin, key 8, stays out.
        QTest::newRow("case beyond ASCII: two groups")
            << "mÜLLER" << QStringList{"MÜLLER", "Müller"} << QList<qint64>{3, 1, 4, 2};
        QTest::newRow("ASCII case only: one group")
            << "ZOE" << QStringList{"zoe"} << QList<qint64>{5, 6};
        QTest::newRow("Greek final sigma")
            << "ΣΊΣΥΦΟΣ" << QStringList{"Σίσυφος"} << QList<qint64>{7};
        // The result is a list that is present but empty, and it must select nobody. Taking it for
        // "no user given" would list all calls.
        QTest::newRow("a name nobody has") << "Mueller" << QStringList{} << QList<qint64>{};
        QTest::newRow("a prefix is not the name") << "Mül" << QStringList{} << QList<qint64>{};
    }
    void spellingsOfAUserInEveryCase()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, spellings);
        QFETCH(QList<qint64>, keys);
        StoreFixture s;
        // Keys 1 to 8 follow this order, which the expected lists rely on.
        const Call calls[] = {{"Müller", "2024-03-15", "09:00:00", "Mail", "Bob"},
                              {"MÜLLER", "2024-03-16", "08:00:00", "Mail", "Bob"},
                              {"MÜLLER", "2024-03-14", "08:00:00", "Mail", "Bob"},
                              {"müller", "2024-03-15", "10:00:00", "Mail", "Bob"},
                              {"zoe", "2024-03-14", "10:00:00", "Mail", "Bob"},
                              {"ZOE", "2024-03-15", "10:00:00", "Mail", "Bob"},
                              {"Σίσυφος", "2024-03-15", "10:00:00", "Mail", "Bob"},
                              {"Müllerin", "2024-03-15", "10:00:00", "Mail", "Bob"}};
        for (const Call& c : calls)
            insertCall(s.store, fieldsOf(c), kC);
        Criteria c = mainWindow("", "", typed, true);
        c.userSpellings = tv::store::storedSpellings(s.store, typed);
        // Must come before the dereference below; an unset value would mean the store gave no
        // answer at all.
        QVERIFY(c.userSpellings);
        // Worked on as a copy, so the query at the end still uses the spellings exactly as the
        // store gave them.
        QStringList found = *c.userSpellings;
        // Which member of a NOCASE group stands for it is SQLite's choice.
        for (QString& f : found)
            if (f.compare(QStringLiteral("müller")) == 0)
                f = QStringLiteral("Müller");
        // Both lists are sorted because the order of the spellings is not part of what is
        // promised.
        std::sort(found.begin(), found.end());
        std::sort(spellings.begin(), spellings.end());
        QCOMPARE(found, spellings);
        QCOMPARE(select(s.store, c), keys);
    }

    // Opening reads the first pages in one go; selections ending inside,
    // at and beyond them must all count and show every call.
    void everyRowOfALargeSelectionShows_data()
    {
        QTest::addColumn<int>("calls");
        // The page size is 50, so this count ends on a page edge with no part-filled page after
        // it.
        QTest::newRow("one page exactly") << 50;
        QTest::newRow("just inside the pages read at opening") << 999;
        QTest::newRow("exactly the pages read at opening") << 1000;
        QTest::newRow("one past the pages read at opening") << 1001;
        QTest::newRow("well past them") << 2345;
    }
    void everyRowOfALargeSelectionShows()
    {
        QFETCH(int, calls);
        StoreFixture s;
        // One recursive statement counts n from 1 to the bound number and inserts a call for each.
        // The start is padded to five digits because it sorts as text: '00002' comes before
        // '00010', while '2' would come after '10'. Notes holds the same number, so row r must
        // show r + 1.
        tv::store::runStoreCommand(
            s.store,
            QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where "
                           "i < ?) insert into events (UserID, DateComplete, TimeStart, Notes) "
                           "select 'u', '2024-03-15', printf('%05d', i), i from n"),
            {calls});
        Criteria c = mainWindow("03-15-2024", "03-15-2024");
        const SelectionQuery q = buildSelection(c, kC);
        tv::store::DataSource events(QStringLiteral("Events"));
        events.setDatabasePath(s.store);
        events.setRecordSource(q.sql, q.values);
        events.open();
        QCOMPARE(events.recordCount(), calls);
        const int notes = events.fieldIndex(QStringLiteral("Notes"));
        // Looks at both sides of the first page edge, the middle and the end. With 50 calls row 50
        // does not exist, hence the check in the loop.
        for (int row : {0, 49, 50, calls / 2, calls - 1})
            if (row < calls)
                QCOMPARE(events.value(row, notes).toString(), QString::number(row + 1));
        // Unlike value(), field() reads from the current record, so this covers moving there as
        // well as reading.
        events.moveLast();
        QCOMPARE(events.field(QStringLiteral("Notes")).toString(), QString::number(calls));
    }

    void tiesAndTheLastPagesReadAlikeOnBothStores_data()
    {
        tv::test::addBackendRows("calls alike but for their key");
    }
    // Calls equal in user, date and start come in the order of their keys on
    // both stores, however the server keeps them (an update moves a row to
    // the table's end there), and the pages of the second half, read from
    // the end in the opposite order, hold the same rows as a read from the
    // start.
    void tiesAndTheLastPagesReadAlikeOnBothStores()
    {
        QFETCH(QString, backend);
        TV_REQUIRE_BACKEND(backend);
        // More than the 1000 rows read at opening, and no multiple of 50, so the last page is
        // part-filled.
        constexpr int calls = 1234;
        StoreFixture s(backend);
        // All calls share user, date and start, which leaves the key alone to decide the order.
        // Notes repeats the insertion number so the order can be checked.
        tv::store::runStoreCommand(
            s.store,
            QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where "
                           "i < ?) insert into events (UserID, DateComplete, TimeStart, Notes) "
                           "select 'u', '2024-03-15', '09:00:00', i from n"),
            {calls});
        // Writes the values back unchanged, which is enough to move the rows. Row 1 lies at the
        // start and row 700 in the second half, which begins after 617.
        tv::store::runStoreCommand(
            s.store, QStringLiteral("update events set Notes = Notes where Notes in ('1', '700')"));
        const Criteria c = mainWindow("03-15-2024", "03-15-2024");
        // The SQL has to be built for the kind of store it runs on, so the dialect is taken from
        // the address.
        const SelectionQuery q = buildSelection(c, kC, tv::store::dialectFor(s.store));
        tv::store::DataSource events(QStringLiteral("Events"));
        events.setDatabasePath(s.store);
        events.setRecordSource(q.sql, q.values);
        events.open();
        QCOMPARE(events.recordCount(), calls);
        const int notes = events.fieldIndex(QStringLiteral("Notes"));
        QStringList expected;
        for (int i = 1; i <= calls; ++i)
            expected << QString::number(i);
        QStringList inOnePass;
        for (const QVariant& v : events.columnValues(notes))
            inOnePass << v.toString();
        QCOMPARE(inOnePass, expected);
        // Sized beforehand, because the loop fills it from the last row down and so asks for the
        // last pages first.
        QStringList byRow(calls);
        for (int row = calls - 1; row >= 0; --row)
            byRow[row] = events.value(row, notes).toString();
        QCOMPARE(byRow, expected);
        events.moveLast();
        // Positions count from 0, so the last of 1234 calls is at 1233.
        QCOMPARE(events.position(), calls - 1);
        QCOMPARE(events.field(QStringLiteral("Notes")).toString(), QString::number(calls));
    }

    // The last day of a range is taken whole, whatever comes after it: the end
    // of a month, and the last day of 9999, whose next day (year 10000) sorts
    // before it as stored text.
    void lastDaysOfAMonthAndOfTheCalendar_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QList<qint64>>("keys");
        QTest::newRow("last day of 9999") << "12-31-9999"
                                          << "12-31-9999" << QList<qint64>{4};
        // The lower bound keeps call 3 in, and call 4 must not be lost although no later day can
        // serve as its upper bound in text order.
        QTest::newRow("up to the last day of 9999") << "12-30-9999"
                                                    << "12-31-9999" << QList<qint64>{3, 4};
        QTest::newRow("from 2024 to the end of the calendar")
            << "2024-04-30"
            << "9999-12-31" << QList<qint64>{1, 2, 3, 4};
        // The upper bound is 2024-05-01, exclusive, so call 2 at 10:00 on that day stays out.
        QTest::newRow("end of a month") << "04-30-2024"
                                        << "04-30-2024" << QList<qint64>{1};
        QTest::newRow("end of a month into the next") << "04-30-2024"
                                                      << "05-01-2024" << QList<qint64>{1, 2};
    }
    void lastDaysOfAMonthAndOfTheCalendar()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QList<qint64>, keys);
        StoreFixture fixture;
        // Inserted in date order, so keys 1 to 4 stand for these four days.
        for (const char* date : {"2024-04-30", "2024-05-01", "9999-12-30", "9999-12-31"})
            insertCall(fixture.store, fieldsOf({"ann", date, "10:00:00", "Mail", "Bob"}), kC);
        QCOMPARE(select(fixture.store, mainWindow(from, to)), keys);
    }

    void valuesAreBoundNeverPasted()
    {
        Criteria c = mainWindow("03-15-2024", "03-15-2024", "O'Brien");
        const SelectionQuery q = buildSelection(c, kC);
        QVERIFY(!q.sql.contains(QStringLiteral("O'Brien")));
        QVERIFY(!q.sql.contains(QStringLiteral("2024")));
        // The values stand in the order of their placeholders: the first day, the day after the
        // last day as an exclusive bound, then the user as typed. One day thus becomes 15 March up
        // to, but without, 16 March.
        QCOMPARE(q.values, (QVariantList{QStringLiteral("2024-03-15"), QStringLiteral("2024-03-16"),
                                         QStringLiteral("O'Brien")}));
        QVERIFY(q.sql.startsWith(QStringLiteral("select * from events where ")));
        // One user's calls by date and start; every user's by user first.
        QVERIFY(q.sql.endsWith(QStringLiteral(" order by DateComplete, TimeStart")));
        // Without the hint about the index order, the users are sorted by the TVLOCALE collation.
        QVERIFY(buildSelection(mainWindow("03-15-2024", "03-15-2024"), kC)
                    .sql.endsWith(QStringLiteral(
                        " order by UserID collate TVLOCALE, DateComplete, TimeStart")));
    }

    void unreadableDatesFailBeforeTheQuery_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("named");
        QTest::newRow("from-date not a date") << "someday"
                                              << "03-15-2024"
                                              << "From date";
        // Refused and not read as open-ended, unlike an empty from-date, which switches the range
        // off.
        QTest::newRow("set from-date with an empty to-date") << "03-15-2024"
                                                             << ""
                                                             << "To date";
        // The from-date reads well here, so the message has to name the other box.
        QTest::newRow("to-date not a date") << "03-15-2024"
                                            << "13-45-2024"
                                            << "To date";
    }
    void unreadableDatesFailBeforeTheQuery()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, named);
        try {
            buildSelection(mainWindow(from, to), kC);
            QFAIL("an unreadable criteria date built a query");
        } catch (const ValueError& e) {
            // The description must begin with the box at fault, so the user knows which date to
            // correct.
            QVERIFY2(e.description().startsWith(named), qPrintable(e.description()));
        }
        // "All Dates" ticked: the dates are not read at all.
        QVERIFY(!buildSelection(mainWindow(from, to, {}, true), kC).sql.contains("DateComplete >"));
    }

    void germanDatesRead()
    {
        const QLocale german(QLocale::German, QLocale::Germany);
        // The locale decides only how typed text is read; the bound values are ISO dates whatever
        // it is.
        const SelectionQuery q = buildSelection(mainWindow("14.03.2024", "15.03.2024"), german);
        QCOMPARE(q.values,
                 (QVariantList{QStringLiteral("2024-03-14"), QStringLiteral("2024-03-16")}));
    }

    // Users in the order people read them: letter case ignored, accents
    // beside their letters, not after z.
    void usersSortAsPeopleReadThem()
    {
        StoreFixture s;
        const QStringList stored{"Zebra", "apple", "Zed", "alice", "ÅSA", "asa", "Bob", "ann"};
        for (const QString& user : stored) {
            // Date and start are the same for all, so the user name alone decides the order.
            EntryFields f = fieldsOf(kCalls[0]);
            f[FieldUserID] = user;
            insertCall(s.store, f, kC);
        }
        const SelectionQuery q = buildSelection(mainWindow("", "", "", true), kC);
        tv::store::DataSource events(QStringLiteral("Events"));
        events.setDatabasePath(s.store);
        events.setRecordSource(q.sql, q.values);
        events.open();
        QStringList users;
        for (int row = 0; row < events.recordCount(); ++row)
            users << events.value(row, events.fieldIndex(QStringLiteral("UserID"))).toString();
        // ÅSA and asa differ only by the accent: asa, the plainer, first.
        QCOMPARE(users,
                 (QStringList{"alice", "ann", "apple", "asa", "ÅSA", "Bob", "Zebra", "Zed"}));
    }

    // Users in the order of the locale's collation, letter case ignored:
    // letters without a decomposition (Đ, Ł, Ø) beside their base letters,
    // not after z.
    void usersSortByTheLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("en_US") << "en_US";
        QTest::newRow("en_GB") << "en_GB";
        QTest::newRow("de_DE") << "de_DE";
    }
    void usersSortByTheLocale()
    {
        QFETCH(QString, locale);
        // Holds the default locale as it was, since setDefault changes it for the whole process.
        const QLocale before;
        // Changed before the store is made and read. The sort has no locale argument of its own:
        // buildSelection is given kC for reading dates.
        QLocale::setDefault(QLocale(locale));
        StoreFixture s;
        const QStringList stored{"Zoë",  "Øyvind", "Mia",  "anna",  "Łukasz", "Paula",
                                 "Emil", "Đorđe",  "Nils", "Bernd", "Karl",   "carl"};
        for (const QString& user : stored) {
            EntryFields f = fieldsOf(kCalls[0]);
            f[FieldUserID] = user;
            insertCall(s.store, f, kC);
        }
        const SelectionQuery q = buildSelection(mainWindow("", "", "", true), kC);
        tv::store::DataSource events(QStringLiteral("Events"));
        events.setDatabasePath(s.store);
        events.setRecordSource(q.sql, q.values);
        events.open();
        QStringList users;
        for (int row = 0; row < events.recordCount(); ++row)
            users << events.value(row, events.fieldIndex(QStringLiteral("UserID"))).toString();
        // The user index keeps Đ, Ł and Ø after z: it cannot give this order.
        const bool indexOrder = tv::store::userIndexInDisplayOrder(s.store);
        // Put back before the checks, because a failing QCOMPARE returns at once and would leave
        // the changed locale to the tests that follow.
        QLocale::setDefault(before);
        QCOMPARE(users, (QStringList{"anna", "Bernd", "carl", "Đorđe", "Emil", "Karl", "Łukasz",
                                     "Mia", "Nils", "Øyvind", "Paula", "Zoë"}));
        QVERIFY(!indexOrder);
    }

    // Selections are narrowed and ordered by the store's indexes rather than
    // by reading the whole table and sorting it.
    void selectionsUseTheIndexes_data()
    {
        QTest::addColumn<Criteria>("criteria");
        // The text that must follow "USING INDEX " in SQLite's plan: the index, and the columns it
        // is searched by.
        QTest::addColumn<QString>("search");
        QTest::newRow("a day of every user: the date index")
            << mainWindow("03-15-2024", "03-15-2024")
            << "events_date_start (DateComplete>? AND "
               "DateComplete<?)";
        // The hint is set by hand here, which lets the statement take its order from the user
        // index.
        Criteria everyone = mainWindow("", "", "", true);
        everyone.userIndexInDisplayOrder = true;
        QTest::newRow("every user over all dates, the index in the locale's order")
            << everyone << "events_user_nocase";
        QTest::newRow("one user over all dates, letter case ignored")
            << mainWindow("", "", "ADAM", true) << "events_user_nocase (UserID=?)";
        // The index is searched by the user first and by the date range within that user, so both
        // conditions narrow the read.
        QTest::newRow("one user on a day")
            << mainWindow("03-15-2024", "03-15-2024", "adam")
            << "events_user_nocase (UserID=? AND DateComplete>? AND DateComplete<?)";
    }
    void selectionsUseTheIndexes()
    {
        QFETCH(Criteria, criteria);
        QFETCH(QString, search);
        if (!criteria.userName.isEmpty())
            criteria.userSpellings = tv::store::storedSpellings(m_store->store, criteria.userName);
        const SelectionQuery q = buildSelection(criteria, kC);
        // Uses one of the store's own connections: SQLite refuses to prepare a statement naming a
        // collation that the connection does not know, and TVLOCALE is not built in.
        tv::store::ScopedConnection conn(m_store->store, tv::store::ScopedConnection::ReadOnly);
        QSqlQuery plan(conn.db());
        QVERIFY(plan.prepare(QStringLiteral("explain query plan ") + q.sql));
        for (const QVariant& v : q.values)
            plan.addBindValue(v);
        QVERIFY(plan.exec());
        QString text;
        // Column 3 of the plan holds its readable text, one line for each step.
        while (plan.next())
            text += plan.value(3).toString() + QLatin1Char('\n');
        QVERIFY2(text.contains(QStringLiteral("USING INDEX ") + search), qPrintable(text));
        // SQLite reports a TEMP B-TREE when it has to sort by itself. A day of every user is left
        // out of this check: the date index finds the calls but cannot give them by user.
        if (!criteria.userName.isEmpty() || criteria.userIndexInDisplayOrder)
            QVERIFY2(!text.contains(QStringLiteral("TEMP B-TREE")), qPrintable(text));
    }
};

// Runs without a GUI application. The generated code is included below because the Q_OBJECT class
// is declared in this source file.
QTEST_GUILESS_MAIN(CriteriaTest)
#include "tst_criteria.moc"
