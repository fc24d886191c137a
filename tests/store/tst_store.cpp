/*
 * Checks that file stores are built, found, verified and upgraded without loss, that DataSource
 * reads and edits them as SQLite would, and that typed dates, times and numbers are read by
 * locale. Cases that need files make them in a temporary folder of their own, usually with
 * createMissingFiles(), fill them through runStoreCommand() and read them back through DataSource
 * or ScopedConnection. Process-wide settings are shared, namely the lock wait limit, the file size
 * limit and the default locale; a case that changes one resets it before its closing checks,
 * because a failed check returns at once.
 */
#include "store/connection.h"
#include "store/datafiles.h"
#include "store/datasource.h"
#include "store/fieldvalues.h"
#include "store/schema.h"
#include "store/storecommand.h"
#include "store/storeerror.h"
#include "tests/common/backends.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <csignal>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace tv::store;

namespace
{

// Hashes the whole content, so equal digests before and after a call show that no byte of the file
// changed.
QByteArray digest(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Names come in table order, so comparing the list checks the order of columns too. The table name
// is put into the statement as text, not bound, so it must hold no quote. An unknown table gives
// an empty list.
QStringList columnsOf(const QString& path, const QString& table)
{
    ScopedConnection c(path, ScopedConnection::ReadOnly);
    QSqlQuery q(c.db());
    q.exec(QStringLiteral("select name from pragma_table_info('%1')").arg(table));
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// Dates repeat every 28 calls and minutes every 60: call 0 is u0 on 2026-01-01 at 10:00:00, call
// 30 is u30 on 2026-01-03 at 10:30:00. In a new store UniqueID starts at 1, so user uN has
// UniqueID N + 1.
void addCalls(const QString& store, int count)
{
    for (int i = 0; i < count; ++i)
        runStoreCommand(store,
                        QStringLiteral("insert into events (UserID, DateComplete, TimeStart) "
                                       "values (?, ?, ?)"),
                        {QStringLiteral("u%1").arg(i),
                         QStringLiteral("2026-01-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                         QStringLiteral("10:%1:00").arg(i % 60, 2, 10, QLatin1Char('0'))});
}

} // namespace

// Qt Test runs the slots in the order declared. A slot ending in _data fills the table for the
// slot it is named after, which then runs once per row.
class TestStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstRunCreatesEveryFileWithItsTables();
    void existingFilesAreNeverTouched();
    void existingFilesAreFoundWithoutRegardToCase_data();
    void existingFilesAreFoundWithoutRegardToCase();
    void fileThatIsNotRegularIsRefusedAtOnce_data();
    void fileThatIsNotRegularIsRefusedAtOnce();
    void failedBuildLeavesNothingBehind();
    void concurrentBuildsMoveInOneFile();
    void verifyNamesWhatIsWrong_data();
    void verifyNamesWhatIsWrong();
    void textLimitIsEnforced();
    void storeCommandsBindValuesAndNeedAnExistingFile();
    void dataSourcePagesAndNavigates();
    void largeRecordSetIsCountedOnlyWhenAsked();
    void dataSourceReadsWhatTheDriverReads_data();
    void dataSourceReadsWhatTheDriverReads();
    void dataSourceNamesTheFileItCannotRead();
    void spellingsFollowTheFile();
    void dataSourceEditsThroughTheRecordSet();
    void scanningOpenReadsTheRowsOnceInTheirOrder_data();
    void scanningOpenReadsTheRowsOnceInTheirOrder();
    void unicodeEqualityIgnoresCase();
    void textOrderIsFixed_data();
    void textOrderIsFixed();
    void everyConnectionWritesThroughTheCaseFoldedIndex();
    void earlierStoreIsBroughtUpToDate_data();
    void earlierStoreIsBroughtUpToDate();
    void readsTypedValues_data();
    void readsTypedValues();
    void namesSortAsPeopleReadThem_data();
    void namesSortAsPeopleReadThem();
    void readsDatesByTheLocale_data();
    void readsDatesByTheLocale();
    void programDatesReadBackAsTheSameDay_data();
    void programDatesReadBackAsTheSameDay();
};

void TestStore::firstRunCreatesEveryFileWithItsTables()
{
    QTemporaryDir dir;
    // The name given here is expected back below as the only row of the UserID table. The result
    // lists the files made, and the comparison fixes their order as well.
    const QStringList made = createMissingFiles(dir.path(), {QStringLiteral("alice")});
    QCOMPARE(made,
             (QStringList{kDesktopStoreFile, kOutgoingFile, kEventsTemplateFile, kDefaultsFile}));
    const QString store = dir.filePath(kDesktopStoreFile);
    // eventColumns() leaves out the key, so UniqueID is put in front of it to describe the whole
    // table.
    QCOMPARE(columnsOf(store, QStringLiteral("events")),
             QStringList{QStringLiteral("UniqueID")} + eventColumns());
    QCOMPARE(columnsOf(store, QStringLiteral("TaskID")),
             (QStringList{QStringLiteral("task"), QStringLiteral("defaulthourly")}));
    // verifyFile() has no result to check: it throws StoreError for a file that does not fit, and
    // an exception that leaves the slot fails the case.
    for (const QString& f : {kDesktopStoreFile, kOutgoingFile, kEventsTemplateFile, kDefaultsFile})
        verifyFile(dir.filePath(f), f);

    ScopedConnection c(store, ScopedConnection::ReadOnly);
    QSqlQuery q(c.db());
    QVERIFY(q.exec(QStringLiteral("select UserID, UserField1Desc, UserField2Desc from UserID")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("alice"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("UserField1"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("UserField2"));
    // A second row would mean that a user was added who was not in the list.
    QVERIFY(!q.next());
    QVERIFY(q.exec(
        QStringLiteral("select name from sqlite_master where type='index' and tbl_name='events'")));
    // Gathered in a list because SQLite may report the indexes in any order, and others may exist
    // beside the two looked for.
    QStringList indexes;
    while (q.next())
        indexes << q.value(0).toString();
    QVERIFY(indexes.contains(QStringLiteral("events_user_nocase")));
    QVERIFY(indexes.contains(QStringLiteral("events_date_start")));
    // Once the files are in place, no name with .new in it may be left in the folder.
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).filter(QStringLiteral(".new")).isEmpty());
}

void TestStore::existingFilesAreNeverTouched()
{
    QTemporaryDir dir;
    const QString store = dir.filePath(kDesktopStoreFile);
    QFile f(store);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Random bytes stand in for a file that is no store at all. The fixed seed 7 gives the same
    // bytes on each run, so a failure can be repeated.
    QByteArray junk(8192, '\0');
    QRandomGenerator gen(7);
    for (char& b : junk)
        b = char(gen.bounded(256));
    f.write(junk);
    f.close();
    const QByteArray before = digest(store);
    const QStringList made = createMissingFiles(dir.path(), {QStringLiteral("bob")});
    QVERIFY(!made.contains(kDesktopStoreFile));
    // The file is refused, yet not repaired or replaced: the digest below is taken after both the
    // build and this check.
    QVERIFY_THROWS_EXCEPTION(StoreError, verifyFile(store, kDesktopStoreFile));
    QCOMPARE(digest(store), before);
    // Four files: the junk one and the three that were missing.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 4); // no journal left beside it
}

void TestStore::existingFilesAreFoundWithoutRegardToCase_data()
{
    QTest::addColumn<QString>("name");
    // Each name must match a canonical file name except for letter case. A row spelled just like
    // the canonical name would fail the check that no canonical file exists.
    QTest::newRow("desktop store in small letters") << QStringLiteral("pcdizudavar.mdb");
    QTest::newRow("desktop store in capitals") << QStringLiteral("PCDIZUDAVAR.MDB");
    QTest::newRow("outgoing list") << QStringLiteral("ceimport.MDB");
    QTest::newRow("events template") << QStringLiteral("CeEvents.mdb");
    QTest::newRow("handheld defaults") << QStringLiteral("DIZUDAVAR.mdb");
}

void TestStore::existingFilesAreFoundWithoutRegardToCase()
{
    // A store copied from elsewhere under another letter case holds the
    // user's calls: a new empty one beside it would hide them.
    QFETCH(QString, name);
    // Real files are built in one folder and a single one is copied, under its other spelling,
    // into the folder under test.
    QTemporaryDir seed;
    createMissingFiles(seed.path(), {QStringLiteral("alice")});
    QTemporaryDir dir;
    // Finds the program's own spelling of the name. The result is used without comparing it to
    // cend(), so a new data row must name one of desktopFileNames().
    const QString canonical =
        *std::find_if(desktopFileNames().cbegin(), desktopFileNames().cend(),
                      [&](const QString& n) { return n.compare(name, Qt::CaseInsensitive) == 0; });
    QVERIFY(QFile::copy(seed.filePath(canonical), dir.filePath(name)));
    // The desktop store gets three calls, so that the digest covers a file with a user's rows in
    // it. This comes before the digest is taken.
    if (canonical == kDesktopStoreFile)
        addCalls(dir.filePath(name), 3);
    const QByteArray before = digest(dir.filePath(name));

    const QStringList made = createMissingFiles(dir.path(), {QStringLiteral("bob")});
    QVERIFY(!made.contains(canonical));
    // The file found under its other spelling counts as present, so three of the four are made.
    QCOMPARE(made.size(), 3);
    QCOMPARE(existingSpelling(dir.filePath(canonical)), dir.filePath(name));
    // This can hold only on a file system that tells letter case apart.
    QVERIFY(!QFileInfo::exists(dir.filePath(canonical)));
    QCOMPARE(digest(dir.filePath(name)), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 4);
}

void TestStore::fileThatIsNotRegularIsRefusedAtOnce_data()
{
    QTest::addColumn<QString>("name");
    // The second pipe row is spelled in small letters, so the refusal has to work on the name
    // found in the folder and not only on the canonical one.
    QTest::addColumn<bool>("pipe"); // else a folder
    QTest::newRow("a named pipe as the desktop store") << kDesktopStoreFile << true;
    QTest::newRow("a named pipe as the outgoing list, another case")
        << QStringLiteral("ceimport.mdb") << true;
    QTest::newRow("a folder as the handheld defaults") << kDefaultsFile << false;
}

void TestStore::fileThatIsNotRegularIsRefusedAtOnce()
{
    QFETCH(QString, name);
    QFETCH(bool, pipe);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    // Opening a pipe for reading normally waits until someone opens it for writing. A store opened
    // without first looking at the kind of file would hang here instead of failing.
    if (pipe)
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else
        QVERIFY(QDir(dir.path()).mkdir(name));
    try {
        createMissingFiles(dir.path(), {});
        // Reached only when nothing was thrown. The message checked below must hold the path as it
        // is spelled on disk.
        QFAIL("a file that is not a regular file was taken");
    } catch (const StoreError& e) {
        QVERIFY2(e.description().contains(path), qPrintable(e.description()));
    }
    // Opening it is refused the same way, without waiting for a writer.
    QVERIFY_THROWS_EXCEPTION(StoreError, ScopedConnection(path, ScopedConnection::ReadOnly));
    // The desktop store's name is passed whichever row runs; the refusal is about the kind of
    // file, before its tables matter.
    QVERIFY_THROWS_EXCEPTION(StoreError, verifyFile(path, kDesktopStoreFile));
}

void TestStore::failedBuildLeavesNothingBehind()
{
    // A full disk: every write past the first byte fails.
    QTemporaryDir dir;
    QStringList entries;
    bool failed = false;
    {
        // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise
        // the soft one again afterwards.
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        // Going over the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets
        // the write return an error that the build can report. It has to be ignored before the
        // limit is set.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit tight = old;
        tight.rlim_cur = 1;
        setrlimit(RLIMIT_FSIZE, &tight);
        // No check macro stands between setting and lifting the limit: one that failed would
        // return and leave the limit on for the cases that follow.
        try {
            createMissingFiles(dir.path(), {QStringLiteral("alice")});
        } catch (const StoreError&) {
            failed = true;
        }
        // The limit goes first and the handler after it, so the tight limit is never in force with
        // the default handler.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
    }
    QVERIFY(failed);
    // Hidden entries are listed too, so a leftover whose name starts with a dot would be seen.
    entries = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QVERIFY2(entries.isEmpty(), qPrintable(entries.join(QStringLiteral(", "))));
    // The next run, with room again, builds every file.
    QCOMPARE(createMissingFiles(dir.path(), {}).size(), 4);
}

void TestStore::concurrentBuildsMoveInOneFile()
{
    // Two builds of the same file: the first to finish is moved in, the
    // second finds the name taken and leaves the first's file as it is.
    QTemporaryDir dir;
    const QString store = dir.filePath(kDesktopStoreFile);
    // The two builds run one after the other here. createFile() is true when its file was moved in
    // and false when the name was already taken.
    QVERIFY(createFile(store, kDesktopStoreFile, {QStringLiteral("first")}));
    const QByteArray first = digest(store);
    QVERIFY(!createFile(store, kDesktopStoreFile, {QStringLiteral("second")}));
    // The user names differ between the builds, so a replaced file would have another digest.
    QCOMPARE(digest(store), first);
    // The second build's own working file must be gone as well.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{kDesktopStoreFile});
}

void TestStore::verifyNamesWhatIsWrong_data()
{
    QTest::addColumn<QString>("ddl");
    QTest::addColumn<QString>("expected");
    // Each row damages a good store with one statement and gives the words the error must contain.
    // The renamed column leaves the table with as many columns as before, so a check that only
    // counted them would not notice.
    QTest::newRow("missing table")
        << QStringLiteral("drop table QuickNotes") << QStringLiteral("\"QuickNotes\" is missing");
    QTest::newRow("missing column")
        << QStringLiteral("alter table TaskID rename column defaulthourly to rate")
        << QStringLiteral("no column \"defaulthourly\"");
}

void TestStore::verifyNamesWhatIsWrong()
{
    QFETCH(QString, ddl);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    createMissingFiles(dir.path(), {});
    const QString store = dir.filePath(kDesktopStoreFile);
    // The damage is done through the program's own command path, which takes statements that
    // change the schema too.
    runStoreCommand(store, ddl);
    try {
        verifyFile(store, kDesktopStoreFile);
        QFAIL("a damaged store passed");
    } catch (const StoreError& e) {
        QVERIFY2(e.description().contains(expected), qPrintable(e.description()));
    }
}

// Pins the limit of ReqBy at its edge: 255 characters are stored, 256 are refused. Notes takes
// 10000, so the limit belongs to the column and not to text in general.
void TestStore::textLimitIsEnforced()
{
    QTemporaryDir dir;
    createMissingFiles(dir.path(), {});
    const QString store = dir.filePath(kDesktopStoreFile);
    const QString sql = QStringLiteral("insert into events (ReqBy, Notes) values (?, ?)");
    runStoreCommand(store, sql, {QString(255, QLatin1Char('r')), QString(10000, QLatin1Char('n'))});
    // Notes is left null here, so only the 256 characters of ReqBy can cause the refusal.
    QVERIFY_THROWS_EXCEPTION(
        StoreError, runStoreCommand(store, sql, {QString(256, QLatin1Char('r')), QString()}));
}

void TestStore::storeCommandsBindValuesAndNeedAnExistingFile()
{
    QTemporaryDir dir;
    createMissingFiles(dir.path(), {});
    const QString store = dir.filePath(kDesktopStoreFile);
    // Holds both kinds of quote, a semicolon and a comment sign, so a statement put together from
    // text would break or do something else. It passes through an insert, an update and a record
    // source.
    const QString hostile = QStringLiteral("O'Brien\"; DROP TABLE events;--");
    // runStoreInsert() returns the new row's key, which the update below uses to find that row.
    const qint64 id =
        runStoreInsert(store, QStringLiteral("insert into events (ReqBy) values (?)"), {hostile});
    QVERIFY(id > 0);
    QCOMPARE(runStoreCommand(store, QStringLiteral("update events set Notes=? where UniqueID=?"),
                             {hostile, id}),
             1);
    DataSource ds(QStringLiteral("check"));
    ds.setDatabasePath(store);
    ds.setRecordSource(QStringLiteral("select * from events where ReqBy = ?"), {hostile});
    ds.open();
    QCOMPARE(ds.recordCount(), 1);
    // The column is called Notes; field() finds it without regard to letter case.
    QCOMPARE(ds.field(QStringLiteral("notes")).toString(), hostile);

    const QString missing = dir.filePath(QStringLiteral("nothere.mdb"));
    // SQLite by default creates a file it is asked to open. A mistyped path must give an error
    // instead of a new empty store, even for a statement that needs no table.
    QVERIFY_THROWS_EXCEPTION(StoreError, runStoreCommand(missing, QStringLiteral("select 1")));
    QVERIFY(!QFile::exists(missing));
}

void TestStore::dataSourcePagesAndNavigates()
{
    QTemporaryDir dir;
    createMissingFiles(dir.path(), {});
    const QString store = dir.filePath(kDesktopStoreFile);
    // Gives the keys 1 to 123 and the users u0 to u122. In key order, the row at position N has
    // key N + 1 and user uN.
    addCalls(store, 123);
    DataSource ds(QStringLiteral("Events"));
    ds.setDatabasePath(store);
    ds.setRecordSource(QStringLiteral("select * from events order by UniqueID"));
    // Set up before open(), so a signal sent by the opening is counted too. The check below asks
    // for at least three and leaves the exact number open.
    QSignalSpy moved(&ds, &DataSource::currentChanged);
    ds.open();
    QCOMPARE(ds.recordCount(), 123);
    QCOMPARE(ds.position(), 0);
    ds.moveLast();
    QCOMPARE(ds.field(QStringLiteral("UniqueID")).toInt(), 123);
    ds.movePrevious();
    // One back from key 123 is key 122, whose user is u121.
    QCOMPARE(ds.field(QStringLiteral("UserID")).toString(), QStringLiteral("u121"));
    ds.moveNext();
    ds.moveNext(); // stays on the last row
    QCOMPARE(ds.position(), 122);
    // Reads row 60 without moving to it. Column 0 is the key and column 1 the user.
    QCOMPARE(ds.value(60, 1).toString(), QStringLiteral("u60")); // a page in the middle
    QVERIFY(moved.count() >= 3);

    ds.setRecordSource(QStringLiteral("select * from events where UserID = ?"),
                       {QStringLiteral("nobody")});
    // The same source is opened again with another selection. With no row, the position is -1 and
    // reading a field throws, yet the column names are still known.
    ds.open();
    QCOMPARE(ds.recordCount(), 0);
    QCOMPARE(ds.position(), -1);
    QVERIFY_THROWS_EXCEPTION(EndOfFileError, ds.field(QStringLiteral("UserID")));
    QCOMPARE(ds.fieldNames().size(), 13);
}

void TestStore::dataSourceReadsWhatTheDriverReads_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("values");
    // One column for each kind of value SQLite stores. The blob begins with a zero byte, where
    // code that treats it as a C string would stop.
    QTest::newRow("every stored type")
        << QStringLiteral("select 42 as i, 2.5 as r, 'Zoë – Ёж 😀' as t, null as n, x'00ff' as b, "
                          "UserID from events")
        << QVariantList{};
    // 2 to the 40th does not fit 32 bits, so the sum comes out as 1099511627777 only if the value
    // was bound as a 64-bit number. The text "12" must still be text to typeof().
    QTest::newRow("bound values keep their type")
        << QStringLiteral("select ? as i, ? as r, ? as t, ? as n, ? + 1 as sum, typeof(?) as "
                          "kind, UserID from events")
        << QVariantList{7,
                        0.1,
                        QStringLiteral("O'Brien; --"),
                        QVariant(),
                        qint64(1) << 40,
                        QStringLiteral("12")};
    QTest::newRow("quoted column names")
        << QStringLiteral("select UserID as \"User Name\" from events") << QVariantList{};
}

void TestStore::dataSourceReadsWhatTheDriverReads()
{
    // The source reads a file store straight through SQLite: its values and
    // column names must be the driver's.
    QFETCH(QString, sql);
    QFETCH(QVariantList, values);
    QTemporaryDir dir;
    createMissingFiles(dir.path(), {});
    const QString store = dir.filePath(kDesktopStoreFile);
    addCalls(store, 1);
    DataSource ds(QStringLiteral("Events"));
    ds.setDatabasePath(store);
    // The same statement and values go to the source and, below, to Qt's driver, and the results
    // are compared column by column.
    ds.setRecordSource(sql, values);
    ds.open();
    QCOMPARE(ds.recordCount(), 1);

    ScopedConnection c(store, ScopedConnection::ReadOnly);
    QSqlQuery q = execBound(c.db(), sql, values);
    QVERIFY(q.next());
    QStringList names;
    for (int i = 0; i < q.record().count(); ++i) {
        names << q.record().fieldName(i);
        const QVariant expected = q.value(i);
        const QVariant got = ds.value(0, i);
        // The types are compared on their own, because QVariant treats numbers of different types
        // as equal when their values are. Null is compared on its own as well, since a null string
        // equals an empty one.
        QVERIFY2(got.metaType() == expected.metaType(), qPrintable(names.last()));
        QCOMPARE(got.isNull(), expected.isNull());
        QCOMPARE(got, expected);
    }
    QCOMPARE(ds.fieldNames(), names);
}

void TestStore::dataSourceNamesTheFileItCannotRead()
{
    QTemporaryDir dir;
    createMissingFiles(dir.path(), {});
    const QString store = dir.filePath(kDesktopStoreFile);
    DataSource ds(QStringLiteral("Events"));
    ds.setDatabasePath(store);

    // Setting the record source does not report the unknown column; the error is expected from
    // open().
    ds.setRecordSource(QStringLiteral("select nosuchcolumn from events"));
    try {
        ds.open();
        QFAIL("a statement SQLite refuses was read");
    } catch (const StoreError& e) {
        QVERIFY2(e.description().contains(QLatin1String("nosuchcolumn")),
                 qPrintable(e.description()));
    }

    // Another program holds the file: the error names it, as every statement's does.
    sqlite3* other = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(store).constData(), &other), SQLITE_OK);
    // An exclusive transaction on a separate SQLite connection keeps others from reading the file
    // until it is rolled back.
    QCOMPARE(sqlite3_exec(other, "begin exclusive", nullptr, nullptr, nullptr), SQLITE_OK);
    // A short limit lets open() give up soon instead of waiting for a lock that this same thread
    // holds.
    setLockWaitLimit(100);
    ds.close();
    ds.setRecordSource(QStringLiteral("select * from events"));
    // The message is kept and checked last, after the limit is reset and the lock released. A
    // check that failed earlier would leave both in place for the next case.
    QString message;
    try {
        ds.open();
    } catch (const StoreError& e) {
        message = e.description();
    }
    setLockWaitLimit(0);
    sqlite3_exec(other, "rollback", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    QVERIFY2(message.contains(QFileInfo(store).fileName()) &&
                 message.contains(QLatin1String("in use by another program")),
             qPrintable(message));
}

// The list is asked for before any record source is set, while one is open, and after closing: it
// depends on the database path, not on the rows being shown.
void TestStore::spellingsFollowTheFile()
{
    // The source keeps the store's user names between selections; a name
    // written since, by another program or through itself, is found. (The
    // names differ beyond ASCII, where SQLite's own NOCASE tells them apart.)
    QTemporaryDir dir;
    createMissingFiles(dir.path(), {});
    const QString store = dir.filePath(kDesktopStoreFile);
    const auto add = [&](const QString& user) {
        runStoreCommand(store, QStringLiteral("insert into events (UserID) values (?)"), {user});
    };
    // No answer counts as no names. The names are sorted so that the order of storage does not
    // matter; capital Ø has the lower code and comes first.
    const auto found = [&](DataSource& ds) {
        QStringList names = ds.storedSpellings(QStringLiteral("øyvind ås")).value_or(QStringList());
        names.sort();
        return names;
    };
    add(QStringLiteral("Øyvind Ås"));
    DataSource ds(QStringLiteral("Events"));
    ds.setDatabasePath(store);
    QCOMPARE(found(ds), QStringList{QStringLiteral("Øyvind Ås")});
    // Asked again with nothing written in between, the answer must stay the same.
    QCOMPARE(found(ds), QStringList{QStringLiteral("Øyvind Ås")});

    // Written by a command of its own, which does not go through the source and so cannot tell it
    // that the file changed.
    add(QStringLiteral("øyvind ås"));
    QCOMPARE(found(ds), (QStringList{QStringLiteral("Øyvind Ås"), QStringLiteral("øyvind ås")}));

    ds.setRecordSource(QStringLiteral("select * from events"));
    ds.open();
    ds.addNew();
    // A third spelling, this time saved through the source itself.
    ds.setField(QStringLiteral("UserID"), QStringLiteral("øYVIND ÅS"));
    ds.update();
    QCOMPARE(found(ds).size(), 3);

    ds.close();
    QCOMPARE(found(ds).size(), 3);
}

void TestStore::largeRecordSetIsCountedOnlyWhenAsked()
{
    QTemporaryDir dir;
    createMissingFiles(dir.path(), {});
    const QString store = dir.filePath(kDesktopStoreFile);
    // The recursive select counts from 1 to 2345 and inserts all rows in one statement. Here row N
    // belongs to user uN, unlike addCalls(), which starts at u0.
    runStoreCommand(store, QStringLiteral("with recursive n(i) as (select 1 union all select i+1 "
                                          "from n where i < 2345) insert into events (UserID) "
                                          "select 'u' || i from n"));
    DataSource ds(QStringLiteral("Events"));
    ds.setDatabasePath(store);
    ds.setRecordSource(QStringLiteral("select * from events order by UniqueID"));
    ds.open();
    // Opening finds out that there are rows but not how many; the model shows a first part and
    // offers the rest through fetchMore().
    QVERIFY(!ds.countKnown());
    QVERIFY(!ds.isEmpty());
    QAbstractItemModel* model = ds.model();
    const int shown = model->rowCount();
    QVERIFY(shown > 0 && shown < 2345);
    QVERIFY(model->canFetchMore({}));
    model->fetchMore({});
    // One fetch adds exactly one page, which holds because more than a page of the 2345 rows is
    // still to come.
    QCOMPARE(model->rowCount(), shown + DataSource::kPageSize);
    // The last row is found when it is needed, and views learn of every row.
    QSignalSpy moved(&ds, &DataSource::currentChanged);
    ds.moveLast();
    QCOMPARE(ds.field(QStringLiteral("UserID")).toString(), QStringLiteral("u2345"));
    QCOMPARE(ds.position(), 2344);
    // Set up after the opening, the spy sees only moveLast(): however many rows have to be counted
    // for it, the move is reported once.
    QCOMPARE(moved.count(), 1);
    QCOMPARE(model->rowCount(), 2345);
    QVERIFY(!model->canFetchMore({}));
    // A record set read again before the last row was needed never counts it.
    ds.open();
    ds.moveLast();
    ds.open();
    // The count that moveLast() needed belongs to the earlier reading; opening again drops it and
    // goes back to the first row.
    QVERIFY(!ds.countKnown());
    QCOMPARE(ds.position(), 0);
}

void TestStore::dataSourceEditsThroughTheRecordSet()
{
    QTemporaryDir dir;
    createMissingFiles(dir.path(), {});
    const QString store = dir.filePath(kDesktopStoreFile);
    DataSource ds(QStringLiteral("DatReqBy"));
    ds.setDatabasePath(store);
    ds.setRecordSource(QStringLiteral("select * from Requester order by requester"));
    ds.open();
    // addNew() begins a row, setField() fills it and update() saves it. The names are added out of
    // order on purpose, Zoë before Adam.
    ds.addNew();
    ds.setField(QStringLiteral("requester"), QStringLiteral("Zoë"));
    ds.update();
    ds.addNew();
    ds.setField(QStringLiteral("requester"), QStringLiteral("Adam"));
    ds.update();
    // Reads the record set again in its stated order, so Adam comes first and is the current row.
    ds.requery();
    QCOMPARE(ds.recordCount(), 2);
    QCOMPARE(ds.field(QStringLiteral("requester")).toString(), QStringLiteral("Adam"));
    // Without addNew() before it, setField() changes the current row, and update() saves it in
    // place.
    ds.setField(QStringLiteral("requester"), QStringLiteral("Adam Smith"));
    ds.update();
    ds.moveLast();
    // The last row is Zoë; once it is deleted, the row that remains becomes current.
    ds.deleteCurrent();
    QCOMPARE(ds.recordCount(), 1);
    QCOMPARE(ds.field(QStringLiteral("requester")).toString(), QStringLiteral("Adam Smith"));
    ds.addNew();
    ds.cancelUpdate(); // an added row never saved goes away
    QCOMPARE(ds.recordCount(), 1);
}

void TestStore::scanningOpenReadsTheRowsOnceInTheirOrder_data()
{
    tv::test::addBackendRows("scan, pages and edits");
}

void TestStore::scanningOpenReadsTheRowsOnceInTheirOrder()
{
    QFETCH(QString, backend);
    TV_REQUIRE_BACKEND(backend);
    QTemporaryDir dir;
    createMissingFiles(dir.path(), {});
    // From here on, the same steps run against whichever store the data row's backend gives.
    const QString store = tv::test::storeOf(backend, dir.filePath(kDesktopStoreFile));
    // Four calls a day: rows with the same date are ties of the order.
    addCalls(store, 123);
    // Shared by the scanning select and the record source. Both must choose the same rows in the
    // same order, since the keys visited by one are used to check the pages of the other.
    const QString where = QStringLiteral(" from events where UserID <> ? order by DateComplete");
    const QVariantList values{QStringLiteral("u7")};
    DataSource ds(QStringLiteral("Events"));
    ds.setDatabasePath(store);
    ds.setRecordSource(QStringLiteral("select *") + where, values);
    QVector<QVariantList> visited;
    // The scanning select takes no values of its own: its placeholder is filled from the record
    // source's. The function given is called with each row's chosen columns.
    ds.openScanning(QStringLiteral("select UniqueID, DateComplete") + where,
                    [&visited](const QVariantList& row) { visited << row; });
    // 123 calls less the one of u7.
    QCOMPARE(visited.size(), 122);
    // The scan has passed every row, so the count is known without moving to the last one.
    QVERIFY(ds.countKnown());
    QCOMPARE(ds.recordCount(), 122);
    QCOMPARE(ds.position(), 0);

    // Every page, the last included, holds the rows in the order visited,
    // with the values a plain read of the record source gives them.
    const int id = ds.fieldIndex(QStringLiteral("UniqueID"));
    DataSource plain(QStringLiteral("plain"));
    plain.setDatabasePath(store);
    // UniqueID is added to the order, so that rows of the same date come in a fixed order in this
    // second source.
    plain.setRecordSource(QStringLiteral("select *") + where + QStringLiteral(", UniqueID"),
                          values);
    plain.open();
    // Kept by key, because the two sources may order rows of the same date differently; a row is
    // compared with its own call and not with its position.
    QHash<qint64, QVector<QVariant>> stored;
    for (int row = 0; row < plain.recordCount(); ++row) {
        QVector<QVariant> fields;
        for (int c = 0; c < plain.fieldNames().size(); ++c)
            fields << plain.value(row, c);
        stored.insert(plain.value(row, id).toLongLong(), fields);
    }
    QCOMPARE(ds.fieldNames(), plain.fieldNames());
    QStringList dates;
    for (int row = 0; row < visited.size(); ++row) {
        const qint64 key = visited.at(row).at(0).toLongLong();
        QCOMPARE(ds.value(row, id).toLongLong(), key);
        for (int c = 0; c < ds.fieldNames().size(); ++c)
            QCOMPARE(ds.value(row, c).toString(), stored.value(key).value(c).toString());
        dates << visited.at(row).at(1).toString();
    }
    // Dates are stored as year, month and day with leading zeros, so their order as text is their
    // order in time.
    QVERIFY(std::is_sorted(dates.begin(), dates.end()));
    // columnValues() returns one column for the whole record set, past any single page, in the
    // order the scan visited.
    const QVector<QVariant> ids = ds.columnValues(id);
    QCOMPARE(ids.size(), visited.size());
    for (int row = 0; row < ids.size(); ++row)
        QCOMPARE(ids.at(row).toLongLong(), visited.at(row).at(0).toLongLong());

    // A row edited through it is written to its own call.
    ds.moveTo(100);
    // The row has neighbours of the same date, so the key read here is the only sure way to find
    // it again.
    const qint64 edited = ds.field(QStringLiteral("UniqueID")).toLongLong();
    ds.setField(QStringLiteral("Notes"), QStringLiteral("edited"));
    ds.update();
    plain.setRecordSource(QStringLiteral("select * from events where UniqueID = ?"), {edited});
    plain.open();
    QCOMPARE(plain.field(QStringLiteral("Notes")).toString(), QStringLiteral("edited"));

    // No rows: nothing visited, the columns known.
    ds.setRecordSource(QStringLiteral("select * from events where UserID = ?"),
                       {QStringLiteral("nobody")});
    visited.clear();
    ds.openScanning(QStringLiteral("select UniqueID from events where UserID = ?"),
                    [&visited](const QVariantList& row) { visited << row; });
    QVERIFY(visited.isEmpty());
    QVERIFY(ds.isEmpty());
    // The scanning select names one column; the 13 come from the record source, even with no row
    // to read.
    QCOMPARE(ds.fieldNames().size(), 13);
    ds.close();
    plain.close();
}

void TestStore::unicodeEqualityIgnoresCase()
{
    QTemporaryDir dir;
    createMissingFiles(dir.path(), {});
    const QString store = dir.filePath(kDesktopStoreFile);
    runStoreCommand(store, QStringLiteral("insert into events (UserID) values (?)"),
                    {QStringLiteral("Müller")});
    runStoreCommand(store, QStringLiteral("insert into events (UserID) values (?)"),
                    {QStringLiteral("Σοφία")});
    DataSource ds(QStringLiteral("Events"));
    ds.setDatabasePath(store);
    // Typed in capitals, the names differ from the stored ones only in letter case, but beyond
    // ASCII, where SQLite's own NOCASE would not match them. The accents are the same on both
    // sides.
    for (const QString& typed : {QStringLiteral("MÜLLER"), QStringLiteral("ΣΟΦΊΑ")}) {
        ds.setRecordSource(QStringLiteral("select * from events where UserID = ? collate TVNOCASE"),
                           {typed});
        ds.open();
        QCOMPARE(ds.recordCount(), 1);
    }
}

// The order of TVNOCASE, which statements compare and sort with: these
// pairs pin it.
void TestStore::textOrderIsFixed_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("order"); // sign of compare(a, b)
    // Plain byte order would put the capital Z before the small a; here the letters count first.
    QTest::newRow("small letters before capitals of later letters") << "apple"
                                                                    << "Zebra" << -1;
    QTest::newRow("alice before Zed") << "alice"
                                      << "Zed" << -1;
    QTest::newRow("letter case ignored") << "ANN"
                                         << "ann" << 0;
    QTest::newRow("case beyond ASCII ignored") << "MÜLLER"
                                               << "müller" << 0;
    // The last sigma of the small spelling has a form of its own, ς, and still has to equal the
    // capital Σ.
    QTest::newRow("Greek case ignored") << "ΣΊΣΥΦΟΣ"
                                        << "σίσυφος" << 0;
    QTest::newRow("an accent sorts beside its letter") << "ÅSA"
                                                       << "Bob" << -1;
    // With the same letters underneath, the accent decides, and the plain form goes first.
    QTest::newRow("the plain letter first") << "asa"
                                            << "Åsa" << -1;
    // The letters of the whole name are compared before any accent: asa comes before asb, so Åsa
    // does as well.
    QTest::newRow("after the letter, before the next") << "Åsa"
                                                       << "asb" << -1;
    QTest::newRow("a prefix first") << "Ann"
                                    << "Anna" << -1;
    QTest::newRow("empty first") << ""
                                 << "a" << -1;
    // Names beyond ASCII decided by their leading ASCII letters, and equal
    // bytes, take the short ways; the order is the same.
    QTest::newRow("ASCII letters decide before an accent") << "Inés"
                                                           << "hiro" << 1;
    QTest::newRow("letter case of leading letters ignored") << "müller"
                                                            << "MÜLLER" << 0;
    QTest::newRow("leading letters alike, the accent decides") << "Ines"
                                                               << "Inés" << -1;
    QTest::newRow("same name beyond ASCII") << "Inés"
                                            << "Inés" << 0;
}

void TestStore::textOrderIsFixed()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, order);
    QTemporaryDir dir;
    createMissingFiles(dir.path(), {});
    ScopedConnection conn(dir.filePath(kDesktopStoreFile), ScopedConnection::ReadOnly);
    // Lets SQLite compare two texts under the collation and give the sign: -1, 0 or 1. The pair is
    // bound twice, once for each comparison in the statement.
    const auto sign = [&](const QString& x, const QString& y) {
        QSqlQuery q = execBound(conn.db(),
                                QStringLiteral("select case when ? < ? collate TVNOCASE then -1 "
                                               "when ? = ? collate TVNOCASE then 0 else 1 end"),
                                {x, y, x, y});
        q.next();
        return q.value(0).toInt();
    };
    QCOMPARE(sign(a, b), order);
    // Turned round, the pair must give the opposite sign. A collation that broke this would leave
    // sorts and indexes without a fixed order.
    QCOMPARE(sign(b, a), -order);
}

