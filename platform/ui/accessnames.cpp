#include "ui/accessnames.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <limits>

namespace tv::ui
{

namespace
{

// A label and its control lie a few pixels apart when designed in twips; a
// label sized by its font may reach a little into its control.
constexpr int kGapPx = 12;

// A control a label beside it names: a button with a caption of its own is
// named by its caption, not by a neighbour's.
bool takesFocus(const QWidget* w)
{
    const auto* button = qobject_cast<const QAbstractButton*>(w);
    if (button && !button->text().isEmpty())
        return false;
    return !w->isHidden() && !w->isWindow() && !qobject_cast<const QLabel*>(w) &&
           ((w->focusPolicy() & Qt::TabFocus) || w->focusProxy() ||
            qobject_cast<const QAbstractItemView*>(w));
}

bool hasBuddyLabel(const QWidget* w)
{
    const QWidget* parent = w->parentWidget();
    for (const QLabel* l : parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (l->buddy() == w)
            return true;
    return false;
}

// The nearest free control on the label's right on its row, else just below it.
QWidget* controlOf(const QLabel* label, const QList<QWidget*>& candidates)
{
    const QRect l = label->geometry();
    QWidget* best = nullptr;
    int bestGap = std::numeric_limits<int>::max();
    for (QWidget* c : candidates) {
        const QRect g = c->geometry();
        const bool sameRow = g.top() <= l.center().y() && l.center().y() <= g.bottom();
        const int gap = g.left() - l.right();
        if (sameRow && g.left() > l.center().x() && gap <= kGapPx && gap < bestGap) {
            best = c;
            bestGap = gap;
        }
    }
    if (best)
        return best;
    for (QWidget* c : candidates) {
        const QRect g = c->geometry();
        const bool overlaps = g.left() < l.right() && l.left() < g.right();
        const int gap = g.top() - l.bottom();
        if (overlaps && g.top() > l.center().y() && gap <= kGapPx && gap < bestGap) {
            best = c;
            bestGap = gap;
        }
    }
    return best;
}

} // namespace

namespace
{

// An empty box reached with Tab selects all of its nothing, and Qt tells the
// accessibility bus of that selection (a caret move) before the focus: a
// screen reader then takes the box as the focus already and says nothing
// when the focus event comes. An empty box gains the focus as if clicked,
// which selects nothing; a box with text keeps Tab's select-all.
class EmptyBoxFocus : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::FocusIn)
            return QObject::eventFilter(watched, event);
        auto* box = qobject_cast<QLineEdit*>(watched);
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (!box || !box->text().isEmpty() || !box->inputMask().isEmpty() ||
            (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason &&
             reason != Qt::ShortcutFocusReason))
            return QObject::eventFilter(watched, event);
        QFocusEvent quiet(QEvent::FocusIn, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(box, &quiet);
        return true;
    }
};

} // namespace

void tieLabels(QWidget* form)
{
    QList<QWidget*> containers = form->findChildren<QWidget*>();
    containers.prepend(form);
    for (QWidget* parent : containers) {
        const auto labels = parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
        if (labels.isEmpty())
            continue;
        QList<QWidget*> free;
        for (QWidget* w : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (takesFocus(w) && !hasBuddyLabel(w))
                free.append(w);
        for (QLabel* label : labels) {
            // A spaced ampersand is a word: as a buddy's caption it would turn
            // into a mnemonic and vanish from the label.
            if (label->buddy() || label->text().trimmed().isEmpty() || label->isHidden() ||
                label->text().contains(QLatin1String(" & ")))
                continue;
            if (QWidget* c = controlOf(label, free)) {
                label->setBuddy(c);
                // A table reads no buddy: it takes the label's words.
                auto* view = qobject_cast<QAbstractItemView*>(c);
                if (view && view->accessibleName().isEmpty())
                    view->setAccessibleName(label->text().remove(QLatin1Char('&')));
                free.removeOne(c);
            }
        }
    }
    // An editable list's own line is a text object of its own on the
    // accessibility bus: it takes the list's name, else a screen reader
    // reads an unnamed "text" inside a named list.
    for (auto* list : form->findChildren<QComboBox*>()) {
        QLineEdit* line = list->lineEdit();
        if (!line || !line->accessibleName().isEmpty())
            continue;
        QString name = list->accessibleName();
        for (const QLabel* label : form->findChildren<QLabel*>())
            if (name.isEmpty() && label->buddy() == list)
                name = label->text().remove(QLatin1Char('&'));
        line->setAccessibleName(name);
    }
    auto* emptyFocus = new EmptyBoxFocus(form);
    for (auto* box : form->findChildren<QLineEdit*>())
        box->installEventFilter(emptyFocus);
    for (auto* b : form->findChildren<QAbstractButton*>())
        if (b->text().isEmpty() && b->accessibleName().isEmpty() && !b->toolTip().isEmpty())
            b->setAccessibleName(b->toolTip());
    // A month calendar is read through its table of days and its month
    // buttons, which show only arrows.
    for (auto* calendar : form->findChildren<QCalendarWidget*>()) {
        if (calendar->accessibleName().isEmpty())
            calendar->setAccessibleName(QStringLiteral("Calendar"));
        for (auto* days : calendar->findChildren<QAbstractItemView*>())
            if (days->accessibleName().isEmpty())
                days->setAccessibleName(calendar->accessibleName());
        const struct {
            const char* child;
            const char* name;
        } arrows[] = {{"qt_calendar_prevmonth", "Previous month"},
                      {"qt_calendar_nextmonth", "Next month"}};
        for (const auto& a : arrows)
            if (auto* b = calendar->findChild<QAbstractButton*>(QLatin1String(a.child));
                b && b->accessibleName().isEmpty())
                b->setAccessibleName(QString::fromLatin1(a.name));
    }
}

} // namespace tv::ui
