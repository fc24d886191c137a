/*
 * Runs the desktop store against real PostgreSQL servers. Most tests make a fresh database on one
 * shared cluster, while those that stop a server start one of their own. Opening a
 * ScopedConnection makes or updates the tables; commands, DataSource and the copy and import
 * functions then work on them, and the outcome is read back by SQL. Failures arrive as exceptions
 * whose description is what a person reads, so the tests check its wording. The wait limit and a
 * frozen server outlast the call that sets them and have to be put back before the next test.
 */
#include "exchange/callfiles/importstore.h"
#include "store/connection.h"
#include "store/datasource.h"
#include "store/dialect.h"
#include "store/schema.h"
#include "store/storeaddress.h"
#include "store/storecommand.h"
#include "store/storecopy.h"
#include "store/storeerror.h"
#include "tests/common/pgcluster.h"

#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>
#include <QtTest>
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <optional>
#include <unistd.h>

using namespace tv::store;

namespace
{

// The database's name, after the tables are made as the program makes them.
QString madeTables(const QString& url)
{
    {
        // Opening the connection is what makes the tables. The inner block gives it back before
        // the caller goes on.
        const ScopedConnection made(url);
    }
    return parseServerAddress(url, nullptr)->database;
}

// The store's address for another login of the same server.
QString asLogin(const QString& url, const char* login)
{
    // The login is matched with the slashes before it and the @ after it, so a database or folder
    // named postgres is left alone. An address for another login comes back unchanged.
    return QString(url).replace(QLatin1String("//postgres@"),
                                QStringLiteral("//%1@").arg(QLatin1String(login)));
}

// A socket folder as a host value of the address.
QString encoded(const QString& dir)
{
    // The slashes become %2F, so that a folder can also stand in the host part of an address,
    // which a plain slash would end.
    return QString::fromUtf8(QUrl::toPercentEncoding(dir));
}

} // namespace

// The desktop store on a PostgreSQL server of the test's own.
class TestSharedStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void firstConnectionMakesTheTables();
    void concurrentFirstConnectionsMakeThemOnce();
    void textsCompareWithoutRegardToCase_data();
    void textsCompareWithoutRegardToCase();
    void textLimitIsEnforced();
    void insertsReturnTheirKey();
    void dataSourceEditsListsWithoutKeys();
    void lostConnectionIsSaidAndTheNextCommandReconnects();
    void commandsReuseOneConnectionPerThread();
    void connectionsLimitHowLongAStatementRuns();
    void statementsPastTheLimitSayTheStoreIsBusy_data();
    void statementsPastTheLimitSayTheStoreIsBusy();
    void foreignTablesOfTheSameNamesAreSaid();
    void serverThatStopsAnsweringIsSaid();
    void everyStepOfAStoreThatStopsAnsweringIsSaid_data();
    void everyStepOfAStoreThatStopsAnsweringIsSaid();
    void schemaSetUpWaitsOnlyTheLimit();
    void copyOfATextHoldingNulIsRefusedPlainly();
    void unreachableServerIsSaid();
    void newerSchemaIsRefused();
    void olderSchemaIsBroughtUpToDate();
    void lostConnectionIsKnownWhateverTheTransport_data();
    void lostConnectionIsKnownWhateverTheTransport();
    void severalHostsReachTheWritableOne_data();
    void severalHostsReachTheWritableOne();
    void valuesWithSpacesReachTheServer();
    void fullServerSaysWhatToTellTheAdministrator();
    void refusalsSayTheServersWordsOnceInASentence();
    void serverNoticesStayOffStandardError();
    void eachCallNamesTheLoginThatLastWroteIt();
    void failoverToASynchronousStandbyLosesAndDoublesNothing();

private:
    // Database of the case comparison rows: the first row makes it and the later ones reuse it.
    // The other tests make their own and leave this alone.
    QString m_url;
};

void TestSharedStore::initTestCase()
{
    // A skip in initTestCase skips the whole class, so a machine without PostgreSQL reports a skip
    // and not a row of failures.
    if (const QString why = tv::test::PgCluster::unavailableReason(); !why.isEmpty())
        QSKIP(qPrintable(why));
    // Here PostgreSQL is available, so a cluster that does not start is a failure and not a reason
    // to skip.
    QVERIFY2(tv::test::sharedCluster().isRunning(), qPrintable(tv::test::sharedCluster().error()));
}

void TestSharedStore::firstConnectionMakesTheTables()
{
    const QString url = tv::test::sharedCluster().createDatabase();
    {
        ScopedConnection c(url);
        QSqlQuery q(c.db());
        QVERIFY(q.exec(QStringLiteral("select * from events")));
        QStringList columns;
        // PostgreSQL folds unquoted names to small letters, so the record says uniqueid;
        // columnName turns that back into the program's spelling. The comparison also fixes the
        // order of the columns.
        for (int i = 0; i < q.record().count(); ++i)
            columns << postgresDialect().columnName(q.record().fieldName(i));
        QCOMPARE(columns, (QStringList{"UniqueID", "UserID", "Task", "DateComplete", "TimeStart",
                                       "TimeStop", "TotalMinutes", "Notes", "UserField1",
                                       "UserField2", "ReqBy", "Hourly", "Charge"}));
        QVERIFY(
            q.exec(QStringLiteral("select UserID, UserField1Desc, UserField2Desc from UserID")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), loginName());
        QCOMPARE(q.value(1).toString(), QStringLiteral("UserField1"));
        // One row and no more: the set-up enters the person who connected first, with the default
        // captions of the two user fields.
        QVERIFY(!q.next());
        QVERIFY(q.exec(QStringLiteral("select version from tv_schema_version")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), kServerSchemaVersion);
    }
    // The day's selection and the one-user selection have indexes.
    const QString indexes = tv::test::sharedCluster().psql(
        url.section(QLatin1Char('/'), 3).section(QLatin1Char('?'), 0, 0),
        QStringLiteral("select string_agg(indexdef, E'\\n' order by indexname) from pg_indexes "
                       "where tablename = 'events'"));
    // The opening bracket matters: the index on userid also ends in these two columns, but it has
    // no bracket right before datecomplete and so cannot satisfy this check.
    QVERIFY2(indexes.contains(QLatin1String("(datecomplete, timestart)")), qPrintable(indexes));
    QVERIFY2(indexes.contains(QLatin1String("(userid, datecomplete, timestart)")),
             qPrintable(indexes));
}

void TestSharedStore::concurrentFirstConnectionsMakeThemOnce()
{
    // Each thread's first connection to a new database races to make it;
    // the schema check runs per process, so each thread uses its own address
    // spelling of the same database.
    const QString url = tv::test::sharedCluster().createDatabase();
    QList<QFuture<QString>> runs;
    for (int i = 0; i < 4; ++i)
        runs << QtConcurrent::run([url, i] {
            // The error is caught inside the thread and handed back as text, so that a failed run
            // shows its reason in the comparison below. An empty text means success.
            try {
                // The address already has a query part, so the name is added with &. It changes
                // the spelling of the address and not the database it leads to.
                ScopedConnection c(url + QStringLiteral("&application_name=t%1").arg(i));
                return QString();
            } catch (const StoreError& e) {
                return e.description();
            }
        });
    for (auto& r : runs)
        QCOMPARE(r.result(), QString());
    ScopedConnection c(url);
    QSqlQuery q(c.db());
    QVERIFY(q.exec(QStringLiteral("select count(*) from UserID")));
    QVERIFY(q.next());
    // The set-up enters one person. A second run of it would have left two rows here, or an error
    // in one of the threads.
    QCOMPARE(q.value(0).toInt(), 1);
}