// The store's index uses the program's own collation: a connection that does
// not go through ScopedConnection (Qt's driver opened by hand, the conversion
// library, a benchmark's raw SQLite) must still write calls.
void TestStore::everyConnectionWritesThroughTheCaseFoldedIndex()
{
    QTemporaryDir dir;
    createMissingFiles(dir.path(), {});
    const QString store = dir.filePath(kDesktopStoreFile);
    {
        // The inner block ends the life of `db` and `q` before removeDatabase(), which must not be
        // called while a connection or query still uses that name.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("by hand"));
        db.setDatabaseName(store);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY2(q.exec(QStringLiteral("insert into events (UserID) values ('Åsa')")),
                 qPrintable(q.lastError().text()));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("by hand"));
    // Opened for writing but without the flag that creates a file, so a wrong path fails here
    // instead of making an empty database.
    sqlite3* raw = nullptr;
    QCOMPARE(
        sqlite3_open_v2(QFile::encodeName(store).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr),
        SQLITE_OK);
    char* error = nullptr;
    const int rc =
        sqlite3_exec(raw, "insert into events (UserID) values ('asa')", nullptr, nullptr, &error);
    QVERIFY2(rc == SQLITE_OK, error);
    sqlite3_close(raw);
    ScopedConnection conn(store, ScopedConnection::ReadOnly);
    QSqlQuery check = execBound(conn.db(),
                                QStringLiteral("select count(*) from events where UserID = ? "
                                               "collate TVNOCASE"),
                                {QStringLiteral("ÅSA")});
    check.next();
    // ÅSA finds Åsa but not asa: the collation ignores letter case and keeps accents apart.
    QCOMPARE(check.value(0).toInt(), 1);
    // No file names a collation only this program knows: every SQLite
    // program can write, check and repair them.
    for (const QString& file :
         {kDesktopStoreFile, kOutgoingFile, kEventsTemplateFile, kDefaultsFile}) {
        ScopedConnection other(dir.filePath(file), ScopedConnection::ReadOnly);
        QSqlQuery q = execBound(other.db(),
                                QStringLiteral("select count(*) from sqlite_master "
                                               "where sql like '%TVNOCASE%'"),
                                {});
        q.next();
        QCOMPARE(q.value(0).toInt(), 0);
    }
}

