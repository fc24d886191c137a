/*
 * Lays out the settings panel at fixed twip positions and keeps the keyboard inside it. The
 * constructor creates the labels, boxes and buttons and leaves the panel hidden; the controller
 * connects the buttons, adds further parts and shows it. Tab and Shift+Tab go round a list built
 * afresh at each press, with the leading parts ahead of the panel's own controls. Escape works as
 * a click on Close.
 */
#include "main/ui/settingspanel.h"

#include "ui/controls.h"
#include "ui/formbuild.h"
#include "ui/twips.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

namespace tv::ui
{

namespace
{

// The file locations stand right of the contacts frame (which the table
// editor shows below its option buttons), so no caption lies under it.
constexpr int kLocationsLeft = 4800;

} // namespace

// Positions and sizes here are in twips, relative to the panel. The width set here lasts until the
// controller opens the panel and fits it to the window; the height is kept.
SettingsPanel::SettingsPanel(QWidget* parent) : QFrame(parent)
{
    setControlName(this, QStringLiteral("fraActions"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    // Covers the entry area and the criteria below it whole: an edge through
    // the criteria panel would cut its captions.
    twips::place(this, 0, 0, 11070, 7260);

    setArialFont(addLabel(this, QStringLiteral("Label1"), 14,
                          QStringLiteral("Desktop Default Settings"), 2880, 0),
                 12, true);
    setArialFont(addLabel(this, QStringLiteral("lblFileLocations"), -1,
                          QStringLiteral("Default File Locations"), kLocationsLeft, 3360),
                 9.75, true);
    setArialFont(addLabel(this, QStringLiteral("lblTransferInfo"), -1,
                          QStringLiteral("Information for the transfer of data to/from Darezo PC"),
                          kLocationsLeft, 3660),
                 8.25);

    // Captions right-aligned against their "?" buttons.
    const auto caption = [this](const char* name, const char* text, int top) {
        // The caption runs from 4800 - 2760 = 2040 to 2040 + 2460 = 4500, which leaves 60 twips
        // before the "?" button at 4560. Changing one of these offsets means checking the others.
        QLabel* l = addLabel(this, QString::fromLatin1(name), -1, QString::fromLatin1(text),
                             kLocationsLeft - 2760, top, 2460, 300);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setArialFont(l, 7.5);
        return l;
    };
    QLabel* desktopCaption = caption("lblDesktopLocation", "Database Location (Desktop):", 4200);
    // The three "cmd" buttons share a name and differ by index: 0 is Save, 2 this one and 3 the
    // device search. SettingsController::cmdClick() goes by the same numbers.
    m_desktopBrowse = addButton(this, QStringLiteral("cmd"), 2, QStringLiteral("?"),
                                kLocationsLeft - 240, 4200, 255, 255);
    m_desktop =
        addTextBox(this, QStringLiteral("txtDesktopLocation"), -1, kLocationsLeft, 4200, 4275, 300);
    addLabel(this, QStringLiteral("lblDesktopExample"), -1,
             QStringLiteral("(C:\\Program Files\\PCTickvale\\PCDizudavar.mdb)"), kLocationsLeft,
             4560);

    QLabel* deviceCaption = caption("lblDeviceLocation", "Database Location (Darezo PC):", 4920);
    m_deviceSearch = addButton(this, QStringLiteral("cmd"), 3, QStringLiteral("?"),
                               kLocationsLeft - 240, 4920, 255, 255);
    m_device =
        addTextBox(this, QStringLiteral("txtDeviceLocation"), -1, kLocationsLeft, 4920, 4275, 300);
    addLabel(this, QStringLiteral("lblDeviceExample"), -1,
             QStringLiteral("(\\Program Files\\Darezo Tickvale\\dizudavar.cdb)"), kLocationsLeft,
             5280);

    // The captions name the boxes past their "?" buttons, which say what they do.
    desktopCaption->setBuddy(m_desktop);
    deviceCaption->setBuddy(m_device);
    m_desktopBrowse->setAccessibleName(QStringLiteral("Choose the desktop database"));
    m_deviceSearch->setAccessibleName(QStringLiteral("Search the Darezo PC for its database"));

    addLabel(this, QStringLiteral("lblUser"), -1, QStringLiteral("DeskTop UserName"), 480, 5640);
    m_user = addTextBox(this, QStringLiteral("txtUser"), -1, 480, 5880, 1515, 300);
    addLabel(this, QStringLiteral("lblUserID"), 1, QStringLiteral("User Defined Field 1:"), 2760,
             5640);
    // Index 1 goes with the profile's UserField1Desc and index 2 with UserField2Desc when the
    // controller fills and saves these boxes.
    m_field1 = addTextBox(this, QStringLiteral("txtUserID"), 1, 2760, 5880, 1815, 300);
    addLabel(this, QStringLiteral("lblUserID"), 2, QStringLiteral("User Defined Field 2:"), 5160,
             5640);
    m_field2 = addTextBox(this, QStringLiteral("txtUserID"), 2, 5160, 5880, 1815, 300);
    m_save =
        addButton(this, QStringLiteral("cmd"), 0, QStringLiteral("Save"), 7440, 5880, 735, 375);
    m_close = addButton(this, QStringLiteral("cmdCloseActionFrame"), -1, QStringLiteral("Close"),
                        8280, 5880, 735, 375);
    // A child hidden explicitly does not appear when its parent is shown, so the panel waits for
    // its own show().
    hide();
}

// Qt calls this for Tab and Shift+Tab. Returning true says the focus was moved here; otherwise the
// base class decides.
bool SettingsPanel::focusNextPrevChild(bool next)
{
    QWidget* current = QApplication::focusWidget();
    const auto within = [](const QWidget* part, const QWidget* w) {
        return part == w || part->isAncestorOf(w);
    };
    // The panel's controls in the window's Tab order, the leading parts' first.
    QList<QWidget*> order;
    // The panel itself goes last, so its own controls follow those of the leading parts, whatever
    // order the widgets were created in.
    QList<QWidget*> parts = m_leadingParts;
    parts << this;
    for (QWidget* part : parts) {
        QWidget* w = part;
        // The focus chain is a ring, so following it from a part comes back to that part and ends
        // the loop; the part itself is tested last. On the panel's turn, widgets inside a leading
        // part are passed over, as they had their own turn.
        do {
            w = w->nextInFocusChain();
            const bool leading =
                part == this && std::any_of(m_leadingParts.begin(), m_leadingParts.end(),
                                            [&](const QWidget* p) { return within(p, w); });
            if (within(part, w) && !leading && takesTabFocus(w, current) && !order.contains(w))
                order << w;
        } while (w != part);
    }
    // Focus may sit in a widget inside a listed control, such as a cell editor in a grid. Climbing
    // to the nearest listed ancestor finds the place to go on from, and the climb stops at the
    // panel.
    while (current && !order.contains(current) && isAncestorOf(current))
        current = current->parentWidget();
    const qsizetype at = order.indexOf(current);
    // Also catches an empty list, which would otherwise make the remainder below divide by zero.
    if (at < 0)
        return QFrame::focusNextPrevChild(next);
    // Adding size - 1 steps back without going negative. With 5 controls, Tab from 4 gives 5 % 5 =
    // 0, and Shift+Tab from 0 gives 4 % 5 = 4.
    const qsizetype to = (at + (next ? 1 : order.size() - 1)) % order.size();
    order.at(to)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void SettingsPanel::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Clicking the button runs whatever is connected to it, so Escape refills the main
        // window's lists just as Close does. Returning without the base class keeps the key from
        // passing on to the parent.
        m_close->click();
        return;
    }
    QFrame::keyPressEvent(event);
}

} // namespace tv::ui
