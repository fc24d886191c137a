/*
 * Opens a calendar picker for four date boxes, two on the activity listing and two on the criteria
 * panel. One event filter watches them all and maps the box back to an index from 0 to 3; a
 * double-click or an opening key then runs showPicker(). Both the filter and showPicker() record
 * the current box by name in the shared strActiveForm().
 */
#include "main/ui/dateboxes.h"

#include "main/ui/activitypanel.h"
#include "main/ui/criteriapanel.h"
#include "main/ui/frmtickvale.h"
#include "reports/activeform.h"
#include "reports/picker/frmcalendar.h"
#include "reports/picker/placement.h"
#include "ui/twips.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace tv::ui
{

namespace
{

// Alt+Down or F4, as a drop-down opens, for people who use the keyboard.
bool opensByKey(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    // F4 counts with any modifier, Down only with Alt and nothing else held.
    return key->key() == Qt::Key_F4 ||
           (key->key() == Qt::Key_Down && key->modifiers() == Qt::AltModifier);
}

} // namespace

DateBoxes::DateBoxes(frmTickvale& window) : QObject(&window), m_window(window)
{
    // Both panels must exist by now, since box() reads their fields.
    for (int i = 0; i < 4; ++i)
        box(i)->installEventFilter(this);
}

QString DateBoxes::activeFormName(int index)
{
    return QStringLiteral("txtActivityDate(%1)").arg(index);
}

QLineEdit* DateBoxes::box(int index) const
{
    switch (index) {
    case 0:
        return m_window.activity()->fromDate();
    case 1:
        return m_window.activity()->toDate();
    case 2:
        return m_window.criteria()->fromDate();
    default:
        return m_window.criteria()->toDate();
    }
}

bool DateBoxes::showPicker(int index)
{
    QLineEdit* target = box(index);
    target->setFocus(Qt::OtherFocusReason);
    // Set here as well as in the filter, because a box that already has the focus gets no new
    // FocusIn.
    reports::strActiveForm() = activeFormName(index);
    reports::frmCalendar picker(target);
    const QPoint at = target->mapToGlobal(QPoint(0, 0));
    // The criteria panel lies near the bottom of the window, so its picker
    // is kept on the screen; the listing's boxes lie higher up.
    picker.moveToTwips(reports::pickerBesideBox(
        QPoint(twips::fromPixels(at.x(), target), twips::fromPixels(at.y(), target)),
        twips::fromPixels(target->width(), target), twips::fromPixels(picker.height(), target),
        twips::screenSize(target).height(), index == 2 || index == 3));
    // Blocks until the picker closes, so the picker can live on the stack.
    return picker.exec() == QDialog::Accepted;
}

bool DateBoxes::eventFilter(QObject* watched, QEvent* event)
{
    for (int i = 0; i < 4; ++i) {
        if (watched != box(i))
            continue;
        if (event->type() == QEvent::FocusIn)
            reports::strActiveForm() = activeFormName(i);
        else if (event->type() == QEvent::MouseButtonDblClick || opensByKey(event)) {
            showPicker(i);
            // Consumed, so the box does not also act on the double-click or key; a FocusIn still
            // goes on to it.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tv::ui
