/*
 * Copies tables between two SQLite files over one connection: the destination is opened as `main`
 * and the source attached as `src`. copyTables wraps the whole list in one transaction and calls
 * copyOne for each table, which finds the source name, drops an existing destination table if
 * allowed, recreates it from readShape's column list and copies the rows. copyOne undoes nothing
 * itself and relies on the rollback in copyTables. Table lookups ignore letter case, and later
 * steps use the spelling found in the catalogue.
 */
#include "adofiltr/adofiltr.h"
#include "adofiltr/conversion.h"
#include "adofiltr/sqliteconnection.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

Q_LOGGING_CATEGORY(lcAdofiltr, "tickvale.adofiltr", QtWarningMsg)

namespace tv::adofiltr
{

namespace
{

// A table or column name as an SQL identifier. Names come from the files'
// own catalogues, never straight from the caller's list.
QString quoted(const QString& name)
{
    QString q = name;
    // Doubling inner quotes keeps the name one identifier: a"b becomes "a""b".
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

bool run(QSqlQuery& q)
{
    if (q.exec())
        return true;
    qCDebug(lcAdofiltr) << q.lastQuery() << q.lastError().text();
    return false;
}

enum class Lookup { Found, Missing, Error };

// The catalogue name of a table, matched without regard to case.
Lookup findTable(const QSqlDatabase& db, const QString& schema, const QString& table,
                 QString* actual)
{
    QSqlQuery q(db);
    // A schema name cannot be bound as a value, so it is put into the text; callers pass the fixed
    // names src and main. The ordering puts an exact spelling first.
    q.prepare(QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table' AND "
                             "name = ? COLLATE NOCASE ORDER BY name = ? DESC LIMIT 1")
                  .arg(schema));
    q.addBindValue(table);
    q.addBindValue(table);
    if (!run(q))
        return Lookup::Error;
    if (!q.next())
        return Lookup::Missing;
    *actual = q.value(0).toString();
    return Lookup::Found;
}

// The declared type of a column, kept only as far as it is a type name.
QString typeName(const QString& declared)
{
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9_ (),]*$"));
    // VARCHAR(20) passes; a type with other characters is dropped and the column is declared
    // without one.
    return allowed.match(declared).hasMatch() ? declared.trimmed() : QString();
}

// A default value, kept only when it is a plain literal.
QString literalDefault(const QString& value)
{
    // The value goes into the CREATE statement as it stands, so -1.5 and 'it''s' are kept while
    // datetime('now') is dropped.
    static const QRegularExpression literal(
        QStringLiteral("^(NULL|CURRENT_TIME|CURRENT_DATE|CURRENT_TIMESTAMP|[-+]?[0-9]+(\\.[0-9]+)?|"
                       "'([^']|'')*')$"),
        QRegularExpression::CaseInsensitiveOption);
    return literal.match(value).hasMatch() ? value : QString();
}

struct TableShape {
    QString create;      // CREATE TABLE of the copy, in schema main
    QStringList columns; // quoted column names, in order
};

// The shape of src.`table`, rebuilt from its column list.
bool readShape(const QSqlDatabase& db, const QString& table, TableShape* shape)
{
    QSqlQuery sql(db);
    sql.prepare(
        QStringLiteral("SELECT sql FROM src.sqlite_master WHERE type = 'table' AND name = ?"));
    sql.addBindValue(table);
    if (!run(sql) || !sql.next())
        return false;
    const bool autoIncrement =
        sql.value(0).toString().contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);

    QSqlQuery info(db);
    // pk is 0 for an ordinary column, otherwise the column's place in the primary key, counted
    // from 1.
    info.prepare(QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk "
                                "FROM pragma_table_info(?, 'src') ORDER BY cid"));
    info.addBindValue(table);
    if (!run(info))
        return false;
    struct Column {
        QString name, type, dflt;
        bool notNull;
        int pk;
    };
    std::vector<Column> columns;
    int keyCount = 0;
    while (info.next()) {
        columns.push_back({info.value(0).toString(), typeName(info.value(1).toString()),
                           literalDefault(info.value(3).toString()), info.value(2).toBool(),
                           info.value(4).toInt()});
        keyCount += columns.back().pk > 0 ? 1 : 0;
    }
    if (columns.empty())
        return false;

    QStringList definitions;
    // For PRIMARY KEY (b, a) over columns a, b, column a has pk 2 and b has pk 1, so the list ends
    // up as b, a whatever the column order.
    QStringList keys(keyCount);
    for (const Column& c : columns) {
        QString def = quoted(c.name);
        if (!c.type.isEmpty())
            def += QLatin1Char(' ') + c.type;
        // SQLite accepts AUTOINCREMENT only on an INTEGER PRIMARY KEY column, so a single integer
        // key is declared on the column itself.
        if (keyCount == 1 && c.pk > 0 &&
            c.type.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0) {
            def += QStringLiteral(" PRIMARY KEY");
            if (autoIncrement)
                def += QStringLiteral(" AUTOINCREMENT");
            // The key is now declared, so no PRIMARY KEY clause is added after the loop.
            keyCount = 0;
        } else if (c.pk > 0) {
            keys[c.pk - 1] = quoted(c.name);
        }
        if (c.notNull)
            def += QStringLiteral(" NOT NULL");
        if (!c.dflt.isEmpty())
            def += QStringLiteral(" DEFAULT ") + c.dflt;
        definitions << def;
        shape->columns << quoted(c.name);
    }
    if (keyCount > 0)
        definitions << QStringLiteral("PRIMARY KEY (%1)").arg(keys.join(QStringLiteral(", ")));
    // Built from the column list alone: CHECK, UNIQUE and foreign key constraints of the source do
    // not carry over.
    shape->create = QStringLiteral("CREATE TABLE main.%1 (%2)")
                        .arg(quoted(table), definitions.join(QStringLiteral(", ")));
    return true;
}

