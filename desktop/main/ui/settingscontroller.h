#pragma once

#include <QObject>

class QDataWidgetMapper;

namespace tv::lists
{
class ContactsFrame;
class TableEditor;
} // namespace tv::lists

namespace tv::ui
{

class frmTickvale;

// The behaviour of the settings panel `fraActions`: opening and closing it,
// the lookup-table editor and contacts import on it, the profile fields, the
// two file locations with their "?" buttons, and "Save".
class SettingsController : public QObject
{
    Q_OBJECT

public:
    explicit SettingsController(frmTickvale& window);

    // "&DeskTop Defaults".
    void open();
    // "Close": hides the panel and refills the main window's lists.
    void close();
    // Click of cmd(index): 0 "Save", 2 the desktop "?", 3 the device "?".
    void cmdClick(int index);
    // Shows the profile row of dtaUserID in the panel's fields.
    void showProfile();

    lists::TableEditor* tableEditor() const { return m_editor; }
    lists::ContactsFrame* contacts() const { return m_contacts; }

private:
    void save();
    // Whether the desktop folder exists, or the person keeps it all the same.
    bool confirmDesktopFolder();
    void locateDesktop();
    void searchDevice();

    frmTickvale& m_window;
    lists::ContactsFrame* m_contacts;
    lists::TableEditor* m_editor;
};

} // namespace tv::ui
