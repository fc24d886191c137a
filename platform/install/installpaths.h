#pragma once

#include <QString>
#include <QStringList>

namespace tv::install
{

// Folders that may hold the program's private libraries (the wallpaper control,
// the conversion library), most likely first: the program's own folder (the
// build folder), then the private library folder of the install layout.
QStringList privateLibraryDirs();

// The library file of that name in the first folder that has it; when none has
// it, the name in the program's own folder, so messages name a real place.
QString privateLibrary(const QString& fileName);

// Read-only data that ships with the program (share/tickvale/...).
QString dataPath(const QString& relative);

// The help that ships with the program (share/tickvale/help/...), kept with
// its data so that it is there whatever /usr/share/doc holds.
QString helpPath(const QString& relative);

} // namespace tv::install
