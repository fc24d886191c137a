#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace tv::ui
{

// Where the program's data files live (the data folder) and the read-only
// files that ship with the program.
struct ProgramPaths {
    QString folder;     // the data folder, without a trailing separator
    QString store = {}; // a shared store's address; empty: the store file in the folder

    QString file(const QString& name) const;
    // The folder followed by the separator, as locations are written.
    QString withSeparator() const;
    QString storePath() const;    // the shared store, else PCDizudavar.mdb
    QString profilePath() const;  // PCDizudavar.mdb, on a shared store too
    QString outgoingPath() const; // CEImport.mdb
    QString settingsPath() const; // PCTickvale.ini
};

// The build's version: major, minor and revision as plain integers ("2.1.11").
QString programVersion();

// Shows a window maximised on the screen of `near` (or its own). Without a
// window manager a maximised window would keep its own size, so it is given
// the screen's free area first.
void showMaximizedOnScreen(QWidget* window, const QWidget* near = nullptr);

// State shared by the windows.
QString& strCurrentUser();

// The program's help file, shipped beside the program.
QString helpFilePath();
// Opens a file in the desktop's viewer. Replaceable so tests see what is opened.
using FileOpener = std::function<bool(const QString& path)>;
void setFileOpener(FileOpener opener);
bool openWithDesktop(const QString& path);

// What the window program's command line asks for: the window (on the data
// folder and store of --data-dir and --store), its usage or its version; or
// a problem, said with the usage (an unknown option, a missing value, an
// argument it does not take). Qt's own options are gone from `arguments`
// by then.
struct WindowOptions {
    enum Ask { Window, Help, Version, Problem };
    Ask ask = Window;
    QString problem;
};
WindowOptions readWindowOptions(const QStringList& arguments);
// Whether the arguments hold one of the options Qt's application object
// takes for itself (-platform, -style, --display...).
bool holdsToolkitOption(const QStringList& arguments);
QString windowUsage();

// Program start: refuses a command line it does not know (exit 2, the usage
// on standard error), prepares the data folder and its files, shows the main
// window, starts a new entry and runs the event loop. Returns the exit code.
int runProgram(const QStringList& arguments);

// The data folder and the store the program starts on, from its arguments
// (--data-dir, --store), the environment and the settings file, the folder
// prepared as by prepareDataFolder. Returns an empty text on success, else
// the message for the user. `notice`, when given, receives what was said of
// files of the earlier program converted on the way (empty when none was).
QString startupPaths(const QStringList& arguments, ProgramPaths& paths, QString* notice = nullptr);

// Makes sure the data folder holds the desktop files and that the store can be
// opened, converting the files of the earlier program first. Returns an
// empty text on success, else the message for the user; `notice` as for
// startupPaths.
QString prepareDataFolder(const ProgramPaths& paths, QString* notice = nullptr);

} // namespace tv::ui
