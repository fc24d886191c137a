/*
 * Reads the desktop and device locations from a settings file, writes defaults back for missing
 * ones, and tells whether the file can be used at all. readFileLocations acts on values that come
 * back as kNotFound and may write the file, whereas fillEmptyLocations changes only the struct in
 * memory. settingsFileProblem writes nothing and returns an empty text when it finds no problem.
 */
#include "store/filelocations.h"

#include "profile/profile.h"
#include "profile/profiletext.h"
#include "store/datafiles.h"
#include "store/storeerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tv::store
{

void writeFileLocations(const QString& iniPath, const FileLocations& locations)
{
    profile::writePrivateProfileString(kLocationsSection, kDesktopKey, locations.desktop, iniPath);
    profile::writePrivateProfileString(kLocationsSection, kDeviceKey, locations.device, iniPath);
}

FileLocations readFileLocations(const QString& iniPath, const QString& programFolderWithSeparator)
{
    FileLocations l;
    l.desktop = profile::getPrivateProfileString(kLocationsSection, kDesktopKey, kNotFound,
                                                 kLocationBuffer, iniPath);
    l.device = profile::getPrivateProfileString(kLocationsSection, kDeviceKey, kNotFound,
                                                kLocationBuffer, iniPath);
    // With both values missing, this first write carries kNotFound as the desktop value; the next
    // block replaces it and writes both again.
    if (l.device == kNotFound) {
        l.device = kDefaultDeviceLocation;
        writeFileLocations(iniPath, l);
    }
    if (l.desktop == kNotFound) {
        l.desktop = programFolderWithSeparator;
        writeFileLocations(iniPath, l);
    }
    return l;
}

QString settingsFileProblem(const QString& iniPath)
{
    const QFileInfo info(iniPath);
    // A file that does not exist is not a problem.
    if (!info.exists())
        return {};
    try {
        requireRegularFile(iniPath);
    } catch (const StoreError& e) {
        // The exception becomes returned text, so the caller gets this problem in the same way as
        // the ones below.
        return e.description();
    }
    QFile file(iniPath);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("The settings file \"%1\" cannot be read: %2")
            .arg(QDir::toNativeSeparators(iniPath), file.errorString());
    if (!profile::detail::readsAsText(file.readAll()))
        return QStringLiteral("The settings file \"%1\" is not a text file, so Tickvale leaves it "
                              "as it is and uses the default file locations for this run.  "
                              "Move it away or replace it with a text file to keep your own "
                              "locations.")
            .arg(QDir::toNativeSeparators(iniPath));
    return {};
}

void fillEmptyLocations(FileLocations& locations, const QString& programFolderWithSeparator)
{
    if (locations.device.isEmpty())
        locations.device = kDefaultDeviceLocation;
    if (locations.desktop.isEmpty())
        locations.desktop = programFolderWithSeparator;
}

} // namespace tv::store
