#pragma once

#include <QString>

namespace tv::store
{

// The two file locations kept in the settings file "PCTickvale.ini".
inline const QString kSettingsFile = QStringLiteral("PCTickvale.ini");
inline const QString kLocationsSection = QStringLiteral("File Locations");
inline const QString kDesktopKey = QStringLiteral("DeskTop");
inline const QString kDeviceKey = QStringLiteral("PocketPC");
inline const QString kNotFound = QStringLiteral("NOT FOUND");
inline const QString kDefaultDeviceLocation =
    QStringLiteral("\\Program Files\\Darezo Tickvale\\dizudavar.cdb");
// Values are read into a buffer of this many characters (one for the NUL).
constexpr int kLocationBuffer = 100;

struct FileLocations {
    QString desktop; // a folder ending in the separator
    QString device;  // the handheld's database path
};

// Writes both keys; the result of the writes is not examined.
void writeFileLocations(const QString& iniPath, const FileLocations& locations);

// Reads both keys and writes the defaults of missing ones, in the program's
// order: the device default is written first (with the desktop value as read,
// "NOT FOUND" included), then the desktop default.
FileLocations readFileLocations(const QString& iniPath, const QString& programFolderWithSeparator);

// An empty location gets its default for the run (not written).
void fillEmptyLocations(FileLocations& locations, const QString& programFolderWithSeparator);

} // namespace tv::store