// Stores of earlier versions named the program's own collation in their user
// index (and a person may have added one of their own): each such index, view
// or trigger is made again with SQLite's NOCASE, the rows kept, once.
void TestStore::earlierStoreIsBroughtUpToDate_data()
{
    // Statements run on a new store to make it look like an earlier one.
    QTest::addColumn<QStringList>("earlier");
    QTest::addColumn<int>("ownBefore");   // entries naming the program's collation
    QTest::addColumn<int>("nocaseAfter"); // entries naming SQLite's NOCASE after
    // The standard index is dropped and made again under the same name with the program's
    // collation: one such entry before, one with NOCASE after.
    QTest::newRow("the user index of earlier versions")
        << QStringList{QStringLiteral("drop index events_user_nocase"),
                       QStringLiteral("create index events_user_nocase on events (UserID collate "
                                      "TVNOCASE, DateComplete, TimeStart)")}
        << 1 << 1;
    // The standard index is left alone and names NOCASE already, so the three entries here turn
    // into four. One of them spells the collation in small letters, which the upgrade has to
    // recognise too.
    QTest::newRow("an index, a view and a trigger of a person's own")
        << QStringList{QStringLiteral(
                           "create index events_reqby on events (ReqBy collate tvnocase)"),
                       QStringLiteral("create view named as select * from events order by Task "
                                      "collate TVNOCASE"),
                       QStringLiteral("create trigger noted after insert on events when new.Task "
                                      "= 'x' collate TVNOCASE begin update events set Notes = "
                                      "'x' where UniqueID = new.UniqueID; end")}
        << 3 << 4;
}

