#pragma once

// The handheld's events file taken aside for an import: the calls being
// imported lie in a file of their own, so that calls recorded meanwhile go
// into a fresh events file and no clear can reach them.

#include <QString>
#include <QStringList>

namespace tv::exchange
{

// Each call needs the connection to the handheld open (DeviceConnection).

// Names of the files matching a handheld pattern (a folder and a name that
// may hold '*' and '?'), in the order the handheld lists them.
QStringList handheldFiles(const QString& pattern);

// True when the handheld path names a file there.
bool handheldFileExists(const QString& devicePath);

// The events files taken aside in the device folder and not yet removed, by
// age (oldest first): "ceevents-<when>.cdb".
QStringList setAsideFiles(const QString& deviceFolder);

// A new name for the events file taken aside now.
QString newSetAsideName(const QString& deviceFolder);

// Renames a handheld file; never replaces one. Throws ExchangeError naming
// the file and why.
void moveHandheldFile(const QString& from, const QString& to);

// Deletes a handheld file. Throws ExchangeError naming the file and why.
void deleteHandheldFile(const QString& devicePath);

} // namespace tv::exchange
