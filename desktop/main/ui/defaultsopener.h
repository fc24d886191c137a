#pragma once

#include <QObject>
#include <QPointer>

namespace tv::exchange::defaults
{
class frmCEDefaults;
}

namespace tv::ui
{

class frmTickvale;

// "&Darezo PC Defaults": opens the handheld defaults window beside the main
// window, handing it the file locations, the desktop's profile and lists and
// the wallpaper.
class DefaultsOpener : public QObject
{
    Q_OBJECT

public:
    explicit DefaultsOpener(frmTickvale& main);

    // Shows the window without blocking the main window, loading it if it is
    // not open: in front, restored when minimised, at 500, 1000 twips. A
    // defaults file that cannot be read is reported and nothing opens.
    exchange::defaults::frmCEDefaults* show();

    exchange::defaults::frmCEDefaults* window() const;

private:
    frmTickvale& m_main;
    QPointer<exchange::defaults::frmCEDefaults> m_window;
};

} // namespace tv::ui