void TestStore::earlierStoreIsBroughtUpToDate()
{
    QFETCH(QStringList, earlier);
    QFETCH(int, ownBefore);
    QFETCH(int, nocaseAfter);
    QTemporaryDir dir;
    createMissingFiles(dir.path(), {});
    const QString store = dir.filePath(kDesktopStoreFile);
    for (const QString& sql : earlier)
        runStoreCommand(store, sql);
    // Müller and MÜLLER differ only beyond ASCII, so SQLite's NOCASE keeps them apart. The task x
    // makes the trigger of the second data row fire.
    for (const QString& user :
         {QStringLiteral("Müller"), QStringLiteral("MÜLLER"), QStringLiteral("zoe")})
        runStoreCommand(store,
                        QStringLiteral("insert into events (UserID, Task, DateComplete) values "
                                       "(?, 'x', '2026-01-02')"),
                        {user});
    // Counts the schema entries that name the program's collation. It opens the file anew each
    // time, so it sees what is stored after the upgrade and holds no connection open while the
    // upgrade runs.
    const auto own = [&] {
        ScopedConnection c(store, ScopedConnection::ReadOnly);
        QSqlQuery q = execBound(c.db(),
                                QStringLiteral("select count(*) from sqlite_master where "
                                               "upper(sql) like '%TVNOCASE%'"),
                                {});
        q.next();
        return q.value(0).toInt();
    };
    QCOMPARE(own(), ownBefore);

    // True means that something was changed. The second call finds nothing left to do and must say
    // so.
    QVERIFY(upgradeFile(store));
    QCOMPARE(own(), 0);
    QVERIFY(!upgradeFile(store));
    ScopedConnection c(store, ScopedConnection::ReadOnly);
    // The space before NOCASE keeps TVNOCASE from matching, so only entries with SQLite's own
    // collation are counted.
    QSqlQuery q = execBound(c.db(),
                            QStringLiteral("select count(*) from sqlite_master where sql like "
                                           "'%collate NOCASE%'"),
                            {});
    q.next();
    QCOMPARE(q.value(0).toInt(), nocaseAfter);
    // SQLite answers with the single row ok when the tables and their indexes agree, so an index
    // remade in the wrong order would show here.
    q = execBound(c.db(), QStringLiteral("pragma integrity_check"), {});
    q.next();
    QCOMPARE(q.value(0).toString(), QStringLiteral("ok"));
    // Both spellings are still found after the upgrade, although the index itself no longer sees
    // them as the same name.
    const std::optional<QStringList> spellings = storedSpellings(c.db(), QStringLiteral("müller"));
    QVERIFY(spellings);
    QCOMPARE(spellings->size(), 2);
    q = execBound(c.db(), QStringLiteral("select count(*) from events"), {});
    q.next();
    QCOMPARE(q.value(0).toInt(), 3);
}

