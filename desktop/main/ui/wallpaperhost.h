#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace tv::ui
{

// Hosts the wallpaper control `WPR` of the main window: creates it from its
// programmatic identifier with the form's saved properties, and asks it to
// paint the program's windows and panels. When the control cannot be had the
// program runs without wallpaper and says why once in its log.
class WallpaperHost : public QObject
{
    Q_OBJECT

public:
    static constexpr const char* kProgId = "Vorn_WallPaper.Vorn_TILO";

    explicit WallpaperHost(QWidget* form);

    bool available() const { return m_control != nullptr; }
    QObject* control() const { return m_control; }

    // Paints the control's picture over a window or panel (late-bound, with an
    // empty application name). The widget becomes a paint target named as it is.
    void paint(QWidget* target);

    // The control's messages reach the user through the program's dialogs.
    Q_INVOKABLE void message(const QString& text, const QString& title);

    // Where the main window's saved form data lies (shipped with the program).
    static QString formDataPath();

private:
    QPointer<QObject> m_control;
};

} // namespace tv::ui
