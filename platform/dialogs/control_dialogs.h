#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

namespace tv
{

// The program's dialogs (tv::dialogs()) offered to a control that reaches its host late-bound,
// such as the wallpaper control: hand it over with the control's SetMessageSink(QObject*).
class ControlDialogs : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // A message box with an OK button.
    Q_INVOKABLE void message(const QString& text, const QString& title);
    // An open-file dialog; the chosen file's full path, or a null variant when cancelled.
    // filter is in Qt's form, e.g. "Pictures (*.jpg *.gif)".
    Q_INVOKABLE QVariant openFile(const QString& title, const QString& folder,
                                  const QString& filter);
};

} // namespace tv
