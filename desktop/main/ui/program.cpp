#include "program.h"

#include "datafiles.h"
#include "datafolder.h"
#include "devicepath.h"
#include "dialogs.h"
#include "filelocations.h"
#include "frmtickvale.h"
#include "installpaths.h"
#include "schema.h"
#include "storeaddress.h"
#include "storeerror.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <QUrl>
#include <QWidget>

#ifndef TICKVALE_VERSION_MAJOR
#define TICKVALE_VERSION_MAJOR 0
#define TICKVALE_VERSION_MINOR 0
#define TICKVALE_VERSION_PATCH 0
#endif

namespace tv::ui
{

namespace
{

FileOpener g_opener;

} // namespace

QString ProgramPaths::file(const QString& name) const
{
    return store::existingSpelling(QDir(folder).filePath(name));
}

QString ProgramPaths::withSeparator() const
{
    return store::DataFolder::withSeparator(folder);
}

QString ProgramPaths::storePath() const
{
    return store.isEmpty() ? file(store::kDesktopStoreFile) : store;
}

QString ProgramPaths::profilePath() const
{
    return store::profileLocation(folder);
}

QString ProgramPaths::outgoingPath() const
{
    return file(store::kOutgoingFile);
}

QString ProgramPaths::settingsPath() const
{
    return file(store::kSettingsFile);
}

QString programVersion()
{
    return QStringLiteral("%1.%2.%3")
        .arg(TICKVALE_VERSION_MAJOR)
        .arg(TICKVALE_VERSION_MINOR)
        .arg(TICKVALE_VERSION_PATCH);
}

QString& strCurrentUser()
{
    static QString user;
    return user;
}

QString helpFilePath()
{
    const QString override = qEnvironmentVariable("TICKVALE_HELP_FILE");
    if (!override.isEmpty())
        return override;
    return tv::install::docPath(QStringLiteral("pocketpctickvale.html"));
}

void setFileOpener(FileOpener opener)
{
    g_opener = std::move(opener);
}

bool openWithDesktop(const QString& path)
{
    if (g_opener)
        return g_opener(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QString prepareDataFolder(const ProgramPaths& paths)
{
    if (!store::DataFolder::ensure(paths.folder))
        return QStringLiteral(
                   "Tickvale cannot create its data folder \"%1\".\n\nCheck that you may "
                   "write there, or choose another folder with --data-dir.")
            .arg(QDir::toNativeSeparators(paths.folder));
    try {
        // A pipe in place of a data file would block its first read for good.
        for (const QString& name : store::desktopFileNames() + QStringList{store::kSettingsFile})
            store::requireRegularFile(paths.file(name));
    } catch (const store::StoreError& e) {
        return QStringLiteral("Tickvale cannot use its data folder \"%1\":\n%2")
            .arg(QDir::toNativeSeparators(paths.folder), e.description());
    }
    try {
        store::createMissingFiles(paths.folder, {store::loginName()});
    } catch (const store::StoreError& e) {
        return QStringLiteral("Tickvale cannot create its database files in \"%1\":\n%2\n\nCheck "
                              "that you may write there, or choose another folder with --data-dir.")
            .arg(QDir::toNativeSeparators(paths.folder), e.description());
    }
    for (const QString& name : {store::kDesktopStoreFile, store::kOutgoingFile}) {
        const QString path = paths.file(name);
        try {
            store::verifyFile(path, name);
            store::upgradeFile(path);
        } catch (const store::StoreError& e) {
            // A damaged file's own message names it too: the engine's words
            // are enough here.
            const auto* damaged = dynamic_cast<const store::DamagedFileError*>(&e);
            return QStringLiteral(
                       "Tickvale cannot open its database \"%1\":\n%2\n\nIf another program has "
                       "the file open, close it and start Tickvale again. If the file is damaged, "
                       "restore it from a backup, or move it out of the data folder so that "
                       "Tickvale creates a new, empty one.")
                .arg(QDir::toNativeSeparators(path), damaged ? damaged->detail() : e.description());
        }
    }
    return {};
}

QString startupPaths(const QStringList& arguments, ProgramPaths& paths)
{
    paths = ProgramPaths{store::DataFolder::resolve(arguments)};
    // The handheld's device root defaults to a folder inside the data folder.
    rapi::setDataFolder(paths.folder);
    if (QString problem = prepareDataFolder(paths); !problem.isEmpty())
        return problem;
    try {
        const QString file = paths.file(store::kDesktopStoreFile);
        const QString location = store::storeLocation(store::DataFolder::storeOption(arguments),
                                                      paths.settingsPath(), file);
        if (location != file)
            paths.store = location;
    } catch (const store::StoreError& e) {
        return e.description();
    }
    return {};
}

int runProgram(const QStringList& arguments)
{
    ProgramPaths paths;
    if (const QString problem = startupPaths(arguments, paths); !problem.isEmpty()) {
        dialogs().inform(problem, QString(), Dialogs::Icon::Critical);
        return 1;
    }
    frmTickvale window(paths);
    try {
        window.load();
        window.subStartNewEntry();
    } catch (const std::exception& e) {
        dialogs().inform(
            QStringLiteral("Tickvale could not start:\n%1").arg(QString::fromUtf8(e.what())),
            QString(), Dialogs::Icon::Critical);
        return 1;
    }
    return QApplication::exec();
}

void showMaximizedOnScreen(QWidget* window, const QWidget* near)
{
    if (const QScreen* s = (near ? near : window)->screen())
        window->setGeometry(s->availableGeometry());
    window->showMaximized();
}

} // namespace tv::ui