// The destination's own indexes on a table, to build again after the
// replacement so the desktop's queries keep their speed.
QStringList indexesOf(const QSqlDatabase& db, const QString& table)
{
    QSqlQuery q(db);
    // Indexes that SQLite makes itself for UNIQUE or PRIMARY KEY have null SQL and cannot be
    // created by a statement, so they are left out.
    q.prepare(QStringLiteral("SELECT sql FROM main.sqlite_master WHERE type = 'index' AND "
                             "tbl_name = ? AND sql IS NOT NULL"));
    q.addBindValue(table);
    QStringList out;
    if (run(q))
        while (q.next())
            out << q.value(0).toString();
    return out;
}

std::int32_t copyOne(QSqlDatabase& db, const QString& table, bool overwrite)
{
    QString source;
    switch (findTable(db, QStringLiteral("src"), table, &source)) {
    case Lookup::Error:
        return kFailed;
    case Lookup::Missing:
        return kNoSuchTable;
    case Lookup::Found:
        break;
    }
    QString existing;
    QStringList indexes;
    switch (findTable(db, QStringLiteral("main"), table, &existing)) {
    case Lookup::Error:
        return kFailed;
    case Lookup::Missing:
        break;
    case Lookup::Found: {
        if (!overwrite)
            return kTableExists;
        // Must be read before the drop, which deletes the table's indexes too.
        indexes = indexesOf(db, existing);
        QSqlQuery drop(db);
        drop.prepare(QStringLiteral("DROP TABLE main.%1").arg(quoted(existing)));
        if (!run(drop))
            return kFailed;
        break;
    }
    }
    TableShape shape;
    if (!readShape(db, source, &shape))
        return kFailed;
    QSqlQuery create(db);
    create.prepare(shape.create);
    if (!run(create))
        return kFailed;
    const QString columns = shape.columns.join(QStringLiteral(", "));
    QSqlQuery copy(db);
    // Both arguments are filled in by one arg call, so a %2 inside a table name is not taken for a
    // placeholder.
    copy.prepare(QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM src.%1")
                     .arg(quoted(source), columns));
    if (!run(copy))
        return kFailed;
    for (const QString& index : indexes) {
        // An index that no longer fits the new columns is simply not rebuilt.
        QSqlQuery q(db);
        if (q.prepare(index))
            run(q);
    }
    return kTransferComplete;
}

} // namespace

bool readableDatabase(const QString& path)
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        return false;
    // SQLite would create a missing file and accept an empty one, so the caller checks that the
    // file exists before asking.
    SqliteConnection connection(path);
    if (!connection.isOpen())
        return false;
    QSqlQuery q(connection.db());
    // The first read of a file that is no database, or a damaged one, fails
    // or finds fault here.
    return q.exec(QStringLiteral("PRAGMA quick_check")) && q.next() &&
           q.value(0).toString() == QLatin1String("ok");
}

std::int32_t copyTables(const QString& source, const QString& destination,
                        const QStringList& tables, bool overwrite)
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        return kFailed;
    // Declared before the database handle and the queries so that it is destroyed after them, on
    // every return.
    SqliteConnection connection(destination);
    if (!connection.isOpen()) {
        qCDebug(lcAdofiltr) << "cannot open" << destination << connection.errorText();
        return kFailed;
    }
    QSqlDatabase db = connection.db();
    {
        QSqlQuery attach(db);
        // ATTACH can create a missing source file, so callers check beforehand that it exists.
        attach.prepare(QStringLiteral("ATTACH DATABASE ? AS src"));
        attach.addBindValue(source);
        if (!run(attach))
            return kFailed;
    }
    std::int32_t result = kTransferComplete;
    if (!db.transaction())
        return kFailed;
    // Naming a table twice copies it twice with `overwrite`, and gives kTableExists without it.
    for (const QString& table : tables) {
        result = copyOne(db, table, overwrite);
        if (result != kTransferComplete)
            break;
    }
    // A failed commit becomes kFailed here and so still reaches the rollback below.
    if (result == kTransferComplete && !db.commit())
        result = kFailed;
    if (result != kTransferComplete)
        db.rollback();
    // SQLite refuses DETACH inside a transaction, so it comes after the commit or rollback.
    QSqlQuery detach(db);
    detach.exec(QStringLiteral("DETACH DATABASE src"));
    return result;
}

} // namespace tv::adofiltr
