#pragma once

#include "calls/entryfields.h"

#include <QObject>

class QTimer;

namespace tv::timegrid
{
class TimeGrid;
}

namespace tv::ui
{

class frmTickvale;

// Call timing and charges on the main window: the timer buttons and the call
// timer, the time grid, the calendar, the Task list's rate, and the minutes
// and charge recomputed as times, task and timer change.
class CallEntry : public QObject
{
    Q_OBJECT

public:
    CallEntry(frmTickvale& window, timegrid::TimeGrid* grid);

    void subFillGrdTime();
    void subSetMinutes();
    void subSetActionandHourly();
    void startTimer();
    void stopTimer();
    bool timerRunning() const;

    QTimer* timer() const { return m_timer; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onTick();
    void onCellsChosen(const QString& start, const QString& stop);
    void onFieldFocused();
    // True, and said on the status line, when a time field holds text that
    // does not read as a time.
    bool unreadTimeNoted();
    void setChargeFromRate();

    frmTickvale& m_window;
    timegrid::TimeGrid* m_grid;
    QTimer* m_timer;
    bool m_inSetMinutes = false;
};

} // namespace tv::ui
