#include "ui/controls.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVariant>
#include <algorithm>

namespace tv::ui
{

void setControlName(QObject* o, const QString& name, int index)
{
    o->setObjectName(name);
    if (index >= 0)
        o->setProperty("Index", index);
}

QWidget* findControl(const QWidget* window, const QString& name, int index)
{
    if (!window)
        return nullptr;
    const auto found = window->findChildren<QWidget*>(name);
    for (QWidget* w : found) {
        const QVariant i = w->property("Index");
        // A negative index matches only a widget without an Index, so a plain name lookup does not
        // return element 0 of a control array.
        if (index < 0 ? !i.isValid() : (i.isValid() && i.toInt() == index))
            return w;
    }
    return nullptr;
}

namespace
{

// Whether another option of the same choice is checked: Tab then stops on
// that one only and the arrows walk the rest. With none checked yet each is a
// stop, or Tab would never reach the choice at all.
bool otherOptionChecked(const QRadioButton* option)
{
    if (const QButtonGroup* group = option->group())
        return group->checkedButton() && group->checkedButton() != option;
    const QWidget* parent = option->parentWidget();
    if (!parent)
        return false;
    const auto siblings = parent->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
    return std::any_of(siblings.begin(), siblings.end(), [option](const QRadioButton* o) {
        return o != option && o->autoExclusive() && !o->group() && o->isChecked();
    });
}

} // namespace

bool takesTabFocus(QWidget* w, const QWidget* focused)
{
    if (auto* option = qobject_cast<QRadioButton*>(w); option && option->autoExclusive() &&
                                                       !option->isChecked() && option != focused &&
                                                       otherOptionChecked(option))
        return false;
    return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
           !w->focusProxy();
}

} // namespace tv::ui
