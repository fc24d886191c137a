/*
 * Checks how the fields of a call are read, refused, stored, changed and deleted, on the kinds of
 * store the backend rows name. Most tests start from sampleCall, alter a field or two, write
 * through insertCall, updateCall or deleteCall, and read the table back with plain SQL. Bad input
 * has to end in a ValueError that names the box and leaves the store as it was, while trouble with
 * the store itself ends in a StoreError. Updates can carry the values read earlier, and a call
 * changed or deleted since then is refused. The last test runs the same writes under logins of a
 * PostgreSQL server with row-level security.
 */
#include "calls/criteria.h"
#include "calls/entryfields.h"
#include "calls/recordcommands.h"
#include "calls/valueerror.h"
#include "store/datasource.h"
#include "store/storeaddress.h"
#include "tests/calls/storefixture.h"
#include "tests/common/backends.h"
#include "tests/common/hostiletext.h"

#include <QFile>
#include <QTest>
#include <functional>

using namespace tv::logic;

Q_DECLARE_METATYPE(tv::logic::EntryFields)

namespace
{

// Under this locale the sample's 03-15-2024 reads as 15 March and its numbers take a decimal
// point.
const QLocale kC = QLocale::c();

// A complete call from 10:00 to 10:30 as the window would hold it.
EntryFields sampleCall()
{
    // The key is left unset, as for an entry not yet stored; tests of an update fill it in with
    // what insertCall returned.
    EntryFields f;
    f[FieldUserID] = QStringLiteral("tester");
    f[FieldTask] = QStringLiteral("Printer");
    f[FieldDateComplete] = QStringLiteral("03-15-2024");
    f[FieldTimeStart] = QStringLiteral("10:00");
    f[FieldTimeStop] = QStringLiteral("10:30");
    f[FieldTotalMinutes] = QStringLiteral("30");
    f[FieldNotes] = QStringLiteral("toner");
    // The two user fields hold different texts so that a swap between them shows.
    f[FieldUserField2] = QStringLiteral("second");
    f[FieldUserField1] = QStringLiteral("first");
    // Half an hour at 50 makes the 25.00 below.
    f[FieldHourly] = QStringLiteral("50");
    f[FieldCharge] = QStringLiteral("25.00");
    f[FieldReqBy] = QStringLiteral("Anna");
    return f;
}

} // namespace