void TestSharedStore::textsCompareWithoutRegardToCase_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<bool>("equal");
    QTest::newRow("ASCII") << "Ann Baker"
                           << "ANN baker" << true;
    QTest::newRow("umlaut in capitals")
        << QString::fromUtf8("Müller") << QString::fromUtf8("MÜLLER") << true;
    QTest::newRow("Greek") << QString::fromUtf8("Σοφία") << QString::fromUtf8("σοφία") << true;
    // The comparison may ignore case but not accents, so two people whose names differ by an
    // accent stay apart.
    QTest::newRow("accents still count") << QString::fromUtf8("Åsa") << "Asa" << false;
}

void TestSharedStore::textsCompareWithoutRegardToCase()
{
    QFETCH(QString, stored);
    QFETCH(QString, asked);
    QFETCH(bool, equal);
    // The test object lives through all rows, so the database is made once and not once a row.
    if (m_url.isEmpty())
        m_url = tv::test::sharedCluster().createDatabase();
    // Without this the calls of earlier rows would still be there, and the count below could no
    // longer be read as yes or no.
    runStoreCommand(m_url, QStringLiteral("delete from events"));
    runStoreCommand(m_url,
                    QStringLiteral("insert into events (UserID, Task, ReqBy) values (?,?,?)"),
                    {stored, stored, stored});
    ScopedConnection c(m_url);
    for (const char* column : {"UserID", "Task", "ReqBy"}) {
        // The caseless form is applied to the column alone; the value is bound as it was asked
        // for, capitals and all.
        QSqlQuery q = execBound(c.db(),
                                QStringLiteral("select count(*) from events where %1 = ?")
                                    .arg(postgresDialect().caseless(QLatin1String(column))),
                                {asked});
        QVERIFY(q.next());
        // One call is stored, so the count is 1 on a match and 0 otherwise. For "Åsa" asked as
        // "Asa" it is 0, which gives false and equals the expected false.
        QCOMPARE(q.value(0).toInt() == 1, equal);
    }
}

void TestSharedStore::textLimitIsEnforced()
{
    const QString url = tv::test::sharedCluster().createDatabase();
    // The letter takes two bytes in UTF-8, so 255 of them are 510 bytes. That they are accepted
    // shows the limit counts characters.
    runStoreCommand(url, QStringLiteral("insert into events (Task) values (?)"),
                    {QString(255, QChar(0x00e9))});
    // One character more is refused, although these 256 letters take fewer bytes than the text
    // accepted above. The store must raise an error and not cut the text.
    QVERIFY_THROWS_EXCEPTION(
        StoreError, runStoreCommand(url, QStringLiteral("insert into events (Task) values (?)"),
                                    {QString(256, QLatin1Char('x'))}));
}

void TestSharedStore::insertsReturnTheirKey()
{
    const QString url = tv::test::sharedCluster().createDatabase();
    const QString sql = QStringLiteral("insert into events (UserID) values (?)");
    const qint64 first = runStoreInsert(url, sql, {QStringLiteral("a")});
    const qint64 second = runStoreInsert(url, sql, {QStringLiteral("b")});
    QVERIFY(first > 0);
    // Nobody else inserts into this fresh database, so the second key follows the first directly.
    QCOMPARE(second, first + 1);
}

void TestSharedStore::dataSourceEditsListsWithoutKeys()
{
    const QString url = tv::test::sharedCluster().createDatabase();
    DataSource s(QStringLiteral("dtaActions"));
    s.setDatabasePath(url);
    // The path and the selection have to be set before open. The order by in the selection decides
    // which row the tests below find at position 0.
    s.setRecordSource(QStringLiteral("select task,defaulthourly from TaskID order by task"));
    s.open();
    // Names read back as the program spells them (`events`' Task first).
    QCOMPARE(s.fieldNames().join(',').toLower(), QStringLiteral("task,defaulthourly"));
    for (const char* task : {"Setup", "Repair"}) {
        s.addNew();
        s.setField(QStringLiteral("task"), QLatin1String(task));
        s.setField(QStringLiteral("defaulthourly"), 60.0);
        s.update();
    }
    s.requery();
    QCOMPARE(s.recordCount(), 2);
    // Setup was added first, but the requery sorts by task, so Repair comes to position 0.
    QCOMPARE(s.value(0, 0).toString(), QStringLiteral("Repair"));
    // A row edited twice is found again after its first update moved it.
    s.moveFirst();
    // The value goes from 60 to 70 to 75 with no requery between, so the source has to take its
    // own first update into account when it makes the second.
    s.setField(QStringLiteral("defaulthourly"), 70.0);
    s.update();
    s.setField(QStringLiteral("defaulthourly"), 75.0);
    s.update();
    // The current row is still Repair, as moveFirst put it there and the two updates did not leave
    // it. Setup is therefore the row that remains.
    s.deleteCurrent();
    QCOMPARE(s.recordCount(), 1);
    QCOMPARE(s.value(0, 0).toString(), QStringLiteral("Setup"));
    // A NUL in a list's text is refused plainly, before the server quotes
    // the statement in its own error.
    s.addNew();
    // The literal carries its length, so the NUL stays inside the text: six characters, and not
    // the three before it.
    s.setField(QStringLiteral("task"), QStringLiteral("Set\u0000up"));
    try {
        s.update();
        QFAIL("a NUL reached the server");
    } catch (const StoreError& e) {
        QCOMPARE(e.description(), QStringLiteral("Task holds a NUL character, which cannot be "
                                                 "stored. Remove it and try again."));
    }
    // The refused row is still pending in the source. It is dropped before the requery, which then
    // has to show the one stored row.
    s.cancelUpdate();
    s.requery();
    QCOMPARE(s.recordCount(), 1);
    s.close();
}

