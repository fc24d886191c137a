#include "store/schema.h"

#include "store/buildfile.h"
#include "store/connection.h"
#include "store/datafiles.h"
#include "store/storeerror.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

namespace tv::store
{

namespace
{

const QString kStoreUserIndex = QStringLiteral(
    "CREATE INDEX events_user_nocase ON events (UserID COLLATE NOCASE, DateComplete, TimeStart)");

QString textColumn(const QString& name)
{
    return QStringLiteral("%1 TEXT CHECK (length(%1) <= %2)").arg(name).arg(kTextLimit);
}

QStringList eventsDdl(const QString& fileName)
{
    const QString table =
        QStringLiteral("CREATE TABLE events (UniqueID INTEGER PRIMARY KEY AUTOINCREMENT, ") +
        QStringList{textColumn(QStringLiteral("UserID")),
                    textColumn(QStringLiteral("Task")),
                    QStringLiteral("DateComplete TEXT"),
                    QStringLiteral("TimeStart TEXT"),
                    QStringLiteral("TimeStop TEXT"),
                    QStringLiteral("TotalMinutes INTEGER"),
                    QStringLiteral("Notes TEXT"),
                    textColumn(QStringLiteral("UserField1")),
                    textColumn(QStringLiteral("UserField2")),
                    textColumn(QStringLiteral("ReqBy")),
                    QStringLiteral("Hourly REAL"),
                    QStringLiteral("Charge REAL")}
            .join(QStringLiteral(", ")) +
        QStringLiteral(")");
    // The first record source orders by date and start, and the selection's
    // date range narrows by date.
    QStringList ddl{
        table,
        QStringLiteral("CREATE INDEX events_date_start ON events (DateComplete, TimeStart)")};
    if (fileName.compare(kDesktopStoreFile, Qt::CaseInsensitive) == 0) {
        // The selection finds a user's calls in order of date and start.
        // SQLite's own NOCASE, so every SQLite program can write and check
        // the file, and the order never moves with a library's Unicode
        // tables; the program finds the spellings of a name beyond ASCII
        // case itself (storedSpellings).
        ddl << kStoreUserIndex;
    } else {
        ddl << QStringLiteral(
            "CREATE INDEX events_user_date_start ON events (UserID, DateComplete, TimeStart)");
    }
    return ddl;
}

QStringList listsDdl()
{
    return {
        QStringLiteral("CREATE TABLE TaskID (%1, defaulthourly REAL)")
            .arg(textColumn(QStringLiteral("task"))),
        QStringLiteral("CREATE TABLE Requester (%1)").arg(textColumn(QStringLiteral("requester"))),
        QStringLiteral("CREATE TABLE QuickNotes (%1)").arg(textColumn(QStringLiteral("quicknote"))),
        QStringLiteral("CREATE TABLE UserID (%1, %2, %3)")
            .arg(textColumn(QStringLiteral("UserID")), textColumn(QStringLiteral("UserField1Desc")),
                 textColumn(QStringLiteral("UserField2Desc")))};
}

bool holdsLists(const QString& fileName)
{
    return fileName.compare(kDesktopStoreFile, Qt::CaseInsensitive) == 0 ||
           fileName.compare(kDefaultsFile, Qt::CaseInsensitive) == 0;
}

bool holdsEvents(const QString& fileName)
{
    return fileName.compare(kDefaultsFile, Qt::CaseInsensitive) != 0;
}

void exec(QSqlQuery& q, const QString& sql)
{
    if (!q.exec(sql))
        throw StoreError(q.lastError().text());
}

} // namespace

const QStringList& desktopFileNames()
{
    static const QStringList names{kDesktopStoreFile, kOutgoingFile, kEventsTemplateFile,
                                   kDefaultsFile};
    return names;
}

const QStringList& eventColumns()
{
    static const QStringList columns{
        QStringLiteral("UserID"),    QStringLiteral("Task"),       QStringLiteral("DateComplete"),
        QStringLiteral("TimeStart"), QStringLiteral("TimeStop"),   QStringLiteral("TotalMinutes"),
        QStringLiteral("Notes"),     QStringLiteral("UserField1"), QStringLiteral("UserField2"),
        QStringLiteral("ReqBy"),     QStringLiteral("Hourly"),     QStringLiteral("Charge")};
    return columns;
}

QList<TableShape> requiredTables(const QString& fileName)
{
    QList<TableShape> out;
    if (holdsEvents(fileName))
        out.append(
            {QStringLiteral("events"), QStringList{QStringLiteral("UniqueID")} + eventColumns()});
    if (holdsLists(fileName)) {
        out.append(
            {QStringLiteral("TaskID"), {QStringLiteral("task"), QStringLiteral("defaulthourly")}});
        out.append({QStringLiteral("Requester"), {QStringLiteral("requester")}});
        out.append({QStringLiteral("QuickNotes"), {QStringLiteral("quicknote")}});
        out.append({QStringLiteral("UserID"),
                    {QStringLiteral("UserID"), QStringLiteral("UserField1Desc"),
                     QStringLiteral("UserField2Desc")}});
    }
    return out;
}

QString loginName()
{
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty())
        name = qEnvironmentVariable("LOGNAME");
    if (name.isEmpty()) {
        // Services and containers often run without USER set.
        if (const passwd* pw = getpwuid(getuid()))
            name = QString::fromLocal8Bit(pw->pw_name);
    }
    return name.left(kTextLimit);
}

