#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace tv::store
{

// What differs between the two stores' SQL: the embedded SQLite file and a
// shared PostgreSQL database. Every piece of SQL that is not the same on
// both is written here, once per store; callers ask the dialect of their
// store's location.
class Dialect
{
public:
    virtual ~Dialect() = default;

    virtual bool isServer() const = 0;

    // A text column compared and ordered without regard to letter case, in
    // every alphabet (MÜLLER = Müller), as people read names.
    virtual QString caseless(const QString& column) const = 0;

    // A text column in the order of the locale's collation, letter case
    // ignored, for what is shown sorted (lists, the selection's users).
    virtual QString displayOrder(const QString& column) const = 0;

    // A table or column name as the store spells it in SQL.
    virtual QString identifier(const QString& name) const = 0;
    // A column name as the rest of the program knows it ("UserID", not "userid").
    virtual QString columnName(const QString& stored) const = 0;

    // The expression that names a stored row of a table in a select list, and
    // the condition (one placeholder) that finds that row again.
    virtual QString rowKey(const QString& table) const = 0;
    virtual QString rowKeyCondition(const QString& table) const = 0;
    // Appended to an update of one row: reads back the row's key when an
    // update moves it (empty when the key stays).
    virtual QString keyAfterUpdate(const QString& table) const = 0;

    // An insert into `events` made to yield the key it assigned, and how to read it.
    virtual QString insertReturningKey(const QString& insert) const = 0;
    virtual bool keyFromResultRow() const = 0;

    // Run after calls were written with their own keys, so that the next
    // key assigned comes after them (empty when the store sees to it).
    virtual QString afterExplicitKeys() const = 0;

    // An update of the call `UniqueID = ?` that changes it only while it is
    // as it was read: its twelve columns follow as further placeholders after
    // the new values and the key, each compared exactly (texts byte for byte,
    // letter case included) so that empty equals empty.
    virtual QString unchangedCondition(const QString& column) const = 0;

    // The schema of a new desktop store as its first version made it
    // (tables, indexes, profile row excluded), as statements in order; later
    // versions add theirs (serverMigration).
    virtual QStringList storeSchema() const = 0;
    // A selection of calls ("select * from events ...") with the login that
    // last wrote each as a last column "WrittenBy", where the store notes it
    // (a shared store); else the selection as it is.
    virtual QString withLastWriter(const QString& callSelection) const = 0;
    // A select of the key and the login that last wrote it of the calls
    // whose keys are bound to its `keys` placeholders, where the store notes
    // it (a shared store); empty where it does not.
    virtual QString lastWritersOf(int keys) const = 0;
    // A select of the user of the call with the key bound to it, when the
    // store's row-level security keeps this login from writing that call
    // (another's call, the login no team lead); empty where no store does.
    virtual QString ownerOfARefusedCall() const = 0;
};

const Dialect& sqliteDialect();
const Dialect& postgresDialect();
// The dialect of a store location (a file path or a server address).
const Dialect& dialectFor(const QString& location);

// The tables and indexes of the shared store, made on first connection in one
// transaction, with a schema-version table so later versions migrate. Safe
// when many desktops connect at once for the first time. Throws StoreError.
void ensureServerSchema(const QSqlDatabase& db, const QString& userId);

// The advisory lock desktops making a new shared store wait on.
constexpr int kSchemaLockKey = 7301180;

// The version of the shared store's schema this program writes.
// 2: tv_imports, the handheld files whose calls an import appended.
// 3: tv_copied (the calls copy-store --new-keys took) and tv_written (the
//    login that last wrote each call, noted by a trigger).
// 4: tv_imported (the calls import-calls took, by their key).
constexpr int kServerSchemaVersion = 4;

// The statements that bring the shared store's schema from the version before
// to `version` (2 and later).
QStringList serverMigration(int version);

} // namespace tv::store