void TestSharedStore::lostConnectionIsSaidAndTheNextCommandReconnects()
{
    // This test stops and starts its server twice, which would break the connections of others on
    // the shared cluster.
    tv::test::PgCluster own;
    QVERIFY2(own.isRunning(), qPrintable(own.error()));
    const QString url = own.createDatabase();
    DataSource s(QStringLiteral("Events"));
    s.setDatabasePath(url);
    s.setRecordSource(QStringLiteral("select * from events order by datecomplete,timestart"));
    s.open();
    // A command leaves its connection kept for the next one, which the
    // restart below breaks.
    const QString insert = QStringLiteral("insert into events (UserID) values (?)");
    runStoreCommand(url, insert, {QStringLiteral("before")});
    // The table is emptied again so that the counts below start from 0; the aim of the two
    // commands is the connection they leave behind.
    runStoreCommand(url, QStringLiteral("delete from events"));
    own.stop();
    QVERIFY(own.start());
    // A read connects anew by itself, once: the window's first Refresh
    // after a restart just works.
    s.requery();
    QCOMPARE(s.recordCount(), 0);
    runStoreCommand(url, insert, {QStringLiteral("x")});
    s.requery();
    QCOMPARE(s.recordCount(), 1);
    s.close();

    // A write on a connection the restart broke says that it may not have
    // been saved; the next command connects anew.
    {
        // The connection is held across the restart, so the write runs on one that is certainly
        // broken and no new one can be taken in its place.
        const ScopedConnection c(url);
        own.stop();
        QVERIFY(own.start());
        try {
            // Unlike a read, a write is not repeated by itself: the server may have stored it
            // before the connection went, and a second try could store it twice.
            execBound(c.db(), insert, {QStringLiteral("lost")});
            QFAIL("the lost connection went unnoticed");
        } catch (const ConnectionLostError& e) {
            QVERIFY2(e.description().startsWith(
                         QLatin1String("The connection to the shared store was lost")) &&
                         e.description().contains(QLatin1String("may not have been saved")),
                     qPrintable(e.description()));
        }
    }
    QCOMPARE(runStoreCommand(url, insert, {QStringLiteral("y")}), 1);
    s.open();
    // The rows are x and y. The write reported as lost never reached the server, since it had
    // already restarted.
    QCOMPARE(s.recordCount(), 2);
}

// The server process behind a connection of this thread to the address.
static int backendPid(const QString& url)
{
    // The connection is given back when the function returns, so two calls with the same result
    // were served by the same kept connection. Without a row the result is 0.
    const ScopedConnection c(url);
    QSqlQuery q = execBound(c.db(), QStringLiteral("select pg_backend_pid()"), {});
    return q.next() ? q.value(0).toInt() : 0;
}

void TestSharedStore::commandsReuseOneConnectionPerThread()
{
    const QString url = tv::test::sharedCluster().createDatabase();
    const int first = backendPid(url);
    runStoreCommand(url, QStringLiteral("insert into events (UserID) values (?)"),
                    {QStringLiteral("a")});
    QCOMPARE(backendPid(url), first);
    {
        // Two at once have a connection each.
        const ScopedConnection held(url);
        // The kept connection is in use by the one held above, so the nested call has to open
        // another and meets a different server process.
        QVERIFY(backendPid(url) != first);
    }
    // A command that failed leaves nothing open behind it: its connection
    // goes, and a transaction begun on a kept one is never taken over.
    try {
        const ScopedConnection c(url);
        QVERIFY(c.db().transaction());
        execBound(c.db(), QStringLiteral("insert into events (UserID) values (?)"),
                  {QStringLiteral("half")});
        // The throw unwinds the connection while its transaction is still open, as a command
        // failing halfway would.
        throw StoreError(QStringLiteral("failed midway"));
    } catch (const StoreError&) {
    }
    {
        // Here the block ends normally, but without a commit. The open transaction must not pass
        // to the next user of the connection.
        const ScopedConnection c(url);
        QVERIFY(c.db().transaction());
        execBound(c.db(), QStringLiteral("insert into events (UserID) values (?)"),
                  {QStringLiteral("left open")});
    }
    runStoreCommand(url, QStringLiteral("insert into events (UserID) values (?)"),
                    {QStringLiteral("b")});
    const ScopedConnection c(url);
    QSqlQuery q = execBound(c.db(),
                            QStringLiteral("select string_agg(UserID, ',' order by "
                                           "UniqueID) from events"),
                            {});
    QVERIFY(q.next());
    // Neither "half" nor "left open" was committed. That b is seen from a second look also shows
    // its insert did not run inside a transaction left by someone else.
    QCOMPARE(q.value(0).toString(), QStringLiteral("a,b"));
}

void TestSharedStore::connectionsLimitHowLongAStatementRuns()
{
    const QString url = tv::test::sharedCluster().createDatabase();
    // Sorted by name downwards, statement_timeout comes before lock_timeout. The text is therefore
    // the statement limit, a space and the lock limit, both in milliseconds, and 0 means no limit.
    const auto settings = [&] {
        const ScopedConnection c(url);
        QSqlQuery q = execBound(c.db(),
                                QStringLiteral("select string_agg(setting, ' ' order by name "
                                               "desc) from pg_settings where name in "
                                               "('statement_timeout', 'lock_timeout')"),
                                {});
        return q.next() ? q.value(0).toString() : QString();
    };
    for (int i = 0; i < 2; ++i) // a new connection, then a kept one
        QCOMPARE(settings(), QStringLiteral("%1 0").arg(ScopedConnection::kCommandTimeoutMs));
    // A wait limit (the window's, the command line's) bounds the lock waits
    // and the statements of every connection, kept ones included.
    setLockWaitLimit(kWindowWaitLimitMs);
    QCOMPARE(settings(), QStringLiteral("%1 %1").arg(kWindowWaitLimitMs));
    QCOMPARE(settings(), QStringLiteral("%1 %1").arg(kWindowWaitLimitMs));
    // Zero lifts the wait limit, and the kept connection has to go back to the ordinary statement
    // limit with no lock limit.
    setLockWaitLimit(0);
    QCOMPARE(settings(), QStringLiteral("%1 0").arg(ScopedConnection::kCommandTimeoutMs));
}

void TestSharedStore::statementsPastTheLimitSayTheStoreIsBusy_data()
{
    QTest::addColumn<QString>("blocker"); // what another session does first
    QTest::addColumn<QString>("statement");
    // Exclusive mode still lets others read the table but conflicts with the lock an insert takes,
    // so the insert waits.
    QTest::newRow("lock held on the table") << "lock table events in exclusive mode"
                                            << "insert into events (UserID) values ('x')";
    // The second update needs the row the first has changed and not yet committed, so it waits for
    // that transaction to end.
    QTest::newRow("row being changed") << "update events set Notes = 'theirs'"
                                       << "update events set Notes = 'mine'";
    // No other session is involved: the statement itself sleeps for 5 seconds, ten times the limit
    // of 500 ms set in the test.
    QTest::newRow("statement running too long") << ""
                                                << "select pg_sleep(5)";
}

void TestSharedStore::statementsPastTheLimitSayTheStoreIsBusy()
{
    QFETCH(QString, blocker);
    QFETCH(QString, statement);
    const QString url = tv::test::sharedCluster().createDatabase();
    runStoreCommand(url, QStringLiteral("insert into events (Notes) values (?)"),
                    {QStringLiteral("before")});
    setLockWaitLimit(500);
    // The guard lifts the limit even when a failed check returns early, so that later tests do not
    // run under 500 ms.
    const auto unlimit = qScopeGuard([] { setLockWaitLimit(0); });
    // The blocker runs in a transaction on a connection of its own and keeps its locks until the
    // rollback below. Without the transaction the lock would be gone before the statement started.
    ScopedConnection other(url);
    QVERIFY(other.db().transaction());
    // A plain statement: a lock cannot be prepared.
    if (!blocker.isEmpty())
        QVERIFY(QSqlQuery(other.db()).exec(blocker));
    try {
        runStoreCommand(url, statement);
        QFAIL("the statement did not wait");
    } catch (const StoreBusyError& e) {
        QVERIFY2(e.description().contains(QLatin1String("busy or unreachable")) &&
                     e.description().contains(QLatin1String("Nothing was written")),
                 qPrintable(e.description()));
    }
    QVERIFY(other.db().rollback());
    // Nothing was written, and the next command runs.
    const ScopedConnection c(url);
    QSqlQuery q =
        execBound(c.db(), QStringLiteral("select string_agg(Notes, ',') from events"), {});
    QVERIFY(q.next());
    // The blocker was rolled back and the statement was cut off, so the note is neither "theirs"
    // nor "mine". The refused insert left no row either, as that would add a call to the table.
    QCOMPARE(q.value(0).toString(), QStringLiteral("before"));
}

