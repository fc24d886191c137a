/*
 * Builds the window for editing the handheld defaults file: three grids for its lists, three boxes
 * for its profile row, and the commands that copy, save, send and clear. The constructor only
 * makes the controls and the unopened data sources; load() then opens the sources on the file and
 * fills the grids and boxes. Edits travel back in two steps, commitGrids() for the lists and
 * saveProfile() for the boxes, and saving, sending and closing all run them in that order. Buttons
 * and menu items lead to the same methods. Lists are addressed by the integer value of List, so
 * the sources, pop-ups, grids and grid places must share one order.
 */
#include "cedefaults/frmcedefaults.h"

#include "cedefaults/defaultsgrid.h"
#include "cedefaults/picturebutton.h"
#include "dialogs/dialogs.h"
#include "store/datasource.h"
#include "store/schema.h"
#include "store/storeerror.h"
#include "ui/accessnames.h"
#include "ui/controls.h"
#include "ui/formbuild.h"
#include "ui/readablecolour.h"
#include "ui/twips.h"
#include "widgets/lookupgrid.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>

namespace tv::exchange::defaults
{

namespace
{

using Answer = Dialogs::Answer;
using Buttons = Dialogs::Buttons;
using Icon = Dialogs::Icon;

const QString kErrorTitle = QStringLiteral("Error");
const QString kConfirmTitle = QStringLiteral("Please confirm");

// Entry i belongs to box m_text1[i]. Showing, comparing and saving the profile all rely on this
// pairing, so a reordering must be made in the constructor's captions too.
const QString kProfileFields[3] = {QStringLiteral("UserID"), QStringLiteral("UserField1Desc"),
                                   QStringLiteral("UserField2Desc")};

// Place of one grid in twips; top and height are the same for all three and are set in the
// constructor. The columns leave gaps of 105: grdActions ends at 120 + 3375 = 3495 and
// grdRequester starts at 3600, which ends at 7095 before grdQuick at 7200.
struct GridPlace {
    const char* name;
    const char* heading;
    int left;
    int width;
};
// grdActions, grdRequester, grdQuick, in the order of List.
const GridPlace kGridPlaces[3] = {{"grdActions", "Actions", 120, 3375},
                                  {"grdRequester", "Requesters", 3600, 3495},
                                  {"grdQuick", "Quick Notes", 7200, 3855}};

// The window's own pointer shows the hourglass while the object lives.
class WindowHourglass
{
public:
    // Holds the window without owning it, so the window must outlive this object.
    explicit WindowHourglass(QWidget* window) : m_window(window)
    {
        m_window->setCursor(Qt::WaitCursor);
    }
    // Being a destructor, this restores the pointer on every way out of the scope, early returns
    // and exceptions included.
    ~WindowHourglass() { m_window->unsetCursor(); }
    WindowHourglass(const WindowHourglass&) = delete;
    WindowHourglass& operator=(const WindowHourglass&) = delete;

private:
    QWidget* m_window;
};

// The menu owns the returned action. Items that share one name are told apart by index, as Insert
// (0) and Delete (1) are in the pop-ups.
QAction* namedAction(QMenu* menu, const QString& caption, const QString& name, int index = -1)
{
    QAction* a = menu->addAction(caption);
    ui::setControlName(a, name, index);
    return a;
}

} // namespace

frmCEDefaults::frmCEDefaults(DefaultsHost host, QWidget* parent)
    : QMainWindow(parent), m_host(std::move(host))
{
    setObjectName(QStringLiteral("frmCEDefaults"));
    setWindowTitle(QStringLiteral("Darezo Tickvale Darezo PC Defaults"));
    setWindowFlag(Qt::Window);
    auto* surface = new QWidget(this);
    surface->setObjectName(QStringLiteral("frmCEDefaultsSurface"));
    setCentralWidget(surface);

    // The slots follow List, because source() indexes them with int(list). As children of the
    // window, the sources are freed with it.
    m_sources[0] = new store::DataSource(QStringLiteral("CEdtaActions"), this);
    m_sources[1] = new store::DataSource(QStringLiteral("CERequesters"), this);
    m_sources[2] = new store::DataSource(QStringLiteral("CEdtaQuickNotes"), this);
    m_userID = new store::DataSource(QStringLiteral("CEUserID"), this);

    // The profile: bold labels over their boxes.
    const struct {
        const char* caption;
        int left;
    } profile[3] = {{"User Name:", 3000},
                    {"User Field1 Description:", 5040},
                    {"User Field2 Description", 7800}};
    for (int i = 0; i < 3; ++i) {
        QLabel* label = ui::addLabel(surface, QStringLiteral("lblProfile"), i,
                                     QString::fromLatin1(profile[i].caption), profile[i].left, 0);
        ui::setArialFont(label, 9.75, true);
        m_text1[i] =
            ui::addTextBox(surface, QStringLiteral("Text1"), i, profile[i].left, 360, 1815, 375);
        // The profile's columns take 255 characters, as the main window's boxes.
        m_text1[i]->setMaxLength(store::kTextLimit);
        label->setBuddy(m_text1[i]);
    }

    // The three buttons carry pictures; Save and Send have no caption.
    m_copy = new PictureButton(QStringLiteral("Copy Defaults from Desktop"), surface);
    ui::setControlName(m_copy, QStringLiteral("cmdCopyFromDeskTopDefaults"));
    twips::place(m_copy, 240, 480, 2175, 735);
    m_copy->setIcon(style()->standardIcon(QStyle::SP_ComputerIcon));
    // A twip is 1/1440 inch, so at 96 dots per inch 300 twips make a picture of 20 pixels, and the
    // 480 used for Save and Send make 32.
    m_copy->setIconSize(QSize(twips::toPixels(300, m_copy), twips::toPixels(300, m_copy)));
    m_save = ui::addButton(surface, QStringLiteral("cmdSave"), -1, QString(), 10080, 360, 735, 615);
    m_save->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    m_save->setToolTip(QStringLiteral("Save Defaults"));
    // Without a caption the button has no text for a screen reader to speak, so the tool tip
    // serves as its name.
    m_save->setAccessibleName(m_save->toolTip());
    m_send = ui::addButton(surface, QStringLiteral("cmdSendDefaults"), -1, QString(), 10080, 1080,
                           735, 615);
    m_send->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    m_send->setToolTip(QStringLiteral("Send Defaults to Darezo PC"));
    m_send->setAccessibleName(m_send->toolTip());
    for (QPushButton* b : {m_save, m_send})
        b->setIconSize(QSize(twips::toPixels(480, b), twips::toPixels(480, b)));

    // Must come before the loop below, which hands each grid its pop-up from m_popups; earlier
    // than this the entries are still null.
    buildMenus();
    for (List list : kLists) {
        const int i = int(list);
        const GridPlace& place = kGridPlaces[i];
        QLabel* heading = ui::addLabel(surface, QStringLiteral("lblHeading"), i,
                                       QString::fromLatin1(place.heading), place.left, 1920);
        ui::setArialFont(heading, 9.75, true, true);
        m_grids[i] = new DefaultsGrid(surface, list, m_sources[i], m_popups[i]);
        ui::setControlName(m_grids[i]->view(), QString::fromLatin1(place.name));
        twips::place(m_grids[i]->view(), place.left, 2160, place.width, 2775);
    }
    ui::addLabel(surface, QStringLiteral("lblNote"), -1,
                 QStringLiteral("Right-Click to Insert or Delete items"), 4080, 5040);

    connect(m_copy, &QPushButton::clicked, this, &frmCEDefaults::subCopyFromDesktopDefaults);
    connect(m_save, &QPushButton::clicked, this, &frmCEDefaults::saveDefaults);
    connect(m_send, &QPushButton::clicked, this, &frmCEDefaults::subSendDefaults);

    resize(twips::toPixels(kDesignWidth, this), twips::toPixels(kDesignHeight, this));
    // Tab reads the top band left to right: Copy beside the profile boxes,
    // then the boxes, Save and Send, then the three lists.
    QWidget* const order[] = {m_copy, m_text1[0], m_text1[1], m_text1[2], m_save, m_send};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    // Screen readers name each control after the label beside it.
    ui::tieLabels(this);
}

frmCEDefaults::~frmCEDefaults() = default;

// Fills the menu bar and m_popups. The grids do not exist yet when this runs.
void frmCEDefaults::buildMenus()
{
    m_fileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    m_fileMenu->setObjectName(QStringLiteral("mnuFile"));
    connect(namedAction(m_fileMenu, QStringLiteral("Sa&ve Defaults"),
                        QStringLiteral("mnuSaveDefaults")),
            &QAction::triggered, this, &frmCEDefaults::saveDefaults);
    connect(namedAction(m_fileMenu, QStringLiteral("Copy Defaults from DeskTop"),
                        QStringLiteral("mnuCopyDefaultsFromDesktop")),
            &QAction::triggered, this, &frmCEDefaults::subCopyFromDesktopDefaults);
    // Goes through close() so that closeEvent() still stores pending edits.
    connect(namedAction(m_fileMenu, QStringLiteral("E&xit"), QStringLiteral("mnuExit")),
            &QAction::triggered, this, &QWidget::close);

    m_deviceMenu = menuBar()->addMenu(QStringLiteral("Darezo PC"));
    m_deviceMenu->setObjectName(QStringLiteral("mnuDarezoPC"));
    connect(namedAction(m_deviceMenu, QStringLiteral("&Send Defaults to Darezo PC"),
                        QStringLiteral("mnuSendDefaults")),
            &QAction::triggered, this, &frmCEDefaults::subSendDefaults);
    connect(namedAction(m_deviceMenu, QStringLiteral("&Clear Events on Darezo PC"),
                        QStringLiteral("mnuClearEvents")),
            &QAction::triggered, this, &frmCEDefaults::clearEvents);

    // The pop-up menus of the grids: never on the bar.
    m_popups[0] = buildPopup(QStringLiteral("mnuEditActions"), QStringLiteral("Edit Actions"),
                             QStringLiteral("mnuEditAction"), List::Tasks);
    m_popups[1] = buildPopup(QStringLiteral("mnuEditReq"), QStringLiteral("Edit Requesters"),
                             QStringLiteral("mnuEditRequesters"), List::Requesters);
    m_popups[2] =
        buildPopup(QStringLiteral("mnuEditQuickNotes"), QStringLiteral("Edit Quick Notes"),
                   QStringLiteral("mnuQuickNote"), List::QuickNotes);
}

QMenu* frmCEDefaults::buildPopup(const QString& name, const QString& title, const QString& itemName,
                                 List list)
{
    auto* menu = new QMenu(title, this);
    menu->setObjectName(name);
    // The lambda keeps the list's value and looks the grid up when the item is chosen; a grid
    // pointer taken now would be read before the constructor sets it.
    connect(namedAction(menu, QStringLiteral("&Insert"), itemName, 0), &QAction::triggered, this,
            [this, list] { grid(list)->insertRow(); });
    connect(namedAction(menu, QStringLiteral("&Delete"), itemName, 1), &QAction::triggered, this,
            [this, list] { grid(list)->deleteRow(); });
    return menu;
}

// Fills the window once; further calls return at once.
void frmCEDefaults::load()
{
    if (m_loaded)
        return;
    subSetFilePaths();
    // Set only after the sources have opened. If opening throws, the flag stays false, so load()
    // can be tried again and closeEvent() does not try to save.
    m_loaded = true;
    if (m_host.paintWallpaper)
        m_host.paintWallpaper(this);
    ui::keepLabelsReadable(centralWidget());
}

// Each source needs its path and record source before open(), and its grid is bound only once the
// source stands on its last row.
void frmCEDefaults::subSetFilePaths()
{
    for (List list : kLists) {
        store::DataSource* s = source(list);
        s->setDatabasePath(m_host.defaultsPath);
        s->setRecordSource(recordSource(list));
        s->open();
        // An empty list has no last row to move to, so it is left as opened.
        if (s->recordCount() > 0)
            s->moveLast();
        grid(list)->bind();
    }
    m_userID->setDatabasePath(m_host.defaultsPath);
    m_userID->setRecordSource(kProfileTable);
    m_userID->open();
    if (m_userID->recordCount() > 0)
        m_userID->moveLast();
    showProfile();
}

// Overwrites whatever the boxes hold with the current row, or blanks them when there is no row.
void frmCEDefaults::showProfile()
{
    for (int i = 0; i < 3; ++i)
        m_text1[i]->setText(m_userID->hasCurrent() ? m_userID->field(kProfileFields[i]).toString()
                                                   : QString());
}

// Compares the texts themselves, so a box changed and then typed back counts as unchanged. Without
// a row the stored text is taken as empty: three blank boxes give false, one typed letter gives
// true.
bool frmCEDefaults::profileChanged() const
{
    for (int i = 0; i < 3; ++i) {
        const QString stored =
            m_userID->hasCurrent() ? m_userID->field(kProfileFields[i]).toString() : QString();
        if (m_text1[i]->text() != stored)
            return true;
    }
    return false;
}

void frmCEDefaults::saveProfile()
{
    // A file without a profile row gets one, so what was typed is kept.
    if (!m_userID->hasCurrent())
        m_userID->addNew();
    for (int i = 0; i < 3; ++i)
        m_userID->setField(kProfileFields[i], m_text1[i]->text());
    m_userID->update();
}

// The result tells callers whether to go on: sending stops and closing is refused when it is
// false.
bool frmCEDefaults::saveProfileReported()
{
    try {
        saveProfile();
        return true;
    } catch (const std::exception& e) {
        // The row goes back to what is stored, so the boxes still differ
        // from it and the next close asks again rather than discarding them.
        m_userID->cancelUpdate();
        dialogs().inform(errorText(widgets::failureDescription(e)) +
                             QStringLiteral("  Please try the save again."),
                         kErrorTitle, Icon::Critical);
        return false;
    }
}

// Gives true only when each grid has committed its edits.
bool frmCEDefaults::commitGrids()
{
    bool ok = true;
    for (DefaultsGrid* g : m_grids)
        ok = g->commitEdits() && ok;
    return ok;
}

// Brings the grids back in line with the file after a failed copy. Each list has its own try, so
// one that cannot be reread does not keep the others from being refreshed.
void frmCEDefaults::reloadLists()
{
    for (List list : kLists) {
        try {
            source(list)->requery();
        } catch (const std::exception&) {
            // The failure that led here has been shown.
        }
        grid(list)->bind();
    }
}

void frmCEDefaults::subCopyFromDesktopDefaults()
{
    if (dialogs().ask(QStringLiteral("This will set the Darezo PC defaults below to be the same "
                                     "as your desktop defaults.  Proceed?"),
                      QStringLiteral("Please Confirm"), Buttons::OkCancel) != Answer::Ok)
        return;
    // Taken once, after the consent, so the profile and the three lists come from the same
    // reading.
    const DesktopDefaults desktop = m_host.desktopDefaults();
    try {
        m_text1[0]->setText(desktop.userName);
        m_text1[1]->setText(desktop.field1Desc);
        m_text1[2]->setText(desktop.field2Desc);
        // The profile is stored before any list is touched; if this throws, the lists in the file
        // stay as they were.
        saveProfile();
        // Each list is replaced whole or not at all; the grids show the file.
        for (List list : kLists) {
            // The replacement goes to the file by its path and not through the list's data source,
            // which is why the source is queried again before the grid is bound.
            replaceList(m_host.defaultsPath, list, desktop.rows(list));
            source(list)->requery();
            grid(list)->bind();
        }
    } catch (const std::exception& e) {
        dialogs().inform(errorText(widgets::failureDescription(e)), kErrorTitle, Icon::Critical);
        // Lists replaced before the failure stay replaced. If the second one fails, the first is
        // already new and the third still old, and the grids must show that mixture.
        reloadLists();
        return;
    }
    dialogs().inform(QStringLiteral("Copy and Save Completed"), QStringLiteral("Copy Complete"));
}

void frmCEDefaults::saveDefaults()
{
    commitGrids();
    saveProfileReported();
}

// Saving comes before the question, so answering No cancels the send but leaves the edits stored
// in the defaults file.
void frmCEDefaults::subSendDefaults()
{
    // What the grids and boxes show is what is sent.
    commitGrids();
    if (!saveProfileReported())
        return;
    if (dialogs().ask(
            QStringLiteral(
                "Are you sure you wish to reset the Darezo PC back to Tickvale Defaults?"),
            kConfirmTitle, Buttons::YesNo) != Answer::Yes)
        return;
    // Lives to the end of the method, so the pointer also covers the question about events and
    // their clearing.
    const WindowHourglass hourglass(this);
    // Lets the closed question disappear and the new pointer show before the send occupies this
    // thread.
    QCoreApplication::processEvents();
    // Read once, so that the send and the clearing work on the same locations.
    const Locations locations = m_host.locations();
    // The offer to clear events follows only a send that returned true.
    if (!sendDefaults(m_host.defaultsPath, locations.device))
        return;
    if (dialogs().ask(QStringLiteral("Do you also want to clear Events with default Events file?"),
                      kConfirmTitle, Buttons::YesNo) == Answer::Yes)
        subClearDeviceEvents(locations);
}

// Asks for itself, while subSendDefaults() puts its own question and then calls
// subClearDeviceEvents() directly, so the user is asked once on either way.
void frmCEDefaults::clearEvents()
{
    if (dialogs().ask(QStringLiteral("Are you sure you want to clear Events with default Events "
                                     "file?"),
                      kConfirmTitle, Buttons::YesNo) == Answer::Yes)
        subClearDeviceEvents(m_host.locations());
}

// A window that was never loaded has no open sources, so it closes without saving.
void frmCEDefaults::closeEvent(QCloseEvent* event)
{
    // Edits typed and not yet saved are kept, as they were shown.
    if (m_loaded) {
        commitGrids();
        // An unchanged profile is not written, so closing with blank boxes adds no row to a file
        // that has none. When the save fails, ignoring the event keeps the window open with the
        // typed text.
        if (profileChanged() && !saveProfileReported()) {
            event->ignore();
            return;
        }
    }
    QMainWindow::closeEvent(event);
}

} // namespace tv::exchange::defaults