bool createFile(const QString& path, const QString& fileName, const Profile& profile)
{
    // Built whole under a name of its own, then moved in only when no file of
    // the name is there: a failure never leaves a half-made store that a later
    // start would take as existing, and an existing file is never replaced.
    BuildFile build(path);
    {
        ScopedConnection conn(build.path(), ScopedConnection::Create);
        QSqlQuery q(conn.db());
        exec(q, QStringLiteral("BEGIN"));
        QStringList ddl;
        if (holdsEvents(fileName))
            ddl += eventsDdl(fileName);
        if (holdsLists(fileName))
            ddl += listsDdl();
        for (const QString& s : ddl)
            exec(q, s);
        if (holdsLists(fileName)) {
            q.prepare(QStringLiteral(
                "INSERT INTO UserID (UserID, UserField1Desc, UserField2Desc) VALUES (?, ?, ?)"));
            q.addBindValue(profile.userId);
            q.addBindValue(profile.field1Desc);
            q.addBindValue(profile.field2Desc);
            if (!q.exec())
                throw StoreError(q.lastError().text());
        }
        exec(q, QStringLiteral("COMMIT"));
    }
    const bool moved = moveInUnlessPresent(build.path(), path);
    if (moved)
        build.setMoved();
    return moved;
}

QStringList createMissingFiles(const QString& folder, const Profile& profile)
{
    QStringList made;
    for (const QString& name : desktopFileNames()) {
        // A file of the name in any letter case is the file: a new one beside
        // it would hide the user's data.
        const QString path = existingSpelling(QDir(folder).filePath(name));
        requireRegularFile(path);
        const QFileInfo info(path);
        if (info.exists() || info.isSymLink())
            continue;
        if (createFile(path, name, profile))
            made << name;
    }
    return made;
}

void verifyFile(const QString& path, const QString& fileName)
{
    if (!QFileInfo::exists(path))
        throw StoreError(QStringLiteral("The file is missing."));
    const QList<TableShape> required = requiredTables(fileName);
    ScopedConnection conn(path, ScopedConnection::ReadOnly);
    QSqlQuery q(conn.db());
    q.setForwardOnly(true);
    // Reading the schema is the first touch of the file: a file that is not a
    // database, or one locked by another program, fails here. The required
    // tables' columns in one statement: each program start and command reads
    // them.
    QStringList marks;
    for (int i = 0; i < required.size(); ++i)
        marks << QStringLiteral("?");
    if (!q.prepare(QStringLiteral("SELECT m.name, c.name FROM sqlite_master AS m, "
                                  "pragma_table_info(m.name) AS c WHERE m.type = 'table' "
                                  "AND lower(m.name) IN (%1)")
                       .arg(marks.join(QLatin1Char(',')))))
        throwQueryError(conn.db(), q.lastError());
    for (const TableShape& t : required)
        q.addBindValue(t.name.toLower());
    if (!q.exec())
        throwQueryError(conn.db(), q.lastError());
    QHash<QString, QSet<QString>> tables; // lowered table name -> lowered column names
    while (q.next())
        tables[q.value(0).toString().toLower()].insert(q.value(1).toString().toLower());
    if (q.lastError().isValid())
        throwQueryError(conn.db(), q.lastError());
    for (const TableShape& t : required) {
        const auto have = tables.constFind(t.name.toLower());
        if (have == tables.constEnd())
            throw StoreError(QStringLiteral("The table \"%1\" is missing.").arg(t.name));
        for (const QString& c : t.columns)
            if (!have->contains(c.toLower()))
                throw StoreError(
                    QStringLiteral("The table \"%1\" has no column \"%2\".").arg(t.name, c));
    }
}

bool upgradeFile(const QString& path)
{
    // Earlier versions ordered the store's user index by the program's own
    // collation, which no other SQLite program knows: such a file could be
    // read but not written, checked or vacuumed by them. Each index, view or
    // trigger that names it is made again with SQLite's NOCASE, all in one
    // transaction. Tables never named it.
    static const QString kOwnCollation = QStringLiteral("TVNOCASE");
    // A file the person may not write keeps its index; the program's own
    // connections still know the collation.
    if (!QFileInfo(path).isWritable())
        return false;
    {
        ScopedConnection probe(path, ScopedConnection::ReadOnly);
        QSqlQuery q = execBound(probe.db(),
                                QStringLiteral("select count(*) from sqlite_master where type <> "
                                               "'table' and instr(upper(sql), ?) > 0"),
                                {kOwnCollation}, true);
        if (!q.next() || q.value(0).toInt() == 0)
            return false;
    }
    ScopedConnection conn(path, ScopedConnection::ReadWrite);
    QSqlDatabase db = conn.db();
    QSqlQuery q(db);
    exec(q, QStringLiteral("BEGIN IMMEDIATE"));
    try {
        // Read again inside the transaction: another start may have done it.
        QSqlQuery found = execBound(db,
                                    QStringLiteral("select type, name, sql from sqlite_master "
                                                   "where type <> 'table' and instr(upper(sql), "
                                                   "?) > 0 order by type = 'index' desc"),
                                    {kOwnCollation});
        struct Entry {
            QString type, name, sql;
        };
        QList<Entry> entries;
        while (found.next())
            entries.append(
                {found.value(0).toString(), found.value(1).toString(), found.value(2).toString()});
        found.finish();
        static const QRegularExpression own(QStringLiteral("\\bTVNOCASE\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
        for (const Entry& e : entries) {
            QString sql = e.sql;
            sql.replace(own, QStringLiteral("NOCASE"));
            exec(q, QStringLiteral("DROP %1 \"%2\"")
                        .arg(e.type.toUpper(),
                             QString(e.name).replace(QLatin1Char('"'), QStringLiteral("\"\""))));
            exec(q, sql);
        }
        exec(q, QStringLiteral("COMMIT"));
    } catch (...) {
        q.exec(QStringLiteral("ROLLBACK"));
        throw;
    }
    return true;
}

} // namespace tv::store
