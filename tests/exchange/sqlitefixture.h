/*
 * Creates, fills and reads back small SQLite files through Qt's SQL module. The helpers that use
 * SQL go through withDb(), which opens a connection for one piece of work and drops it again, so
 * no handle stays open on a file when the code under test uses it. Failures to open a file or run
 * a statement end the whole test program through qFatal().
 */
#pragma once

// Small SQLite files for the exchange tests.

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTest>
#include <QVariant>
#include <functional>

namespace fixture
{

// Runs `work` on a connection of its own to `path` (created when absent).
inline void withDb(const QString& path, const std::function<void(QSqlDatabase&)>& work)
{
    // The counter gives each connection its own name; reusing a live name would replace that
    // connection.
    static int counter = 0;
    const QString name = QStringLiteral("fixture-%1").arg(++counter);
    {
        // The inner block destroys db before removeDatabase(), which warns about a connection
        // still in use otherwise.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open())
            qFatal("cannot open %s", qPrintable(path));
        work(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// Statements run in order, each committed by itself unless the list opens a transaction.
inline void exec(const QString& path, const QStringList& statements)
{
    withDb(path, [&](QSqlDatabase& db) {
        QSqlQuery q(db);
        for (const QString& s : statements)
            if (!q.exec(s))
                qFatal("%s: %s", qPrintable(s), qPrintable(q.lastError().text()));
    });
}

inline const QString kEventsDdl = QStringLiteral(
    "CREATE TABLE events (UniqueID INTEGER PRIMARY KEY AUTOINCREMENT, UserID TEXT, Task TEXT, "
    "DateComplete TEXT, TimeStart TEXT, TimeStop TEXT, TotalMinutes INTEGER, Notes TEXT, "
    "UserField1 TEXT, UserField2 TEXT, ReqBy TEXT, Hourly REAL, Charge REAL)");

// An events table holding one call per task name.
inline void eventsFile(const QString& path, const QStringList& tasks)
{
    withDb(path, [&](QSqlDatabase& db) {
        QSqlQuery q(db);
        if (!q.exec(kEventsDdl))
            qFatal("%s", qPrintable(q.lastError().text()));
        // One transaction for all rows saves a disk sync per insert.
        db.transaction();
        for (const QString& task : tasks) {
            q.prepare(QStringLiteral("INSERT INTO events (UserID, Task, DateComplete, TimeStart, "
                                     "TimeStop, TotalMinutes, Notes, UserField1, UserField2, "
                                     "ReqBy, Hourly, Charge) "
                                     "VALUES ('ann', ?, '2024-03-01', '09:00:00', '09:30:00', 30, "
                                     "'note', 'f1', 'f2', 'Bob', 50.0, 25.0)"));
            q.addBindValue(task);
            if (!q.exec())
                qFatal("%s", qPrintable(q.lastError().text()));
        }
        db.commit();
    });
}

// Values of one column of a table, in row order.
inline QStringList column(const QString& path, const QString& sql)
{
    // Only the first column of each row is kept, and NULL becomes an empty string.
    QStringList out;
    withDb(path, [&](QSqlDatabase& db) {
        QSqlQuery q(db);
        if (!q.exec(sql))
            qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        while (q.next())
            out << q.value(0).toString();
    });
    return out;
}

inline QStringList tables(const QString& path)
{
    // The filter hides SQLite's internal tables, such as the sqlite_sequence that AUTOINCREMENT
    // creates. Names sort by byte value, capitals first.
    return column(path, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                       "name NOT LIKE 'sqlite_%' ORDER BY name"));
}

inline QByteArray bytes(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened gives the same empty result as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace fixture
