#pragma once

#include <QString>
#include <QStringList>

namespace tv::store
{

// File names of the desktop databases, as the rest of the system knows them.
inline const QString kDesktopStoreFile = QStringLiteral("PCDizudavar.mdb");
inline const QString kOutgoingFile = QStringLiteral("CEImport.mdb");
inline const QString kEventsTemplateFile = QStringLiteral("CEEVENTS.MDB");
inline const QString kDefaultsFile = QStringLiteral("dizudavar.mdb");

// The four files above, in the order a first run creates them.
const QStringList& desktopFileNames();

// The longest value a short text column takes.
constexpr int kTextLimit = 255;

// Data columns of `events` in table order (UniqueID comes before them).
const QStringList& eventColumns();

struct TableShape {
    QString name;
    QStringList columns;
};

// Tables each desktop file must hold, with the columns the program reads.
QList<TableShape> requiredTables(const QString& fileName);

// The profile written into a new store's UserID table.
struct Profile {
    QString userId;
    QString field1Desc = QStringLiteral("UserField1");
    QString field2Desc = QStringLiteral("UserField2");
};

// Creates each desktop file that is missing from `folder` from the built-in
// schema. A file is found without regard to letter case, and an existing file
// is never opened for writing. Returns the files this call made (a file that
// a concurrent run moved in first is not among them). Throws StoreError when
// a file cannot be created or one in its place is not a regular file.
QStringList createMissingFiles(const QString& folder, const Profile& profile);

// Creates one file from the built-in schema under a name of its own and moves
// it to `path` unless a file is there by then. Returns whether it was moved in.
bool createFile(const QString& path, const QString& fileName, const Profile& profile);

// Checks that an existing file is a database holding the required tables and
// columns, without changing it. Throws StoreError naming what is wrong.
void verifyFile(const QString& path, const QString& fileName);

// Brings a file made by an earlier version up to date, in one transaction:
// an index, view or trigger that names the program's own collation is made
// again with SQLite's NOCASE. Returns whether it changed the file. Throws
// StoreError when the file cannot be read or written.
bool upgradeFile(const QString& path);

// The login name of the person running the program.
QString loginName();

} // namespace tv::store
