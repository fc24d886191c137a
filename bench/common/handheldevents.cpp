/*
 * Fills an SQLite file with made-up handheld calls for the benchmarks to convert or import. Each
 * value is worked out from the row's index alone, so the same count gives the same rows. The table
 * is created from the shared handheld definition, and the rows go in through one prepared
 * statement. A failed open, create or insert ends the process through qFatal.
 */
#include "bench/common/handheldevents.h"

#include "adofiltr/handheld_files.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace tv::bench
{

namespace
{

const QString kConnection = QStringLiteral("bench-handheld-events");

// Wraps at 24 hours, though the calls made here stay within the day: 979 + 89 = 1068 minutes at
// most gives "17:48:00".
QString clock(int minuteOfDay)
{
    return QStringLiteral("%1:%2:00")
        .arg(minuteOfDay / 60 % 24, 2, 10, QLatin1Char('0'))
        .arg(minuteOfDay % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

void writeHandheldEvents(const QString& path, int calls)
{
    QFile::remove(path);
    {
        // This block ends the life of `db` and `q` before removeDatabase, which Qt requires of a
        // connection no longer in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
        db.setDatabaseName(path);
        if (!db.open())
            qFatal("cannot open %s", qPrintable(path));
        QSqlQuery q(db);
        if (!q.exec(QLatin1String(tv::handheld::kEventsTable.create)))
            qFatal("%s", qPrintable(q.lastError().text()));
        // One transaction for all rows spares SQLite a commit to disk per insert.
        db.transaction();
        q.prepare(QStringLiteral("INSERT INTO events (UserID, Task, DateComplete, TimeStart, "
                                 "TimeStop, TotalMinutes, Notes, UserField1, UserField2, ReqBy, "
                                 "Hourly, Charge) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        for (int i = 0; i < calls; ++i) {
            // Lengths run from 5 to 89 minutes and starts from 08:00 to 16:19; row 90 lasts 10
            // minutes from 09:30.
            const int minutes = 5 + i % 85;
            const int start = 8 * 60 + i % 500;
            q.addBindValue(QStringLiteral("handheld"));
            q.addBindValue(QStringLiteral("Task number %1").arg(i % 40));
            q.addBindValue(QStringLiteral("2025-%1-%2")
                               .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                               .arg(1 + i % 28, 2, 10, QLatin1Char('0')));
            q.addBindValue(clock(start));
            q.addBindValue(clock(start + minutes));
            q.addBindValue(minutes);
            q.addBindValue(QStringLiteral("Called back about the printer on floor %1; replaced "
                                          "the toner and cleared a paper jam.")
                               .arg(i % 9));
            q.addBindValue(QStringLiteral("Ticket %1").arg(i));
            q.addBindValue(QStringLiteral("Site %1").arg(i % 7));
            q.addBindValue(QStringLiteral("Requester %1").arg(i % 60));
            q.addBindValue(60.0);
            q.addBindValue(double(minutes));
            if (!q.exec())
                qFatal("%s", qPrintable(q.lastError().text()));
        }
        db.commit();
    }
    QSqlDatabase::removeDatabase(kConnection);
}

} // namespace tv::bench
