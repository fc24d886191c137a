#pragma once

#include <QFrame>

class QLineEdit;
class QPushButton;

namespace tv::ui
{

// The settings panel `fraActions`: the desktop lookup-table editor, the
// profile and the two file locations.
class SettingsPanel : public QFrame
{
    Q_OBJECT

public:
    explicit SettingsPanel(QWidget* parent);

    QLineEdit* txtDesktopLocation() const { return m_desktop; }
    QLineEdit* txtDeviceLocation() const { return m_device; }
    QLineEdit* txtUser() const { return m_user; }
    QLineEdit* txtUserID(int index) const { return index == 1 ? m_field1 : m_field2; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* closeButton() const { return m_close; }
    QPushButton* desktopBrowse() const { return m_desktopBrowse; }
    QPushButton* deviceSearch() const { return m_deviceSearch; }

private:
    QLineEdit* m_desktop;
    QLineEdit* m_device;
    QLineEdit* m_user;
    QLineEdit* m_field1;
    QLineEdit* m_field2;
    QPushButton* m_save;
    QPushButton* m_close;
    QPushButton* m_desktopBrowse;
    QPushButton* m_deviceSearch;
};

} // namespace tv::ui
