#include "cli/importcommand.h"

#include "dialogs/consoledialogs.h"
#include "exchange/import.h"
#include "rapi/devicepath.h"
#include "store/datafolder.h"
#include "store/filelocations.h"
#include "store/storeerror.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace tv::cli
{

int runImport(const Context& c, const Invocation& inv)
{
    // The data folder's files, a shared store's desktops included.
    const QString folder = QFileInfo(c.profilePath).absolutePath();
    const QString withSeparator = store::DataFolder::withSeparator(folder);
    rapi::setDataFolder(folder);
    // The file locations as the window reads them at start.
    store::FileLocations locations =
        store::readFileLocations(QDir(folder).filePath(store::kSettingsFile), withSeparator);
    store::fillEmptyLocations(locations, withSeparator);

    ConsoleDialogs console(inv.yes);
    setDialogs(&console);
    // The profile's user name names the import copy; empty without a profile
    // row (the import then says how to set one).
    const std::optional<QSqlRecord> profile = profileRow(c);
    const QString user = profile ? profile->value(QStringLiteral("UserID")).toString() : QString();
    const exchange::ImportOutcome outcome =
        exchange::importFromHandheld({locations.desktop, locations.device, user, c.storePath});
    setDialogs(nullptr);
    return outcome == exchange::ImportOutcome::Imported ? ExitOk : ExitStoreFailure;
}

} // namespace tv::cli
