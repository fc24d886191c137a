/*
 * Builds the main menu bar and a separate pop-up menu, and hands back pointers to their parts.
 * Nothing is connected here: callers such as RecordButtons attach the behaviour through the
 * returned struct. The struct owns nothing, since Qt parents hold the menus and actions, so its
 * pointers last only as long as the bar and the owner.
 */
#include "main/ui/mainmenus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace tv::ui
{

namespace
{

QAction* named(QAction* a, const char* name)
{
    // Returns the same action, so a call can wrap addAction and still be assigned.
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

} // namespace

MainMenus buildMainMenus(QMenuBar* bar, QWidget* owner)
{
    MainMenus m;
    m.mnuFile = bar->addMenu(QStringLiteral("&File"));
    m.mnuFile->setObjectName(QStringLiteral("mnuFile"));
    m.mnuEditActions =
        named(m.mnuFile->addAction(QStringLiteral("&DeskTop Defaults")), "mnuEditActions");
    m.mnuPocketPCDefaults =
        named(m.mnuFile->addAction(QStringLiteral("&Darezo PC Defaults")), "mnuPocketPCDefaults");
    m.mnuPurge = named(m.mnuFile->addAction(QStringLiteral("Purge old Events")), "mnuPurge");
    // Another tracker's history, or a listing, brought in.
    m.mnuImportCalls =
        named(m.mnuFile->addAction(QStringLiteral("Import &Calls...")), "mnuImportCalls");
    // Insert, Update and Delete of this window and of the listing, undone
    // and redone; in a text box Ctrl+Z is the box's own undo of typing.
    m.mnuFile->addSeparator();
    m.mnuUndo = named(m.mnuFile->addAction(QStringLiteral("&Undo")), "mnuUndo");
    m.mnuUndo->setShortcut(QKeySequence::Undo);
    m.mnuRedo = named(m.mnuFile->addAction(QStringLiteral("&Redo")), "mnuRedo");
    // The first sequence is the one the menu shows; QKeySequence::Redo adds the platform's own
    // key, such as Ctrl+Y on Windows.
    m.mnuRedo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence::Redo});
    m.mnuFile->addSeparator();
    m.mnuExit = named(m.mnuFile->addAction(QStringLiteral("E&xit")), "mnuExit");
    // An action placed directly on the bar has no submenu and triggers at once when clicked.
    m.mnuActivity = named(bar->addAction(QStringLiteral("&View Activity")), "mnuActivity");
    m.mnuReports = named(bar->addAction(QStringLiteral("&Reports")), "mnuReports");
    // A lone "&" shows as an ampersand only when doubled.
    m.mnuCrpt = named(bar->addAction(QStringLiteral("&Summary && Graph")), "mnuCrpt");
    m.mnuImportData =
        named(bar->addAction(QStringLiteral("&Import from Darezo PC")), "mnuImportData");
    m.mnuHelp = bar->addMenu(QStringLiteral("&Help"));
    m.mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    m.mnuHelpFile = named(m.mnuHelp->addAction(QStringLiteral("Help File")), "mnuHelpFile");
    m.mnuHelpFile->setShortcut(QKeySequence::HelpContents);
    m.mnuAbout = named(m.mnuHelp->addAction(QStringLiteral("About")), "mnuAbout");

    m.mnuEditActionTable = new QMenu(QStringLiteral("Edit Actions"), owner);
    m.mnuEditActionTable->setObjectName(QStringLiteral("mnuEditActionTable"));
    m.mnuEditAction[0] = m.mnuEditActionTable->addAction(QStringLiteral("&Insert"));
    m.mnuEditAction[1] = m.mnuEditActionTable->addAction(QStringLiteral("&Delete"));
    // Both actions share one object name, so the Index property tells them apart: 0 is Insert, 1
    // is Delete.
    for (int i = 0; i < 2; ++i) {
        m.mnuEditAction[i]->setObjectName(QStringLiteral("mnuEditAction"));
        m.mnuEditAction[i]->setProperty("Index", i);
    }
    return m;
}

} // namespace tv::ui