// Nearly all slots make a StoreFixture of their own, so no test sees the rows of another and keys
// can be taken from what insertCall returns.
class RecordCommandsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Defined below the class, because it needs a server and a longer set-up than the others.
    void rowLevelSecurityRefusesAnothersCallInWords();
    void valuesInColumnOrderWithFields7And8Crossed()
    {
        // Works without a store: callValues reads the texts by the locale and returns them as
        // typed values in the order of the table's columns, without the key. The date turns to ISO
        // form, 10:00 becomes 10:00:00, and "50" becomes a number.
        const QVariantList v = callValues(sampleCall(), kC);
        const QVariantList expected{QStringLiteral("tester"),
                                    QStringLiteral("Printer"),
                                    QStringLiteral("2024-03-15"),
                                    QStringLiteral("10:00:00"),
                                    QStringLiteral("10:30:00"),
                                    qint64(30),
                                    QStringLiteral("toner"),
                                    QStringLiteral("first"),
                                    QStringLiteral("second"),
                                    QStringLiteral("Anna"),
                                    50.0,
                                    25.0};
        QCOMPARE(v, expected);
    }

    // Each row names a backend, so the same test body runs against each kind of store.
    void insertCrossesFields7And8_data() { tv::test::addBackendRows(); }
    void insertCrossesFields7And8()
    {
        QFETCH(QString, backend);
        TV_REQUIRE_BACKEND(backend);
        StoreFixture s(backend);
        // The return value is the key the store gave the new row, used below to read back exactly
        // that row.
        const qint64 id = insertCall(s.store, sampleCall(), kC);
        const auto rows = s.rows(QStringLiteral("select * from events where UniqueID = ?"), {id});
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0]["UserField1"].toString(), QStringLiteral("first"));
        QCOMPARE(rows[0]["UserField2"].toString(), QStringLiteral("second"));
        QCOMPARE(rows[0]["DateComplete"].toString(), QStringLiteral("2024-03-15"));
        QCOMPARE(rows[0]["TimeStart"].toString(), QStringLiteral("10:00:00"));
        QCOMPARE(rows[0]["TotalMinutes"].toLongLong(), 30);
        // Compared as a number: the text "25.00" is not what the store keeps.
        QCOMPARE(rows[0]["Charge"].toDouble(), 25.0);
    }

    void updateCrossesFields7And8AndKeepsOtherRows_data() { tv::test::addBackendRows(); }
    void updateCrossesFields7And8AndKeepsOtherRows()
    {
        QFETCH(QString, backend);
        TV_REQUIRE_BACKEND(backend);
        StoreFixture s(backend);
        EntryFields f = sampleCall();
        // Inserted first, so it has the lower key and comes as rows[0] below. It is there to show
        // an update that reaches too far.
        const qint64 other = insertCall(s.store, f, kC);
        const qint64 id = insertCall(s.store, f, kC);
        // An update finds its row by this field, so without it the changed texts would have no
        // target.
        f[FieldUniqueID] = QString::number(id);
        f[FieldUserField1] = QStringLiteral("one");
        f[FieldUserField2] = QStringLiteral("two");
        f[FieldNotes] = QStringLiteral("changed");
        // The result is the number of rows changed. No earlier values are passed, so nothing is
        // compared before writing.
        QCOMPARE(updateCall(s.store, f, kC), 1);
        const auto rows = s.rows(QStringLiteral("select * from events order by UniqueID"));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[1]["UserField1"].toString(), QStringLiteral("one"));
        QCOMPARE(rows[1]["UserField2"].toString(), QStringLiteral("two"));
        QCOMPARE(rows[1]["Notes"].toString(), QStringLiteral("changed"));
        QCOMPARE(rows[0]["UniqueID"].toLongLong(), other);
        QCOMPARE(rows[0]["Notes"].toString(), QStringLiteral("toner"));
    }

    // Two people update the same call from what each read: the second is
    // told, and the first one's change stays.
    void secondWriterOfAChangedCallIsRefused_data() { tv::test::addBackendRows(); }
    void secondWriterOfAChangedCallIsRefused()
    {
        QFETCH(QString, backend);
        TV_REQUIRE_BACKEND(backend);
        StoreFixture s(backend);
        EntryFields f = sampleCall();
        // Neither 37.3 nor 18.65, its half, has an exact binary form. The check for changes must
        // still find them equal to what was read, or the first update would be refused for no
        // reason.
        f[FieldHourly] = QStringLiteral("37.3");
        f[FieldCharge] = QStringLiteral("18.65");
        f[FieldUniqueID] = QString::number(insertCall(s.store, f, kC));
        // Reads the one stored call as a window would have it: the values in the order of
        // eventColumns(), which is the form updateCall compares with. It reads afresh at each
        // call.
        const auto asRead = [&] {
            QVariantList values;
            const QVariantMap row = s.rows(QStringLiteral("select * from events")).first();
            for (const QString& c : tv::store::eventColumns())
                values << row.value(c);
            return values;
        };
        // Taken once and kept, so that it goes stale when the first writer stores a change.
        const QVariantList readByBoth = asRead();

        EntryFields first = f;
        first[FieldNotes] = QStringLiteral("first");
        QCOMPARE(updateCall(s.store, first, kC, readByBoth), 1);
        // The first writer again, from what it wrote.
        first[FieldTask] = QStringLiteral("Scanner");
        // The snapshot has to be read again here: the writer's own first update already made
        // readByBoth out of date.
        QCOMPARE(updateCall(s.store, first, kC, asRead()), 1);

        // Built from the original fields, so it knows nothing of the first writer's note or task.
        EntryFields second = f;
        second[FieldNotes] = QStringLiteral("second");
        try {
            updateCall(s.store, second, kC, readByBoth);
            QFAIL("the second writer overwrote the first");
        } catch (const CallChangedError& e) {
            QVERIFY2(e.description().contains(QLatin1String("changed by someone else")),
                     qPrintable(e.description()));
        }
        // The refused update must leave nothing behind, not even the one field that differs.
        QCOMPARE(s.rows(QStringLiteral("select Notes from events")).first()["Notes"].toString(),
                 QStringLiteral("first"));
        // A call deleted in between is said so, and not brought back.
        deleteCall(s.store, f[FieldUniqueID].toLongLong());
        // The same stale update now meets no row at all. That has an error of its own, since
        // reading the call again would not help.
        try {
            updateCall(s.store, second, kC, readByBoth);
            QFAIL("the update of a deleted call said nothing");
        } catch (const CallDeletedError& e) {
            QVERIFY2(e.description().contains(QLatin1String("deleted by someone else")),
                     qPrintable(e.description()));
        }
        // An update that turned into an insert would show here as a count of 1.
        QCOMPARE(s.rows(QStringLiteral("select count(*) as n from events")).first()["n"].toInt(),
                 0);
    }

    // The check that a call is unchanged since it was read compares exactly:
    // someone else's change of letter case alone (or of a trailing space) is
    // a change, and a stale update made over it is refused on both stores.
    void staleUpdateAfterAnExactChangeIsRefused_data()
    {
        tv::test::addBackendColumn();
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("changedTo");
        // The same six changes are tried on each backend, because the stores may differ in how
        // they compare text.
        for (const QString& b : tv::test::backends()) {
            tv::test::newRow(b, "user letter case")
                << int(FieldUserID) << QStringLiteral("UserID") << QStringLiteral("TESTER");
            tv::test::newRow(b, "task letter case")
                << int(FieldTask) << QStringLiteral("Task") << QStringLiteral("PRINTER");
            tv::test::newRow(b, "requester letter case")
                << int(FieldReqBy) << QStringLiteral("ReqBy") << QStringLiteral("ANNA");
            // A comparison that ignores accents would take Anná for Anna and miss the change.
            tv::test::newRow(b, "accent only")
                << int(FieldReqBy) << QStringLiteral("ReqBy") << QStringLiteral("Anná");
            // Some comparisons pad or trim blanks at the end, so the space is tested by itself.
            tv::test::newRow(b, "trailing space")
                << int(FieldNotes) << QStringLiteral("Notes") << QStringLiteral("toner ");
            tv::test::newRow(b, "user field letter case")
                << int(FieldUserField1) << QStringLiteral("UserField1") << QStringLiteral("FIRST");
        }
    }
    void staleUpdateAfterAnExactChangeIsRefused()
    {
        QFETCH(QString, backend);
        QFETCH(int, field);
        QFETCH(QString, column);
        QFETCH(QString, changedTo);
        TV_REQUIRE_BACKEND(backend);
        StoreFixture s(backend);
        EntryFields f = sampleCall();
        f[FieldUniqueID] = QString::number(insertCall(s.store, f, kC));
        // Both writers start from these values, read before either of them writes.
        QVariantList readByBoth;
        const QVariantMap row = s.rows(QStringLiteral("select * from events")).first();
        for (const QString& c : tv::store::eventColumns())
            readByBoth << row.value(c);

        EntryFields first = f;
        // The field number comes from the data row, so one body serves all the columns.
        first[field] = changedTo;
        QCOMPARE(updateCall(s.store, first, kC, readByBoth), 1);
        EntryFields second = f;
        // The second writer changes another field than the first. The refusal therefore rests on
        // the whole call having changed and not on two changes to one column.
        second[FieldTimeStop] = QStringLiteral("10:45");
        QVERIFY_THROWS_EXCEPTION(CallChangedError, updateCall(s.store, second, kC, readByBoth));
        const QVariantMap now = s.rows(QStringLiteral("select * from events")).first();
        QCOMPARE(now.value(column).toString(), changedTo);
        // Still the first stop time, so the refused update wrote none of its values.
        QCOMPARE(now.value(QStringLiteral("TimeStop")).toString(), QStringLiteral("10:30:00"));
    }

    void updateOfAMissingKeyChangesNothing_data() { tv::test::addBackendRows(); }
    void updateOfAMissingKeyChangesNothing()
    {
        QFETCH(QString, backend);
        TV_REQUIRE_BACKEND(backend);
        StoreFixture s(backend);
        EntryFields f = sampleCall();
        insertCall(s.store, f, kC);
        // No row has this key. Without earlier values to compare, the update reports 0 rows and
        // throws nothing, unlike the update of a deleted call in
        // secondWriterOfAChangedCallIsRefused.
        f[FieldUniqueID] = QStringLiteral("999");
        f[FieldNotes] = QStringLiteral("changed");
        QCOMPARE(updateCall(s.store, f, kC), 0);
        QCOMPARE(s.rows(QStringLiteral("select Notes from events")).first()["Notes"].toString(),
                 QStringLiteral("toner"));
    }

    void dataErrorWritesNothing_data()
    {
        tv::test::addBackendColumn();
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("column"); // named in the description
        for (const QString& b : tv::test::backends()) {
            // An empty number is refused and not taken as 0, which would store a call without a
            // charge unnoticed.
            tv::test::newRow(b, "empty Hourly") << int(FieldHourly) << ""
                                                << "The Hourly $ box";
            tv::test::newRow(b, "empty Charge") << int(FieldCharge) << ""
                                                << "The Charge $ box";
            tv::test::newRow(b, "bad date") << int(FieldDateComplete) << "31-31-2024"
                                            << "The Date box";
            tv::test::newRow(b, "empty date") << int(FieldDateComplete) << ""
                                              << "The Date box";
            // The text has the form of a time, but the hour is out of range.
            tv::test::newRow(b, "bad start time") << int(FieldTimeStart) << "25:00"
                                                  << "The Start Time box";
            tv::test::newRow(b, "bad stop time") << int(FieldTimeStop) << "soon"
                                                 << "The Stop Time box";
            tv::test::newRow(b, "minutes not a number") << int(FieldTotalMinutes) << "half"
                                                        << "The Minutes box";
            tv::test::newRow(b, "rate not a number") << int(FieldHourly) << "fifty"
                                                     << "The Hourly $ box";
            // One more than the limit; shortTextAtTheLimitIsStored covers the 255 that still fit.
            tv::test::newRow(b, "short text over 255 characters")
                << int(FieldTask) << QString(256, QLatin1Char('t')) << "The Task box";
            tv::test::newRow(b, "user field 1 over 255 characters")
                << int(FieldUserField1) << QString(256, QLatin1Char('u')) << "The UserField1 box";
            // QStringLiteral takes its length from the literal, so the text goes on after the NUL
            // instead of ending there.
            tv::test::newRow(b, "NUL in the notes")
                << int(FieldNotes) << QStringLiteral("jam\u0000 cleared") << "Notes holds a NUL";
            // A string of length one, not an empty one, so it must be refused and not stored as
            // empty.
            tv::test::newRow(b, "NUL in the requester")
                << int(FieldReqBy) << QString(QChar(0)) << "ReqBy holds a NUL";
        }
    }
    void dataErrorWritesNothing()
    {
        QFETCH(int, field);
        QFETCH(QString, text);
        QFETCH(QString, column);
        QFETCH(QString, backend);
        TV_REQUIRE_BACKEND(backend);
        StoreFixture s(backend);
        EntryFields f = sampleCall();
        f[field] = text;
        // Kept to show that a refused insert leaves the entry alone, so the user can correct the
        // one field and try again.
        const EntryFields before = f;
        try {
            insertCall(s.store, f, kC);
            QFAIL("insert of a value that does not read went through");
        } catch (const ValueError& e) {
            // The text from the data row names the box or the column at fault.
            QVERIFY2(e.description().contains(column), qPrintable(e.description()));
        }
        // The values are checked before anything is written, so no part of the call may be found.
        QCOMPARE(s.count(), 0);
        QVERIFY(f == before);

        // Now a good call is stored and the bad fields are aimed at its key, to put updateCall
        // through the same refusals.
        const qint64 id = insertCall(s.store, sampleCall(), kC);
        f[FieldUniqueID] = QString::number(id);
        QVERIFY_THROWS_EXCEPTION(ValueError, updateCall(s.store, f, kC));
        QCOMPARE(s.rows(QStringLiteral("select * from events")).first()["Task"].toString(),
                 QStringLiteral("Printer"));
    }

    // Every refused value is named by its box, with what to type there, in
    // the locale's own forms.
    void refusalNamesTheBoxAndWhatToType_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // The whole message is compared, example included. The example follows the locale: 37.5
        // here, 37,5 in the German row below.
        QTest::newRow("an empty Hourly, en_US")
            << "en_US" << int(FieldHourly) << ""
            << "The Hourly $ box is empty. Type the hourly rate as a number, such as 37.5.";
        QTest::newRow("an empty Hourly, de_DE")
            << "de_DE" << int(FieldHourly) << ""
            << "The Hourly $ box is empty. Type the hourly rate as a number, such as 37,5.";
        // February has no 31st day, so a text of the right form still has to be checked against
        // the calendar. The example puts the day first, as this locale does; the en_US row puts
        // the month first.
        QTest::newRow("an impossible date, en_GB")
            << "en_GB" << int(FieldDateComplete) << "31/02/2026"
            << "The Date box holds \"31/02/2026\", which is not a date. Type the day of the "
               "call, such as 31-12-2026.";
        QTest::newRow("an impossible date, en_US")
            << "en_US" << int(FieldDateComplete) << "02/31/2026"
            << "The Date box holds \"02/31/2026\", which is not a date. Type the day of the "
               "call, such as 12-31-2026.";
        QTest::newRow("an empty date, de_DE")
            << "de_DE" << int(FieldDateComplete) << ""
            << "The Date box is empty. Type the day of the call, such as 31-12-2026.";
        QTest::newRow("a start that is no time")
            << "en_GB" << int(FieldTimeStart) << "soon"
            << "The Start Time box holds \"soon\", which is not a time. Type a time of day, "
               "such as 14:05.";
        // The refused text is quoted back as typed, here a time whose hour does not exist.
        QTest::newRow("a stop that is no time")
            << "de_DE" << int(FieldTimeStop) << "25:00"
            << "The Stop Time box holds \"25:00\", which is not a time. Type a time of day, "
               "such as 14:05.";
        QTest::newRow("minutes that are no whole number")
            << "en_US" << int(FieldTotalMinutes) << "half"
            << "The Minutes box holds \"half\", which is not a whole number. Type the minutes "
               "as a whole number, such as 30.";
        QTest::newRow("an empty Charge, de_DE")
            << "de_DE" << int(FieldCharge) << ""
            << "The Charge $ box is empty. Type the charge as a number, such as 22,50.";
        // The message gives the real length, 300, so the user can tell how much to cut.
        QTest::newRow("a task over 255 characters")
            << "en_US" << int(FieldTask) << QString(300, QLatin1Char('t'))
            << "The Task box holds 300 characters, more than the 255 it takes. Shorten it to "
               "255 characters or fewer.";
        // This row is about the key, which callValues does not return; the test sends it through
        // entryKey instead.
        QTest::newRow("Update with no stored call shown")
            << "en_GB" << int(FieldUniqueID) << ""
            << "There is no call to update: the fields hold a new entry, not a stored call. "
               "Move to the call with the Events navigator first, or click Insert to store "
               "this entry as a new call.";
    }
    void refusalNamesTheBoxAndWhatToType()
    {
        QFETCH(QString, locale);
        QFETCH(int, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        const QLocale l(locale);
        EntryFields f = sampleCall();
        f[FieldDateComplete] = QStringLiteral("03-15-2024");
        // The fields not under test must read well in the row's locale, or the message would be
        // about them. Read day first, 03-15-2024 would name a month 15.
        if (l.name() != QLatin1String("en_US"))
            f[FieldDateComplete] = QStringLiteral("15-03-2024");
        // Writes the charge with the locale's own decimal sign, 25,00 in German. The rate "50" and
        // the minutes "30" need no such change.
        f[FieldCharge] = l.toString(25.0, 'f', 2);
        // Set last, so that it replaces the good date or charge prepared above.
        f[field] = text;
        try {
            if (field == FieldUniqueID)
                entryKey(text, l);
            else
                callValues(f, l);
            QFAIL("the value was taken");
        } catch (const ValueError& e) {
            // Compared word for word, so a change to a message has to be made in the table above
            // too.
            QCOMPARE(e.description(), message);
        }
    }

    void shortTextAtTheLimitIsStored_data() { tv::test::addBackendRows(); }
    void shortTextAtTheLimitIsStored()
    {
        QFETCH(QString, backend);
        TV_REQUIRE_BACKEND(backend);
        StoreFixture s(backend);
        EntryFields f = sampleCall();
        // 255 characters, each outside the basic plane (two UTF-16 units).
        QString emoji;
        // The result is 255 characters but 510 UTF-16 units, which is what QString::size() would
        // report. The limit must count characters, otherwise this text would be refused at half
        // its allowed length.
        for (int i = 0; i < 255; ++i)
            emoji += QString::fromUtf8("\xF0\x9F\x98\x80");
        f[FieldReqBy] = emoji;
        insertCall(s.store, f, kC);
        QCOMPARE(s.rows(QStringLiteral("select ReqBy from events")).first()["ReqBy"].toString(),
                 emoji);
    }

    void keyMustBeAWholeNumber_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("reads");
        QTest::newRow("empty key after start-up") << "" << false;
        QTest::newRow("text key") << "abc" << false;
        // It must not be rounded or cut to 3, because that would reach a call the user did not
        // name.
        QTest::newRow("fraction names no row") << "3.5" << false;
        QTest::newRow("whole number") << "3" << true;
        // The value decides and not the spelling: a zero fraction still names a whole number.
        QTest::newRow("whole number with zero fraction") << "3.0" << true;
        QTest::newRow("surrounding blanks") << " 3 " << true;
    }
    void keyMustBeAWholeNumber()
    {
        QFETCH(QString, key);
        QFETCH(bool, reads);
        // The three readable spellings in the table all stand for key 3, so one expected value is
        // enough.
        if (reads)
            QCOMPARE(entryKey(key, kC), qint64(3));
        else
            QVERIFY_THROWS_EXCEPTION(ValueError, entryKey(key, kC));
    }

    void germanLocaleReadsTypedValues_data() { tv::test::addBackendRows(); }
    void germanLocaleReadsTypedValues()
    {
        QFETCH(QString, backend);
        TV_REQUIRE_BACKEND(backend);
        StoreFixture s(backend);
        // The same locale is used for the date and the decimal comma; the minutes and times of the
        // sample read alike in both locales.
        const QLocale german(QLocale::German, QLocale::Germany);
        EntryFields f = sampleCall();
        f[FieldDateComplete] = QStringLiteral("15.03.2024");
        f[FieldHourly] = QStringLiteral("37,5");
        f[FieldCharge] = QStringLiteral("18,75");
        insertCall(s.store, f, german);
        const auto row = s.rows(QStringLiteral("select * from events")).first();
        // Stored as the number 37.5, so the reader of the store does not need to know which locale
        // it was typed in.
        QCOMPARE(row["Hourly"].toDouble(), 37.5);
        QCOMPARE(row["Charge"].toDouble(), 18.75);
        QCOMPARE(row["DateComplete"].toString(), QStringLiteral("2024-03-15"));
    }

    void hostileTextStoredByteForByte_data()
    {
        tv::test::addBackendColumn();
        QTest::addColumn<QString>("text");
        // Crosses each backend with each text, and the row is labelled with the rule the text
        // stands for.
        for (const QString& b : tv::test::backends()) {
            for (const tv::test::HostileText& h : tv::test::hostileTexts())
                tv::test::newRow(b, h.rule) << h.text;
        }
    }

    void hostileTextStoredByteForByte()
    {
        QFETCH(QString, text);
        QFETCH(QString, backend);
        TV_REQUIRE_BACKEND(backend);
        StoreFixture s(backend);
        EntryFields f = sampleCall();
        // Puts the same text into the six text fields at once, so one insert covers all their
        // columns.
        for (int i :
             {FieldUserID, FieldTask, FieldNotes, FieldUserField1, FieldUserField2, FieldReqBy})
            f[i] = text;
        const qint64 id = insertCall(s.store, f, kC);
        auto row = s.rows(QStringLiteral("select * from events where UniqueID = ?"), {id}).first();
        // Compared as UTF-8 bytes, so text that merely looks alike or was normalised on the way
        // does not pass.
        for (const char* c : {"UserID", "Task", "Notes", "UserField1", "UserField2", "ReqBy"})
            QCOMPARE(row[c].toString().toUtf8(), text.toUtf8());
        QCOMPARE(s.count(), 1);

        // Listed back through the selection, with the text as its user criterion.
        Criteria c;
        // With the dates out of the way, the user text is the one condition left to find the call.
        c.allDates = true;
        c.userName = text;
        const SelectionQuery q = buildSelection(c, kC, tv::store::dialectFor(s.store));
        tv::store::DataSource events(QStringLiteral("Events"));
        events.setDatabasePath(s.store);
        events.setRecordSource(q.sql, q.values);
        events.open();
        // The store holds a single call, so the count shows that the text matched itself after
        // passing through a bound value.
        QCOMPARE(events.recordCount(), 1);
        for (const char* column : {"UserID", "Task", "Notes", "UserField1", "UserField2", "ReqBy"})
            QCOMPARE(events.field(QLatin1String(column)).toString().toUtf8(), text.toUtf8());
        // The same through the store's spellings of the name, as the window asks.
        c.userSpellings = tv::store::storedSpellings(s.store, text);
        const SelectionQuery spelled = buildSelection(c, kC, tv::store::dialectFor(s.store));
        // The same source is used again: the new statement and values are set first, and open()
        // then runs them.
        events.setRecordSource(spelled.sql, spelled.values);
        events.open();
        QCOMPARE(events.recordCount(), 1);

        f[FieldUniqueID] = QString::number(id);
        // A different text from the one inserted, so the check below cannot pass on the old note.
        f[FieldNotes] = tv::test::hostileNote() + text;
        updateCall(s.store, f, kC);
        row = s.rows(QStringLiteral("select Notes from events where UniqueID = ?"), {id}).first();
        QCOMPARE(row["Notes"].toString().toUtf8(), (tv::test::hostileNote() + text).toUtf8());
    }

    void deleteRemovesOnlyThatCall_data() { tv::test::addBackendRows(); }
    void deleteRemovesOnlyThatCall()
    {
        QFETCH(QString, backend);
        TV_REQUIRE_BACKEND(backend);
        StoreFixture s(backend);
        const qint64 a = insertCall(s.store, sampleCall(), kC);
        const qint64 b = insertCall(s.store, sampleCall(), kC);
        // Both calls hold the same values, so the key is all that can tell them apart.
        QCOMPARE(deleteCall(s.store, a), 1);
        // Deleting a call that is already gone reports 0 rows and is not an error.
        QCOMPARE(deleteCall(s.store, a), 0);
        const auto rows = s.rows(QStringLiteral("select UniqueID from events"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0]["UniqueID"].toLongLong(), b);
    }

    void storeFailureIsAStoreErrorNotAValueError()
    {
        QTemporaryDir dir;
        try {
            // The folder exists but the file does not. The insert has to fail and must not begin a
            // new store at that path.
            insertCall(dir.filePath(QStringLiteral("missing.mdb")), sampleCall(), kC);
            QFAIL("insert into a missing file went through");
        } catch (const ValueError&) {
            // The window tells the two kinds of error apart by type: a ValueError asks the user to
            // correct a box, and no box is at fault here.
            QFAIL("a missing file is not bad input");
        } catch (const tv::store::StoreError& e) {
            QVERIFY(!e.description().isEmpty());
        }
    }

    void doubleQuotesBecomeSingle()
    {
        EntryFields f = sampleCall();
        f[FieldNotes] = QStringLiteral("a \"quoted\" note");
        f[FieldUniqueID] = QStringLiteral("\"7\"");
        // Changes the fields in place. The key field is changed like the notes, and a text without
        // quotes stays as it is.
        changeDoubleQuoteToSingle(f);
        QCOMPARE(f[FieldNotes], QStringLiteral("a 'quoted' note"));
        QCOMPARE(f[FieldUniqueID], QStringLiteral("'7'"));
        QCOMPARE(f[FieldTask], QStringLiteral("Printer"));
    }

    // Insert of a call from 10:00 to 10:30, then the next entry.
    void nextCallStartsWhenThisOneStopped()
    {
        EntryFields f = sampleCall();
        f[FieldUniqueID] = QStringLiteral("12");
        // The stop time 10:30 moves into the start; user, date, minutes and key stay; the rest is
        // emptied for the next entry.
        prepareNextCall(f);
        EntryFields expected;
        expected[FieldUserID] = QStringLiteral("tester");
        expected[FieldDateComplete] = QStringLiteral("03-15-2024");
        expected[FieldTimeStart] = QStringLiteral("10:30");
        expected[FieldTotalMinutes] = QStringLiteral("30");
        expected[FieldUniqueID] = QStringLiteral("12");
        // Compares all fields at once, so a field that should have been emptied but was not fails
        // here too.
        QVERIFY(f == expected);
    }

    void clearKeepsMinutesAndKey()
    {
        EntryFields f = sampleCall();
        f[FieldUniqueID] = QStringLiteral("12");
        // As in the next entry, the start takes over the old stop time, 10:30, and the minutes and
        // the key are kept.
        clearEntry(f);
        QCOMPARE(f[FieldTimeStart], QStringLiteral("10:30"));
        QCOMPARE(f[FieldTotalMinutes], QStringLiteral("30"));
        QCOMPARE(f[FieldUniqueID], QStringLiteral("12"));
        for (int i : {FieldTimeStop, FieldReqBy, FieldTask, FieldHourly, FieldNotes,
                      FieldUserField1, FieldUserField2, FieldCharge})
            QVERIFY(f[i].isEmpty());
    }
};

