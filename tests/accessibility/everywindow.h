#pragma once

// Every window a person meets, over a fresh data folder, each opened as a
// person opens it: the tests of names and of keyboard use go through the same
// windows.
#include "callimport/frmimportcalls.h"
#include "cedefaults/frmcedefaults.h"
#include "lists/tableeditor.h"
#include "main/ui/activitypanel.h"
#include "main/ui/defaultsopener.h"
#include "main/ui/entryarea.h"
#include "main/ui/frmabout.h"
#include "main/ui/frmtickvale.h"
#include "main/ui/graphwindow.h"
#include "main/ui/mainmenus.h"
#include "main/ui/program.h"
#include "main/ui/reportopener.h"
#include "main/ui/settingscontroller.h"
#include "main/ui/settingspanel.h"
#include "reports/graph/frmgraph.h"
#include "reports/picker/frmcalendar.h"
#include "reports/printwindow/frmprint.h"
#include "store/storecommand.h"
#include "wallpaper/property_pages.h"
#include "wallpaper/vorn_tilo.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

enum class Window {
    Main,
    ActivityListing,
    SettingsPanel,
    ReportWindow,
    GraphWindow,
    DatePicker,
    HandheldDefaults,
    About,
    MessageBox,
    WallpaperPicturePage,
    WallpaperAboutPage,
    ImportCalls
};

// A fresh data folder with one call of alice's; the profile's user-field
// captions as given (empty: the store's own).
struct DataFolder {
    QTemporaryDir dir;
    tv::ui::ProgramPaths paths{dir.filePath(QStringLiteral("data"))};

    explicit DataFolder(const QString& field1 = QString(), const QString& field2 = QString())
    {
        QVERIFY2(tv::ui::prepareDataFolder(paths).isEmpty(), "data folder");
        if (!field1.isEmpty())
            tv::store::runStoreCommand(
                paths.storePath(),
                QStringLiteral("update UserID set UserField1Desc=?, UserField2Desc=?"),
                {field1, field2});
        tv::store::runStoreCommand(paths.storePath(),
                                   QStringLiteral("insert into events (UserID, DateComplete, "
                                                  "TimeStart, TimeStop, TotalMinutes, Task) "
                                                  "values ('alice','2026-12-15','09:00:00',"
                                                  "'09:30:00',30,'Advice')"));
    }
};

// What a window manager does for a shown window: it becomes the active one.
inline bool activated(QWidget* window)
{
    if (!window || !QTest::qWaitForWindowExposed(window))
        return false;
    window->activateWindow();
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

// Loads and shows the main window, then opens `window` from it (or by itself)
// and returns it; null when it did not show. `own` keeps a window made here.
inline QWidget* openWindow(Window window, tv::ui::frmTickvale& main, Vorn_TILO& control,
                           std::unique_ptr<QWidget>& own)
{
    using namespace tv;
    main.load();
    main.subStartNewEntry();
    main.show();
    if (!activated(&main))
        return nullptr;
    QWidget* shown = &main;
    switch (window) {
    case Window::Main:
        break;
    case Window::ActivityListing:
        main.menus().mnuActivity->trigger();
        if (!main.activity()->isVisible())
            return nullptr;
        break;
    case Window::SettingsPanel:
        main.menus().mnuEditActions->trigger();
        if (!main.settings()->isVisible())
            return nullptr;
        // Requested By shows the list editor's grid and the contacts import.
        main.settingsController()->tableEditor()->option(1)->click();
        break;
    case Window::ReportWindow: {
        reports::frmPrint* report = main.reports()->show();
        report->selectDataAction()->trigger();
        if (!report->fraSelectData()->isVisible())
            return nullptr;
        shown = report;
        break;
    }
    case Window::GraphWindow:
        ui::showGraphWindow(main);
        shown = main.findChild<reports::frmGraph*>();
        break;
    case Window::DatePicker:
        own = std::make_unique<reports::frmCalendar>(
            qobject_cast<QLineEdit*>(main.entry()->field(2)));
        break;
    case Window::HandheldDefaults:
        shown = main.handheldDefaults()->show();
        break;
    case Window::About:
        main.menus().mnuAbout->trigger();
        shown = main.findChild<ui::frmAbout*>();
        break;
    case Window::MessageBox:
        own = std::make_unique<QMessageBox>(QMessageBox::Question, QStringLiteral("Tickvale"),
                                            QStringLiteral("Delete this call?"),
                                            QMessageBox::Yes | QMessageBox::No, &main);
        break;
    case Window::WallpaperPicturePage:
        own = std::make_unique<vorn::StandardPicturePage>(control);
        break;
    case Window::WallpaperAboutPage:
        own = std::make_unique<vorn::PropertyPage1>(control);
        break;
    case Window::ImportCalls: {
        // The preview of a file of one call, as File > Import Calls opens it.
        callfiles::FileCalls calls = callfiles::readCalls("Task,DateComplete,TimeStart,TimeStop\n"
                                                          "Advice,2026-12-15,10:00,10:30\n",
                                                          callfiles::CallFormat::Csv, {});
        callfiles::ImportOutcome preview;
        preview.added = 1;
        preview.isNew = {true};
        own = std::make_unique<callimport::frmImportCalls>(QString(), QStringLiteral("calls.csv"),
                                                           std::move(calls), preview, &main);
        break;
    }
    }
    if (own) {
        own->show();
        shown = own.get();
    }
    return shown;
}

// A window opened by openWindow over a fresh data folder, with all it needs
// kept alive; `shown` is null when it did not show.
struct OpenedWindow {
    DataFolder folder;
    tv::ui::frmTickvale main{folder.paths};
    Vorn_TILO control;
    std::unique_ptr<QWidget> own;
    QWidget* shown = nullptr;

    explicit OpenedWindow(Window window, const QString& field1 = QString(),
                          const QString& field2 = QString())
        : folder(field1, field2)
    {
        shown = openWindow(window, main, control, own);
    }
};
