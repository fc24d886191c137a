#pragma once

#include <QFrame>
#include <QList>

class QKeyEvent;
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
    // Controls (or frames of them) laid into the panel that Tab visits, in
    // this order, before the panel's own: the list editor, the contacts import.
    void setLeadingParts(const QList<QWidget*>& parts) { m_leadingParts = parts; }

protected:
    // The panel covers the entry area: Tab goes round the panel's controls
    // and never to the covered ones beneath.
    bool focusNextPrevChild(bool next) override;
    // Escape is Close, the panel's cancel button.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QList<QWidget*> m_leadingParts;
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
