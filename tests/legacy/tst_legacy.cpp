// Files of the earlier program converted into the store: values mapped as
// the earlier program stored them, every row as truth.json lists it, the
// original kept byte for byte, refusals that change nothing.
#include "legacy/jetfile.h"
#include "legacy/mapping.h"
#include "tests/cli/clirunner.h"
#include "tests/legacy/legacyfixture.h"

#include <QJsonArray>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTest>

using namespace legacy_fixture;
using tv::legacy::ColumnType;
using tv::legacy::StoreKind;

namespace
{

// Numbers compare by value: the store's 60 is truth's 60.0.
bool sameValue(const QJsonValue& a, const QJsonValue& b)
{
    // isDouble is true for whole numbers too, so both spellings of a number take this branch. Text
    // "60" against the number 60 falls through and counts as different.
    if (a.isDouble() && b.isDouble())
        return a.toDouble() == b.toDouble();
    // Null equals only null here, so a value missing in the store never passes for 0 or an empty
    // text.
    return a == b;
}

// Turns a column value into what truth.json would hold: null, text or number. Whole numbers become
// doubles as well, which is why sameValue compares by value.
QJsonValue jsonOf(const QVariant& v)
{
    // Tested before the type, because a null QVariant can still carry a type, and converting it
    // would turn a missing value into an empty text or 0.
    if (v.isNull())
        return QJsonValue::Null;
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    return v.toDouble();
}

// The rows of a table of a store file in the order they were written.
QList<QJsonObject> storeRows(const QString& file, const QString& table)
{
    QList<QJsonObject> rows;
    // The address of this call's own list gives the connection a name that no other running call
    // has, and leaves the default connection alone.
    const QString name = QStringLiteral("legacy-%1").arg(quintptr(&rows));
    {
        // The inner block ends the life of db and q before removeDatabase runs. Qt requires that
        // no connection object or query is still using the name by then.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        // Read only, so the check cannot alter the store or create a file that is not there. A
        // file that does not open gives an empty list, which compareRows reports as a wrong row
        // count.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            // A table name cannot be bound as a parameter, so it is put into the text; the names
            // come from the tests and truth.json. A failed query leaves next() false and gives no
            // rows.
            q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table));
            while (q.next()) {
                QJsonObject row;
                for (int i = 0; i < q.record().count(); ++i)
                    row.insert(q.record().fieldName(i), jsonOf(q.value(i)));
                rows.append(row);
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

// Every column truth names of every row, in order; "" when equal, else the
// first difference.
QString compareRows(const QJsonArray& expected, const QList<QJsonObject>& got,
                    const QStringList& columns)
{
    // The counts must agree first, as the loop below uses the same index for both lists.
    if (expected.size() != got.size())
        return QStringLiteral("%1 rows, %2 expected").arg(got.size()).arg(expected.size());
    for (int r = 0; r < expected.size(); ++r) {
        for (int c = 0; c < columns.size(); ++c) {
            // A truth row is either an array, read by position, or an object, read by name. For
            // arrays the order of `columns` must therefore be the order in which truth.json wrote
            // the values.
            const QJsonValue want = expected[r].isArray() ? expected[r].toArray()[c]
                                                          : expected[r].toObject()[columns[c]];
            const QJsonValue have = got[r].value(columns[c]);
            // The three texts go into one arg call, so a "%2" inside a value is not taken for a
            // place to fill. The values are wrapped in an array because a JSON document holds only
            // an array or an object, and long ones are cut at 80 characters.
            if (!sameValue(want, have))
                return QStringLiteral("row %1 column %2: %3, %4 expected")
                    .arg(r + 1)
                    .arg(columns[c],
                         QString::fromUtf8(
                             QJsonDocument(QJsonArray{have}).toJson(QJsonDocument::Compact))
                             .left(80),
                         QString::fromUtf8(
                             QJsonDocument(QJsonArray{want}).toJson(QJsonDocument::Compact))
                             .left(80));
        }
    }
    return {};
}

// The names compareRows looks up for an events table: twelve, or thirteen with UniqueID in front
// when the table is keyed. A column left out here is not compared at all.
QStringList eventColumns(bool keyed)
{
    QStringList c{"UserID", "Task",       "DateComplete", "TimeStart", "TimeStop", "TotalMinutes",
                  "Notes",  "UserField1", "UserField2",   "ReqBy",     "Hourly",   "Charge"};
    if (keyed)
        c.prepend(QStringLiteral("UniqueID"));
    return c;
}

// The folder's files and their digests, to tell that nothing changed.
QMap<QString, QByteArray> folderState(const QString& folder)
{
    QMap<QString, QByteArray> state;
    const QDir dir(folder);
    // Hidden files are included, so a leftover temporary file shows up too. A file added, removed,
    // renamed or altered makes two states differ; subfolders and permissions are not looked at.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
        state.insert(name, sha256(readFile(dir.filePath(name))));
    return state;
}

} // namespace

// Qt Test calls a slot ending in _data first and then runs the slot of the same name once for each
// row it made. The tests that run the program lay fresh fixtures into the folder of their own
// CliRunner, so no test depends on the files another one converted.
class TestLegacy : public QObject
{
    Q_OBJECT

private slots:
    void storeValue_data();
    void storeValue();
    void realFilesReadAsJet4WithoutPassword_data();
    void realFilesReadAsJet4WithoutPassword();

