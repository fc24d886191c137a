#pragma once

#include "exchange/defaults/handhelddefaults.h"

#include <QMainWindow>
#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace tv::store
{
class DataSource;
}

namespace tv::exchange::defaults
{

class DefaultsGrid;

// What the defaults window reads from the main window, as plain values.
struct DefaultsHost {
    QString defaultsPath; // "dizudavar.mdb" in the data folder
    std::function<Locations()> locations;
    std::function<DesktopDefaults()> desktopDefaults;
    // Paints the main window's wallpaper over this window.
    std::function<void(QWidget*)> paintWallpaper;
};

// `frmCEDefaults`, "Darezo Tickvale Darezo PC Defaults": the handheld defaults
// file's three lists in grids edited in place, its profile, the copy from the
// desktop's own lists and profile, the send to the handheld and the clearing
// of the handheld's events.
class frmCEDefaults : public QMainWindow
{
    Q_OBJECT

public:
    // Design size and where the main window places it, in twips.
    static constexpr int kDesignWidth = 12195;
    static constexpr int kDesignHeight = 6435;
    static constexpr int kLeft = 500;
    static constexpr int kTop = 1000;

    explicit frmCEDefaults(DefaultsHost host, QWidget* parent = nullptr);
    ~frmCEDefaults() override;

    // The load: opens the four data sources on their last rows and paints
    // the wallpaper. Throws store::StoreError when the file cannot be read.
    void load();

    // The commands. Each shows its own failures.
    void subCopyFromDesktopDefaults();
    void saveDefaults();
    void subSendDefaults();
    void clearEvents();

    // Opens the four data sources on the defaults file, each on its last row.
    void subSetFilePaths();

    QLineEdit* text1(int index) const { return m_text1[index]; }
    QPushButton* cmdCopyFromDeskTopDefaults() const { return m_copy; }
    QPushButton* cmdSave() const { return m_save; }
    QPushButton* cmdSendDefaults() const { return m_send; }
    DefaultsGrid* grid(List list) const { return m_grids[int(list)]; }
    store::DataSource* source(List list) const { return m_sources[int(list)]; }
    store::DataSource* ceUserID() const { return m_userID; }
    QMenu* fileMenu() const { return m_fileMenu; }
    QMenu* deviceMenu() const { return m_deviceMenu; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    QMenu* buildPopup(const QString& name, const QString& title, const QString& itemName,
                      List list);
    void showProfile();
    // Writes the profile boxes into the current profile row (a first row
    // when the file has none). Throws store::StoreError.
    void saveProfile();
    // Saves the profile; a failure is shown with the save's message.
    bool saveProfileReported();
    bool commitGrids();
    bool profileChanged() const;
    void reloadLists();

    DefaultsHost m_host;
    store::DataSource* m_sources[3];
    store::DataSource* m_userID;
    DefaultsGrid* m_grids[3];
    QLineEdit* m_text1[3];
    QPushButton* m_copy;
    QPushButton* m_save;
    QPushButton* m_send;
    QMenu* m_fileMenu = nullptr;
    QMenu* m_deviceMenu = nullptr;
    QMenu* m_popups[3] = {nullptr, nullptr, nullptr};
    bool m_loaded = false;
};

} // namespace tv::exchange::defaults
