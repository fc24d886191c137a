#pragma once

#include <QString>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace tv::ui
{

// The main window's menu tree. Each action carries its menu name as object
// name (mnuFile, mnuAbout, ...).
struct MainMenus {
    QMenu* mnuFile = nullptr;
    QAction* mnuEditActions = nullptr;
    QAction* mnuPocketPCDefaults = nullptr;
    QAction* mnuPurge = nullptr;
    QAction* mnuImportCalls = nullptr;
    QAction* mnuUndo = nullptr;
    QAction* mnuRedo = nullptr;
    QAction* mnuExit = nullptr;
    QAction* mnuActivity = nullptr;
    QAction* mnuReports = nullptr;
    QAction* mnuCrpt = nullptr;
    QAction* mnuImportData = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* mnuHelpFile = nullptr;
    QAction* mnuAbout = nullptr;
    // "Edit Actions": never on the bar; the table editor pops it up.
    QMenu* mnuEditActionTable = nullptr;
    QAction* mnuEditAction[2] = {nullptr, nullptr};
};

MainMenus buildMainMenus(QMenuBar* bar, QWidget* owner);

} // namespace tv::ui