    void conversionEqualsTruth_data();
    void conversionEqualsTruth();
    void originalKeptOnce_data();
    void originalKeptOnce();
    void refused_data();
    void refused();
    void keysOfDeletedLastCallsNotGivenAgain();
    void aLaterJetFileKeepsItsOwnOriginal();
    void reportAndSummaryAgreeOverMidnight();
};

void TestLegacy::storeValue_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("source");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");
    // The enums travel through the test table as int and are cast back in storeValue(). The value
    // and the result are QVariant, so numbers, texts and missing values fit the same two columns.
    const auto row = [](const char* rule, StoreKind k, ColumnType s, const QVariant& v,
                        const QVariant& e) { QTest::newRow(rule) << int(k) << int(s) << v << e; };
    // Jet counts days from 1899-12-30. Day 36526 is 2000-01-01, and 1159 days later, day 37685, is
    // 2003-03-05.
    row("a date at midnight is its day", StoreKind::Date, ColumnType::DateTime, 37685.0,
        QStringLiteral("2003-03-05"));
    row("day 0 is 1899-12-30", StoreKind::Date, ColumnType::DateTime, 0.0,
        QStringLiteral("1899-12-30"));
    // The .75 is 18:00 of the same day; rounding to the nearest whole number would give
    // 2003-03-06.
    row("a date with a time part is still its day", StoreKind::Date, ColumnType::DateTime, 37685.75,
        QStringLiteral("2003-03-05"));
    // Before day 0 only the whole part is negative and the fraction still runs forward: -1.25 is
    // 06:00 on day -1. Rounding down would give day -2, 1899-12-28.
    row("a day before 1899-12-30 counts backwards", StoreKind::Date, ColumnType::DateTime, -1.25,
        QStringLiteral("1899-12-29"));
    row("a time on 1899-12-30 keeps its seconds", StoreKind::Time, ColumnType::DateTime,
        (16 * 3600 + 7 * 60 + 58) / 86400.0, QStringLiteral("16:07:58"));
    // 1e-9 of a day is about 86 microseconds, the kind of error a double brings. Cutting off the
    // fraction would give 08:30:14.
    row("a time a hair under the second rounds to it", StoreKind::Time, ColumnType::DateTime,
        (8 * 3600 + 30 * 60 + 15) / 86400.0 - 1e-9, QStringLiteral("08:30:15"));
    // Rounding gives 86400 seconds, which has to wrap to 0, since 24:00:00 is not a time of day.
    row("a time a hair under midnight is midnight", StoreKind::Time, ColumnType::DateTime,
        1.0 - 1e-9, QStringLiteral("00:00:00"));
    row("a time of a later day keeps its time of day", StoreKind::Time, ColumnType::DateTime,
        37685.5, QStringLiteral("12:00:00"));
    // Currency is a whole number of ten-thousandths: 455000 is 45.50, so 4550 cents.
    row("Currency to cents", StoreKind::Money, ColumnType::Currency, qlonglong(455000),
        qlonglong(4550));
    // -2875050 is -287.5050, or -28750.5 cents. Cutting off the fraction, or rounding halves
    // upwards, would give -28750.
    row("Currency half a cent rounds away from zero", StoreKind::Money, ColumnType::Currency,
        qlonglong(-2875050), qlonglong(-28751));
    row("Double to cents", StoreKind::Money, ColumnType::Floating, 28.82, qlonglong(2882));
    // 72.24999999 times 100 is 7224.999999, so cutting off the fraction would lose a cent.
    row("Double just under a cent rounds to it", StoreKind::Money, ColumnType::Floating,
        72.24999999, qlonglong(7225));
    // The column type decides the scale, not the size of the number: 60 in a whole number column
    // is 60.00, while in a Currency column it would be 0.006.
    row("whole number money is whole units", StoreKind::Money, ColumnType::Integer, qlonglong(60),
        qlonglong(6000));
    // A call from 23:55 to 00:10 gives 10 - 1435 = -1425 when stop minus start ignores the change
    // of day. The 1440 minutes of a day are not added back.
    row("negative minutes kept as stored", StoreKind::Whole, ColumnType::Integer, qlonglong(-1425),
        qlonglong(-1425));
    row("minutes kept as Double are rounded", StoreKind::Whole, ColumnType::Floating, 14.6,
        qlonglong(15));
    // Missing must not become 0 cents, which would read as a charge of nothing.
    row("a missing value stays missing", StoreKind::Money, ColumnType::Currency, QVariant(),
        QVariant());
    row("an empty text stays empty", StoreKind::Text, ColumnType::Text, QStringLiteral(""),
        QStringLiteral(""));
    row("CR LF inside a text kept", StoreKind::Text, ColumnType::Text, QStringLiteral("one\r\ntwo"),
        QStringLiteral("one\r\ntwo"));
    // The type of the source column wins over the kind asked for. "03-05-2003" may be March or
    // May, so the text is passed on unparsed.
    row("a date kept as text keeps its text", StoreKind::Date, ColumnType::Text,
        QStringLiteral("03-05-2003"), QStringLiteral("03-05-2003"));
}

