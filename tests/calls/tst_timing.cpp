/*
 * The tests here pin down call timing and charging: how start and stop times become whole minutes,
 * how minutes and an hourly rate become a charge, and how both are written as text. Each slot
 * ending in _data fills a table, and Qt Test runs the slot of the same name once per row. The
 * small functions are tested first, then setMinutes, which combines time, minutes and charge.
 * Where a result may be absent, the tables use the marker "<unchanged>" for it. Two tests also
 * send text back through the store's readNumber, so what is written must suit the reader as well.
 */
#include "calls/timing.h"
#include "store/fieldvalues.h"

#include <QTest>

using namespace tv::logic;

namespace
{

// Uses a point as the decimal sign, so rows with this locale show the plain case.
const QLocale kC = QLocale::c();
// Uses a comma for decimals and a point for grouping, the reverse of the charge's own format,
// which makes it the hard case for reading and writing.
const QLocale kGerman(QLocale::German, QLocale::Germany);
// Groups thousands with a comma, so a rate of 1000 shows whether grouping is really left out.
const QLocale kUs(QLocale::English, QLocale::UnitedStates);

} // namespace

class TimingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The expected value is the difference of the two clock minutes, with seconds dropped first,
    // plus 1440 when it is negative. For 23:50 to 00:05 that is 5 - 1430 = -1425, and -1425 + 1440
    // = 15.
    void minuteBoundaries_data()
    {
        QTest::addColumn<QTime>("start");
        QTest::addColumn<QTime>("stop");
        QTest::addColumn<qint64>("minutes");
        // Just three seconds pass, but the clock goes from minute 599 to minute 600, so the result
        // is 1.
        QTest::newRow("boundaries crossed, not minutes elapsed")
            << QTime(9, 59, 58) << QTime(10, 0, 1) << qint64(1);
        QTest::newRow("stop before start is the next day")
            << QTime(23, 50) << QTime(0, 5) << qint64(15);
        QTest::newRow("over midnight 23:30 to 00:45")
            << QTime(23, 30) << QTime(0, 45) << qint64(75);
        // Midnight is minute 0 of the next day: 0 - 1439 + 1440 = 1.
        QTest::newRow("stop at midnight") << QTime(23, 59, 59) << QTime(0, 0) << qint64(1);
        // One minute back cannot be told from a call of nearly a day, so -1 wraps to 1439. No row
        // expects a negative count.
        QTest::newRow("a minute earlier is almost a day")
            << QTime(14, 0) << QTime(13, 59) << qint64(1439);
        // Both times lie in minute 600, so 59 seconds still count as 0. Equal minutes do not wrap
        // to 1440.
        QTest::newRow("seconds ignored within a minute")
            << QTime(10, 0) << QTime(10, 0, 59) << qint64(0);
        QTest::newRow("grid cells 10:20 to 11:00") << QTime(10, 20) << QTime(11, 0) << qint64(40);
        QTest::newRow("whole day") << QTime(0, 0) << QTime(23, 59, 59) << qint64(1439);
        QTest::newRow("stop earlier in the day") << QTime(14, 0) << QTime(13, 30) << qint64(1410);
    }
    void minuteBoundaries()
    {
        QFETCH(QTime, start);
        QFETCH(QTime, stop);
        QFETCH(qint64, minutes);
        // The slot hides the function of the same name, so the call needs its full namespace. The
        // expected value is wrapped in an optional because the function returns one.
        QCOMPARE(tv::logic::minuteBoundaries(start, stop), std::optional<qint64>(minutes));
    }
    // An invalid time on either side gives no value at all, which keeps it apart from a true
    // result of 0 minutes.
    void minuteBoundariesOfInvalidTime()
    {
        QVERIFY(!tv::logic::minuteBoundaries(QTime(), QTime(10, 0)).has_value());
        QVERIFY(!tv::logic::minuteBoundaries(QTime(10, 0), QTime()).has_value());
    }

    // Charges have two decimals, a point, no grouping and no zero before the point. The first rows
    // build the number as minutes times (rate / 60.0), so the formatter also meets the small
    // binary errors of that division.
    void formatCharge_data()
    {
        QTest::addColumn<double>("charge");
        QTest::addColumn<QString>("text");
        QTest::newRow("30 minutes at 50") << 30 * (50 / 60.0) << "25.00";
        // 7 * 25 / 60 is 2.91666..., which rounds up to 2.92.
        QTest::newRow("7 minutes at 25") << 7 * (25 / 60.0) << "2.92";
        QTest::newRow("no leading zero") << 1 * (30 / 60.0) << ".50";
        QTest::newRow("90 minutes at 1000") << 90 * (1000 / 60.0) << "1500.00";
        QTest::newRow("minus sign before negative") << -1425 * (60 / 60.0) << "-1425.00";
        // 0.125 is exact in binary, so this is a true tie: it goes to .13, where rounding half to
        // even would give .12. The next row shows the same for negative values.
        QTest::newRow("half rounds away from zero") << 0.125 << ".13";
        QTest::newRow("negative half rounds away from zero") << -0.125 << "-.13";
        // The double nearest 1.005 is slightly less than 1.005, so rounding the binary value would
        // give 1.00. The expected 1.01 means that rounding follows the decimal digits as a user
        // would write them.
        QTest::newRow("decimal half, binary just below") << 1.005 << "1.01";
        QTest::newRow("decimal half 2.675") << 2.675 << "2.68";
        // Keeps the correction for decimal halves from going too far: a value that is really below
        // the half must still round down.
        QTest::newRow("below half rounds down") << 2.674999 << "2.67";
        // The carry runs through both decimals and the nines before the point, so the text gains a
        // digit.
        QTest::newRow("rounding carries into the integer part") << 99.995 << "100.00";
        QTest::newRow("zero") << 0.0 << ".00";
        // The sign depends on the rounded value: -0.001 becomes zero, and "-.00" must not appear.
        QTest::newRow("tiny negative shows no sign") << -0.001 << ".00";
        // Large values keep all their digits, with neither an exponent nor separators.
        QTest::newRow("all integer digits") << 1234567.891 << "1234567.89";
    }
    void formatCharge()
    {
        QFETCH(double, charge);
        QFETCH(QString, text);
        QCOMPARE(tv::logic::formatCharge(charge), text);
    }

    // Minutes and rate come in as field text, and the rate is read by the given locale. A readable
    // zero gives ".00", while empty or unreadable text gives no charge, so the caller can tell
    // "costs nothing" from "leave it alone".
    void chargeText_data()
    {
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("charge"); // "<unchanged>": leave the field
        QTest::newRow("30 minutes at 50") << "30"
                                          << "50" << kC << "25.00";
        QTest::newRow("7 minutes at 25") << "7"
                                         << "25" << kC << "2.92";
        QTest::newRow("1 minute at 30") << "1"
                                        << "30" << kC << ".50";
        QTest::newRow("90 minutes at 1000") << "90"
                                            << "1000" << kC << "1500.00";
        // Negative minutes are not wrapped here as they are in minuteBoundaries; they pass
        // straight through to a negative charge.
        QTest::newRow("past midnight at 60") << "-1425"
                                             << "60" << kC << "-1425.00";
        // The comma is read as the decimal sign, 60 * 37.5 / 60 = 37.5, yet the result is written
        // with a point whatever the locale.
        QTest::newRow("German rate 37,5") << "60"
                                          << "37,5" << kGerman << "37.50";
        QTest::newRow("zero minutes cost nothing") << "0"
                                                   << "50" << kC << ".00";
        QTest::newRow("zero rate costs nothing") << "30"
                                                 << "0" << kC << ".00";
        QTest::newRow("zero minutes with a German rate cost nothing") << "0"
                                                                      << "37,5" << kGerman << ".00";
        QTest::newRow("empty rate leaves the charge") << "30"
                                                      << "" << kC << "<unchanged>";
        QTest::newRow("text rate leaves the charge") << "30"
                                                     << "abc" << kC << "<unchanged>";
        QTest::newRow("empty minutes leaves the charge") << ""
                                                         << "50" << kC << "<unchanged>";
    }
    void chargeText()
    {
        QFETCH(QString, minutes);
        QFETCH(QString, rate);
        QFETCH(QLocale, locale);
        QFETCH(QString, charge);
        const auto got = tv::logic::chargeText(minutes, rate, locale);
        // An absent charge is turned into the marker, so one text comparison covers both outcomes.
        QCOMPARE(got.value_or(QStringLiteral("<unchanged>")), charge);
    }

    // A charge written into the field must read back as the same number by
    // the user's locale when the call is stored.
    void chargeReadsBackInGermanLocale_data()
    {
        // "1500.00" is the risky kind of text: in German the point groups thousands, so a strict
        // reader could refuse it or see another number. The values have at most two decimals, so
        // formatting loses nothing.
        QTest::addColumn<double>("charge");
        QTest::newRow("fraction only") << 0.5;
        QTest::newRow("thousands") << 1500.0;
        QTest::newRow("five digits") << 12345.0;
        QTest::newRow("negative") << -1425.0;
        QTest::newRow("cents") << 1234.56;
    }
    void chargeReadsBackInGermanLocale()
    {
        QFETCH(double, charge);
        const auto back = tv::store::readNumber(tv::logic::formatCharge(charge), kGerman);
        // Must come before the value is used, since reading an empty optional is undefined.
        QVERIFY(back.has_value());
        QCOMPARE(*back, charge);
    }

    // Rates, unlike charges, follow the user's locale and use the fewest digits that give the
    // number back: 25 and not 25.00, and 0.1 without its binary tail.
    void rateText_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole rate") << 25.0 << kUs << "25";
        QTest::newRow("shortest fraction") << 37.5 << kUs << "37.5";
        QTest::newRow("user's separator") << 37.5 << kGerman << "37,5";
        QTest::newRow("no grouping") << 1000.0 << kUs << "1000";
        QTest::newRow("zero") << 0.0 << kUs << "0";
        QTest::newRow("shortest of a binary fraction") << 0.1 << kUs << "0.1";
    }
    void rateText()
    {
        QFETCH(double, rate);
        QFETCH(QLocale, locale);
        QFETCH(QString, text);
        QCOMPARE(tv::logic::rateText(rate, locale), text);
        // The same locale must read the text back to the very same rate, so showing a rate and
        // storing it again does not alter it.
        QCOMPARE(tv::store::readNumber(text, locale), std::optional<double>(rate));
    }

    // The input is the text of the start, stop and rate fields. Readable times keep the text as
    // typed, while empty or unreadable ones are replaced by the current time. Minutes and charge
    // are then worked out from the resulting pair.
    void setMinutes_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("stop");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("newStart");
        QTest::addColumn<QString>("newStop");
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<bool>("startMessage");
        QTest::addColumn<bool>("stopMessage");
        QTest::addColumn<QString>("charge");
        // now is 12:34:56 in every row
        QTest::newRow("timer over a minute boundary") << "09:59:58"
                                                      << "10:00:01"
                                                      << ""
                                                      << "09:59:58"
                                                      << "10:00:01"
                                                      << "1" << false << false << "<unchanged>";
        QTest::newRow("timer past midnight at 60") << "23:50:00"
                                                   << "00:05:00"
                                                   << "60"
                                                   << "23:50:00"
                                                   << "00:05:00"
                                                   << "15" << false << false << "15.00";
        // 75 minutes at 85.75 is 107.1875, which rounds to 107.19.
        QTest::newRow("call over midnight at 85.75") << "23:30:00"
                                                     << "00:45:00"
                                                     << "85.75"
                                                     << "23:30:00"
                                                     << "00:45:00"
                                                     << "75" << false << false << "107.19";
        // The minutes use the replaced start: from 12:34 to 13:00 is 26. The stop stays "13:00",
        // with no seconds added.
        QTest::newRow("empty start is reported and replaced")
            << ""
            << "13:00"
            << ""
            << "12:34:56"
            << "13:00"
            << "26" << true << false << "<unchanged>";
        QTest::newRow("unreadable start is reported and replaced")
            << "noon"
            << "13:00"
            << ""
            << "12:34:56"
            << "13:00"
            << "26" << true << false << "<unchanged>";
        // An empty stop sets no message flag, unlike an empty start. 12:00 to 12:34 is 34 minutes,
        // which at 60 an hour costs 34.00.
        QTest::newRow("empty stop takes the clock silently") << "12:00"
                                                             << ""
                                                             << "60"
                                                             << "12:00"
                                                             << "12:34:56"
                                                             << "34" << false << false << "34.00";
        QTest::newRow("unreadable stop is reported and replaced")
            << "12:00"
            << "later"
            << ""
            << "12:00"
            << "12:34:56"
            << "34" << false << true << "<unchanged>";
        // Both fields take the same current time, so the count is 0 and not a full day.
        QTest::newRow("both unreadable give two messages") << "x"
                                                           << "y"
                                                           << ""
                                                           << "12:34:56"
                                                           << "12:34:56"
                                                           << "0" << true << true << "<unchanged>";
        QTest::newRow("zero minutes cost nothing") << "10:00"
                                                   << "10:00:40"
                                                   << "50"
                                                   << "10:00"
                                                   << "10:00:40"
                                                   << "0" << false << false << ".00";
        // The C locale is in force here too, so AM/PM text is read without a locale that asks for
        // it, and it stays in the field as typed.
        QTest::newRow("12-hour clock text reads") << "1:15 PM"
                                                  << "2:00 PM"
                                                  << "60"
                                                  << "1:15 PM"
                                                  << "2:00 PM"
                                                  << "45" << false << false << "45.00";
    }
    void setMinutes()
    {
        QFETCH(QString, start);
        QFETCH(QString, stop);
        QFETCH(QString, rate);
        QFETCH(QString, newStart);
        QFETCH(QString, newStop);
        QFETCH(QString, minutes);
        QFETCH(bool, startMessage);
        QFETCH(bool, stopMessage);
        QFETCH(QString, charge);
        // The current time is passed in, which keeps the rows independent of the real clock.
        const auto r = tv::logic::setMinutes(start, stop, rate, QTime(12, 34, 56), kC);
        QCOMPARE(r.start, newStart);
        QCOMPARE(r.stop, newStop);
        QCOMPARE(r.minutes, minutes);
        QCOMPARE(r.startInvalid, startMessage);
        QCOMPARE(r.stopInvalid, stopMessage);
        QCOMPARE(r.charge.value_or(QStringLiteral("<unchanged>")), charge);
    }
};

// No widgets are used, so the tests run without a GUI application. The moc include after it is
// needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TimingTest)
#include "tst_timing.moc"
