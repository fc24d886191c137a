// Times the whole "&Import from Darezo PC" command (questions answered at
// once) of a handheld holding 10,000 calls into a copy of the million-call
// store: template copy, conversion, append, and the clearing of the handheld.

#include "adofiltr/handheld_files.h"
#include "bench/common/benchdata.h"
#include "bench/common/handheldevents.h"
#include "bench/common/measure.h"
#include "dialogs/dialogs.h"
#include "exchange/import.h"
#include "store/schema.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{

constexpr int kCalls = 10000;
constexpr int kRuns = 5;

// Runs `work` on a connection of its own to `path`.
template <typename Work> void withDb(const QString& path, Work work)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("b"));
        db.setDatabaseName(path);
        if (!db.open())
            qFatal("cannot open %s", qPrintable(path));
        work(db);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("b"));
}

qint64 count(const QString& path)
{
    qint64 n = -1;
    withDb(path, [&](QSqlDatabase& db) {
        QSqlQuery q(QStringLiteral("SELECT count(*) FROM events"), db);
        if (q.next())
            n = q.value(0).toLongLong();
    });
    return n;
}

} // namespace

int main(int argc, char* argv[])
{
    tv::bench::useOffscreenUnlessChosen();
    QApplication app(argc, argv);

    const QString million = tv::bench::ensureMillionCallStore();
    // The shared store stays as it is: the import appends to a copy.
    QTemporaryDir dir;
    const QString data = dir.path() + QStringLiteral("/data");
    const QString root = dir.path() + QStringLiteral("/device");
    const QString handheldFolder = root + QStringLiteral("/Program Files/Darezo Tickvale");
    QDir().mkpath(data);
    QDir().mkpath(handheldFolder);
    const QString store = data + QLatin1Char('/') + tv::store::kDesktopStoreFile;
    if (!QFile::copy(QDir(million).filePath(tv::store::kDesktopStoreFile), store))
        qFatal("cannot copy the million-call store");
    tv::store::createMissingFiles(data, {QStringLiteral("desk")});
    qputenv("TICKVALE_DEVICE_ROOT", root.toUtf8());

    tv::ScriptedDialogs dialogs; // every question answered OK
    tv::setDialogs(&dialogs);
    const tv::exchange::ImportRequest request{data + QLatin1Char('/'),
                                              QLatin1String(tv::handheld::kDefaultDeviceLocation),
                                              QStringLiteral("desk"), store};
    const QString handheldEvents = handheldFolder + QStringLiteral("/ceevents.cdb");

    std::vector<double> times;
    for (int run = 0; run <= kRuns; ++run) {
        tv::bench::writeHandheldEvents(handheldEvents, kCalls);
        const qint64 before = count(store);
        dialogs.clear();
        QElapsedTimer timer;
        timer.start();
        tv::exchange::importFromHandheld(request);
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        const QStringList shown = dialogs.messageTexts();
        if (count(store) != before + kCalls || count(handheldEvents) != 0 ||
            shown.last() != QLatin1String("Transfer Complete."))
            qFatal("the import did not complete: %s", qPrintable(shown.join(QLatin1Char('|'))));
        if (run > 0) // the first run warms the caches
            times.push_back(ms);
    }
    tv::setDialogs(nullptr);
    std::sort(times.begin(), times.end());
    std::printf("import_10k_ms: %.1f\n", times[times.size() / 2]);
    return 0;
}