void TestLegacy::storeValue()
{
    QFETCH(int, kind);
    QFETCH(int, source);
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);
    const QVariant got = tv::legacy::storeValue(StoreKind(kind), ColumnType(source), value);
    QCOMPARE(got.isNull(), expected.isNull());
    // QVariant equality compares numbers across numeric types, so this checks the value and not
    // which integer type carries it.
    QCOMPARE(got, expected);
}

void TestLegacy::realFilesReadAsJet4WithoutPassword_data()
{
    QTest::addColumn<QString>("fixture");
    for (const char* store : {"store-2000", "store-2003-double"})
        for (const QString& name : desktopFiles())
            QTest::newRow(qPrintable(QStringLiteral("%1/%2").arg(store, name)))
                << QStringLiteral("%1/%2.xz").arg(store, name);
    QTest::newRow("a file made by Microsoft Access") << "other-access-tables.mdb.xz";
}

void TestLegacy::realFilesReadAsJet4WithoutPassword()
{
    // Files of two independent writers: their masked password places read
    // as no password, so the unmasking is theirs.
    QFETCH(QString, fixture);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("file.mdb"));
    QVERIFY(writeFile(file, fixtureBytes(fixture)));
    QCOMPARE(int(tv::legacy::fileKind(file)), int(tv::legacy::FileKind::Jet4));
    QVERIFY(!tv::legacy::hasDatabasePassword(file));
    QByteArray withPassword = readFile(file);
    // The header keeps the password under a mask, and the check above found that place unmasking
    // to nothing. Flipping the bits of 'x' in its first byte therefore unmasks to a password of
    // one character, without the test having to know the mask.
    withPassword[0x42] = char(withPassword[0x42] ^ 'x');
    QVERIFY(writeFile(file, withPassword));
    QVERIFY(tv::legacy::hasDatabasePassword(file));
}