// The shipped row-level security on a team store, per-person logins of a
// team role with only its grants: each writes its own calls (letter case
// ignored), reads all; a lead writes all; every refusal reads as what it is.
void RecordCommandsTest::rowLevelSecurityRefusesAnothersCallInWords()
{
    // Row-level security, roles and logins are features of the server, so this has no counterpart
    // on a file store.
    TV_REQUIRE_BACKEND(tv::test::kPostgres);
    StoreFixture s(tv::test::kPostgres);
    // The script below runs through psql, which needs the database name by itself and not the
    // whole address.
    const QString database = tv::store::parseServerAddress(s.store, nullptr)->database;
    EntryFields sams = sampleCall();
    sams[FieldUserID] = QStringLiteral("sam");
    // Both calls are stored through the fixture's own login before the security script runs, so
    // they can belong to different users.
    const qint64 samsId = insertCall(s.store, sams, kC);
    EntryFields anns = sampleCall();
    // In capitals, while the login below is in small letters: a call is a person's own whatever
    // the letter case.
    anns[FieldUserID] = QStringLiteral("TV_RLS_ANN");
    const qint64 annsId = insertCall(s.store, anns, kC);
    QFile sql(QStringLiteral(TV_TEAM_SECURITY_SQL));
    QVERIFY(sql.open(QIODevice::ReadOnly));
    QString failure;
    // Roles belong to the whole PostgreSQL cluster and not to one database, so they may remain
    // from an earlier test; a duplicate is therefore passed over. The two logins come after the
    // shipped script because "in role" needs the group role to exist by then.
    tv::test::sharedCluster().psqlScript(
        database,
        QString::fromUtf8(sql.readAll()) +
            QStringLiteral(
                "\ndo $$ begin create role tv_rls_ann login in role tickvale_team; exception "
                "when duplicate_object then null; end $$;\n"
                "do $$ begin create role tv_rls_lee login in role tickvale_leads; exception "
                "when duplicate_object then null; end $$;\n"),
        &failure);
    // Checked before any login is used, or a failed script would show up later as a puzzling
    // refusal.
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // Gives the same store address with another login. The replacement works on a copy and relies
    // on the fixture's address containing "//postgres@"; if it did not, the writes would run under
    // the fixture's login.
    const auto as = [&](const char* login) {
        return QString(s.store).replace(QLatin1String("//postgres@"),
                                        QLatin1String("//%1@").arg(QLatin1String(login)));
    };
    const QString ann = as("tv_rls_ann");
    // Runs a write and returns the words of its StoreError, or an empty text when the write went
    // through. A missing refusal thus fails the comparison below instead of passing unseen.
    const auto refusal = [](const std::function<void()>& write) {
        try {
            write();
        } catch (const tv::store::StoreError& e) {
            return e.description();
        }
        return QString();
    };
    const QString another =
        QStringLiteral("This call belongs to sam; your login may change only your own calls.");
    sams[FieldUniqueID] = QString::number(samsId);
    sams[FieldNotes] = QStringLiteral("changed by ann");
    // The fields name sam as the user and carry the key of his stored call.
    QCOMPARE(refusal([&] { updateCall(ann, sams, kC); }), another);
    // Only the key is passed here, yet the message names sam, so the owner has to come from the
    // stored call.
    QCOMPARE(refusal([&] { deleteCall(ann, samsId); }), another);
    // The new call is for "tester", not for the login. There is no stored owner to name, so the
    // wording differs from the two refusals above.
    QCOMPARE(refusal([&] { insertCall(ann, sampleCall(), kC); }),
             QStringLiteral("This call is not yours; your login may add or change only calls "
                            "whose user is your login name."));
    // Her own, whatever the letter case; and she reads every call.
    anns[FieldUniqueID] = QString::number(annsId);
    anns[FieldNotes] = QStringLiteral("her own");
    QCOMPARE(updateCall(ann, anns, kC), 1);
    tv::store::DataSource all(QStringLiteral("all"));
    all.setDatabasePath(ann);
    // Read through her login: both calls are listed, so the rule limits writing and not reading.
    all.setRecordSource(QStringLiteral("select * from events"));
    all.open();
    QCOMPARE(all.recordCount(), 2);
    all.close();
    // A call that is gone is still said to be gone, not another's.
    QCOMPARE(deleteCall(ann, 999), 0);
    // Lee is a member of the leads' role and may delete the call that Ann could not.
    QCOMPARE(deleteCall(as("tv_rls_lee"), samsId), 1);
    // Counted through the fixture's own login: Ann's call is the one left.
    QCOMPARE(s.count(), 1);
}

// As in the criteria tests, no GUI is needed, and the generated code follows because the class is
// declared in this source file.
QTEST_GUILESS_MAIN(RecordCommandsTest)
#include "tst_recordcommands.moc"
