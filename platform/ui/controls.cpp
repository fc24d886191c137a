#include "ui/controls.h"

#include <QRadioButton>
#include <QVariant>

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
        if (index < 0 ? !i.isValid() : (i.isValid() && i.toInt() == index))
            return w;
    }
    return nullptr;
}

bool takesTabFocus(QWidget* w, const QWidget* focused)
{
    if (auto* option = qobject_cast<QRadioButton*>(w);
        option && option->autoExclusive() && !option->isChecked() && option != focused)
        return false;
    return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
           !w->focusProxy();
}

} // namespace tv::ui
