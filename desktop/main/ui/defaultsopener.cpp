/*
 * Builds the handheld defaults window on the first request and brings the same one forward on
 * later requests. The window gets its data through a host of callbacks into the main window, so
 * settings and lists are read when a callback runs, not when the host is filled. Closing the
 * window deletes it, which clears the guarded pointer, and the next request builds and loads a
 * fresh one.
 */
#include "main/ui/defaultsopener.h"

#include "cedefaults/frmcedefaults.h"
#include "dialogs/dialogs.h"
#include "main/ui/frmtickvale.h"
#include "main/ui/settingspanel.h"
#include "main/ui/wallpaperhost.h"
#include "store/datasource.h"
#include "store/schema.h"
#include "ui/twips.h"
#include "widgets/lookupgrid.h"

#include <QDir>
#include <QLineEdit>

namespace tv::ui
{

namespace
{

using exchange::defaults::columns;
using exchange::defaults::List;
using exchange::defaults::sourceRows;

} // namespace

DefaultsOpener::DefaultsOpener(frmTickvale& main) : QObject(&main), m_main(main) {}

exchange::defaults::frmCEDefaults* DefaultsOpener::show()
{
    if (!m_window) {
        frmTickvale* main = &m_main;
        exchange::defaults::DefaultsHost host;
        host.defaultsPath = main->paths().file(store::kDefaultsFile);
        // Reads the boxes at each call, so a location edited while the window is open counts
        // without a Save.
        host.locations = [main]() -> exchange::Locations {
            return {main->settings()->txtDesktopLocation()->text(),
                    main->settings()->txtDeviceLocation()->text()};
        };
        host.desktopDefaults = [main] {
            exchange::defaults::DesktopDefaults d;
            d.userName = main->settings()->txtUser()->text();
            d.field1Desc = main->settings()->txtUserID(1)->text();
            d.field2Desc = main->settings()->txtUserID(2)->text();
            d.tasks = sourceRows(*main->dtaActions(), columns(List::Tasks).size());
            // The requester list is read lazily: its source is scanned here, if it was not before,
            // so that the rows exist when the next line takes them.
            main->readReqBy();
            d.requesters = sourceRows(*main->datReqBy(), columns(List::Requesters).size());
            d.quickNotes = sourceRows(*main->dtaQuickNotes(), columns(List::QuickNotes).size());
            return d;
        };
        host.paintWallpaper = [main](QWidget* target) { main->wallpaper()->paint(target); };
        auto* window = new exchange::defaults::frmCEDefaults(std::move(host), &m_main);
        window->setAttribute(Qt::WA_DeleteOnClose);
        try {
            window->load();
        } catch (const std::exception& e) {
            dialogs().inform(
                QStringLiteral("The Darezo PC defaults file %1 could not be opened: %2")
                    .arg(QDir::toNativeSeparators(main->paths().file(store::kDefaultsFile)),
                         widgets::failureDescription(e)),
                QStringLiteral("Error"), Dialogs::Icon::Critical);
            // Not yet in m_window, so the next show() starts over with a new window and tries the
            // file again.
            delete window;
            return nullptr;
        }
        m_window = window;
    }
    if (m_window->isMinimized())
        m_window->showNormal();
    m_window->show();
    // Runs on every request, so a window the user has dragged elsewhere returns to its set place.
    m_window->move(twips::toPixels(exchange::defaults::frmCEDefaults::kLeft, m_window),
                   twips::toPixels(exchange::defaults::frmCEDefaults::kTop, m_window));
    m_window->raise();
    m_window->activateWindow();
    return m_window;
}

exchange::defaults::frmCEDefaults* DefaultsOpener::window() const
{
    // Null before the first successful show() and again once a closed window is deleted.
    return m_window;
}

} // namespace tv::ui
