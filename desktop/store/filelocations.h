#pragma once

#include <QString>
#include <limits>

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
// The two locations are read whole: a path cut at the 99 characters that the
// settings rules' 100-character buffer holds names no file.
constexpr int kLocationBuffer = std::numeric_limits<int>::max();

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

// What keeps the settings file from being read and written, for a message at
// start-up; empty when nothing does (a missing file is made on first write).
// A file that is not text is left as it is: its keys read as missing and the
// writes of the defaults fail, so the run uses the defaults.
QString settingsFileProblem(const QString& iniPath);

// An empty location gets its default for the run (not written).
void fillEmptyLocations(FileLocations& locations, const QString& programFolderWithSeparator);

} // namespace tv::store
