/*
 * Takes the program from its command line to a running main window, and keeps the user name and
 * file opener that its windows share. runProgram first has readWindowOptions check the arguments;
 * startupPaths then settles the data folder, has prepareDataFolder make its files usable, and
 * picks the store. The folder comes before the store because the settings file, which can name a
 * store, lies in it. Those two steps report failure as text, empty meaning success, and runProgram
 * turns it into a dialog and an exit code.
 */
#include "main/ui/program.h"

#include "dialogs/dialogs.h"
#include "install/installpaths.h"
#include "legacy/conversion.h"
#include "main/ui/frmtickvale.h"
#include "rapi/devicepath.h"
#include "store/datafiles.h"
#include "store/datafolder.h"
#include "store/filelocations.h"
#include "store/schema.h"
#include "store/storeaddress.h"
#include "store/storeerror.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <QUrl>
#include <QWidget>
#include <cstdio>

#ifndef TICKVALE_VERSION_MAJOR
// Only the major number is tested, so a build that sets it must set the other two as well. With
// none set, programVersion gives "0.0.0".
#define TICKVALE_VERSION_MAJOR 0
#define TICKVALE_VERSION_MINOR 0
#define TICKVALE_VERSION_PATCH 0
#endif

namespace tv::ui
{

namespace
{

// Empty until setFileOpener fills it; openWithDesktop then uses the desktop's own service.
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
    // startupPaths leaves store empty when the chosen location is the default file, so the path is
    // worked out from the folder here.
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
    // Made on the first call and empty until someone assigns through the returned reference. Every
    // caller gets the same string, so a change is seen by all of them at once.
    static QString user;
    return user;
}

QString helpFilePath()
{
    const QString override = qEnvironmentVariable("TICKVALE_HELP_FILE");
    // An unset and an empty variable count the same. A value given is returned as it stands, with
    // no check that the file exists.
    if (!override.isEmpty())
        return override;
    return tv::install::helpPath(QStringLiteral("pocketpctickvale.html"));
}

void setFileOpener(FileOpener opener)
{
    // Passing an empty function brings back the desktop's own viewer.
    g_opener = std::move(opener);
}

bool openWithDesktop(const QString& path)
{
    if (g_opener)
        return g_opener(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QString prepareDataFolder(const ProgramPaths& paths, QString* notice)
{
    // The steps below run in a fixed order and stop at the first failure: folder, file kinds,
    // conversion, creation, then verification. What earlier steps did to the folder stays done.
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
        // Before anything is created: a file of the earlier program is the
        // person's data, converted in its place.
        const QString said = legacy::conversionNotice(legacy::convertFolder(paths.folder));
        // Set as soon as the conversion succeeds, so it can hold text even when a later step fails
        // and an error is returned.
        if (notice)
            *notice = said;
    } catch (const store::StoreError& e) {
        return e.description();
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
            // Verification comes first: when it throws, the upgrade is skipped and a file that
            // failed the check is not changed by it.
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

QString startupPaths(const QStringList& arguments, ProgramPaths& paths, QString* notice)
{
    // Replaces the whole struct, so a store address left from an earlier use is dropped before the
    // new one is chosen.
    paths = ProgramPaths{store::DataFolder::resolve(arguments)};
    // The handheld's device root defaults to a folder inside the data folder.
    rapi::setDataFolder(paths.folder);
    // Runs for a shared store too: the local folder and its files are needed whichever store is
    // chosen below.
    if (QString problem = prepareDataFolder(paths, notice); !problem.isEmpty())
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

WindowOptions readWindowOptions(const QStringList& arguments)
{
    // Checks the arguments without keeping the option values; startupPaths reads them again from
    // the same list. The first help, version or problem met ends the scan, so "--help --bogus"
    // shows the usage while "--bogus --help" is a problem.
    WindowOptions o;
    const auto fail = [&o](const QString& problem) {
        o.ask = WindowOptions::Problem;
        o.problem = problem;
        return o;
    };
    QStringList seen;
    // Element 0 is the program's own name.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            o.ask = WindowOptions::Help;
            return o;
        }
        if (a == QLatin1String("--version")) {
            o.ask = WindowOptions::Version;
            return o;
        }
        bool known = false;
        for (const QString& name : {QStringLiteral("--data-dir"), QStringLiteral("--store")}) {
            if (a == name) {
                if (i + 1 >= arguments.size() || arguments.at(i + 1).isEmpty())
                    return fail(QStringLiteral("Option %1 needs a value.").arg(name));
                // Steps over the value. With "--store X" at 1 and 2, i becomes 2 here and the loop
                // goes on at 3.
                ++i;
            } else if (!a.startsWith(name + QLatin1Char('='))) {
                // The "=" is part of the test, so "--data-dirs" matches neither option and ends as
                // unknown.
                continue;
            }
            // Both spellings are recorded under the bare name, so "--store A --store=B" is refused
            // as a repeat.
            if (seen.contains(name))
                return fail(QStringLiteral("Option %1 is given more than once.").arg(name));
            seen << name;
            known = true;
            break;
        }
        if (known)
            continue;
        if (a.startsWith(QLatin1Char('-')))
            return fail(QStringLiteral("Unknown option %1.").arg(a));
        return fail(QStringLiteral("Unexpected argument %1.").arg(a));
    }
    return o;
}

bool holdsToolkitOption(const QStringList& arguments)
{
    static const QStringList names{QStringLiteral("platform"),
                                   QStringLiteral("platformpluginpath"),
                                   QStringLiteral("platformtheme"),
                                   QStringLiteral("plugin"),
                                   QStringLiteral("qwindowgeometry"),
                                   QStringLiteral("qwindowicon"),
                                   QStringLiteral("qwindowtitle"),
                                   QStringLiteral("qwindowstate"),
                                   QStringLiteral("reverse"),
                                   QStringLiteral("session"),
                                   QStringLiteral("display"),
                                   QStringLiteral("geometry"),
                                   QStringLiteral("name"),
                                   QStringLiteral("title"),
                                   QStringLiteral("style"),
                                   QStringLiteral("stylesheet"),
                                   QStringLiteral("widgetcount"),
                                   QStringLiteral("nograb"),
                                   QStringLiteral("dograb"),
                                   QStringLiteral("sync"),
                                   QStringLiteral("visual"),
                                   QStringLiteral("qmljsdebugger")};
    // mid(1) leaves out the program's name and gives an empty list when there are no arguments.
    for (const QString& a : arguments.mid(1)) {
        if (!a.startsWith(QLatin1Char('-')))
            continue;
        // One or two leading dashes are dropped, then everything from the first "=":
        // "--style=fusion" becomes "style", "-platform" becomes "platform". The rest must match a
        // name exactly.
        QString name = a.mid(a.startsWith(QLatin1String("--")) ? 2 : 1);
        name = name.section(QLatin1Char('='), 0, 0);
        if (names.contains(name))
            return true;
    }
    return false;
}

QString windowUsage()
{
    return QStringLiteral(
        "Usage: Tickvale [--data-dir DIR] [--store URL]\n"
        "\n"
        "Opens the Tickvale window on the desktop store.\n"
        "\n"
        "  --data-dir DIR  data folder (default: $TICKVALE_HOME, else\n"
        "                  $XDG_DATA_HOME/Tickvale); created on first use\n"
        "  --store URL     a shared PostgreSQL store, postgresql://user@host:port/dbname\n"
        "                  (a socket folder as ?host=/path); default: $TICKVALE_STORE,\n"
        "                  else the settings file's Store key, else the store file in\n"
        "                  the data folder. Passwords come from ~/.pgpass or\n"
        "                  PGPASSWORD only\n"
        "  -h, --help      show this text\n"
        "  --version       show the version\n"
        "\n"
        "The window shows its store at the right of its menu bar.\n");
}

int runProgram(const QStringList& arguments)
{
    // Read before anything touches the disk, so help, version and a bad command line leave no data
    // folder behind.
    const WindowOptions options = readWindowOptions(arguments);
    switch (options.ask) {
    case WindowOptions::Help:
        // The temporary byte array lives until the end of the full statement, so its pointer is
        // valid for the call.
        std::fputs(windowUsage().toLocal8Bit().constData(), stdout);
        return 0;
    case WindowOptions::Version:
        std::printf("Tickvale %s\n", programVersion().toLocal8Bit().constData());
        return 0;
    case WindowOptions::Problem:
        std::fprintf(stderr, "Tickvale: %s\n%s", options.problem.toLocal8Bit().constData(),
                     windowUsage().toLocal8Bit().constData());
        return 2;
    case WindowOptions::Window:
        break;
    }
    ProgramPaths paths;
    QString converted;
    // The message is shown through a dialog, so a QApplication must already exist when this
    // function is called.
    if (const QString problem = startupPaths(arguments, paths, &converted); !problem.isEmpty()) {
        dialogs().inform(problem, QString(), Dialogs::Icon::Critical);
        return 1;
    }
    // The window lives on the stack: it outlasts the event loop started below and is destroyed
    // when this function returns.
    frmTickvale window(paths);
    try {
        window.load();
        window.subStartNewEntry();
        // Said once: the next start finds the store in place.
        if (!converted.isEmpty())
            dialogs().inform(converted, QString(), Dialogs::Icon::Information);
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
    // Without near the window's own screen is used; if there is no screen, the geometry is left
    // alone and the window is still shown maximised.
    if (const QScreen* s = (near ? near : window)->screen())
        window->setGeometry(s->availableGeometry());
    window->showMaximized();
}

} // namespace tv::ui
