#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace tv::store
{
class DataSource;
}

namespace tv::reports
{

// What the graph window is given by the window that opens it: the shared
// selection it points at its own query, and the few services of the main
// window it uses, so that it never needs the main window itself.
struct GraphHost {
    store::DataSource* events = nullptr; // the shared selection `Events`
    // Hides and shows the main window's activity grid while the selection changes.
    std::function<void(bool visible)> showActivityGrid;
    // Applies the main window's own criteria to the selection again (Exit).
    // Throws StoreError.
    std::function<void()> applyMainCriteria;
    // Paints the main window's wallpaper over a window.
    std::function<void(QWidget*)> paintWallpaper;
    QString currentUser;       // the profile's user name
    QString userField1Caption; // the main window's captions of the user fields
    QString userField2Caption;
};

} // namespace tv::reports
