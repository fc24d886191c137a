/*
 * Drives the date picker through its modal run and checks where it opens, which day it starts on
 * and what it writes into a date box. pickDate does not return until the picker has closed, so a
 * test first queues its actions with whenPickerOpens and calls pickDate afterwards; the queued
 * lambda then runs inside the picker's event loop. The result of pickDate tells whether a date was
 * chosen. The clock is pinned before each test, so the expected dates are fixed.
 */
#include "reports/activeform.h"
#include "reports/picker/frmcalendar.h"
#include "reports/picker/placement.h"
#include "store/clock.h"
#include "tests/reports/pickerdriver.h"
#include "ui/twips.h"

#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

using namespace tv;
using namespace tv::reports;
using tv::test::clickDay;
using tv::test::whenPickerOpens;

namespace
{

const QDateTime kNow(QDate(2026, 12, 15), QTime(14, 5, 9));

// A window with two date boxes, as the report window has.
struct TwoBoxes {
    // Declared first because both boxes are created as its children; it also deletes them, so
    // nothing here is freed by hand.
    QWidget window;
    QLineEdit* from = new QLineEdit(&window);
    QLineEdit* to = new QLineEdit(&window);
    TwoBoxes()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(from);
        layout->addWidget(to);
        from->setText(QStringLiteral("01-02-2020"));
        to->setText(QStringLiteral("03-04-2021"));
        window.show();
    }
};

} // namespace

class TestDatePicker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { store::pinClock(kNow); }
    // The default locale belongs to the whole process. This runs after each data row, even a
    // failed one, so no locale leaks into the next.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void placedBesideTheBox_data();
    void placedBesideTheBox();
    void opensOnTodayAtItsPlace();
    void clickedDateGoesIntoItsBoxInShortForm_data();
    void clickedDateGoesIntoItsBoxInShortForm();
    void enterConfirmsTheHighlightedDay();
    void closedWithoutAClickWritesNothing_data();
    void closedWithoutAClickWritesNothing();
    void activeFormStartsEmpty();
};

void TestDatePicker::placedBesideTheBox_data()
{
    // Positions are the top left corner. The left edge is the box's plus its width, 1000 + 1335 =
    // 2335, and the top is 500 below the box's. A picker 2400 high would end at the screen's
    // bottom with its top at 6600, so a bound of 5600 leaves 1000 free.
    QTest::addColumn<QPoint>("box");
    QTest::addColumn<bool>("keepAboveBottom");
    QTest::addColumn<QPoint>("picker");
    // Box 1335 wide, picker 2400 high, screen 9000 high: lowest top 5600.
    QTest::newRow("beside the box, 500 below its top")
        << QPoint(1000, 3600) << true << QPoint(2335, 4100);
    // 6900 + 500 = 7400 lies below the bound and is pulled up to 5600. The listing row has the
    // same box but no bound, and stays at 7400.
    QTest::newRow("criteria box near the bottom moved up")
        << QPoint(1000, 6900) << true << QPoint(2335, 5600);
    QTest::newRow("criteria box just at the bound kept")
        << QPoint(1000, 5100) << true << QPoint(2335, 5600);
    QTest::newRow("listing box near the bottom never moved")
        << QPoint(1000, 6900) << false << QPoint(2335, 7400);
}

void TestDatePicker::placedBesideTheBox()
{
    QFETCH(QPoint, box);
    QFETCH(bool, keepAboveBottom);
    QFETCH(QPoint, picker);
    QCOMPARE(pickerBesideBox(box, 1335, 2400, 9000, keepAboveBottom), picker);
    // Half of 12000 - 2745 is 4627.5, which must round to 4628 and not be cut to 4627.
    QCOMPARE(pickerCentredLeft(12000, 2745), 4628);
}

