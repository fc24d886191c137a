#include "filelocations.h"

#include "profile.h"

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

void fillEmptyLocations(FileLocations& locations, const QString& programFolderWithSeparator)
{
    if (locations.device.isEmpty())
        locations.device = kDefaultDeviceLocation;
    if (locations.desktop.isEmpty())
        locations.desktop = programFolderWithSeparator;
}

} // namespace tv::store
