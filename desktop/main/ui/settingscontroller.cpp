/*
 * Drives the settings panel: it puts the table editor and the contacts frame on it, fills its
 * boxes on opening and carries out its buttons. Typed values stay in the panel's boxes until
 * save() passes them to the file locations, the profile row and the entry area. Both save() and
 * close() refill the main window's lists, because the editor on the panel works on the same data
 * sources. Button failures end in cmdClick(), which shows them.
 */
#include "main/ui/settingscontroller.h"

#include "dialogs/dialogs.h"
#include "exchange/devicesearch.h"
#include "lists/contactsframe.h"
#include "lists/tableeditor.h"
#include "main/ui/entryarea.h"
#include "main/ui/frmtickvale.h"
#include "main/ui/settingspanel.h"
#include "rapi/rapi.h"
#include "store/clock.h"
#include "store/datasource.h"
#include "ui/twips.h"
#include "widgets/lookupgrid.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace tv::ui
{

namespace
{

// Also serves as a marker: searchDevice() takes this text still standing in the box to mean that
// nothing was found.
const QString kPleaseWait = QStringLiteral("Please wait...");
const QString kNotFound = QStringLiteral("Not Found");

// The window's own pointer shows the hourglass while the handheld is searched.
class WindowWaitCursor
{
public:
    // The pointer is put back by the destructor, so an early return or an exception during the
    // search cannot leave the hourglass on.
    explicit WindowWaitCursor(QWidget* w) : m_widget(w) { w->setCursor(Qt::WaitCursor); }
    ~WindowWaitCursor() { m_widget->unsetCursor(); }
    WindowWaitCursor(const WindowWaitCursor&) = delete;
    WindowWaitCursor& operator=(const WindowWaitCursor&) = delete;

private:
    QWidget* m_widget;
};

} // namespace

SettingsController::SettingsController(frmTickvale& window) : QObject(&window), m_window(window)
{
    SettingsPanel* panel = window.settings();
    // The contacts frame has to exist before the table editor, which takes it as an argument. The
    // panel is the parent of both.
    m_contacts = new lists::ContactsFrame(panel, window.datReqBy());
    m_contacts->raise();
    const MainMenus& menus = window.menus();
    m_editor = new lists::TableEditor(
        panel, {window.dtaActions(), window.datReqBy(), window.dtaQuickNotes()},
        menus.mnuEditActionTable, menus.mnuEditAction[0], menus.mnuEditAction[1], m_contacts);
    // These controls are made outside the panel's constructor, so the panel is told to put them
    // ahead of its own in the Tab order.
    panel->setLeadingParts({m_editor->option(0), m_editor->option(1), m_editor->option(2),
                            m_editor->grid(), m_contacts});
    connect(menus.mnuEditActions, &QAction::triggered, this, &SettingsController::open);
    connect(panel->closeButton(), &QPushButton::clicked, this, &SettingsController::close);
    connect(panel->saveButton(), &QPushButton::clicked, this, [this] { cmdClick(0); });
    connect(panel->desktopBrowse(), &QPushButton::clicked, this, [this] { cmdClick(2); });
    connect(panel->deviceSearch(), &QPushButton::clicked, this, [this] { cmdClick(3); });
}

void SettingsController::showProfile()
{
    SettingsPanel* panel = m_window.settings();
    store::DataSource* profile = m_window.dtaUserID();
    // Without a profile row the boxes keep what they hold.
    if (!profile->hasCurrent())
        return;
    panel->txtUser()->setText(profile->field(QStringLiteral("UserID")).toString());
    panel->txtUserID(1)->setText(profile->field(QStringLiteral("UserField1Desc")).toString());
    panel->txtUserID(2)->setText(profile->field(QStringLiteral("UserField2Desc")).toString());
}

void SettingsController::open()
{
    SettingsPanel* panel = m_window.settings();
    // The panel follows the window's width at each opening, less 200 twips: a window 15000 twips
    // wide gives a panel of 14800. Its height is passed back unchanged.
    twips::place(panel, 0, 0, twips::fromPixels(m_window.width(), &m_window) - 200,
                 twips::fromPixels(panel->height(), &m_window));
    // The lists' editor and the contacts work on the requesters' source.
    m_window.readReqBy();
    panel->show();
    panel->raise();
    // Works on a copy, so the defaults filled in for empty locations appear in the boxes without
    // changing the window's own.
    store::FileLocations l = m_window.locations();
    store::fillEmptyLocations(l, m_window.paths().withSeparator());
    panel->txtDesktopLocation()->setText(l.desktop);
    panel->txtDeviceLocation()->setText(l.device);
    panel->txtUser()->setFocus(Qt::OtherFocusReason);
}

void SettingsController::close()
{
    // Nothing typed in the panel's boxes is stored on this path.
    m_window.settings()->hide();
    m_window.subFillQuickNotes();
    m_window.subFillActions();
    m_window.subFillReqBy();
}

void SettingsController::cmdClick(int index)
{
    // Exceptions are stopped here because they must not pass out of a slot into Qt's event loop.
    // An index without a case, such as 1, does nothing.
    try {
        switch (index) {
        case 0:
            save();
            break;
        case 2:
            locateDesktop();
            break;
        case 3:
            searchDevice();
            break;
        default:
            break;
        }
    } catch (const std::exception& e) {
        dialogs().inform(QStringLiteral("Error ") + QString::fromUtf8(e.what()),
                         QStringLiteral("Error"));
    }
}

bool SettingsController::confirmDesktopFolder()
{
    // A folder that is not there is said at once, not at the next import;
    // the person may still keep it (a drive not yet mounted, say).
    QLineEdit* box = m_window.settings()->txtDesktopLocation();
    const QString folder = box->text();
    // An empty box is accepted without a question. The path of an existing file does not count as
    // a folder and is asked about.
    if (folder.isEmpty() || QFileInfo(folder).isDir())
        return true;
    const Dialogs::Answer answer = dialogs().message(
        {QStringLiteral("The desktop folder \"%1\" does not exist, so the import will not find "
                        "its files there.  Save this location all the same?")
             .arg(QDir::toNativeSeparators(folder)),
         QStringLiteral("Folder not found"), Dialogs::Buttons::YesNo, Dialogs::Icon::Warning});
    if (answer == Dialogs::Answer::Yes)
        return true;
    // The whole path is selected, so typing replaces it.
    box->setFocus(Qt::OtherFocusReason);
    box->selectAll();
    return false;
}

void SettingsController::save()
{
    SettingsPanel* panel = m_window.settings();
    // Asked before anything is written, so answering No leaves the panel open and every value
    // unsaved.
    if (!confirmDesktopFolder())
        return;
    // These calls come before the panel is hidden: if one throws, the panel stays open under the
    // message.
    m_window.subWriteFileLocations();
    m_window.subFillQuickNotes();
    m_window.subFillActions();
    m_window.subFillReqBy();
    panel->hide();
    store::DataSource* profile = m_window.dtaUserID();
    // Without a current profile row there is nothing to edit, and the names only reach the entry
    // area below.
    if (profile->hasCurrent()) {
        profile->setField(QStringLiteral("UserID"), panel->txtUser()->text());
        profile->setField(QStringLiteral("UserField1Desc"), panel->txtUserID(1)->text());
        profile->setField(QStringLiteral("UserField2Desc"), panel->txtUserID(2)->text());
        profile->update();
    }
    m_window.entry()->setText(logic::FieldUserID, panel->txtUser()->text());
    m_window.entry()->lblUser1()->setText(panel->txtUserID(1)->text());
    m_window.entry()->lblUser2()->setText(panel->txtUserID(2)->text());
}

void SettingsController::locateDesktop()
{
    Dialogs::FileRequest request;
    request.title = QStringLiteral("Locate PCDizuDavar.mdb");
    request.fileName = QStringLiteral("PCDizuDavar.mdb");
    request.folder = m_window.settings()->txtDesktopLocation()->text();
    const auto chosen = dialogs().file(request);
    // A cancelled dialog leaves the location as it was.
    if (!chosen || chosen->isEmpty())
        return;
    // Cuts the file name off and keeps the trailing separator: "C:/Data/PCDizuDavar.mdb" is 23
    // characters and its name 15, so the first 8, "C:/Data/", go into the box. The stored location
    // changes only with Save.
    const QString name = QFileInfo(*chosen).fileName();
    m_window.settings()->txtDesktopLocation()->setText(chosen->left(chosen->size() - name.size()));
}

void SettingsController::searchDevice()
{
    QLineEdit* location = m_window.settings()->txtDeviceLocation();
    {
        WindowWaitCursor wait(&m_window);
        location->setText(kPleaseWait);
        // Paints at once, since the search blocks the event loop and an ordinary update would
        // appear only after it.
        m_window.repaint();
        if (CeRapiInit() != 0) {
            // Read before the message box opens, as later system calls may overwrite the last
            // error.
            const quint32 error = CeGetLastError();
            dialogs().inform(
                QStringLiteral("*** CeRapiInit() failed. *** Last Error: %1").arg(error));
            CeRapiUninit();
        } else {
            // The search starts at the root of the device, and an empty result leaves the marker
            // text in place.
            const auto found = exchange::subSearchDevice(QStringLiteral("\\"));
            if (found) {
                location->setText(*found);
                dialogs().inform(QStringLiteral("File located"), QStringLiteral("Found"));
            }
            CeRapiUninit();
        }
    }
    // Covers both a failed connection and a search without a result.
    if (location->text() == kPleaseWait)
        location->setText(kNotFound);
}

} // namespace tv::ui
