#include "bench/common/benchdata.h"

#include "store/connection.h"
#include "store/schema.h"
#include "store/storeerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <random>
#include <sqlite3.h>

namespace tv::bench
{

namespace
{

const char* const kTasks[] = {"Printer", "Password reset", "E-mail",   "Network",
                              "Laptop",  "Phone",          "Software", "Training"};
const double kRates[] = {45, 30, 40, 60, 50, 35, 55, 75};

void check(int rc, sqlite3* db, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw tv::store::StoreError(QStringLiteral("%1: %2").arg(
            QLatin1String(what), QString::fromUtf8(sqlite3_errmsg(db))));
}

template <typename... Args> QByteArray format(const char* pattern, Args... args)
{
    char buf[128];
    const int n = std::snprintf(buf, sizeof buf, pattern, args...);
    return QByteArray(buf, qBound(0, n, int(sizeof buf) - 1));
}

void bindText(sqlite3_stmt* s, int i, const QByteArray& text)
{
    sqlite3_bind_text(s, i, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

void fill(const QString& storePath)
{
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(QFile::encodeName(storePath).constData(), &db, SQLITE_OPEN_READWRITE,
                          nullptr),
          db, "open");
    // A scratch file being built: nothing to protect until it is complete.
    check(sqlite3_exec(db,
                       "pragma journal_mode=off; pragma synchronous=off; "
                       "pragma cache_size=-262144; begin",
                       nullptr, nullptr, nullptr),
          db, "begin");
    sqlite3_stmt* insert = nullptr;
    check(sqlite3_prepare_v2(db,
                             "insert into events (UserID, Task, DateComplete, TimeStart, "
                             "TimeStop, TotalMinutes, Notes, UserField1, UserField2, ReqBy, "
                             "Hourly, Charge) values (?,?,?,?,?,?,?,?,?,?,?,?)",
                             -1, &insert, nullptr),
          db, "prepare");

    std::mt19937 rng(1827);
    const QStringList& users = MillionCallStore::users();
    QList<QByteArray> userBytes;
    for (const QString& u : users)
        userBytes << u.toUtf8();
    int made = 0;
    for (int day = 0; day < MillionCallStore::kDays; ++day) {
        const QByteArray date =
            MillionCallStore::firstDay().addDays(day).toString(Qt::ISODate).toUtf8();
        // Spread the calls evenly over the days.
        const int todays =
            int(qint64(MillionCallStore::kCalls) * (day + 1) / MillionCallStore::kDays) - made;
        std::vector<int> starts(todays);
        for (int& s : starts)
            s = 7 * 3600 + int(rng() % (12 * 3600));
        std::sort(starts.begin(), starts.end());
        for (int start : starts) {
            const int task = int(rng() % 8);
            const int minutes = 5 + int(rng() % 86);
            const int stop = qMin(start + minutes * 60, 86399);
            const int crossed = stop / 60 - start / 60;
            const auto clock = [](int s) {
                return format("%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
            };
            sqlite3_reset(insert);
            bindText(insert, 1, userBytes.at(int(rng() % users.size())));
            bindText(insert, 2, kTasks[task]);
            bindText(insert, 3, date);
            bindText(insert, 4, clock(start));
            bindText(insert, 5, clock(stop));
            sqlite3_bind_int(insert, 6, crossed);
            bindText(insert, 7, format("Ticket %d: %s follow-up", made, kTasks[task]));
            bindText(insert, 8, format("Dept %d", int(rng() % 12)));
            bindText(insert, 9, format("Site %d", int(rng() % 5)));
            bindText(insert, 10, format("Requester %d", int(rng() % 40)));
            sqlite3_bind_double(insert, 11, kRates[task]);
            sqlite3_bind_double(insert, 12, qRound64(crossed * (kRates[task] / 60) * 100) / 100.0);
            check(sqlite3_step(insert), db, "insert");
            ++made;
        }
    }
    sqlite3_finalize(insert);
    check(sqlite3_exec(db, "commit; pragma journal_mode=delete", nullptr, nullptr, nullptr), db,
          "commit");
    sqlite3_close(db);
}

} // namespace

const QStringList& MillionCallStore::users()
{
    static const QStringList names{QStringLiteral("anna"),  QStringLiteral("Bernd"),
                                   QStringLiteral("chloe"), QStringLiteral("dmitri"),
                                   QStringLiteral("Emma"),  QStringLiteral("farid"),
                                   QStringLiteral("grace"), QStringLiteral("hiro"),
                                   QStringLiteral("Inés"),  QStringLiteral("Müller")};
    return names;
}

QString benchDataRoot()
{
    const QString env = qEnvironmentVariable("TICKVALE_BENCH_DATA");
    return env.isEmpty() ? QStringLiteral(TV_BENCH_DATA_ROOT) : env;
}

QString ensureBuilt(const QString& folder, const std::function<void(const QString&)>& build)
{
    if (QFileInfo::exists(QDir(folder).filePath(QStringLiteral("complete"))))
        return folder;
    // Built beside its final place and moved there whole, so an interrupted
    // build is never taken for a finished one.
    const QString building = folder + QStringLiteral(".building");
    QDir(building).removeRecursively();
    QDir(folder).removeRecursively();
    if (!QDir().mkpath(building))
        throw tv::store::StoreError(QStringLiteral("Cannot create %1").arg(building));
    build(building);
    QFile done(QDir(building).filePath(QStringLiteral("complete")));
    if (!done.open(QIODevice::WriteOnly) || !QDir().rename(building, folder))
        throw tv::store::StoreError(QStringLiteral("Cannot finish %1").arg(folder));
    return folder;
}

QString ensureMillionCallStore(const QString& root)
{
    return ensureBuilt(
        QDir(root).filePath(QStringLiteral("million-v%1").arg(MillionCallStore::kVersion)),
        [](const QString& building) {
            tv::store::createMissingFiles(building, {MillionCallStore::users().first()});
            fill(QDir(building).filePath(tv::store::kDesktopStoreFile));
        });
}

} // namespace tv::bench
