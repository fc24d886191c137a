#pragma once

// Where the handheld lies on the desktop, and how its paths map there.

#include <QString>
#include <optional>

#if defined(TV_RAPI_BUILD)
#define TV_RAPI_CPP_API __attribute__((visibility("default")))
#else
#define TV_RAPI_CPP_API
#endif

namespace tv::rapi
{

// The program's data folder; the default device root is its folder "device".
// The program sets it once at start, before the first exchange.
TV_RAPI_CPP_API void setDataFolder(const QString& folder);
TV_RAPI_CPP_API QString dataFolder();

// The device root for a data folder: $TICKVALE_DEVICE_ROOT when set, else the
// folder "device" in the data folder; empty when neither is known.
TV_RAPI_CPP_API QString deviceRootFor(const QString& dataFolder);
// The device root of this program (from the data folder set above).
TV_RAPI_CPP_API QString deviceRoot();
// True when the device root is an existing folder: a handheld is reachable.
TV_RAPI_CPP_API bool deviceRootAvailable(const QString& root);

// Maps a handheld path such as "\Program Files\Darezo Tickvale\dizudavar.cdb"
// onto a device root. Every part is matched without regard to case against
// what the folder holds (an exact match wins); the last part keeps the given
// spelling when nothing matches, so a new file can be named. No value when
// the root is missing, a folder on the way does not exist, or a part is "." or
// ".." (a handheld path never leaves its root). Links are refused too: a
// handheld file that is a link, and a folder link that leads out of the root,
// to a folder already walked or to one above it.
TV_RAPI_CPP_API std::optional<QString> localPath(const QString& root, const QString& devicePath);
// The same on this program's device root.
TV_RAPI_CPP_API std::optional<QString> localPath(const QString& devicePath);

// A name pattern as the handheld and the desktop shell read it: '*' stands for
// any run of characters, '?' for one, letter case does not count; "*.*" is "*".
TV_RAPI_CPP_API bool matchesPattern(const QString& pattern, const QString& name);

} // namespace tv::rapi
