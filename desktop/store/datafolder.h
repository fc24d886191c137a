#pragma once

#include <QString>
#include <QStringList>

namespace tv::store
{

// The folder that holds the program's data files: the desktop store, the
// outgoing list, the handheld defaults file and the settings file.
// Chosen by `--data-dir DIR`, else $TICKVALE_HOME, else the XDG data folder.
class DataFolder
{
public:
    // Picks the folder from the command line arguments and the environment.
    static QString resolve(const QStringList& arguments);
    // The value of `--store URL` (or --store=URL) among the arguments, or empty.
    static QString storeOption(const QStringList& arguments);
    // Creates the folder when missing. Returns false when it cannot be made.
    static bool ensure(const QString& folder);

    // The folder followed by the native separator, as exchange file names are
    // appended to it directly.
    static QString withSeparator(const QString& folder);
};

} // namespace tv::store