void TestStore::readsTypedValues_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QVariant>("expected");
    // An invalid QVariant stands for "nothing read"; the result in readsTypedValues() starts out
    // the same way.
    const QVariant none;
    QTest::newRow("program date form") << "en_US"
                                       << "12-15-2026"
                                       << "date" << QVariant(QDate(2026, 12, 15));
    QTest::newRow("iso date") << "de_DE"
                              << "2026-12-15"
                              << "date" << QVariant(QDate(2026, 12, 15));
    QTest::newRow("locale short date") << "de_DE"
                                       << "15.12.2026"
                                       << "date" << QVariant(QDate(2026, 12, 15));
    QTest::newRow("two-digit year") << "en_US"
                                    << "12/15/26"
                                    << "date" << QVariant(QDate(2026, 12, 15));
    QTest::newRow("not a date") << "en_US"
                                << "13-45-2026"
                                << "date" << none;
    QTest::newRow("empty is no date") << "en_US"
                                      << ""
                                      << "date" << none;
    QTest::newRow("clock time") << "en_US"
                                << "14:05:09"
                                << "time" << QVariant(QTime(14, 5, 9));
    QTest::newRow("grid time") << "en_US"
                               << "9:20"
                               << "time" << QVariant(QTime(9, 20));
    QTest::newRow("not a time") << "en_US"
                                << "25:00"
                                << "time" << none;
    // Midnight is a valid time and must not be confused with no time at all.
    QTest::newRow("midnight") << "en_GB"
                              << "0:00:00"
                              << "time" << QVariant(QTime(0, 0));
    QTest::newRow("24 o'clock is no time") << "de_DE"
                                           << "24:00"
                                           << "time" << none;
    QTest::newRow("sixty seconds is no time") << "en_US"
                                              << "10:00:60"
                                              << "time" << none;
    QTest::newRow("a fourth part is no time") << "en_US"
                                              << "10:00:00:00"
                                              << "time" << none;
    QTest::newRow("afternoon with a marker") << "en_US"
                                             << "2:05 PM"
                                             << "time" << QVariant(QTime(14, 5));
    QTest::newRow("blanks around a time") << "de_DE"
                                          << " 07:30 "
                                          << "time" << QVariant(QTime(7, 30));
    QTest::newRow("dotted time") << "en_GB"
                                 << "15.10"
                                 << "time" << QVariant(QTime(15, 10));
    QTest::newRow("dotted time with seconds") << "de_DE"
                                              << "9.05.30"
                                              << "time" << QVariant(QTime(9, 5, 30));
    QTest::newRow("dotted time in en_US") << "en_US"
                                          << "9.05"
                                          << "time" << QVariant(QTime(9, 5));
    // Dots or colons may part a time, but not both in one text.
    QTest::newRow("mixed separators are no time") << "en_US"
                                                  << "9.05:30"
                                                  << "time" << none;
    QTest::newRow("dotted hour over 23 is no time") << "de_DE"
                                                    << "25.10"
                                                    << "time" << none;
    QTest::newRow("german decimal comma") << "de_DE"
                                          << "37,5"
                                          << "number" << QVariant(37.5);
    // In German the point groups thousands, yet 37.5 has to be read as 37.5 and not as 375 or
    // refused.
    QTest::newRow("point still reads") << "de_DE"
                                       << "37.5"
                                       << "number" << QVariant(37.5);
    QTest::newRow("not a number") << "en_US"
                                  << "abc"
                                  << "number" << none;
    QTest::newRow("whole number") << "en_US"
                                  << "-1425"
                                  << "whole" << QVariant(qint64(-1425));
    QTest::newRow("empty is no number") << "en_US"
                                        << " "
                                        << "whole" << none;
}