void TestLegacy::conversionEqualsTruth_data()
{
    QTest::addColumn<QString>("store");
    QTest::addColumn<QString>("locale");
    // The values are the file's, whatever the language of the machine.
    for (const char* locale : {"en_US.UTF-8", "en_GB.UTF-8", "de_DE.UTF-8"}) {
        // German writes 28.82 with a comma, and British dates put the day first where American
        // ones put the month, so a conversion that went through localised text would fail in one
        // of these rows.
        QTest::addRow("Access 2000, Currency, deleted rows, %s", locale)
            << QStringLiteral("store-2000") << QString::fromLatin1(locale);
        QTest::addRow("Access 2002-2003, Double, %s", locale)
            << QStringLiteral("store-2003-double") << QString::fromLatin1(locale);
    }
}

void TestLegacy::conversionEqualsTruth()
{
    QFETCH(QString, store);
    QFETCH(QString, locale);
    CliRunner cli;
    cli.locale = locale;
    QVERIFY(layOut(store, cli.dir.path()));
    const QJsonObject truth = legacy_fixture::truth(store);
    // A fixture that cannot be unpacked parses to an empty object, and the loop over the tables
    // would then have nothing to compare.
    QVERIFY(!truth.isEmpty());

    // Every call of the desktop store as the command line lists it.
    const CliRunner::Result listed = cli.run({"list", "--all-dates", "--format", "json"});
    // This first run converts the four files, so it has to come before storeRows opens them as
    // SQLite.
    QVERIFY2(listed.code == 0, listed.err.constData());
    const QJsonArray calls = QJsonDocument::fromJson(listed.out).array();
    // QMap runs in ascending key order, so values() gives the calls by UniqueID whatever order the
    // command printed them in.
    QMap<qint64, QJsonObject> byKey;
    for (const QJsonValue& c : calls)
        byKey.insert(c.toObject().value("UniqueID").toInteger(), c.toObject());
    QList<QJsonObject> inKeyOrder = byKey.values();
    const QJsonArray events = truth["PCDizudavar.mdb"].toObject()["events"].toArray();
    // Counts the printed calls, not the map. A key printed twice would collapse to one entry in
    // byKey, and compareRows would then report the row count.
    QCOMPARE(calls.size(), events.size());
    const QString listDiff = compareRows(events, inKeyOrder, eventColumns(true));
    QVERIFY2(listDiff.isEmpty(), qPrintable(listDiff));

    // The other tables of the four files, straight from the store files.
    const QDir dir(cli.dir.path());
    for (const QString& file : truth.keys()) {
        const QJsonObject tables = truth[file].toObject();
        for (const QString& table : tables.keys()) {
            QStringList columns;
            // Only the events of PCDizudavar.mdb are compared with their UniqueID. A table name
            // that none of these branches knows is compared with the columns of UserID.
            if (table == QLatin1String("events"))
                columns = eventColumns(file == QLatin1String("PCDizudavar.mdb"));
            else if (table == QLatin1String("TaskID"))
                columns = QStringList{"task", "defaulthourly"};
            else if (table == QLatin1String("Requester"))
                columns = QStringList{"requester"};
            else if (table == QLatin1String("QuickNotes"))
                columns = QStringList{"quicknote"};
            else
                columns = QStringList{"UserID", "UserField1Desc", "UserField2Desc"};
            const QString diff =
                compareRows(tables[table].toArray(), storeRows(dir.filePath(file), table), columns);
            QVERIFY2(diff.isEmpty(), qPrintable(file + QLatin1Char(' ') + table + ": " + diff));
        }
    }
    // The profile is the first row, as the earlier program read it.
    const CliRunner::Result added =
        cli.run({"add", "--task", "Backup", "--minutes", "5", "--rate", "37.5"});
    // The call is added only after the comparison above, because it puts a row into events that
    // truth.json does not list.
    QVERIFY2(added.code == 0, added.err.constData());
    const QList<QJsonObject> after = storeRows(dir.filePath("PCDizudavar.mdb"), "events");
    // The command names no user, so the new call has to take its UserID from the first column of
    // the first UserID row. The new call is the last row, as storeRows orders by rowid.
    QCOMPARE(after.last().value("UserID").toString(),
             truth["PCDizudavar.mdb"].toObject()["UserID"].toArray()[0].toArray()[0].toString());
    // A new call takes a key after every kept one.
    QVERIFY(after.last().value("UniqueID").toDouble() >
            events.last().toObject().value("UniqueID").toDouble());
}

