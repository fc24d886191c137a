#pragma once

#include "store/storeerror.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tv::legacy
{

// One file of the earlier program brought into the standard store file.
struct Conversion {
    QString path;   // the desktop file, now a store file
    QString keptAs; // the Jet file, byte for byte
    qint64 calls = 0;
    qint64 listRows = 0; // tasks, requesters, quick notes and profile rows
};

// A Jet file refused, by name, with what to do; nothing was changed.
class LegacyFileError : public store::StoreError
{
public:
    using StoreError::StoreError;
};

// The name the Jet file is kept under beside the store: "PCDizudavar.mdb"
// becomes "PCDizudavar.jet-original.mdb".
QString keptName(const QString& path);

// When the file at `path` (the desktop file `fileName` of the data folder,
// in any letter case) is an Access file, converts it: the store file is
// built beside it, filled with every row of the tables the program uses,
// checked (row counts, the sums of minutes and cents) and moved in over it
// in one step, after the Jet file was kept under keptName. A kill at any
// moment leaves either the Jet file in place or the finished store. Returns
// nothing when the file is missing or is no Access file. Throws
// LegacyFileError for a file it refuses (damaged, password, tables
// missing, an Access 2007 file it cannot read), StoreError when the store
// cannot be written; either way nothing of the folder is changed.
std::optional<Conversion> convertIfLegacy(const QString& path, const QString& fileName);

// The four desktop files of a data folder, each as convertIfLegacy.
QList<Conversion> convertFolder(const QString& folder);

// What a person is told, once, of the files converted: how many calls, and
// where each original is.
QString conversionNotice(const QList<Conversion>& done);

} // namespace tv::legacy
