#include "importcommand.h"

#include "connection.h"
#include "consoledialogs.h"
#include "datafolder.h"
#include "devicepath.h"
#include "filelocations.h"
#include "import.h"
#include "storeerror.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <cstdio>

namespace tv::cli
{

namespace
{

// The profile's user name, which names the import copy; empty without a
// profile row (the import then says how to set one).
QString profileUser(const QString& storePath)
{
    const store::ScopedConnection connection(storePath, store::ScopedConnection::ReadOnly);
    QSqlQuery q(connection.db());
    if (q.exec(QStringLiteral("select UserID from UserID limit 1")) && q.next())
        return q.value(0).toString();
    return {};
}

} // namespace

int runImport(const Context& c, const Invocation& inv)
{
    const QString folder = QFileInfo(c.storePath).absolutePath();
    const QString withSeparator = store::DataFolder::withSeparator(folder);
    rapi::setDataFolder(folder);
    // The file locations as the window reads them at start.
    store::FileLocations locations =
        store::readFileLocations(QDir(folder).filePath(store::kSettingsFile), withSeparator);
    store::fillEmptyLocations(locations, withSeparator);

    ConsoleDialogs console(inv.yes);
    setDialogs(&console);
    const exchange::ImportOutcome outcome = exchange::importFromHandheld(
        {locations.desktop, locations.device, profileUser(c.storePath), c.storePath});
    setDialogs(nullptr);
    return outcome == exchange::ImportOutcome::Imported ? ExitOk : ExitStoreFailure;
}

} // namespace tv::cli