void TestLegacy::originalKeptOnce_data()
{
    QTest::addColumn<QString>("store");
    QTest::newRow("Access 2000, Currency, deleted rows") << QStringLiteral("store-2000");
    QTest::newRow("Access 2002-2003, Double") << QStringLiteral("store-2003-double");
}

void TestLegacy::originalKeptOnce()
{
    QFETCH(QString, store);
    CliRunner cli;
    QVERIFY(layOut(store, cli.dir.path()));
    const QDir dir(cli.dir.path());
    // The digests are taken before the first run, since conversion puts a store in place of each
    // file.
    QMap<QString, QByteArray> original;
    for (const QString& name : desktopFiles())
        original.insert(name, sha256(readFile(dir.filePath(name))));
    // Owner-only rights differ from what a new file gets under a usual umask, so the comparison at
    // the end can tell rights carried over from default ones.
    QVERIFY(
        QFile::setPermissions(dir.filePath("dizudavar.mdb"), QFile::ReadOwner | QFile::WriteOwner));

    const CliRunner::Result first = cli.run({"list"});
    QVERIFY2(first.code == 0, first.err.constData());
    for (const QString& name : desktopFiles()) {
        QVERIFY2(first.err.contains(QDir::toNativeSeparators(dir.filePath(name)).toUtf8()),
                 first.err.constData());
        // The marker goes before the suffix, whose case is kept: CEEVENTS.MDB becomes
        // CEEVENTS.jet-original.MDB.
        QVERIFY2(first.err.contains(QFileInfo(name).completeBaseName().toUtf8() + ".jet-original." +
                                    QFileInfo(name).suffix().toUtf8()),
                 first.err.constData());
    }
    // The second open finds the stores: nothing said, nothing kept again.
    const CliRunner::Result second = cli.run({"list"});
    QVERIFY2(second.code == 0, second.err.constData());
    QCOMPARE(second.err, QByteArray());

    for (const QString& name : desktopFiles()) {
        // The pattern ends in a wildcard so that a second copy, numbered -2, would be found too.
        // It has to match from the start of the name, so dizudavar does not pick up the original
        // of PCDizudavar.
        const QFileInfo info(name);
        const QStringList kept = dir.entryList(
            {info.completeBaseName() + QStringLiteral(".jet-original*")}, QDir::Files);
        QCOMPARE(kept, QStringList{info.completeBaseName() + ".jet-original." + info.suffix()});
        QCOMPARE(sha256(readFile(dir.filePath(kept.first()))), original.value(name));
        // integrityCheck returns a message instead of "ok" when the sqlite3 shell is not
        // installed, so the test fails then and is not skipped.
        QCOMPARE(integrityCheck(dir.filePath(name)), QStringLiteral("ok"));
    }
    // No build file is left beside them.
    QCOMPARE(dir.entryList(QDir::Files).size(), 8);
    // A store is as private as the file it replaced.
    QCOMPARE(QFileInfo(dir.filePath("dizudavar.mdb")).permissions(),
             QFileInfo(dir.filePath("dizudavar.jet-original.mdb")).permissions());
}

