/*
 * Checks how a column of the activity table is headed and how a stored value is written in a given
 * locale. The first test calls activityColumnHead() directly; the second runs activityCellText()
 * over a table of locale, column, stored value and expected text. Nothing is shared between the
 * rows, and no store is opened.
 */
#include "calls/activitycolumns.h"

#include <QTest>

using namespace tv::logic;

class TestActivityColumns : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void headsAreReadable();
    void valuesReadAsTheLocaleWritesThem_data();
    void valuesReadAsTheLocaleWritesThem();
};

void TestActivityColumns::headsAreReadable()
{
    QCOMPARE(activityColumnHead(QStringLiteral("DateComplete")), QStringLiteral("Date"));
    // Written in lower case on purpose: the column is found whatever the case of its name.
    QCOMPARE(activityColumnHead(QStringLiteral("reqby")), QStringLiteral("Req By"));
    QCOMPARE(activityColumnHead(QStringLiteral("TotalMinutes")), QStringLiteral("Minutes"));
    // The user fields take the profile's captions, crossed as the table has them.
    QCOMPARE(activityColumnHead(QStringLiteral("UserField1"), QStringLiteral("Ticket No"),
                                QStringLiteral("Site")),
             QStringLiteral("Ticket No"));
    QCOMPARE(activityColumnHead(QStringLiteral("UserField2"), QStringLiteral("Ticket No"),
                                QStringLiteral("Site")),
             QStringLiteral("Site"));
    // A caption of blanks counts as none, so the heading falls back to the built-in one.
    QCOMPARE(activityColumnHead(QStringLiteral("UserField2"), QStringLiteral("Ticket No"),
                                QStringLiteral("  ")),
             QStringLiteral("User Field 2"));
    // A column without a heading of its own is headed by its name.
    QCOMPARE(activityColumnHead(QStringLiteral("Extra")), QStringLiteral("Extra"));
}

void TestActivityColumns::valuesReadAsTheLocaleWritesThem_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("column");
    // A QVariant, because the rows hold text, whole numbers, fractions and a null.
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("shown");

    const QVariant date(QStringLiteral("2026-12-05"));
    const QVariant time(QStringLiteral("14:05:09"));
    QTest::newRow("date month first (en_US)") << "en_US"
                                              << "DateComplete" << date << "12/5/2026";
    // Both day-first locales expect dashes and two digits, while the month-first row above has
    // slashes and no leading zero.
    QTest::newRow("date day first (en_GB)") << "en_GB"
                                            << "DateComplete" << date << "05-12-2026";
    QTest::newRow("date day first (de_DE)") << "de_DE"
                                            << "DateComplete" << date << "05-12-2026";
    // The seconds must stay; a locale's short time format would commonly drop them.
    QTest::newRow("time keeps its seconds (en_US)") << "en_US"
                                                    << "TimeStart" << time << "2:05:09 PM";
    QTest::newRow("time keeps its seconds (en_GB)") << "en_GB"
                                                    << "TimeStop" << time << "14:05:09";
    QTest::newRow("time keeps its seconds (de_DE)") << "de_DE"
                                                    << "TimeStop" << time << "14:05:09";
    QTest::newRow("minutes grouped (en_US)") << "en_US"
                                             << "TotalMinutes" << QVariant(1530) << "1,530";
    QTest::newRow("minutes grouped (de_DE)") << "de_DE"
                                             << "TotalMinutes" << QVariant(1530) << "1.530";
    // Amounts are filled up to two decimals, 37.5 to 37.50, with the locale's own decimal sign.
    QTest::newRow("amount two decimals (en_US)") << "en_US"
                                                 << "Charge" << QVariant(37.5) << "37.50";
    QTest::newRow("amount two decimals (de_DE)") << "de_DE"
                                                 << "Hourly" << QVariant(60) << "60,00";
    // 12345 would become 12,345 if keys were written like minutes.
    QTest::newRow("key without grouping") << "en_US"
                                          << "UniqueID" << QVariant(12345) << "12345";
    // A null must not turn into 0.00, which would read as a real charge of nothing.
    QTest::newRow("null shows empty") << "en_US"
                                      << "Charge" << QVariant() << "";
    QTest::newRow("unreadable date shown as stored")
        << "de_DE"
        << "DateComplete" << QVariant(QStringLiteral("someday")) << "someday";
    // There is no hour 25, so this can't be read as a time and is shown unchanged rather than
    // blank.
    QTest::newRow("unreadable time shown as stored")
        << "en_US"
        << "TimeStart" << QVariant(QStringLiteral("25:00")) << "25:00";
    QTest::newRow("unreadable amount shown as stored")
        << "en_US"
        << "Charge" << QVariant(QStringLiteral("n/a")) << "n/a";
    // Text is never taken for a number, even where it starts like one and the locale writes a
    // comma for the point.
    QTest::newRow("text as stored") << "de_DE"
                                    << "Notes" << QVariant(QStringLiteral("1.5 h")) << "1.5 h";
}

void TestActivityColumns::valuesReadAsTheLocaleWritesThem()
{
    QFETCH(QString, locale);
    QFETCH(QString, column);
    QFETCH(QVariant, stored);
    QFETCH(QString, shown);
    // The locale is passed in, so the result doesn't depend on the machine's own.
    QCOMPARE(activityCellText(column, stored, QLocale(locale)), shown);
}

QTEST_APPLESS_MAIN(TestActivityColumns)
#include "tst_activitycolumns.moc"
