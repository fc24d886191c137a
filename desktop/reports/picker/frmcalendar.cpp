/*
 * Shows a modal month calendar and puts the chosen day into a line edit. pickDate builds the
 * dialog on the stack, places it if asked and blocks in exec; choose fills the box and accepts,
 * which ends exec and makes pickDate return true. Dismissing the dialog skips choose, so the box
 * keeps its text.
 */
#include "reports/picker/frmcalendar.h"

#include "store/clock.h"
#include "store/fieldvalues.h"
#include "ui/accessnames.h"
#include "ui/readablecolour.h"
#include "ui/twips.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tv::reports
{

// The box's window becomes the parent, so the dialog belongs to the form being filled; a null box
// leaves it without one.
frmCalendar::frmCalendar(QLineEdit* box)
    : QDialog(box ? box->window() : nullptr), m_box(box), m_calendar(new QCalendarWidget(this))
{
    setObjectName(QStringLiteral("frmCalendar"));
    setWindowTitle(QStringLiteral("Calendar"));
    m_calendar->setObjectName(QStringLiteral("Calendar1"));
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setSelectedDate(store::now().date());
    ui::keepWeekendsReadable(m_calendar);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_calendar);
    resize(twips::toPixels(kWidthTwips, this), twips::toPixels(kHeightTwips, this));
    // A click on a day, or Enter (or a double-click) on the highlighted one.
    connect(m_calendar, &QCalendarWidget::clicked, this, &frmCalendar::choose);
    connect(m_calendar, &QCalendarWidget::activated, this, &frmCalendar::choose);
    // Gives the calendar the keyboard at once, so arrow keys and Enter work without a click first.
    m_calendar->setFocus(Qt::OtherFocusReason);
    // Screen readers name each control after the label beside it.
    ui::tieLabels(this);
}

void frmCalendar::moveToTwips(const QPoint& topLeft)
{
    move(twips::toPixels(topLeft.x(), this), twips::toPixels(topLeft.y(), this));
}

void frmCalendar::choose(const QDate& date)
{
    // m_box is a QPointer and reads as null once the line edit is destroyed, so the check covers
    // that as well as a null box.
    if (m_box && date.isValid())
        m_box->setText(store::shownDate(date));
    accept();
}

bool pickDate(QLineEdit* box, const std::optional<QPoint>& topLeft)
{
    frmCalendar picker(box);
    // Has to come before exec, which does not return until the dialog closes.
    if (topLeft)
        picker.moveToTwips(*topLeft);
    return picker.exec() == QDialog::Accepted;
}

} // namespace tv::reports
