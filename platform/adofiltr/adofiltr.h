#pragma once

// Device database filter: converts named tables between a desktop database
// file and a database file on the handheld. The program loads the library by
// name at its first conversion and looks the two functions up by name.

#include <cstdint>

#if defined(TV_ADOFILTR_BUILD)
#define TV_ADOFILTR_API __attribute__((visibility("default")))
#else
#define TV_ADOFILTR_API
#endif

extern "C" {

// Arguments, in this order: the desktop database file (narrow text in the
// system code page), the table list ("events..", "taskid..userid.."), the
// synchronisation flag (0), the overwrite flag (-1 to replace a table that is
// already there) and the file on the handheld (a device path, narrow text).
// Returns one of the result codes below.
typedef std::int32_t (*TvConversionFunction)(const char* desktopFile, const char* tableList,
                                             std::int32_t sync, std::int32_t overwrite,
                                             const char* deviceFile);

// Each listed table of the desktop file into the handheld file. The handheld
// file is rebuilt beside the old one and takes its place only when complete.
TV_ADOFILTR_API std::int32_t DESKTOPTODEVICE(const char* desktopFile, const char* tableList,
                                             std::int32_t sync, std::int32_t overwrite,
                                             const char* deviceFile);
// Each listed table of the handheld file into the desktop file, replacing a
// desktop table of the same name; all tables or none.
TV_ADOFILTR_API std::int32_t DEVICETODESKTOP(const char* desktopFile, const char* tableList,
                                             std::int32_t sync, std::int32_t overwrite,
                                             const char* deviceFile);

} // extern "C"

namespace tv::adofiltr
{

// Result codes of the conversion functions.
constexpr std::int32_t kTransferComplete = 0;
// A destination table already exists and the overwrite flag is false.
constexpr std::int32_t kTableExists = static_cast<std::int32_t>(0x800A0F01u);
// A listed table does not exist in the source file.
constexpr std::int32_t kNoSuchTable = static_cast<std::int32_t>(0x80040E37u);
// A file was not reachable: no handheld, or no such file or folder.
constexpr std::int32_t kNotReachable = static_cast<std::int32_t>(0x80070002u);
// Any other failure (unreadable database, disk full, locked file).
constexpr std::int32_t kFailed = static_cast<std::int32_t>(0x80004005u);
// A missing argument or a table list that is not of names each followed by "..".
constexpr std::int32_t kInvalidArgument = static_cast<std::int32_t>(0x80070057u);

constexpr const char* kLibraryName = "adofiltr";
constexpr const char* kDesktopToDeviceName = "DESKTOPTODEVICE";
constexpr const char* kDeviceToDesktopName = "DEVICETODESKTOP";

} // namespace tv::adofiltr
