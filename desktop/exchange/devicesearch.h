#pragma once

#include <QString>
#include <optional>

namespace tv::exchange
{

// The handheld database's file name, matched without regard to case.
inline const QString kDeviceDatabaseName = QStringLiteral("DIZUDAVAR.CDB");

// Searches the connected handheld depth first from `folder` (a device path
// ending in "\"), entries in the order the handheld lists them, folders
// searched before they are themselves considered. Returns the device path of
// the first entry named like the handheld database, in the handheld's own
// letter case. Folders that cannot be listed are skipped, and so are paths
// longer than the handheld takes, so a folder linked into itself ends. The connection must
// be open (CeRapiInit).
std::optional<QString> subSearchDevice(const QString& folder = QStringLiteral("\\"));

} // namespace tv::exchange
