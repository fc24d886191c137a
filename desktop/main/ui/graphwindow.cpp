/*
 * Opens the graph window as a child of the main window, or raises the one found there by object
 * name. A new one gets a GraphHost, whose callbacks lead back to the main window.
 */
#include "main/ui/graphwindow.h"

#include "main/ui/activitypanel.h"
#include "main/ui/entryarea.h"
#include "main/ui/frmtickvale.h"
#include "main/ui/program.h"
#include "main/ui/selection.h"
#include "main/ui/wallpaperhost.h"
#include "reports/graph/frmgraph.h"

#include <QLabel>
#include <QPointer>
#include <QTableView>

namespace tv::ui
{

void showGraphWindow(frmTickvale& main)
{
    if (auto* open = main.findChild<reports::frmGraph*>(QStringLiteral("frmGraph"))) {
        open->raise();
        open->activateWindow();
        return;
    }
    reports::GraphHost host;
    host.events = main.events();
    // QPointer turns null when the grid is destroyed, so a late call does nothing.
    QPointer<QTableView> grid = main.activity()->grid();
    host.showActivityGrid = [grid](bool visible) {
        if (grid)
            grid->setVisible(visible);
    };
    QPointer<frmTickvale> window = &main;
    host.applyMainCriteria = [window] {
        if (window)
            subApplyCriteria(*window, window);
    };
    host.paintWallpaper = [window](QWidget* target) {
        if (window)
            window->wallpaper()->paint(target);
    };
    host.currentUser = strCurrentUser();
    host.userField1Caption = main.entry()->lblUser1()->text();
    host.userField2Caption = main.entry()->lblUser2()->text();

    // With main as parent, the graph is deleted with it and the search above can find it.
    auto* graph = new reports::frmGraph(std::move(host), &main);
    showMaximizedOnScreen(graph, &main);
}

} // namespace tv::ui
