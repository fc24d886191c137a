#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace tv::ui
{

class WallpaperHost;

// The About window: title, version, description, OK and System Info.
// Modeless; closing it unloads it.
class frmAbout : public QDialog
{
    Q_OBJECT

public:
    // Inner size and screen position, in twips.
    static constexpr int kWidth = 5730;
    static constexpr int kHeight = 3555;
    static constexpr int kLeft = 2340;
    static constexpr int kTop = 1935;

    // The wallpaper host paints the window when it loads (may be null).
    explicit frmAbout(WallpaperHost* wallpaper, QWidget* parent = nullptr);

    // "Version 2.1.11": major, minor and revision of the build.
    static QString versionText();

    QLabel* lblTitle() const { return m_lblTitle; }
    QLabel* lblVersion() const { return m_lblVersion; }
    QLabel* lblDescription() const { return m_lblDescription; }
    QPushButton* cmdOK() const { return m_cmdOK; }
    QPushButton* cmdSysInfo() const { return m_cmdSysInfo; }

private:
    QLabel* m_lblTitle;
    QLabel* m_lblVersion;
    QLabel* m_lblDescription;
    QPushButton* m_cmdOK;
    QPushButton* m_cmdSysInfo;
};

} // namespace tv::ui