void TestLegacy::refused_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("said");
    QTest::newRow("a file cut short") << "truncated"
                                      << "is damaged";
    QTest::newRow("pages overwritten") << "overwritten"
                                       << "is damaged";
    QTest::newRow("a database password") << "password"
                                         << "database password";
    // The file is a readable Jet database with other tables in it, and the message has to list all
    // five missing names in this order.
    QTest::newRow("tables missing, named")
        << "other tables"
        << "without the tables Tickvale needs: events, TaskID, Requester, "
           "QuickNotes, UserID";
    QTest::newRow("an Access 2007 file named .mdb") << "accdb"
                                                    << "(.accdb)";
    QTest::newRow("the damaged file kept in the tests") << "kept damaged"
                                                        << "is damaged";
}

void TestLegacy::refused()
{
    QFETCH(QString, damage);
    QFETCH(QString, said);
    CliRunner cli;
    QVERIFY(layOut(QStringLiteral("store-2000"), cli.dir.path()));
    const QDir dir(cli.dir.path());
    QString target = dir.filePath(QStringLiteral("PCDizudavar.mdb"));
    QByteArray bytes = readFile(target);
    if (damage == QLatin1String("truncated")) {
        // The beginning with the header stays, so the file still looks like a Jet file and the
        // damage shows only further in.
        bytes.truncate(bytes.size() / 3);
    } else if (damage == QLatin1String("overwritten")) {
        // Pages past the catalogue, where the calls lie.
        for (qsizetype i = 40 * 4096; i < 120 * 4096 && i < bytes.size(); ++i)
            bytes[i] = char(0x5a ^ (i & 0xff));
    } else if (damage == QLatin1String("password")) {
        // The password's characters over its masked place in the header.
        const QString password = QStringLiteral("s3cret");
        // The password is stored as UTF-16, two bytes a character: 's' goes to 0x42, '3' to 0x44,
        // and so on up to 0x4c. The characters are ASCII, so the high bytes need no change, and
        // xor puts them over the mask as it stands.
        for (qsizetype i = 0; i < password.size(); ++i) {
            bytes[0x42 + 2 * i] = char(bytes[0x42 + 2 * i] ^ password[i].unicode());
        }
    } else if (damage == QLatin1String("other tables")) {
        bytes = fixtureBytes(QStringLiteral("other-access-tables.mdb.xz"));
    } else if (damage == QLatin1String("accdb")) {
        // One page is enough to tell the kind of file. The new signature has the same 15
        // characters as "Standard Jet DB", so the bytes after it, the version byte at 0x14 among
        // them, stay in place.
        bytes = bytes.left(4096);
        bytes.replace(4, 15, "Standard ACE DB");
        bytes[0x14] = 0x02;
    } else {
        // Here the damage is in another of the four files, so the message must name CEEVENTS.MDB
        // while PCDizudavar.mdb stays good. The fixture is stored without .xz, and fixtureBytes
        // reads it as it is.
        target = dir.filePath(QStringLiteral("CEEVENTS.MDB"));
        bytes = fixtureBytes(QStringLiteral("truncated-CEEVENTS.MDB"));
    }
    QVERIFY(!bytes.isEmpty());
    QVERIFY(writeFile(target, bytes));
    // Taken after the damage is written and before the program runs, so the only changes it can
    // show are the program's own.
    const QMap<QString, QByteArray> before = folderState(dir.path());

    const CliRunner::Result r = cli.run({"list"});
    QVERIFY(r.code != 0);
    const QString err = QString::fromUtf8(r.err);
    QVERIFY2(err.contains(QStringLiteral("\"%1\"").arg(QDir::toNativeSeparators(target))),
             qPrintable(err));
    QVERIFY2(err.contains(said), qPrintable(err));
    QVERIFY2(err.contains(QLatin1String("nothing was changed")), qPrintable(err));
    // Nothing of the folder changed, the other files included.
    QCOMPARE(folderState(dir.path()), before);
}

