#include "main/ui/callentry.h"

#include "calls/messages.h"
#include "calls/timing.h"
#include "dialogs/dialogs.h"
#include "main/timegrid/timegrid.h"
#include "main/ui/entryarea.h"
#include "main/ui/frmtickvale.h"
#include "store/clock.h"
#include "store/datasource.h"
#include "store/fieldvalues.h"
#include "ui/twips.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace tv::ui
{

CallEntry::CallEntry(frmTickvale& window, timegrid::TimeGrid* grid)
    : QObject(&window), m_window(window), m_grid(grid), m_timer(new QTimer(this))
{
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(10);
    EntryArea* e = window.entry();
    connect(m_timer, &QTimer::timeout, this, &CallEntry::onTick);
    connect(e->cmdStartTimer(0), &QPushButton::clicked, this, &CallEntry::startTimer);
    connect(e->cmdStartTimer(1), &QPushButton::clicked, this, &CallEntry::stopTimer);
    connect(m_grid, &timegrid::TimeGrid::cellsChosen, this, &CallEntry::onCellsChosen);
    connect(e->calendar(), &QCalendarWidget::clicked, this,
            [e](const QDate& d) { e->setText(logic::FieldDateComplete, store::programDate(d)); });
    connect(e->cboAction(), &QComboBox::editTextChanged, this, &CallEntry::subSetActionandHourly);
    connect(e->cboAction(), &QComboBox::activated, this, &CallEntry::subSetActionandHourly);
    e->cboAction()->installEventFilter(this);
    for (int i = 0; i < EntryArea::kFieldCount; ++i)
        e->field(i)->installEventFilter(this);
}

void CallEntry::subFillGrdTime()
{
    twips::setLeft(m_grid, 0);
    twips::setWidth(m_grid, twips::screenSize(m_grid).width() - 50);
    m_grid->fill(store::now().time());
}

bool CallEntry::eventFilter(QObject* watched, QEvent* event)
{
    EntryArea* e = m_window.entry();
    if (event->type() == QEvent::FocusIn && watched == e->cboAction()) {
        EntryArea::noteFocusIn(e->cboAction());
    } else if (event->type() == QEvent::FocusIn) {
        onFieldFocused();
    } else if (event->type() == QEvent::FocusOut) {
        if (watched == e->cboAction()) {
            if (EntryArea::changedSinceFocusIn(e->cboAction()))
                subSetActionandHourly();
        } else {
            const QVariant index = watched->property("Index");
            const int i = index.isValid() ? index.toInt() : -1;
            if (i == logic::FieldTimeStart || i == logic::FieldTimeStop) {
                if (unreadTimeNoted())
                    return QObject::eventFilter(watched, event);
            }
            if (i == logic::FieldTask || i == logic::FieldTimeStart || i == logic::FieldTimeStop ||
                i == logic::FieldTotalMinutes)
                subSetMinutes();
            else if (i == logic::FieldHourly)
                setChargeFromRate();
        }
    }
    return QObject::eventFilter(watched, event);
}

bool CallEntry::unreadTimeNoted()
{
    // A time typed that does not read stays as typed and takes no message
    // now, which would catch the keys typed next: the status line says so,
    // and Insert or Update name the box when the call is stored.
    EntryArea* e = m_window.entry();
    for (const auto& [field, name] : {std::pair{logic::FieldTimeStart, "Start Time"},
                                      std::pair{logic::FieldTimeStop, "Stop Time"}}) {
        const QString typed = e->text(field).trimmed();
        if (!typed.isEmpty() && !store::readTime(typed)) {
            m_window.showStatus(QStringLiteral("The %1 \"%2\" is not a time; type it as 9:05 "
                                               "or 9.05.")
                                    .arg(QLatin1String(name), typed));
            return true;
        }
    }
    return false;
}

void CallEntry::onFieldFocused()
{
    // An empty selection gets a blank row so the bound fields have one to stand on.
    store::DataSource* events = m_window.events();
    if (!events->isOpen() || !events->isEmpty())
        return;
    // The new entry fills user, date and start where they are empty: a date
    // clicked in the calendar or times picked in the grid stay, and the focus
    // stays where the person put it.
    m_window.addBlankRow();
    m_window.fillNewEntry(frmTickvale::NewEntryFill::EmptyOnly);
}

void CallEntry::startTimer()
{
    const QString now = store::programTime(store::now().time());
    m_window.entry()->setText(logic::FieldTimeStart, now);
    m_window.entry()->setText(logic::FieldTimeStop, now);
    subSetMinutes();
    m_timer->start();
}

void CallEntry::stopTimer()
{
    m_timer->stop();
    subSetMinutes();
}

bool CallEntry::timerRunning() const
{
    return m_timer->isActive();
}

void CallEntry::onTick()
{
    // Ticks that arrive while a message box is open wait for it.
    if (m_inSetMinutes)
        return;
    EntryArea* e = m_window.entry();
    // The field is written only when its text changes (once a second), so
    // screen readers are not flooded with 100 unchanged texts a second.
    e->setText(logic::FieldTimeStop, store::programTime(store::now().time()));
    // A start time being typed, or left as typed without reading as a time,
    // is not replaced by the clock at every tick.
    const QString start = e->text(logic::FieldTimeStart).trimmed();
    if ((e->field(logic::FieldTimeStart)->hasFocus() || !start.isEmpty()) &&
        !store::readTime(start))
        return;
    subSetMinutes();
}

void CallEntry::onCellsChosen(const QString& start, const QString& stop)
{
    EntryArea* e = m_window.entry();
    e->setText(logic::FieldTimeStart, start);
    e->setText(logic::FieldTimeStop, stop);
    e->cboReqBy()->setFocus(Qt::MouseFocusReason);
    subSetMinutes();
}

void CallEntry::subSetMinutes()
{
    if (m_inSetMinutes)
        return;
    m_inSetMinutes = true;
    EntryArea* e = m_window.entry();
    const logic::SetMinutesResult r =
        logic::setMinutes(e->text(logic::FieldTimeStart), e->text(logic::FieldTimeStop),
                          e->text(logic::FieldHourly), store::now().time());
    // Each field is replaced right after its own message, as the user reads it.
    // The start is written only when it did not read as a time, so a start
    // being corrected while the timer runs is left as typed.
    if (r.startInvalid) {
        dialogs().inform(logic::kInvalidTimeMessage, logic::kInvalidTimeTitle);
        e->setText(logic::FieldTimeStart, r.start);
    }
    if (r.stopInvalid)
        dialogs().inform(logic::kInvalidTimeMessage, logic::kInvalidTimeTitle);
    if (e->text(logic::FieldTimeStop) != r.stop)
        e->setText(logic::FieldTimeStop, r.stop);
    e->setText(logic::FieldTotalMinutes, r.minutes);
    if (r.charge)
        e->setText(logic::FieldCharge, *r.charge);
    m_inSetMinutes = false;
}

void CallEntry::setChargeFromRate()
{
    // Leaving the rate recomputes the charge from the minutes shown, and
    // nothing else: recomputing the minutes here would fill an empty stop
    // time with the clock when the person only passed through the rate.
    EntryArea* e = m_window.entry();
    if (const auto charge =
            logic::chargeText(e->text(logic::FieldTotalMinutes), e->text(logic::FieldHourly)))
        e->setText(logic::FieldCharge, *charge);
}

void CallEntry::subSetActionandHourly()
{
    QComboBox* tasks = m_window.entry()->cboAction();
    EntryArea* e = m_window.entry();
    const int chosen = tasks->currentIndex();
    // A typed task is the call's task as typed; the rate stays as it is, for
    // no item's rate was chosen. The field never shows what is not stored.
    if (chosen < 0 || tasks->itemText(chosen) != tasks->currentText()) {
        if (e->text(logic::FieldTask) != tasks->currentText())
            e->setText(logic::FieldTask, tasks->currentText());
        return;
    }
    e->setText(logic::FieldTask, tasks->currentText());
    e->setText(logic::FieldHourly, logic::rateText(m_window.dblHourly(chosen)));
    e->setText(logic::FieldCharge, QString());
    subSetMinutes();
}

} // namespace tv::ui