// Picks the reader by the row's kind. Anything other than date, time or number goes to
// readWhole(), so a new row's kind must be spelled exactly. When the reader returns nothing, `got`
// stays invalid and matches a row that expects none.
void TestStore::readsTypedValues()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(QString, kind);
    QFETCH(QVariant, expected);
    const QLocale l(locale);
    QVariant got;
    if (kind == QLatin1String("date")) {
        if (auto v = readDate(text, l))
            got = *v;
    } else if (kind == QLatin1String("time")) {
        if (auto v = readTime(text, l))
            got = *v;
    } else if (kind == QLatin1String("number")) {
        if (auto v = readNumber(text, l))
            got = *v;
    } else if (auto v = readWhole(text, l)) {
        got = *v;
    }
    QCOMPARE(got, expected);
}

void TestStore::namesSortAsPeopleReadThem_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("expected");
    const QStringList accented{"anna", "Asa",    "Åsa",    "émile",  "Emma",
                               "lena", "Łukasz", "muller", "Müller", "Zoë"};
    // The C locale has no collation: Ł, which has no accent to drop, is
    // beyond the Latin letters there.
    QStringList plain = accented;
    // Takes Łukasz from place 6 to the end, after Zoë, and leaves the other nine in their order.
    plain.move(6, 9);
    QTest::newRow("C") << QStringLiteral("C") << plain;
    for (const char* locale : {"en_US", "en_GB", "de_DE"})
        QTest::newRow(locale) << QString::fromLatin1(locale) << accented;
}

