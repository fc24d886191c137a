#include "store/dialect.h"

#include "store/connection.h"
#include "store/datafiles.h"
#include "store/schema.h"
#include "store/storeaddress.h"
#include "store/storeerror.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace tv::store
{

namespace
{

class SqliteDialect : public Dialect
{
public:
    bool isServer() const override { return false; }
    // TVNOCASE is registered on every connection (connection.cpp).
    QString caseless(const QString& column) const override
    {
        return column + QStringLiteral(" collate TVNOCASE");
    }
    // TVLOCALE too (connection.cpp): in a statement only, never an index.
    QString displayOrder(const QString& column) const override
    {
        return column + QStringLiteral(" collate TVLOCALE");
    }
    QString withLastWriter(const QString& callSelection) const override { return callSelection; }
    QString lastWritersOf(int) const override { return {}; }
    QString ownerOfARefusedCall() const override { return {}; }
    QString identifier(const QString& name) const override
    {
        return QLatin1Char('"') + name + QLatin1Char('"');
    }
    QString columnName(const QString& stored) const override { return stored; }
    QString rowKey(const QString&) const override { return QStringLiteral("rowid"); }
    QString rowKeyCondition(const QString&) const override { return QStringLiteral("rowid=?"); }
    QString keyAfterUpdate(const QString&) const override { return {}; }
    QString insertReturningKey(const QString& insert) const override { return insert; }
    bool keyFromResultRow() const override { return false; }
    // AUTOINCREMENT keeps its counter above every key written.
    QString afterExplicitKeys() const override { return {}; }
    // Byte for byte: "BOB" is not "bob", whatever collation a file's
    // column may carry.
    QString unchangedCondition(const QString& column) const override
    {
        return column + QStringLiteral(" collate binary is ?");
    }
    QStringList storeSchema() const override { return {}; }
};

// Names in PostgreSQL fold to lower case unless quoted; the program's SQL
// writes them in any case, so the tables are made with unquoted names and the
// names read back are mapped to the spelling the program knows.
class PostgresDialect : public Dialect
{
public:
    bool isServer() const override { return true; }
    // The columns carry the case-insensitive collation themselves, so their
    // comparisons and their indexes agree.
    QString caseless(const QString& column) const override { return column; }
    // The column's own collation: ordered as people read, in no one locale.
    QString displayOrder(const QString& column) const override { return column; }
    QString ownerOfARefusedCall() const override
    {
        // The policies of the README's SQL: a member writes the calls whose
        // user is its login, letter case ignored; a lead writes all; the
        // table's owner is bound by none.
        return QStringLiteral(
            "select e.UserID from events e, pg_class c where e.UniqueID = ? and c.oid = "
            "'events'::regclass and c.relrowsecurity and c.relowner <> (select oid from "
            "pg_roles where rolname = session_user) and not coalesce(e.UserID = "
            "session_user::text collate tv_nocase, false) and not exists (select 1 from "
            "pg_roles r where r.rolname = 'tickvale_leads' and pg_has_role(session_user, r.oid, "
            "'member'))");
    }
    QString withLastWriter(const QString& callSelection) const override
    {
        static const QRegularExpression head(
            QStringLiteral("^\\s*select\\s+\\*\\s+from\\s+events\\b"),
            QRegularExpression::CaseInsensitiveOption);
        QString sql = callSelection;
        sql.replace(head, QStringLiteral("select events.*, (select w.WrittenBy from tv_written w "
                                         "where w.UniqueID = events.UniqueID) as WrittenBy from "
                                         "events"));
        return sql;
    }
    QString lastWritersOf(int keys) const override
    {
        return QStringLiteral("select UniqueID, WrittenBy from tv_written where UniqueID in (%1)")
            .arg(QStringList(keys, QStringLiteral("?")).join(QLatin1Char(',')));
    }
    QString identifier(const QString& name) const override
    {
        return QLatin1Char('"') + name.toLower() + QLatin1Char('"');
    }
    QString columnName(const QString& stored) const override
    {
        static const QHash<QString, QString> known = [] {
            // A name in several tables is spelled as `events` spells it
            // (its table comes first and is entered last).
            QHash<QString, QString> names;
            const QList<TableShape> tables = requiredTables(kDesktopStoreFile);
            for (auto t = tables.crbegin(); t != tables.crend(); ++t)
                for (const QString& c : t->columns)
                    names.insert(c.toLower(), c);
            // The login that last wrote a call, as withLastWriter names it.
            names.insert(QStringLiteral("writtenby"), QStringLiteral("WrittenBy"));
            return names;
        }();
        return known.value(stored, stored);
    }
    // Calls have their key; the lookup lists have none, so their rows are
    // found by their place in the table, which an update moves.
    QString rowKey(const QString& table) const override
    {
        return isEvents(table) ? QStringLiteral("UniqueID") : QStringLiteral("ctid::text");
    }
    QString rowKeyCondition(const QString& table) const override
    {
        return isEvents(table) ? QStringLiteral("UniqueID=?") : QStringLiteral("ctid=?::tid");
    }
    QString keyAfterUpdate(const QString& table) const override
    {
        return isEvents(table) ? QString() : QStringLiteral(" returning ctid::text");
    }
    QString insertReturningKey(const QString& insert) const override
    {
        return insert + QStringLiteral(" returning UniqueID");
    }
    bool keyFromResultRow() const override { return true; }
    QString afterExplicitKeys() const override
    {
        return QStringLiteral("select setval(pg_get_serial_sequence('events', 'uniqueid'), "
                              "coalesce(max(UniqueID), 0) + 1, false) from events");
    }
    // Texts byte for byte: the columns' own collation takes "BOB" for "bob",
    // and a change of letter case is a change all the same.
    QString unchangedCondition(const QString& column) const override
    {
        static const QStringList numbers{QStringLiteral("totalminutes"), QStringLiteral("hourly"),
                                         QStringLiteral("charge")};
        if (numbers.contains(column.toLower()))
            return column + QStringLiteral(" is not distinct from ?");
        return column + QStringLiteral(" collate \"C\" is not distinct from ?::text collate \"C\"");
    }
    QStringList storeSchema() const override
    {
        const auto shortText = [](const char* name, bool caseless = false) {
            return QStringLiteral("%1 varchar(%2)%3")
                .arg(QLatin1String(name))
                .arg(kTextLimit)
                .arg(caseless ? QStringLiteral(" collate tv_nocase") : QString());
        };
        return {
            // Equal without regard to letter case (level 2: accents count),
            // ordered as people read.
            QStringLiteral("create collation tv_nocase (provider = icu, locale = "
                           "'und-u-ks-level2', deterministic = false)"),
            QStringLiteral("create table events (UniqueID integer generated by default as "
                           "identity primary key, ") +
                QStringList{shortText("UserID", true), shortText("Task", true),
                            QStringLiteral("DateComplete text"), QStringLiteral("TimeStart text"),
                            QStringLiteral("TimeStop text"), QStringLiteral("TotalMinutes integer"),
                            QStringLiteral("Notes text"), shortText("UserField1"),
                            shortText("UserField2"), shortText("ReqBy", true),
                            QStringLiteral("Hourly double precision"),
                            QStringLiteral("Charge double precision")}
                    .join(QStringLiteral(", ")) +
                QStringLiteral(")"),
            // The day's selection and the one-user selection, both ordered
            // by user, date and start.
            QStringLiteral("create index events_date_start on events (DateComplete, TimeStart)"),
            QStringLiteral(
                "create index events_user_date_start on events (UserID, DateComplete, TimeStart)"),
            QStringLiteral("create table TaskID (%1, defaulthourly double precision)")
                .arg(shortText("task", true)),
            QStringLiteral("create table Requester (%1)").arg(shortText("requester", true)),
            QStringLiteral("create table QuickNotes (%1)").arg(shortText("quicknote")),
            QStringLiteral("create table UserID (%1, %2, %3)")
                .arg(shortText("UserID"), shortText("UserField1Desc"),
                     shortText("UserField2Desc"))};
    }

private:
    static bool isEvents(const QString& table)
    {
        return table.compare(QLatin1String("events"), Qt::CaseInsensitive) == 0;
    }
};

// A server that goes away during the check is a lost connection, said as
// such, not a fault of the store.
void exec(const QSqlDatabase& db, QSqlQuery& q, const QString& sql)
{
    execPlain(db, q, sql);
}

} // namespace

const Dialect& sqliteDialect()
{
    static const SqliteDialect d;
    return d;
}

const Dialect& postgresDialect()
{
    static const PostgresDialect d;
    return d;
}

const Dialect& dialectFor(const QString& location)
{
    return isServerAddress(location) ? postgresDialect() : sqliteDialect();
}

namespace
{

// The store's schema version, 0 when it has no tables yet.
int storedVersion(const QSqlDatabase& db, QSqlQuery& q)
{
    exec(db, q, QStringLiteral("select to_regclass('tv_schema_version') is not null"));
    if (!(q.next() && q.value(0).toBool()))
        return 0;
    exec(db, q, QStringLiteral("select max(version) from tv_schema_version"));
    return q.next() ? q.value(0).toInt() : 0;
}

} // namespace

QStringList serverMigration(int version)
{
    switch (version) {
    case 2:
        return {QStringLiteral(
            "create table tv_imports (ImportedBy text not null, HandheldFile text not null, "
            "ImportedAt timestamptz not null default now(), "
            "primary key (ImportedBy, HandheldFile))")};
    case 3:
        return {
            // copy-store --new-keys notes here the calls it took, so that a
            // login with only the grants of the README runs it too.
            QStringLiteral("create table if not exists tv_copied (SourceStore text not null, "
                           "SourceKey bigint not null, CopiedAt timestamptz not null default "
                           "now(), primary key (SourceStore, SourceKey))"),
            // Who last wrote each call: the login, noted by the server
            // itself, so that nobody writes a call in another's name.
            QStringLiteral("create table tv_written (UniqueID integer primary key references "
                           "events (UniqueID) on delete cascade, WrittenBy text not null, "
                           "WrittenAt timestamptz not null default now())"),
            QStringLiteral(
                "create function tv_note_writer() returns trigger language plpgsql security "
                "definer set search_path from current as $$ begin insert into tv_written "
                "(UniqueID, WrittenBy) values (new.UniqueID, session_user) on conflict (UniqueID) "
                "do update set WrittenBy = excluded.WrittenBy, WrittenAt = now(); return null; "
                "end $$"),
            QStringLiteral("create trigger events_note_writer after insert or update on events "
                           "for each row execute function tv_note_writer()")};
    case 4:
        // import-calls notes here each call it took, so that a second import
        // of the same file adds nothing, also for a login without CREATE.
        return {QStringLiteral("create table if not exists tv_imported (CallKey varchar(255) not "
                               "null primary key)")};
    default:
        return {};
    }
}

void ensureServerSchema(const QSqlDatabase& db, const QString& userId)
{
    QSqlDatabase conn = db;
    QSqlQuery q(conn);
    const auto tooNew = [](int version) {
        return StoreError(QStringLiteral("The shared store was set up by a newer Tickvale "
                                         "(schema version %1; this one knows %2). Update "
                                         "Tickvale on this desktop.")
                              .arg(version)
                              .arg(kServerSchemaVersion));
    };
    // Most connections find the store made and current: one look, no lock.
    const int seen = storedVersion(conn, q);
    if (seen > kServerSchemaVersion)
        throw tooNew(seen);
    if (seen == kServerSchemaVersion)
        return;
    // Desktops connecting for the first time at once make (or bring up to
    // date) the store once: the others wait here and then find it done. The
    // lock is taken before the transaction, so the transaction's first look
    // at the catalog comes after the maker's commit.
    exec(conn, q, QStringLiteral("select pg_advisory_lock(%1)").arg(kSchemaLockKey));
    const auto unlock = [&] {
        // A connection that is gone took its lock with it.
        try {
            QSqlQuery u(conn);
            execPlain(conn, u, QStringLiteral("select pg_advisory_unlock(%1)").arg(kSchemaLockKey));
        } catch (const StoreError&) {
        }
    };
    try {
        beginTransaction(conn);
    } catch (...) {
        unlock();
        throw;
    }
    try {
        const int version = storedVersion(conn, q);
        if (version > kServerSchemaVersion)
            throw tooNew(version);
        if (version == 0) {
            // Another program's tables of the same names are not taken for
            // a store, nor written over.
            exec(conn, q,
                 QStringLiteral("select string_agg(c.relname, ', ' order by c.relname) from "
                                "pg_class c where c.relnamespace = current_schema()::regnamespace "
                                "and c.relname in ('events', 'taskid', 'requester', "
                                "'quicknotes', 'userid', 'tv_imports')"));
            if (q.next() && !q.value(0).toString().isEmpty())
                throw StoreError(
                    QStringLiteral("The database holds tables Tickvale did not make (%1), so it "
                                   "cannot be a Tickvale store. Choose an empty database for the "
                                   "shared store, or one Tickvale set up.")
                        .arg(q.value(0).toString()));
            for (const QString& s : postgresDialect().storeSchema())
                exec(conn, q, s);
            exec(conn, q,
                 QStringLiteral("create table tv_schema_version (version integer not null, "
                                "applied timestamptz not null default now())"));
            const Profile profile{userId};
            execBound(conn,
                      QStringLiteral("insert into UserID (UserID, UserField1Desc, "
                                     "UserField2Desc) values (?, ?, ?)"),
                      {profile.userId, profile.field1Desc, profile.field2Desc});
        }
        // Each later version's additions in turn, a new store's included.
        for (int v = qMax(version + 1, 2); v <= kServerSchemaVersion; ++v)
            for (const QString& s : serverMigration(v))
                exec(conn, q, s);
        if (version < kServerSchemaVersion)
            execBound(conn, QStringLiteral("insert into tv_schema_version (version) values (?)"),
                      {kServerSchemaVersion});
        q.finish();
        commitTransaction(conn);
    } catch (...) {
        rollBackTransaction(conn);
        unlock();
        throw;
    }
    unlock();
}

} // namespace tv::store
