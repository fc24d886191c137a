// Times DEVICETODESKTOP of a handheld events table of 10,000 calls into a
// desktop copy of the events template, as the import does.

#include "adofiltr.h"
#include "handheld_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLibrary>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{

constexpr int kCalls = 10000;
constexpr int kRuns = 7;

void makeEventsFile(const QString& path, int calls)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("b"));
        db.setDatabaseName(path);
        if (!db.open())
            qFatal("cannot open %s", qPrintable(path));
        QSqlQuery q(db);
        if (!q.exec(QLatin1String(tv::handheld::kEventsTable.create)))
            qFatal("%s", qPrintable(q.lastError().text()));
        db.transaction();
        q.prepare(QStringLiteral("INSERT INTO events (UserID, Task, DateComplete, TimeStart, "
                                 "TimeStop, TotalMinutes, Notes, UserField1, UserField2, ReqBy, "
                                 "Hourly, Charge) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        for (int i = 0; i < calls; ++i) {
            const int minutes = i % 120;
            q.addBindValue(QStringLiteral("user%1").arg(i % 5));
            q.addBindValue(QStringLiteral("Task number %1").arg(i % 40));
            q.addBindValue(QStringLiteral("2024-%1-%2")
                               .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                               .arg(1 + i % 28, 2, 10, QLatin1Char('0')));
            q.addBindValue(QStringLiteral("09:00:00"));
            q.addBindValue(QStringLiteral("10:%1:00").arg(minutes % 60, 2, 10, QLatin1Char('0')));
            q.addBindValue(minutes);
            q.addBindValue(QStringLiteral("Called back about the printer on floor %1; replaced "
                                          "the toner and cleared a paper jam.")
                               .arg(i % 9));
            q.addBindValue(QStringLiteral("Ticket %1").arg(i));
            q.addBindValue(QStringLiteral("Site %1").arg(i % 7));
            q.addBindValue(QStringLiteral("Requester %1").arg(i % 60));
            q.addBindValue(60.0);
            q.addBindValue(minutes * 1.0);
            if (!q.exec())
                qFatal("%s", qPrintable(q.lastError().text()));
        }
        db.commit();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("b"));
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/device");
    const QString folder = root + QStringLiteral("/Program Files/Darezo Tickvale");
    QDir().mkpath(folder);
    qputenv("TICKVALE_DEVICE_ROOT", root.toUtf8());
    makeEventsFile(folder + QStringLiteral("/ceevents.cdb"), kCalls);
    const QString templateFile = dir.path() + QStringLiteral("/CEEVENTS.MDB");
    makeEventsFile(templateFile, 0);

    QLibrary library(QCoreApplication::applicationDirPath() + QStringLiteral("/adofiltr"));
    auto toDesktop = reinterpret_cast<TvConversionFunction>(library.resolve("DEVICETODESKTOP"));
    if (!toDesktop)
        qFatal("cannot bind DEVICETODESKTOP: %s", qPrintable(library.errorString()));

    const QByteArray device = "\\Program Files\\Darezo Tickvale\\ceevents.cdb";
    std::vector<double> times;
    for (int run = 0; run <= kRuns; ++run) {
        const QString copy = dir.path() + QStringLiteral("/user%1CEEVENTS.MDB").arg(run);
        QFile::copy(templateFile, copy);
        QElapsedTimer timer;
        timer.start();
        const std::int32_t result =
            toDesktop(QFile::encodeName(copy).constData(), "EVENTS..", 0, -1, device.constData());
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        if (result != 0)
            qFatal("DEVICETODESKTOP returned %d", result);
        if (run > 0) // the first run warms the caches
            times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    std::printf("convert_10k_events_ms: %.1f\n", times[times.size() / 2]);
    return 0;
}
