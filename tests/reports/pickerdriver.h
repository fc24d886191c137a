#pragma once

#include "reports/picker/frmcalendar.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <functional>

namespace tv::test
{

// Plays a person at the date picker once it opens modally: `act` gets the
// open picker. A picker still open afterwards is closed, so a test never
// hangs on it; `opened` tells whether one opened at all.
inline void whenPickerOpens(std::function<void(reports::frmCalendar*)> act, bool* opened = nullptr)
{
    QTimer::singleShot(0, [act = std::move(act), opened] {
        auto* picker = qobject_cast<reports::frmCalendar*>(QApplication::activeModalWidget());
        if (opened)
            *opened = picker != nullptr;
        if (!picker)
            return;
        act(picker);
        if (picker->isVisible())
            picker->reject();
    });
}

// The day cells of the calendar are a table view inside it.
inline QTableView* dayGrid(reports::frmCalendar* picker)
{
    return picker->calendar()->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
}

// Clicks a day of the month shown, where it is drawn.
inline void clickDay(reports::frmCalendar* picker, int day)
{
    QTableView* grid = dayGrid(picker);
    const QAbstractItemModel* m = grid->model();
    const QDate shown(picker->calendar()->yearShown(), picker->calendar()->monthShown(), 1);
    // Rows hold weeks; the first row after the day names holds the 1st, so
    // the days of this month start there.
    bool inMonth = false;
    for (int r = 0; r < m->rowCount(); ++r)
        for (int c = 0; c < m->columnCount(); ++c) {
            const int d = m->index(r, c).data().toInt();
            if (d == 1)
                inMonth = !inMonth ? true : false;
            if (inMonth && d == day && day <= shown.daysInMonth()) {
                const QPoint at = grid->visualRect(m->index(r, c)).center();
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
                return;
            }
        }
    QFAIL("day not shown");
}

} // namespace tv::test
