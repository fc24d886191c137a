// Times the purge of the older half of the million-call store: the backup
// copy of the whole store, the delete and the pruning of old copies. Each run
// works on a fresh copy of the shared store (the copying is not timed).

#include "bench/common/benchdata.h"
#include "lists/purge/purge.h"
#include "store/schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{

constexpr int kRuns = 3;

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    using tv::bench::MillionCallStore;
    const QString million = tv::bench::ensureMillionCallStore();
    const QDate cutoff = MillionCallStore::firstDay().addDays(MillionCallStore::kDays / 2);
    const QDateTime at(QDate(2025, 1, 1), QTime(12, 0));

    std::vector<qint64> times;
    qint64 deleted = 0;
    for (int run = 0; run < kRuns; ++run) {
        QTemporaryDir dir;
        const QString store = dir.filePath(tv::store::kDesktopStoreFile);
        if (!QFile::copy(QDir(million).filePath(tv::store::kDesktopStoreFile), store))
            qFatal("cannot copy the million-call store");
        QElapsedTimer timer;
        timer.start();
        const tv::lists::PurgeResult r = tv::lists::purgeCallsBefore(store, cutoff, at);
        times.push_back(timer.elapsed());
        deleted = r.deleted;
    }
    std::sort(times.begin(), times.end());
    std::printf("purge_1m_ms: %lld\n", static_cast<long long>(times[times.size() / 2]));
    std::printf("purge_1m_deleted: %lld\n", static_cast<long long>(deleted));
    return 0;
}