// The locale's order of the statements' TVLOCALE, letter case ignored and
// accents beside their letters, alike for names met once and names met many
// times in one sort (a list of thousands, sorted by the keys kept per name).
void TestStore::namesSortAsPeopleReadThem()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, expected);
    // TVLOCALE sorts by the default locale, so that is set before the connection is opened.
    QLocale::setDefault(QLocale(locale));
    QStringList stored;
    // Stores 3000 rows, each name 300 times. 7 and 10 have no common factor, so each pass takes
    // every name once, in a mixed order that starts at another place: pass 0 begins with émile (9
    // * 7 = 63, place 3), then Łukasz (56, place 6).
    for (int copy = 0; copy < 300; ++copy)
        for (int i = expected.size() - 1; i >= 0; --i)
            stored << expected.at((i * 7 + copy) % expected.size());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("names.db"));
    {
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        // One transaction around all the inserts saves SQLite from writing each of them to disk
        // separately.
        QCOMPARE(sqlite3_exec(db, "create table t (n text); begin", nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "insert into t values (?)", -1, &insert, nullptr);
        for (const QString& name : stored) {
            const QByteArray utf8 = name.toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, because `utf8` is gone at the end of
            // each turn.
            sqlite3_bind_text(insert, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            QCOMPARE(sqlite3_step(insert), SQLITE_DONE);
            sqlite3_reset(insert);
        }
        // The statement has to be finalized before the close, which SQLite refuses while one is
        // still open.
        sqlite3_finalize(insert);
        QCOMPARE(sqlite3_exec(db, "commit", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    QStringList sorted;
    {
        ScopedConnection c(path, ScopedConnection::ReadOnly);
        QSqlQuery q(c.db());
        QVERIFY(q.exec(QStringLiteral("select n from t order by n collate TVLOCALE")));
        // Keeps one of each run of equal names. If equal names were not all together, one would
        // turn up again and the list would be longer than expected.
        while (q.next())
            if (sorted.isEmpty() || sorted.last() != q.value(0).toString())
                sorted << q.value(0).toString();
    }
    // Reset before the comparison, since a failed one returns and would leave the locale to the
    // cases that follow.
    QLocale::setDefault(QLocale::c());
    QCOMPARE(sorted, expected);
}

void TestStore::readsDatesByTheLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("expected"); // null: no date, a "Data error"
    const QDate april3(2026, 4, 3);
    const QDate none;
    struct Row {
        const char* name;
        const char* locale;
        const char* text;
        QDate expected;
    };
    // The same text can mean two days: 04-03-2026 is 3 April in en_US, where the month leads,
    // while in en_GB that day is written 03-04-2026. Text that fits only the other order, such as
    // 13/4/2026 in en_US, is refused and not turned round.
    const Row rows[] = {
        {"month first: one-digit month and day", "en_US", "4/3/2026", april3},
        {"month first: the program's own form", "en_US", "04-03-2026", april3},
        {"month first: two-digit year", "en_US", "4/3/26", april3},
        {"month first: a thirteenth month is no date", "en_US", "13/4/2026", none},
        {"day first: one-digit day and month", "en_GB", "3/4/2026", april3},
        {"day first: the day comes first in hyphens too", "en_GB", "03-04-2026", april3},
        {"day first: thirteenth day", "en_GB", "13/4/2026", QDate(2026, 4, 13)},
        {"day first: month-first text is no date", "en_GB", "04-13-2026", none},
        {"day first: two-digit year", "en_GB", "3/4/26", april3},
        {"day first with dots", "de_DE", "3.4.2026", april3},
        {"day first with dots, two-digit year", "de_DE", "03.04.26", april3},
        {"day first with a trailing dot", "de_DE", "3.4.2026.", april3},
        {"day first in hyphens", "nl_NL", "3-4-2026", april3},
        {"day first, the program's own form", "nl_NL", "03-04-2026", april3},
        {"day first in slashes", "fr_FR", "3/4/2026", april3},
        {"a three-digit year is no date", "fr_FR", "3/4/202", none},
        {"iso always reads (en_US)", "en_US", "2026-04-03", april3},
        {"iso always reads (en_GB)", "en_GB", "2026-04-03", april3},
        {"iso always reads (de_DE)", "de_DE", "2026-4-3", april3},
        {"year first", "ja_JP", "2026/4/3", april3},
        {"month name in the C locale", "C", "3 Apr 2026", april3},
        {"the locale's long form", "de_DE", "Freitag, 3. April 2026", april3},
        {"words are no date", "en_GB", "tomorrow", none},
        {"a 31st of April is no date", "en_GB", "31/4/2026", none},
        {"two groups are no date", "en_US", "4/3", none},
        {"empty is no date", "en_GB", "", none},
    };
    // Qt Test converts the plain character pointers to QString for the two text columns.
    for (const Row& r : rows)
        QTest::newRow(r.name) << r.locale << r.text << r.expected;
}

void TestStore::readsDatesByTheLocale()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(QDate, expected);
    const auto got = readDate(text, QLocale(locale));
    // A text that is no date becomes a null QDate, the value the rows use for it.
    QCOMPARE(got.value_or(QDate()), expected);
}

void TestStore::programDatesReadBackAsTheSameDay_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("program"); // today's date in a date box
    // The parts follow the locale's order, month, day or year first, but the separator is a hyphen
    // and the digits are 0 to 9 everywhere, in ar_EG too. All rows stand for 3 April 2026.
    for (const auto& [locale, program] :
         {std::pair{"C", "04-03-2026"}, std::pair{"en_US", "04-03-2026"},
          std::pair{"en_GB", "03-04-2026"}, std::pair{"de_DE", "03-04-2026"},
          std::pair{"nl_NL", "03-04-2026"}, std::pair{"fr_FR", "03-04-2026"},
          std::pair{"ja_JP", "2026-04-03"}, std::pair{"sv_SE", "2026-04-03"},
          std::pair{"hu_HU", "2026-04-03"}, std::pair{"ko_KR", "2026-04-03"},
          std::pair{"bg_BG", "03-04-2026"}, std::pair{"ar_EG", "03-04-2026"}})
        QTest::newRow(locale) << locale << program;
}

void TestStore::programDatesReadBackAsTheSameDay()
{
    QFETCH(QString, locale);
    QFETCH(QString, program);
    const QLocale l(locale);
    // Every day of a year, so day and month can never be taken for each other.
    for (QDate d(2026, 1, 1); d.year() == 2026; d = d.addDays(1)) {
        // Two ways of writing a date are read back with the same locale. A swap of day and month
        // would show: 03-04-2026 read with the month first is 4 March, not 3 April.
        QCOMPARE(readDate(programDate(d, l), l).value_or(QDate()), d);
        QCOMPARE(readDate(shownDate(d, l), l).value_or(QDate()), d);
    }
    // Reading back alone would pass for any consistent form, so the written form itself is pinned
    // for one day.
    QCOMPARE(programDate(QDate(2026, 4, 3), l), program);
}

// Supplies a main() with a QCoreApplication, enough for the SQL drivers and signal spies used
// here.
QTEST_GUILESS_MAIN(TestStore)
#include "tst_store.moc"