void TestSharedStore::serverThatStopsAnsweringIsSaid()
{
    const QString url = tv::test::sharedCluster().createDatabase();
    setLockWaitLimit(500);
    auto unlimit = qScopeGuard([] { setLockWaitLimit(0); });
    DataSource s(QStringLiteral("Events"));
    s.setDatabasePath(url);
    s.setRecordSource(QStringLiteral("select * from events"));
    // Opened before the freeze, so that the requery below meets a connection that is up but
    // silent. A new connection would fail at a different step.
    s.open();
    runStoreCommand(url, QStringLiteral("delete from events")); // a connection kept
    // Frozen, the server keeps its connections open and answers nothing.
    tv::test::sharedCluster().freeze(true);
    // The cluster is shared: if a check returned early with the server still frozen, the tests
    // after this one would hang or fail.
    auto thaw = qScopeGuard([] { tv::test::sharedCluster().freeze(false); });
    QStringList said;
    for (const auto& command : std::initializer_list<std::function<void()>>{
             [&] { s.requery(); }, // the open connection of a data source
             [&] { runStoreCommand(url, QStringLiteral("delete from events")); }}) { // a kept one
        // The outcome is collected and not checked here, since a check that fails returns at once.
        // "nothing" stands for a command that came back without an error and fails the wording
        // check later.
        try {
            command();
            said << QStringLiteral("nothing");
        } catch (const StoreBusyError& e) {
            said << e.description();
        }
    }
    // The server is thawed by hand before the checks and the commands that need it, so the guard
    // is no longer wanted.
    thaw.dismiss();
    tv::test::sharedCluster().freeze(false);
    for (const QString& text : said)
        QVERIFY2(text.startsWith(QLatin1String("The shared store is busy or unreachable")),
                 qPrintable(text));
    // Thawed, the next commands connect anew.
    QCOMPARE(runStoreCommand(url, QStringLiteral("insert into events (UserID) values (?)"),
                             {QStringLiteral("after")}),
             1);
    s.requery();
    // The table was emptied before the freeze, so the one row is the call added after the thaw.
    QCOMPARE(s.recordCount(), 1);
}

void TestSharedStore::everyStepOfAStoreThatStopsAnsweringIsSaid_data()
{
    // What runs while the server is frozen (or, for a read, while it runs
    // slowly), and what the person is told of it.
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("frozen");
    QTest::addColumn<QString>("told");
    const QString nothing = QStringLiteral("Nothing was written");
    // A commit is the one step here whose outcome stays open: the server may have carried it out
    // without the answer arriving. Before a commit nothing can have been stored for good.
    const QString maybe = QStringLiteral("may not have been saved");
    QTest::newRow("a batch's start") << "begin" << true << nothing;
    QTest::newRow("a row's savepoint in a batch") << "savepoint" << true << nothing;
    QTest::newRow("a batch's commit") << "commit" << true << maybe;
    QTest::newRow("further rows of a forward-only read") << "rows" << true << nothing;
    // The server's own limit cuts a read short: never taken for its end.
    QTest::newRow("further rows of a read cut short") << "rows" << false << nothing;
}

void TestSharedStore::everyStepOfAStoreThatStopsAnsweringIsSaid()
{
    QFETCH(QString, step);
    QFETCH(bool, frozen);
    QFETCH(QString, told);
    const QString url = tv::test::sharedCluster().createDatabase();
    setLockWaitLimit(500);
    auto unlimit = qScopeGuard([] { setLockWaitLimit(0); });
    DataSource s(QStringLiteral("DatReqBy"));
    s.setDatabasePath(url);
    s.setRecordSource(QStringLiteral("select * from Requester order by requester"));
    s.open();
    // Within a batch the update puts the row under a savepoint of its own, so this helper serves
    // both to fill a batch and to reach that step.
    const auto add = [&](const char* name) {
        s.addNew();
        s.setField(QStringLiteral("requester"), QLatin1String(name));
        s.update();
    };
    // The "begin" step has to start its batch on the frozen server, and "rows" works without one.
    // The other two need a batch opened while the server still answers.
    if (step != QLatin1String("begin") && step != QLatin1String("rows"))
        s.beginBatch();
    // The batch gets a row first, so that its commit has something to store.
    if (step == QLatin1String("commit"))
        add("Ann");
    // Declared before the query, so that it is destroyed after it: a query must not outlive the
    // connection it runs on.
    std::unique_ptr<ScopedConnection> reader;
    std::optional<QSqlQuery> rows;
    if (step == QLatin1String("rows")) {
        // A forward-only statement without values is read row by row as the
        // server sends them (rows larger than its send buffer go at once);
        // the rows after the first take seconds each.
        reader = std::make_unique<ScopedConnection>(url);
        rows.emplace(reader->db());
        // This has to be set before the statement runs. Otherwise the driver fetches the whole
        // result at once, and no later step is left to fail.
        rows->setForwardOnly(true);
        // Four rows of 20000 characters, of which the second to fourth sleep 3 seconds each. With
        // a limit of 500 ms the server cuts the statement off during the second row, even when it
        // is not frozen.
        execPlain(reader->db(), *rows,
                  QStringLiteral("select g, repeat('x', 20000), case when g > 1 then "
                                 "pg_sleep(3) end from generate_series(1, 4) g"));
    }
    // Frozen after the preparations, so that of the whole sequence just the step under test meets
    // a silent server.
    if (frozen)
        tv::test::sharedCluster().freeze(true);
    auto thaw = qScopeGuard([] { tv::test::sharedCluster().freeze(false); });
    QString said = QStringLiteral("nothing");
    int read = 0;
    // nextRow has to throw when the read breaks off. Returning false would end the loop as if the
    // rows were complete, and "nothing" would then fail the check below.
    try {
        if (step == QLatin1String("begin"))
            s.beginBatch();
        else if (step == QLatin1String("savepoint"))
            add("Bob");
        else if (step == QLatin1String("commit"))
            s.endBatch();
        else
            while (nextRow(reader->db(), *rows))
                ++read;
    } catch (const StoreBusyError& e) {
        said = e.description();
    }
    thaw.dismiss();
    tv::test::sharedCluster().freeze(false);
    QVERIFY2(said.startsWith(QLatin1String("The shared store is busy or unreachable")) &&
                 said.contains(told),
             qPrintable(said));
    // All four rows can never arrive in time. For the other steps the count stays 0.
    QVERIFY(read < 4);
    // Nothing half-written, and the next command answers.
    if (told == QLatin1String("Nothing was written")) {
        const ScopedConnection c(url);
        QSqlQuery q = execBound(c.db(), QStringLiteral("select count(*) from Requester"), {});
        QVERIFY(q.next());
        // The table starts empty, so even one row would be a change that the message had denied.
        QCOMPARE(q.value(0).toInt(), 0);
    }
    s.requery();
    // At most one row can be there: Ann, when the commit was carried out after all. The other
    // steps leave none.
    QVERIFY(s.recordCount() <= 1);
}

