#pragma once

// The conversion behind the two exported functions, also used by the handheld
// emulator so both sides write the same file format.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

namespace tv::adofiltr
{

// "events..taskid.." -> {"events", "taskid"}. No value unless every name is
// non-empty and followed by "..".
std::optional<QStringList> parseTableList(const QString& list);
// {"events", "taskid"} -> "events..taskid..".
QString makeTableList(const QStringList& tables);

// A desktop file named without regard to case: the entry of its folder whose
// name equals the given one in some letter case, else the path unchanged.
QString resolveDesktopFile(const QString& path);

// Copies each listed table of the database file `source` into the database
// file `destination` (created when absent) in one transaction: all tables or
// none. A table that exists there is replaced when `overwrite` is set.
// Returns a result code of adofiltr.h.
std::int32_t copyTables(const QString& source, const QString& destination,
                        const QStringList& tables, bool overwrite);

// True when the file reads as a sound database.
bool readableDatabase(const QString& path);

// The name a damaged handheld file is kept under beside its replacement:
// "<name>.damaged-<yyyyMMdd-HHmmss>".
QString damagedName(const QString& path);

// The two conversions over a device root (a desktop folder holding the
// handheld's file system); `deviceFile` is a handheld path. A handheld file
// to be written that does not read as a database is kept under its damaged
// name and replaced whole, since nothing of it can be carried over.
std::int32_t desktopToDevice(const QString& desktopFile, const QString& tableList, bool overwrite,
                             const QString& deviceFile, const QString& deviceRoot);
std::int32_t deviceToDesktop(const QString& desktopFile, const QString& tableList, bool overwrite,
                             const QString& deviceFile, const QString& deviceRoot);

// Writes the file at `path` by building a new one beside it (a copy of the old
// file, if any, changed by `build`) and putting it in place in one step only
// when `build` returns kTransferComplete. On failure the old file stays as it
// was and the new one is removed.
std::int32_t replaceFile(const QString& path,
                         const std::function<std::int32_t(const QString& newFile)>& build);

} // namespace tv::adofiltr
