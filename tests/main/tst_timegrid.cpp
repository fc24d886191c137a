/*
 * Drives the TimeGrid widget with synthetic mouse and key events and checks the labels, cell
 * colours and cellsChosen signals that result. Each test builds its own grid and fills it, so no
 * state passes between tests. Those that send input then show the grid, wait for exposure and
 * attach a signal spy before acting. Column numbers map to times at six columns an hour, which is
 * how the expected strings follow from the columns clicked.
 */
#include "main/timegrid/timegrid.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

using tv::timegrid::TimeGrid;

namespace
{

// The point is in viewport coordinates and shifts with scrolling, so take it after the grid has
// been filled, shown and scrolled.
QPoint cellCentre(TimeGrid& g, int column)
{
    return g.visualRect(g.model()->index(0, column)).center();
}

// Press over one cell, drag with the button held, release over another.
void drag(TimeGrid& g, int from, int to)
{
    QWidget* vp = g.viewport();
    QTest::mousePress(vp, Qt::LeftButton, {}, cellCentre(g, from));
    // Worked out after the press, so any scrolling the press causes is already included.
    const QPoint end = cellCentre(g, to);
    // A move changes no button, hence NoButton; the held left button goes in the next argument,
    // which is what marks this as a drag.
    QMouseEvent move(QEvent::MouseMove, end, vp->mapToGlobal(end), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(vp, &move);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, end);
}

const QColor kCyan(0, 255, 255);

} // namespace

class TimeGridTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fillLabelsTenMinuteCells()
    {
        TimeGrid g;
        g.fill(QTime(10, 37));
        QCOMPARE(g.rowCount(), 1);
        // 24 hours * 6 cells make 144 labelled columns, 0 to 143, plus a last one with an empty
        // label.
        QCOMPARE(g.columnCount(), 145);
        QCOMPARE(g.label(0), QStringLiteral("00:00"));
        QCOMPARE(g.label(1), QStringLiteral("00:10"));
        QCOMPARE(g.label(10 * 6 + 2), QStringLiteral("10:20"));
        QCOMPARE(g.label(143), QStringLiteral("23:50"));
        QCOMPARE(g.label(144), QString());
        QCOMPARE(g.columnWidth(0), g.cellWidth());
        // At 96 dpi this is 500 * 96 / 1440 = 33.3, rounded to 33 pixels.
        QCOMPARE(g.cellWidth(), qRound(500 * g.logicalDpiX() / 1440.0));
    }

    void currentHourIsTheFirstVisibleColumn()
    {
        TimeGrid g;
        g.resize(600, 60);
        g.fill(QTime(10, 37));
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        // Only the hour counts: 10 * 6 = 60, while 10:30 would be column 63.
        QCOMPARE(g.firstVisibleColumn(), 60);
    }

    void dragTakesFirstAndLastLabels()
    {
        TimeGrid g;
        g.resize(2000, 60);
        g.fill(QTime(0, 0));
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        // Attached after fill and show, so the counts cover only the mouse input below.
        QSignalSpy chosen(&g, &TimeGrid::cellsChosen);
        drag(g, 66, 62); // from 11:00 back to 10:20: ordered first <= last
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.at(0).at(0).toString(), QStringLiteral("10:20"));
        QCOMPARE(chosen.at(0).at(1).toString(), QStringLiteral("11:00"));
        for (int c = 62; c <= 66; ++c)
            QCOMPARE(g.item(0, c)->background().color(), kCyan);

        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, cellCentre(g, 64));
        QCOMPARE(chosen.count(), 2);
        QCOMPARE(chosen.at(1).at(0).toString(), QStringLiteral("10:40"));
        QCOMPARE(chosen.at(1).at(1).toString(), QStringLiteral("10:40"));
        // A new choice replaces the old one, so both ends of the earlier range must be white
        // again.
        QCOMPARE(g.item(0, 62)->background().color(), QColor(Qt::white));
        QCOMPARE(g.item(0, 66)->background().color(), QColor(Qt::white));
        QCOMPARE(g.item(0, 64)->background().color(), kCyan);
    }

    void anyButtonTakesTheCells()
    {
        TimeGrid g;
        g.resize(2000, 60);
        g.fill(QTime(0, 0));
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        QSignalSpy chosen(&g, &TimeGrid::cellsChosen);
        QTest::mouseClick(g.viewport(), Qt::RightButton, {}, cellCentre(g, 3));
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, cellCentre(g, 3));
        QVERIFY(chosen.count() >= 1);
        // Column 3 is 3 * 10 minutes, so 00:30.
        QCOMPARE(chosen.last().at(0).toString(), QStringLiteral("00:30"));
    }

    void emptyLastCellGivesEmptyTimes()
    {
        TimeGrid g;
        g.resize(600, 60);
        g.fill(QTime(23, 0));
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        // Brings the last column into view, so that the click point lies inside the viewport.
        g.scrollToItem(g.item(0, 144));
        QSignalSpy chosen(&g, &TimeGrid::cellsChosen);
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, cellCentre(g, 144));
        QCOMPARE(chosen.count(), 1);
        // QString equality treats null and empty alike, so either passes.
        QCOMPARE(chosen.at(0).at(0).toString(), QString());
        QCOMPARE(chosen.at(0).at(1).toString(), QString());
    }

    void keyboardSelectionChangesNothing()
    {
        TimeGrid g;
        g.resize(2000, 60);
        g.fill(QTime(0, 0));
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        QSignalSpy chosen(&g, &TimeGrid::cellsChosen);
        g.setFocus();
        g.setCurrentCell(0, 5);
        QTest::keyClick(&g, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(&g, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(&g, Qt::Key_Space);
        QCOMPARE(chosen.count(), 0);
        QCOMPARE(g.chosenFirst(), 0);
        QCOMPARE(g.chosenLast(), 0);
        // Column 6 lies on the path of the two Shift+Right presses from column 5, so it would show
        // any recolouring by keyboard.
        QCOMPARE(g.item(0, 6)->background().color(), QColor(Qt::white));
    }
};

QTEST_MAIN(TimeGridTest)
#include "tst_timegrid.moc"