void TestSharedStore::schemaSetUpWaitsOnlyTheLimit()
{
    // Another desktop sets up the new store and takes its time: this one's
    // first connection waits for it no longer than its limit.
    const QString url = tv::test::sharedCluster().createDatabase();
    // The parts of the address are needed to open a plain Qt connection below, which goes past the
    // store's own set-up.
    const auto a = parseServerAddress(url, nullptr);
    QVERIFY(a);
    {
        // The connection object lives in this block alone, because removeDatabase must not be
        // called while a copy of it still exists.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), "other");
        other.setHostName(a->host);
        other.setUserName(a->user);
        other.setDatabaseName(a->database);
        QVERIFY2(other.open(), qPrintable(other.lastError().text()));
        // This is the lock the set-up takes. As a session lock it stays held until this connection
        // closes, with no transaction needed.
        QVERIFY(QSqlQuery(other).exec(
            QStringLiteral("select pg_advisory_lock(%1)").arg(kSchemaLockKey)));
        // The limit is set after the other session has its lock, so it applies to the store's
        // connection and not to the plain one.
        setLockWaitLimit(500);
        auto unlimit = qScopeGuard([] { setLockWaitLimit(0); });
        try {
            const ScopedConnection c(url);
            QFAIL("the set-up did not wait");
        } catch (const StoreBusyError& e) {
            QVERIFY2(e.description().contains(QLatin1String("busy or unreachable")) &&
                         e.description().contains(QLatin1String("Nothing was written")),
                     qPrintable(e.description()));
        }
        // Closing the session frees the lock, so the next connection can set up the tables.
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    // Once the other is done, the tables are made.
    QCOMPARE(runStoreCommand(url, QStringLiteral("insert into Requester (requester) values (?)"),
                             {QStringLiteral("Ann")}),
             1);
}

void TestSharedStore::foreignTablesOfTheSameNamesAreSaid()
{
    const QString url = tv::test::sharedCluster().createDatabase();
    const QString database = parseServerAddress(url, nullptr)->database;
    QString failure;
    // The tables are made by psql before the store has connected once, so its first connection
    // finds these names already taken.
    tv::test::sharedCluster().psql(
        database,
        QStringLiteral("create table events (id serial, what text); create table Requester "
                       "(name text); insert into events (what) values ('theirs')"),
        &failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    try {
        ScopedConnection c(url);
        QFAIL("another program's tables were taken for a store");
    } catch (const StoreError& e) {
        // The message lists the names as the server keeps them: Requester was created without
        // quotes and is therefore requester.
        QVERIFY2(e.description().startsWith(QLatin1String(
                     "The database holds tables Tickvale did not make (events, requester)")),
                 qPrintable(e.description()));
    }
    // Left as they were.
    QCOMPARE(tv::test::sharedCluster().psql(database, QStringLiteral("select what from events")),
             QStringLiteral("theirs"));
}

void TestSharedStore::unreachableServerIsSaid()
{
    // An empty folder holds no server socket, so the connection is refused at once, without a
    // network or a wait.
    QTemporaryDir nowhere;
    try {
        ScopedConnection c(QStringLiteral("postgresql://postgres@/x?host=%1").arg(nowhere.path()));
        QFAIL("connected to no server");
    } catch (const ConnectionLostError& e) {
        QVERIFY2(e.description().startsWith(QLatin1String("Cannot reach the shared store: ")),
                 qPrintable(e.description()));
    }
}

void TestSharedStore::copyOfATextHoldingNulIsRefusedPlainly()
{
    QTemporaryDir mine;
    // runStoreCommand takes a store file as well as a server address, so the same insert statement
    // fills the source of the copy.
    const QString file = copyLocation(mine.path(), true);
    const QString insert = QStringLiteral("insert into events (UserID, Notes) values (?, ?)");
    runStoreCommand(file, insert, {QStringLiteral("ann"), QStringLiteral("fine")});
    // The file store accepts the NUL that PostgreSQL cannot keep in a text. It stands in the
    // second call, which is the number the message gives.
    runStoreCommand(file, insert, {QStringLiteral("ann"), QStringLiteral("before\u0000after")});
    const QString url = tv::test::sharedCluster().createDatabase();
    try {
        copyStore(mine.path(), url);
        QFAIL("a NUL reached the server");
    } catch (const StoreError& e) {
        QCOMPARE(e.description(),
                 QStringLiteral("Call 2 holds a NUL character in Notes, which a shared store "
                                "cannot keep. Remove it and copy again; nothing was copied."));
    }
    const ScopedConnection c(url);
    QSqlQuery q = execBound(c.db(), QStringLiteral("select count(*) from events"), {});
    QVERIFY(q.next());
    // The first call could have been copied, but the copy is all or nothing, so it must not be
    // there either.
    QCOMPARE(q.value(0).toInt(), 0);
}

void TestSharedStore::newerSchemaIsRefused()
{
    const QString url = tv::test::sharedCluster().createDatabase();
    // The version is added as a further row beside the one from the set-up, so the check has to go
    // by the highest one and not by the first it finds.
    runStoreCommand(url, QStringLiteral("insert into tv_schema_version (version) values (?)"),
                    {kServerSchemaVersion + 1});
    // The check runs on the first connection of a process: a fresh spelling
    // of the address stands for a desktop that connects now.
    try {
        ScopedConnection c(url + QStringLiteral("&application_name=later"));
        QFAIL("a newer schema was taken");
    } catch (const StoreError& e) {
        QVERIFY2(e.description().contains(QLatin1String("set up by a newer Tickvale")),
                 qPrintable(e.description()));
    }
}

void TestSharedStore::olderSchemaIsBroughtUpToDate()
{
    // A store as the first version made it, without the import notes, with a call.
    const QString url = tv::test::sharedCluster().createDatabase();
    {
        const ScopedConnection c(url);
        QSqlQuery q(c.db());
        QVERIFY(q.exec(QStringLiteral("drop table tv_imports")));
        QVERIFY(q.exec(QStringLiteral("drop table tv_written")));
        // Dropping the function with cascade also removes the triggers that call it. Without that
        // the drop would be refused, and the old store would have had no triggers.
        QVERIFY(q.exec(QStringLiteral("drop function tv_note_writer() cascade")));
        QVERIFY(q.exec(QStringLiteral("drop table tv_copied")));
        QVERIFY(q.exec(QStringLiteral("drop table tv_imported")));
        // With the later tables gone and the version at 1, the next connection has to make up
        // every step since the first version.
        QVERIFY(q.exec(QStringLiteral("update tv_schema_version set version = 1")));
        QVERIFY(q.exec(QStringLiteral("insert into events (UserID) values ('kept')")));
    }
    // A desktop of this version connecting now (a fresh spelling of the address).
    const ScopedConnection c(url + QStringLiteral("&application_name=updated"));
    QSqlQuery q(c.db());
    // Calls written from now on name their writer.
    QVERIFY(q.exec(QStringLiteral("update events set Notes = 'noted'")));
    QVERIFY(q.exec(QStringLiteral("select count(*) from tv_written")));
    QVERIFY(q.next());
    // No writer is noted for the call when it was inserted, as the old store had no trigger. The
    // one note comes from this update, which shows the trigger is back in place.
    QCOMPARE(q.value(0).toInt(), 1);
    QVERIFY(q.exec(QStringLiteral("select (select count(*) from tv_imports), (select "
                                  "string_agg(cast(version as text), ',' order by version) from "
                                  "tv_schema_version), (select UserID from events)")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 0);
    // The update adds its version as a new row and leaves the 1 in place, so the table shows which
    // versions the store has been through.
    QCOMPARE(q.value(1).toString(), QStringLiteral("1,%1").arg(kServerSchemaVersion));
    // The call made before the update is still there: the tables were added to and not made anew.
    QCOMPARE(q.value(2).toString(), QStringLiteral("kept"));
}

void TestSharedStore::lostConnectionIsKnownWhateverTheTransport_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("lost");
    // The rows without a code have to be recognised by their words, as the client library reports
    // them itself when no answer came from the server.
    QTest::newRow("TLS: the server's end gone") << "SSL SYSCALL error: EOF detected"
                                                << "" << true;
    QTest::newRow("TLS: closed under a statement") << "SSL connection has been closed unexpectedly"
                                                   << "" << true;
    QTest::newRow("TLS: OpenSSL's own error") << "SSL error: unexpected eof while reading"
                                              << "" << true;
    QTest::newRow("socket: server closed") << "server closed the connection unexpectedly\n\tThis "
                                              "probably means the server terminated abnormally"
                                           << "" << true;
    QTest::newRow("TCP: reset by the peer")
        << "could not receive data from server: Connection reset by peer"
        << "" << true;
    // Here the server had time to say goodbye, so there is an SQLSTATE to go by: 57P01, its code
    // for a shutdown by the administrator.
    QTest::newRow("administrator's shutdown by its code")
        << "terminating connection due to administrator command"
        << "57P01" << true;
    // The counterexample: an error that came with a code over a working connection must not send
    // the person to look for a network fault.
    QTest::newRow("a refused value is no lost connection")
        << "duplicate key value violates unique constraint"
        << "23505" << false;
}

void TestSharedStore::lostConnectionIsKnownWhateverTheTransport()
{
    QFETCH(QString, text);
    QFETCH(QString, code);
    QFETCH(bool, lost);
    const QString name = QStringLiteral("transport-words");
    {
        // The connection is never opened, and the last row still expects false. The answer must
        // therefore come from the error and not from the state of the connection.
        const QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        // The driver's own text comes first and says the same in all rows; the words that differ
        // stand in the database text, and the code comes last.
        const QSqlError error(QStringLiteral("QPSQL: Unable to create query"), text,
                              QSqlError::StatementError, code);
        QCOMPARE(isConnectionLost(db, error), lost);
        if (lost) {
            // And the command says it may not have been saved.
            QString said;
            try {
                throwQueryError(db, error);
            } catch (const ConnectionLostError& e) {
                said = e.description();
            }
            QVERIFY2(said.contains(QLatin1String("may not have been saved")), qPrintable(said));
        }
    }
    // Removed once the block has let go of the connection, so that the next row can use the name
    // again.
    QSqlDatabase::removeDatabase(name);
}

void TestSharedStore::severalHostsReachTheWritableOne_data()
{
    QTest::addColumn<QString>("form"); // %1 database, %2 standby's socket, %3 primary's
    // Here the socket folders stand in the host part itself, which works because they are
    // percent-encoded.
    QTest::newRow("hosts each with its port, the standby first")
        << "postgresql://postgres@%2:5432,%3:5432/%1?target_session_attrs=read-write";
    QTest::newRow("host= and port= lists")
        << "postgresql://postgres@/%1?host=%2,%3&port=5432,5432&target_session_attrs=read-write";
}

// A primary and its standby (pg_basebackup -R), the standby named first: a
// write reaches the primary, and the standby alone is said to be unreachable
// for writing.
void TestSharedStore::severalHostsReachTheWritableOne()
{
    QFETCH(QString, form);
    tv::test::PgCluster& primary = tv::test::sharedCluster();
    const QString url = primary.createDatabase();
    const QString database = madeTables(url);
    tv::test::PgCluster::Options options;
    // The standby copies the shared cluster, so the database made above has to exist first or may
    // be missing on it for a while.
    options.standbyOf = primary.socketDir();
    tv::test::PgCluster standby(options);
    QVERIFY2(standby.isRunning(), qPrintable(standby.error()));
    // The three values go into one call of arg, which replaces all markers in a single pass. An
    // encoded folder contains %2F, and a chain of calls would take its %2 for a marker.
    const QString address =
        form.arg(database, encoded(standby.socketDir()), encoded(primary.socketDir()));
    QString problem;
    QVERIFY2(parseServerAddress(address, &problem), qPrintable(problem));
    runStoreCommand(address, QStringLiteral("insert into events (UserID, Notes) values (?, ?)"),
                    {QStringLiteral("ann"), QStringLiteral("reached the primary")});
    // Read from the primary directly and not through the address, so a write that went elsewhere
    // would be noticed.
    QCOMPARE(primary.psql(database, QStringLiteral("select Notes from events")),
             QStringLiteral("reached the primary"));
    const QString standbyOnly =
        QStringLiteral("postgresql://postgres@/%1?host=%2&target_session_attrs=read-write")
            .arg(database, encoded(standby.socketDir()));
    // The standby is running and takes connections, but it is read-only. With read-write demanded
    // and no other host to try, the person has to hear that the store cannot be reached.
    QString said;
    try {
        runStoreCommand(standbyOnly, QStringLiteral("delete from events"));
    } catch (const StoreError& e) {
        said = e.description();
    }
    QVERIFY2(said.startsWith(QLatin1String("Cannot reach the shared store")), qPrintable(said));
}

void TestSharedStore::valuesWithSpacesReachTheServer()
{
    // Decoded, the name is Ann's front desk. Spaces separate the options handed to the driver and
    // the apostrophe quotes them, so both have to be escaped on the way.
    const QString url = tv::test::sharedCluster().createDatabase() +
                        QStringLiteral("&application_name=Ann%27s%20front%20desk");
    const ScopedConnection c(url);
    // The server is asked for the name it received, which shows the value whole at the far end and
    // not just in the parsed address.
    QSqlQuery q =
        execBound(c.db(), QStringLiteral("select current_setting('application_name')"), {});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("Ann's front desk"));
}

void TestSharedStore::fullServerSaysWhatToTellTheAdministrator()
{
    const QString url = tv::test::sharedCluster().createDatabase();
    const QString database = madeTables(url);
    // A login allowed one connection, as a full server allows none more.
    QString failure;
    tv::test::sharedCluster().psqlScript(
        database,
        QStringLiteral("create role tv_one_seat login connection limit 1;\n"
                       "grant select, insert, update, delete on all tables in schema public to "
                       "tv_one_seat;\n"),
        &failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    const QString seat = asLogin(url, "tv_one_seat");
    // Kept in an optional declared outside the try block, so that the one permitted connection
    // stays open while the second is attempted.
    std::optional<ScopedConnection> first;
    try {
        first.emplace(seat);
    } catch (const StoreError& e) {
        QFAIL(qPrintable(e.description()));
    }
    QString said;
    try {
        // The address is the same as for the first, yet a second connection is needed because the
        // first is in use. The server refuses it for the role's limit.
        const ScopedConnection second(seat);
    } catch (const StoreError& e) {
        said = e.description();
    }
    // The message has to name the setting and the remedy an administrator would look for, without
    // the severity word the server puts before its own text.
    QVERIFY2(said.contains(QLatin1String("takes no more connections")) &&
                 said.contains(QLatin1String("max_connections")) &&
                 said.contains(QLatin1String("pooler")) && !said.contains(QLatin1String("FATAL")),
             qPrintable(said));
}

// A login with only SELECT is refused a delete: the server's words once, in
// a sentence, with neither its severity nor its SQLSTATE.
void TestSharedStore::refusalsSayTheServersWordsOnceInASentence()
{
    const QString url = tv::test::sharedCluster().createDatabase();
    const QString database = madeTables(url);
    QString failure;
    // Roles belong to the whole cluster and not to one database, so the script accepts that the
    // role is already there.
    tv::test::sharedCluster().psqlScript(
        database,
        QStringLiteral("do $$ begin create role tv_reader login; exception when duplicate_object "
                       "then null; end $$;\ngrant select on all tables in schema public to "
                       "tv_reader;\n"),
        &failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    const QString reader = asLogin(url, "tv_reader");
    QString said;
    try {
        // The login can connect and pass the schema check with its right to read, so the refusal
        // comes from the delete itself.
        runStoreCommand(reader, QStringLiteral("delete from events"));
    } catch (const StoreError& e) {
        said = e.description();
    }
    // Compared whole, so a repeated server text or a leftover code in the sentence would fail the
    // test.
    QCOMPARE(said, QStringLiteral("Your login may not do this on the shared store (the server "
                                  "said: permission denied for table events). Ask the "
                                  "administrator for the grants the README lists."));
}

void TestSharedStore::serverNoticesStayOffStandardError()
{
    const QString url = tv::test::sharedCluster().createDatabase();
    QTemporaryDir dir;
    const QByteArray captured = QFile::encodeName(dir.filePath(QStringLiteral("stderr")));
    // Text still buffered goes to the real standard error first, and not into the file.
    std::fflush(stderr);
    // Descriptor 2 itself is redirected, because the client library's default is to print notices
    // with C's stdio, past Qt's message handling. The duplicate is kept to restore it afterwards.
    const int saved = ::dup(2);
    const int file = ::open(captured.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    QVERIFY(saved >= 0 && file >= 0);
    ::dup2(file, 2);
    ::close(file);
    QString failure;
    // An error is kept as text until standard error is back in place. An exception or a failed
    // check in between would leave the rest of the run writing to the file.
    try {
        const ScopedConnection c(url);
        QSqlQuery q(c.db());
        execPlain(c.db(), q,
                  QStringLiteral("do $$ begin raise notice 'tv-notice-here'; raise warning "
                                 "'tv-warning-here'; end $$"));
    } catch (const StoreError& e) {
        failure = e.description();
    }
    // Flushed before the descriptor is switched back, or buffered notices would land on the real
    // standard error and the file would look empty.
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QFile f(QString::fromLocal8Bit(captured));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    QVERIFY2(!text.contains("tv-notice-here") && !text.contains("tv-warning-here"),
             text.constData());
}

// Per-person logins: the server notes who wrote a call last, whatever the
// call says of its user, and a login with only the README's grants (no
// CREATE) runs copy-store --new-keys and import-calls.
void TestSharedStore::eachCallNamesTheLoginThatLastWroteIt()
{
    const QString url = tv::test::sharedCluster().createDatabase();
    const QString database = madeTables(url);
    QString failure;
    tv::test::sharedCluster().psqlScript(
        database,
        QStringLiteral(
            "do $$ begin create role tv_ann login; exception when duplicate_object then null; "
            "end $$;\n"
            // The README's grants for a team's login.
            "grant select, insert, update, delete on events, TaskID, Requester, QuickNotes, "
            "UserID, tv_imports, tv_copied, tv_imported to tv_ann;\n"
            "grant select on tv_schema_version, tv_written to tv_ann;\n"
            "grant usage on sequence events_uniqueid_seq to tv_ann;\n"),
        &failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    const QString ann = asLogin(url, "tv_ann");
    try {
        // The call says sam while the login is tv_ann, so the two can be told apart in the note.
        runStoreCommand(ann, QStringLiteral("insert into events (UserID, Notes) values (?, ?)"),
                        {QStringLiteral("sam"), QStringLiteral("typed by ann as sam")});
    } catch (const StoreError& e) {
        QFAIL(qPrintable(e.description()));
    }
    const auto writer = [&] {
        return tv::test::sharedCluster().psql(
            database, QStringLiteral("select w.WrittenBy from events e join tv_written w using "
                                     "(UniqueID)"));
    };
    // The note was made although tv_ann holds no right to write tv_written: the server makes it as
    // part of the insert, not the login by a statement of its own.
    QCOMPARE(writer(), QStringLiteral("tv_ann"));
    runStoreCommand(url, QStringLiteral("update events set Notes = ?"), {QStringLiteral("fixed")});
    // The same call now names the login of the later change, so the note is replaced and not added
    // to. A second note would give psql two lines.
    QCOMPARE(writer(), QStringLiteral("postgres"));
    // Nobody writes the note in another's name.
    QString said;
    try {
        // The login may select from this table but not update it, so the server refuses the
        // statement for lack of rights.
        runStoreCommand(ann, QStringLiteral("update tv_written set WrittenBy = 'sam'"));
    } catch (const StoreError& e) {
        said = e.description();
    }
    QVERIFY2(said.contains(QLatin1String("may not do this")), qPrintable(said));
    QCOMPARE(writer(), QStringLiteral("postgres"));
    // Calls appended under new keys by the same login.
    const QString other = tv::test::sharedCluster().createDatabase();
    // A second store supplies one call to append. Its own key may equal one already used in the
    // first store, which is the case that new keys are for.
    runStoreCommand(other, QStringLiteral("insert into events (UserID, Notes) values (?, ?)"),
                    {QStringLiteral("kim"), QStringLiteral("from elsewhere")});
    try {
        QCOMPARE(appendStore(other, ann).appended, 1);
    } catch (const StoreError& e) {
        QFAIL(qPrintable(e.description()));
    }
    // Calls imported from a file by the same login, once however often.
    const tv::callfiles::FileCall imported{
        1,
        {QStringLiteral("ann"), QStringLiteral("Advice"), QStringLiteral("2027-01-03"),
         QStringLiteral("09:00:00"), QStringLiteral("09:30:00"), 30, QString(), QString(),
         QString(), QStringLiteral("Acme"), 60.0, 30.0},
        QStringLiteral("ann-import-1")};
    try {
        // The call runs from 09:00 to 09:30, so it holds 30 minutes, and at 60.0 an hour its
        // charge is 30.0.
        QCOMPARE(tv::callfiles::storeCalls(ann, {imported}).added, 1);
        // The same call offered again adds nothing, and the login's grants have to suffice for
        // finding that out as well.
        QCOMPARE(tv::callfiles::storeCalls(ann, {imported}).added, 0);
    } catch (const StoreError& e) {
        QFAIL(qPrintable(e.description()));
    }
}

// A primary with a synchronous standby (pg_basebackup -R), both named in the
// address, the standby first: eight writers add calls while the primary
// stops and the standby is promoted. Every add that said it stored its call
// did, once; nothing is stored twice; every failure says the shared store was
// the cause, and one whose call is stored said it may have been saved.
void TestSharedStore::failoverToASynchronousStandbyLosesAndDoublesNothing()
{
    // Both servers belong to this test alone, as the primary is stopped for good and its settings
    // are changed.
    tv::test::PgCluster primary;
    QVERIFY2(primary.isRunning(), qPrintable(primary.error()));
    const QString url = primary.createDatabase();
    const QString database = madeTables(url);
    QString failure;
    // From this reload on, a commit on the primary waits for a standby to confirm it. The database
    // and tables are made before, as their commits would otherwise wait for a standby that does
    // not exist yet.
    primary.psqlScript(QStringLiteral("postgres"),
                       QStringLiteral("alter system set synchronous_standby_names = '*';\n"
                                      "select pg_reload_conf();\n"),
                       &failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    tv::test::PgCluster::Options options;
    options.standbyOf = primary.socketDir();
    tv::test::PgCluster standby(options);
    QVERIFY2(standby.isRunning(), qPrintable(standby.error()));
    // Until the standby is listed as sync, the writers' commits are not yet tied to it. Starting
    // them sooner would blur what the failover is meant to show.
    QTRY_COMPARE_WITH_TIMEOUT(
        primary.psql(QStringLiteral("postgres"),
                     QStringLiteral("select sync_state from pg_stat_replication")),
        QStringLiteral("sync"), 60000);
    const QString address =
        QStringLiteral("postgresql://postgres@/%1?host=%2,%3&target_session_attrs=read-write")
            .arg(database, encoded(standby.socketDir()), encoded(primary.socketDir()));

    constexpr int kWriters = 8;
    std::atomic<bool> stop{false};
    // Guards ok and failed, which all writers fill. The flag and the counter are atomic, so the
    // main thread can poll them without taking the lock.
    std::mutex mutex;
    QSet<QString> ok;
    QMap<QString, QString> failed;
    std::atomic<int> okCount{0};
    QList<QFuture<void>> writers;
    for (int w = 0; w < kWriters; ++w)
        writers << QtConcurrent::run([&, w] {
            for (int n = 1; !stop; ++n) {
                // Writer and number make each tag unique, such as "w3 c12". A failed tag is not
                // tried again, so a tag stored twice can only come from a repeat below this loop.
                const QString tag = QStringLiteral("w%1 c%2").arg(w).arg(n);
                try {
                    runStoreCommand(address,
                                    QStringLiteral("insert into events (UserID, Notes) values "
                                                   "('failover', ?)"),
                                    {tag});
                    // The lock is taken after the command has returned, so the writers do not wait
                    // for one another while the server works.
                    std::lock_guard<std::mutex> lock(mutex);
                    ok << tag;
                    ++okCount;
                } catch (const StoreError& e) {
                    std::lock_guard<std::mutex> lock(mutex);
                    failed.insert(tag, e.description());
                }
            }
        });
    // Some 80 calls have to be stored first, so that all the machinery is running and the stop
    // falls among writes under way.
    QTRY_VERIFY_WITH_TIMEOUT(okCount >= 80, 60000);
    // The primary is stopped before the standby is promoted. At no time do both accept writes,
    // which could leave calls on a server that is then given up.
    primary.stop();
    QVERIFY(standby.promote());
    // A promoted server answers f as soon as it has left recovery and takes writes.
    QTRY_COMPARE(
        standby.psql(QStringLiteral("postgres"), QStringLiteral("select pg_is_in_recovery()")),
        QStringLiteral("f"));
    // Alone now: its commits wait for no standby.
    standby.psqlScript(QStringLiteral("postgres"),
                       QStringLiteral("alter system reset synchronous_standby_names;\n"
                                      "select pg_reload_conf();\n"),
                       &failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // Counted after the promotion, so the 80 further calls awaited below show that the writers
    // found the new primary by themselves.
    const int atPromotion = okCount;
    // The text is copied under the lock because the writers are still running. It goes into the
    // failure message, should the calls not come.
    const auto lastFailure = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        return failed.isEmpty() ? QString() : failed.last();
    };
    QTRY_VERIFY2_WITH_TIMEOUT(okCount >= atPromotion + 80, qPrintable(lastFailure()), 60000);
    stop = true;
    // After this wait no writer is left, and the sets can be read below without the lock.
    for (QFuture<void>& f : writers)
        f.waitForFinished();

    // A line reads "w3 c12=1", the tag and how often it is stored. No tag contains an equals sign,
    // so the first one is the divider.
    QMap<QString, int> stored;
    for (const QString& line :
         standby
             .psql(database, QStringLiteral("select Notes || '=' || count(*) from events "
                                            "group by Notes"))
             .split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        stored.insert(line.section(QLatin1Char('='), 0, 0),
                      line.section(QLatin1Char('='), 1).toInt());
    // A missing tag gives 0 and a doubled one 2 or more, so comparing with 1 finds both a lost and
    // a repeated call.
    for (const QString& tag : ok)
        QVERIFY2(stored.value(tag) == 1, qPrintable(tag + QLatin1String(" lost or doubled")));
    // This also covers calls whose add reported a failure: they may be stored, but not twice.
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        QVERIFY2(it.value() == 1, qPrintable(it.key() + QLatin1String(" doubled")));
    for (auto it = failed.cbegin(); it != failed.cend(); ++it) {
        QVERIFY2(it.value().contains(QLatin1String("shared store")),
                 qPrintable(it.key() + QLatin1String(": ") + it.value()));
        // The commit can succeed and its answer still be lost. A call found here after a reported
        // failure is allowed if the message left that open; one saying that nothing was written
        // would have been untrue.
        if (stored.contains(it.key()))
            QVERIFY2(it.value().contains(QLatin1String("may not have been saved")),
                     qPrintable(it.key() + QLatin1String(": ") + it.value()));
    }
    qInfo("%lld adds stored, %lld failed during the failover", qint64(ok.size()),
          qint64(failed.size()));
}

QTEST_GUILESS_MAIN(TestSharedStore)
#include "tst_sharedstore.moc"
