#pragma once

#include <QString>
#include <QWidget>
#include <stdexcept>

namespace tv::ui
{

// Controls are found by name, and members of a control array by name and
// index (kept in the dynamic property "Index"), as the windows address them.
void setControlName(QObject* o, const QString& name, int index = -1);
QWidget* findControl(const QWidget* window, const QString& name, int index = -1);

// The same, throwing when the window lacks the control.
template <typename T> T* control(const QWidget* window, const QString& name, int index = -1)
{
    T* c = qobject_cast<T*>(findControl(window, name, index));
    if (!c)
        throw std::runtime_error(
            QStringLiteral("Method or data member not found: %1").arg(name).toStdString());
    return c;
}

// Whether Tab stops at the control now: shown, enabled, taking Tab, and of a
// set of option buttons the chosen one (or the one with the focus).
bool takesTabFocus(QWidget* w, const QWidget* focused);

} // namespace tv::ui
