#pragma once

#include "calls/entryfields.h"
#include "main/ui/mainmenus.h"
#include "main/ui/program.h"
#include "store/connection.h"
#include "store/filelocations.h"

#include <QMainWindow>
#include <memory>

class QComboBox;
class QLabel;
class QDataWidgetMapper;

namespace tv::store
{
class DataSource;
}

namespace tv::ui
{

class ActivityListing;
class ActivityPanel;
class CallEntry;
class DateBoxes;
class DeferredList;
class DefaultsOpener;
class CriteriaPanel;
class RecordButtons;
class ReportOpener;
class EntryArea;
class SettingsController;
class SettingsPanel;
class WallpaperHost;

// The program's main window: entry area, criteria panel, record buttons,
// record navigator, the hidden activity and settings panels, and the menus.
class frmTickvale : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr int kDesignWidth = 11070;
    static constexpr int kDesignHeight = 7725;
    static constexpr int kLockWaitMs = store::kWindowWaitLimitMs;

    explicit frmTickvale(const ProgramPaths& paths, QWidget* parent = nullptr);
    ~frmTickvale() override;

    // The load handler; runs once, before the window is first shown.
    void load();
    // Prefills a new entry: user, today's date, the current time; focus on Req By.
    void subStartNewEntry();
    // The values of a new entry without moving the focus: user, today's date
    // and the current time, into every one of their fields or only the empty ones.
    enum class NewEntryFill { All, EmptyOnly };
    void fillNewEntry(NewEntryFill fill);

    void subSetFilePaths();
    void subFillQuickNotes();
    void subFillActions();
    void subFillReqBy();
    void subReadFileLocations();
    void subWriteFileLocations();

    // Gives an empty selection a blank row for the bound fields to stand on;
    // what the fields hold is kept (nothing is written to the store).
    void addBlankRow();
    // The lists over the Task, Req By and Notes fields show what those fields
    // hold (after Clear and Insert emptied them), so what a list shows is
    // what the next Insert stores.
    void showFieldsInLists();

    // What the fields showed when a call was last shown, a fresh entry
    // started or a call stored: what differs since was typed and not stored.
    void markShown();
    bool fieldsChanged() const;
    // No call in the fields: every field and the lists over them empty, no
    // key left behind, the navigator leading to the selection's calls.
    void showNoCall();
    bool showsNoCall() const { return m_noCall; }
    // Puts back what was typed after the fields were replaced (the listing
    // read the selection again); it counts as typed and not stored.
    void keepTyped(const logic::EntryFields& typed, bool noCall);
    // The current call of the selection, as read from the store.
    void showCurrentCall();
    // Before the fields are replaced (a move, Refresh, the listing, closing
    // the window): what was typed and not stored is stored, discarded or
    // kept, as the person answers. False: they stay with what they typed.
    bool mayReplaceFields();
    // The status line: what the last command did, read by screen readers.
    void showStatus(const QString& text);
    QString status() const;

    // The resize rules, from the window's outer size in twips.
    void applyResize(int widthTwips, int heightTwips);

    const ProgramPaths& paths() const { return m_paths; }
    QWidget* surface() const { return m_surface; }
    EntryArea* entry() const { return m_entry; }
    CriteriaPanel* criteria() const { return m_criteria; }
    ActivityPanel* activity() const { return m_activity; }
    SettingsPanel* settings() const { return m_settings; }
    const MainMenus& menus() const { return m_menus; }
    CallEntry* callEntry() const { return m_callEntry; }
    RecordButtons* recordButtons() const { return m_buttons; }
    WallpaperHost* wallpaper() const { return m_wallpaper; }
    SettingsController* settingsController() const { return m_settingsController; }
    ActivityListing* activityListing() const { return m_listing; }
    DateBoxes* dateBoxes() const { return m_dateBoxes; }
    // The report window: "&Reports" opens it; the listing's "&Print" prints into it.
    ReportOpener* reports() const { return m_reports; }
    // The handheld defaults window: "&Darezo PC Defaults" opens it.
    DefaultsOpener* handheldDefaults() const { return m_handheldDefaults; }

    store::DataSource* events() const { return m_events; }
    store::DataSource* datReqBy() const { return m_datReqBy; }
    // The Req By list is read when first looked at, and its data source
    // with it: what reads that source's rows reads the list first.
    void readReqBy();
    store::DataSource* dtaActions() const { return m_dtaActions; }
    store::DataSource* dtaQuickNotes() const { return m_dtaQuickNotes; }
    store::DataSource* dtaUserID() const { return m_dtaUserID; }
    store::DataSource* ceImport() const { return m_ceImport; }

    // The default hourly rate kept with the task at a position of the Task list.
    double dblHourly(int position) const;

    store::FileLocations locations() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The activity listing lies over the lower entry area: Tab passes by the
    // controls it covers.
    bool focusNextPrevChild(bool next) override;

private:
    void buildMenus();
    void bindEntryFields();
    void sizePanelsToScreen();
    void copyListText(QComboBox* list, int field);
    void showListsOfCall(int row);
    // On the listing below its grid while it shows, at its own place
    // otherwise.
    void placeNavigator();
    // Twips: the navigator's height and the gaps around it, kept free below
    // the listing's grid.
    static constexpr int kNavigatorGap = 30;
    static constexpr int kNavigatorRoom = 375 + 2 * kNavigatorGap;
    // setCurrentIndex(findText(text)), the Req By list's read when looked at.
    void chooseInList(QComboBox* list, const QString& text);
    void emptyWithoutACall(int row);
    void callShown(int row);
    void openHelpFile();
    // Under a dark colour scheme the labels and check boxes drawn over the
    // wallpaper's light picture get the scheme's own backdrop, so their light
    // text reads.
    void keepLabelsReadable();
    void showAbout();

    ProgramPaths m_paths;
    QWidget* m_surface;
    EntryArea* m_entry;
    CriteriaPanel* m_criteria;
    ActivityPanel* m_activity;
    SettingsPanel* m_settings;
    MainMenus m_menus;
    CallEntry* m_callEntry;
    RecordButtons* m_buttons;
    WallpaperHost* m_wallpaper;
    SettingsController* m_settingsController;
    ActivityListing* m_listing;
    DateBoxes* m_dateBoxes;
    ReportOpener* m_reports;
    DefaultsOpener* m_handheldDefaults;
    QDataWidgetMapper* m_mapper;
    store::DataSource* m_events;
    store::DataSource* m_datReqBy;
    DeferredList* m_reqByList = nullptr;
    int m_navigatorHome = 0; // pixels
    bool m_placingNavigator = false;
    store::DataSource* m_dtaActions;
    store::DataSource* m_dtaQuickNotes;
    store::DataSource* m_dtaUserID;
    store::DataSource* m_ceImport;
    bool m_loaded = false;
    logic::EntryFields m_shown;
    bool m_noCall = false;
    QLabel* m_status = nullptr;
};

} // namespace tv::ui