void TestDatePicker::opensOnTodayAtItsPlace()
{
    TwoBoxes w;
    QDate shown;
    QString title;
    QPoint at;
    bool opened = false;
    whenPickerOpens(
        [&](frmCalendar* p) {
            shown = p->calendar()->selectedDate();
            title = p->windowTitle();
            at = p->pos();
        },
        &opened);
    // The lambda only looks, so the driver rejects the picker and no date is returned. The point
    // is given in twips, while the window's position is in pixels.
    QVERIFY(!pickDate(w.from, QPoint(1500, 3000)));
    QVERIFY(opened);
    // Today, whatever the box holds.
    QCOMPARE(shown, kNow.date());
    QCOMPARE(title, QStringLiteral("Calendar"));
    QCOMPARE(at, QPoint(twips::toPixels(1500), twips::toPixels(3000)));
}

void TestDatePicker::clickedDateGoesIntoItsBoxInShortForm_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("written");
    // Day 20 cannot be a month, so the order of the parts shows. Month first is written with
    // slashes, day first with dashes, even for en_GB.
    QTest::newRow("month first (en_US)") << "en_US"
                                         << "12/20/2026";
    QTest::newRow("day first (en_GB)") << "en_GB"
                                       << "20-12-2026";
    QTest::newRow("day first (de_DE)") << "de_DE"
                                       << "20-12-2026";
}

void TestDatePicker::clickedDateGoesIntoItsBoxInShortForm()
{
    QFETCH(QString, locale);
    QFETCH(QString, written);
    QLocale::setDefault(QLocale(locale));
    TwoBoxes w;
    // The other box has the focus: the picker still fills the box it is for.
    w.from->setFocus();
    // Read inside the lambda, before the driver closes a picker left open; after pickDate it would
    // tell nothing. Starting as true makes the test fail if the lambda never runs.
    bool stillOpen = true;
    whenPickerOpens([&](frmCalendar* p) {
        clickDay(p, 20);
        stillOpen = p->isVisible();
    });
    QVERIFY(pickDate(w.to));
    QVERIFY(!stillOpen); // the click closes it
    QCOMPARE(w.to->text(), written);
    QCOMPARE(w.from->text(), QStringLiteral("01-02-2020"));
}

void TestDatePicker::enterConfirmsTheHighlightedDay()
{
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    TwoBoxes w;
    whenPickerOpens([](frmCalendar* p) {
        QWidget* days = tv::test::dayGrid(p);
        // Moves the highlight from the pinned 15th to the 16th, so the text shows that the moved
        // highlight was taken and not today.
        QTest::keyClick(days, Qt::Key_Right);
        QTest::keyClick(days, Qt::Key_Return);
    });
    QVERIFY(pickDate(w.from));
    QCOMPARE(w.from->text(), QStringLiteral("12/16/2026"));
}

void TestDatePicker::closedWithoutAClickWritesNothing_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("close box") << false;
    QTest::newRow("Escape") << true;
}

void TestDatePicker::closedWithoutAClickWritesNothing()
{
    QFETCH(bool, escape);
    TwoBoxes w;
    whenPickerOpens([escape](frmCalendar* p) {
        // Moving through the days is no choice yet.
        QTest::keyClick(tv::test::dayGrid(p), Qt::Key_Down);
        if (escape)
            QTest::keyClick(tv::test::dayGrid(p), Qt::Key_Escape);
        else
            p->close();
    });
    QVERIFY(!pickDate(w.from));
    QCOMPARE(w.from->text(), QStringLiteral("01-02-2020"));
    QCOMPARE(w.to->text(), QStringLiteral("03-04-2021"));
}

void TestDatePicker::activeFormStartsEmpty()
{
    // Empty names the main window, as "frmTickvale" does.
    QVERIFY(strActiveForm().isEmpty());
    // Spelled out as literals, so a changed form name fails here.
    QCOMPARE(kGraphForm, QStringLiteral("frmGraph"));
    QCOMPARE(kPrintForm, QStringLiteral("frmPrint"));
}

// Widgets need a QApplication, which this macro creates.
QTEST_MAIN(TestDatePicker)
#include "tst_datepicker.moc"