void TestLegacy::keysOfDeletedLastCallsNotGivenAgain()
{
    // The earlier program had given keys up to 2100 and the last calls were
    // deleted: its table definition (the one page of type 2 counting the
    // table's 1,946 rows) says so after the row count.
    CliRunner cli;
    QVERIFY(layOut(QStringLiteral("store-2000"), cli.dir.path()));
    const QString store = QDir(cli.dir.path()).filePath(QStringLiteral("PCDizudavar.mdb"));
    QByteArray bytes = readFile(store);
    // Reads a little-endian number. The bytes go through quint8 because char may be signed and
    // would spread its sign over the higher bytes; the top byte is widened first so that the shift
    // by 24 stays within an unsigned type.
    const auto int32At = [&](qsizetype at) {
        return qint32(quint8(bytes[at]) | quint8(bytes[at + 1]) << 8 | quint8(bytes[at + 2]) << 16 |
                      quint32(quint8(bytes[at + 3])) << 24);
    };
    int patched = 0;
    for (qsizetype page = 0; page + 4096 <= bytes.size(); page += 4096) {
        // Three things must agree before a page is patched: the page type, the row count at 16 and
        // the last key given, 2000, at 20. A chance match in a data page is thus very unlikely.
        if (bytes[page] == 0x02 && int32At(page + 16) == 1946 && int32At(page + 20) == 2000) {
            // 2100 is 0x0834, so the bytes are 0x34 and 0x08. The upper two bytes are already 0,
            // as 2000 fits in two bytes as well.
            bytes[page + 20] = char(2100 & 0xff);
            bytes[page + 21] = char(2100 >> 8);
            ++patched;
        }
    }
    // With no page patched the test would prove nothing, and with two it would have changed
    // something other than the table definition.
    QCOMPARE(patched, 1);
    QVERIFY(writeFile(store, bytes));
    const CliRunner::Result added =
        cli.run({"add", "--task", "Backup", "--minutes", "5", "--rate", "37.5"});
    QVERIFY2(added.code == 0, added.err.constData());
    // The new key follows the counter in the table definition, 2100 + 1, and not the highest key
    // still in a row.
    QCOMPARE(added.out.trimmed(), QByteArray("2101"));
}

void TestLegacy::aLaterJetFileKeepsItsOwnOriginal()
{
    // The person copies another of the earlier program's stores over the
    // converted one: it is converted too, and the first original stays.
    CliRunner cli;
    QVERIFY(layOut(QStringLiteral("store-2000"), cli.dir.path()));
    const QDir dir(cli.dir.path());
    // Read before the first run, which puts a store in its place.
    const QByteArray first = readFile(dir.filePath("PCDizudavar.mdb"));
    QCOMPARE(cli.run({"list"}).code, 0);
    const QByteArray later = fixtureBytes(QStringLiteral("store-2003-double/PCDizudavar.mdb.xz"));
    QVERIFY(writeFile(dir.filePath("PCDizudavar.mdb"), later));
    const CliRunner::Result r = cli.run({"list"});
    QVERIFY2(r.code == 0, r.err.constData());
    // The name without a number is taken by the first original, so the second gets -2.
    QVERIFY2(r.err.contains("PCDizudavar.jet-original-2.mdb"), r.err.constData());
    QCOMPARE(sha256(readFile(dir.filePath("PCDizudavar.jet-original.mdb"))), sha256(first));
    QCOMPARE(sha256(readFile(dir.filePath("PCDizudavar.jet-original-2.mdb"))), sha256(later));
    // 292 is the number of calls in the later file; the first one held 1,946, so the old store's
    // rows were neither kept nor mixed in.
    QCOMPARE(storeRows(dir.filePath("PCDizudavar.mdb"), "events").size(), 292);
}

