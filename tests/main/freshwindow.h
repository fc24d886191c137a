#pragma once

#include "main/ui/frmtickvale.h"
#include "store/schema.h"

#include <QTemporaryDir>
#include <QTest>
#include <memory>

// The main window of a fresh data folder for the user "alice", loaded and on
// a new call, as a person first meets it.
struct FreshWindow {
    QTemporaryDir dir;
    tv::ui::ProgramPaths paths{dir.path()};
    std::unique_ptr<tv::ui::frmTickvale> w;

    // `active`: made the active window, as the window manager does, so that
    // keys and mnemonics reach it.
    explicit FreshWindow(bool active = false)
    {
        tv::store::createMissingFiles(dir.path(), {QStringLiteral("alice")});
        w = std::make_unique<tv::ui::frmTickvale>(paths);
        w->load();
        w->subStartNewEntry();
        if (!active)
            return;
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w.get()))
            qWarning("window not active");
    }
};
