/*
 * Wires a graph window to the main window: the data source, the user name and two captions go over
 * directly, while grid visibility, criteria and wallpaper go as callbacks. A repeated call raises
 * the window already open.
 */
#include "graphwindow.h"

#include "activitypanel.h"
#include "entryarea.h"
#include "frmgraph.h"
#include "frmtickvale.h"
#include "program.h"
#include "selection.h"
#include "wallpaperhost.h"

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
    // Each callback tests a guarded pointer, which Qt nulls when its object is destroyed, so a
    // late call does nothing.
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

    auto* graph = new reports::frmGraph(std::move(host), &main);
    showMaximizedOnScreen(graph, &main);
}

} // namespace tv::ui
