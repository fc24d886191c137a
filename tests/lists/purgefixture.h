/*
 * Builds a temporary data folder with a new desktop store, fills it with one call for each day
 * given, and reads it back as plain text for comparison. The calls are written through the store's
 * own command function and read over a read-only connection, so looking at a store does not change
 * it. The folder and everything in it go when the fixture is destroyed.
 */
#pragma once

#include "store/connection.h"
#include "store/schema.h"
#include "store/storecommand.h"

#include <QDir>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

// A first-run data folder whose store holds calls on the given days.
struct PurgeFixture {
    QTemporaryDir dir;
    QString store;

    explicit PurgeFixture(const QStringList& days = {})
    {
        tv::store::createMissingFiles(dir.path(), tv::store::Profile{QStringLiteral("tester")});
        store = QDir(dir.path()).filePath(tv::store::kDesktopStoreFile);
        for (const QString& day : days)
            addCall(day);
    }

    // The stop time is fixed at 09:30:00, whatever start is given, and the notes carry the day, so
    // a call can be recognised by its text.
    void addCall(const QString& day, const QString& start = QStringLiteral("09:00:00")) const
    {
        tv::store::runStoreCommand(
            store,
            QStringLiteral("insert into events (UserID, Task, DateComplete, TimeStart, TimeStop, "
                           "Notes) values (?,?,?,?,?,?)"),
            {QStringLiteral("tester"), QStringLiteral("Printer setup"), day, start,
             QStringLiteral("09:30:00"), QStringLiteral("notes of %1").arg(day)});
    }

    // Every call of a database file, one line each, in key order.
    static QStringList calls(const QString& path)
    {
        tv::store::ScopedConnection conn(path, tv::store::ScopedConnection::ReadOnly);
        QSqlQuery q(QStringLiteral("select UniqueID, DateComplete, TimeStart, Notes from events "
                                   "order by UniqueID"),
                    conn.db());
        QStringList out;
        while (q.next())
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                            q.value(3).toString());
        return out;
    }
    // The static form above takes any path, so that a backup can be compared with the store line
    // by line.
    QStringList calls() const { return calls(store); }

    QStringList days() const
    {
        QStringList out;
        // The day is the second field: "7 2026-05-04 09:00:00 notes of 2026-05-04" gives
        // "2026-05-04".
        for (const QString& line : calls())
            out << line.section(QLatin1Char(' '), 1, 1);
        return out;
    }

    QStringList backups() const
    {
        return QDir(dir.path())
            .entryList({QStringLiteral("*-backup-*.mdb")}, QDir::Files, QDir::Name);
    }
};
