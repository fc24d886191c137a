#pragma once

#include "dialogs/dialogs.h"
#include "main/ui/program.h"
#include "store/clock.h"

#include <QDateTime>
#include <QLocale>

namespace tv::test
{

// A window case begins as the program starts: the clock at `now`, the
// scripted dialogs installed with nothing shown, no current user yet.
inline void beginWindowCase(ScriptedDialogs& dialogs, const QDateTime& now)
{
    store::pinClock(now);
    setDialogs(&dialogs);
    dialogs.clear();
    ui::strCurrentUser().clear();
}

// And leaves the dialogs, the locale and the clock as it found them.
inline void endWindowCase()
{
    setDialogs(nullptr);
    QLocale::setDefault(QLocale::c());
    store::pinClock({});
}

} // namespace tv::test