void TestLegacy::reportAndSummaryAgreeOverMidnight()
{
    // A call over midnight that the earlier program stored with negative
    // minutes and charge keeps them: the summary and the report add up the
    // same stored values.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        QSKIP("pdftotext is not installed (Debian: poppler-utils)");
    CliRunner cli;
    QVERIFY(layOut(QStringLiteral("store-2000"), cli.dir.path()));
    const QString day = QStringLiteral("2003-03-06");
    // Two sums of minutes are kept because the summary is compared with the calls of jsmith alone,
    // while the report's total covers every user of the day.
    qint64 minutes = 0, userMinutes = 0, cents = 0;
    bool overMidnight = false;
    for (const QJsonValue& v :
         truth(QStringLiteral("store-2000"))["PCDizudavar.mdb"].toObject()["events"].toArray()) {
        if (v["DateComplete"].toString() != day)
            continue;
        minutes += v["TotalMinutes"].toInteger();
        // Each charge is rounded to cents before it is added, so the small errors of doubles do
        // not pile up in the sum.
        cents += qRound64(v["Charge"].toDouble() * 100);
        if (v["UserID"] == QStringLiteral("jsmith"))
            userMinutes += v["TotalMinutes"].toInteger();
        overMidnight = overMidnight || v["TotalMinutes"].toInteger() < 0;
    }
    // Makes sure that the day really holds a call with negative minutes; without one, both totals
    // would agree whichever way such calls were treated.
    QVERIFY(overMidnight);

    const CliRunner::Result summary =
        cli.run({"summary", "--from", day, "--to", day, "--format", "json"});
    QVERIFY2(summary.code == 0, summary.err.constData());
    qint64 summed = 0;
    for (const QJsonValue& row : QJsonDocument::fromJson(summary.out).array())
        summed += row["minutes"].toInteger();
    QCOMPARE(summed, userMinutes);

    const QString pdf = QDir(cli.dir.path()).filePath(QStringLiteral("day.pdf"));
    const CliRunner::Result report = cli.run({"report", "--from", day, "--to", day, "--pdf", pdf});
    QVERIFY2(report.code == 0, report.err.constData());
    QProcess text;
    // The "-" sends the text to standard output, and -layout keeps what stands side by side on the
    // page in one line, so "Totals:" and its numbers stay together.
    text.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished(60000));
    const QString pages = QString::fromUtf8(text.readAllStandardOutput());
    // The totals in the lines' number form, thousands separators included.
    const QLocale shown = QLocale::system();
    // In an American locale 1234 minutes and 4550 cents give "1,234 45.50". The cents are padded
    // to two digits, and llabs drops the sign that % leaves on them: -4550 becomes -45 and 50,
    // shown as "-45.50".
    const QString totals = QStringLiteral("%1 %2%3%4")
                               .arg(shown.toString(qlonglong(minutes)))
                               .arg(shown.toString(qlonglong(cents / 100)))
                               .arg(shown.decimalPoint())
                               .arg(std::llabs(cents % 100), 2, 10, QLatin1Char('0'));
    // simplified() turns the runs of spaces that -layout puts between columns into single ones,
    // which is what the expected text has.
    QVERIFY2(pages.simplified().contains(QStringLiteral("Totals: ") + totals),
             qPrintable(totals + QLatin1Char('\n') + pages));
}

// The tests need no window, so this main starts a QCoreApplication and runs on a machine without a
// display.
QTEST_GUILESS_MAIN(TestLegacy)
#include "tst_legacy.moc"
