// Prints "name: value" lines for the conversion of the earlier program's
// desktop store: its time against mdb-export reading the same table, and
// the memory it takes as the store grows. Skips, saying why, when the
// 100,000-call store or mdb-export is not there.
#include "bench/common/measure.h"
#include "legacy/conversion.h"
#include "store/schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

namespace
{

using tv::bench::median;
using tv::bench::residentKb;

void print(const char* name, double value)
{
    std::printf("%s: %.3f\n", name, value);
    std::fflush(stdout);
}

// Goes to stderr, keeping stdout to "name: value" lines, and returns 0 so that a machine without
// the store or tool does not count as a failure.
int skip(const QString& why)
{
    std::fprintf(stderr, "bench_legacy: skipped: %s\n", why.toLocal8Bit().constData());
    return 0;
}

// The compressed store: $TICKVALE_LEGACY_STORE, else where the build found it.
QString bigStore()
{
    // A variable set to nothing counts as unset and falls back to the build's path.
    const QString given = qEnvironmentVariable("TICKVALE_LEGACY_STORE");
    return given.isEmpty() ? QStringLiteral(TV_LEGACY_BIG_STORE) : given;
}

// A file not ending in ".xz" is copied as it is. Otherwise xz writes to its standard output, which
// is sent to `to`; success needs a normal exit with code 0.
bool decompress(const QString& from, const QString& to)
{
    if (!from.endsWith(QLatin1String(".xz")))
        return QFile::copy(from, to);
    QProcess xz;
    xz.setStandardOutputFile(to);
    xz.start(QStringLiteral("xz"), {QStringLiteral("-dc"), from});
    return xz.waitForFinished(-1) && xz.exitStatus() == QProcess::NormalExit && xz.exitCode() == 0;
}

double timeMs(const std::function<void()>& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

// Result of one conversion: its time, and how far resident memory rose above the reading taken
// just before it.
struct Run {
    double ms = 0;
    long peakGrowthKb = 0;
};

// One conversion of a fresh copy of `jet`, timed, with the most resident
// memory it took above what the process held before.
Run convertCopy(const QString& jet, const QString& folder)
{
    // Emptied each time because QFile::copy does not overwrite, and because a store already
    // converted would not serve for another run.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(tv::store::kDesktopStoreFile);
    QFile::copy(jet, path);
    // Read before the watching thread starts, so the baseline holds neither that thread nor the
    // conversion.
    const long before = residentKb();
    std::atomic<bool> running{true};
    std::atomic<long> peak{before};
    std::thread watch([&] {
        while (running) {
            // This thread alone writes `peak`, so the separate load and store lose no update.
            // Readings come about 2 ms apart, making this the highest sample rather than an exact
            // maximum.
            peak = std::max(peak.load(), residentKb());
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    Run r;
    r.ms = timeMs([&] {
        if (!tv::legacy::convertIfLegacy(path, tv::store::kDesktopStoreFile))
            qFatal("the store was not converted");
    });
    // Must come before join, which would otherwise wait for ever on the loop above.
    running = false;
    watch.join();
    // Read after join, when the last sample is in. A baseline of 40000 and a peak of 52000 give
    // 12000; where residentKb cannot read memory, both are 0 and so is the growth.
    r.peakGrowthKb = std::max(0L, peak.load() - before);
    return r;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QString big = bigStore();
    if (!QFileInfo::exists(big))
        return skip(
            QStringLiteral("no store of 100,000 calls at %1 (set TICKVALE_LEGACY_STORE)").arg(big));
    const QString mdbExport = QStandardPaths::findExecutable(QStringLiteral("mdb-export"));
    if (mdbExport.isEmpty())
        return skip(QStringLiteral("mdb-export is not installed (Debian: mdbtools)"));
    QTemporaryDir work;
    const QString bigJet = work.filePath(QStringLiteral("big.mdb"));
    const QString smallJet = work.filePath(QStringLiteral("small.mdb"));
    if (!decompress(big, bigJet) || !decompress(QStringLiteral(TV_LEGACY_SMALL_STORE), smallJet))
        return skip(QStringLiteral("the stores do not decompress"));

    // Each time includes starting the mdb-export process; its output goes to the null device, so
    // writing a file is no part of it.
    std::vector<double> exportMs;
    for (int i = 0; i < 5; ++i)
        exportMs.push_back(timeMs([&] {
            QProcess p;
            p.setStandardOutputFile(QProcess::nullDevice());
            p.start(mdbExport, {bigJet, QStringLiteral("events")});
            if (!p.waitForFinished(-1) || p.exitCode() != 0)
                qFatal("mdb-export failed");
        }));
    const QString folder = work.filePath(QStringLiteral("data"));
    // The small store first: peaks only grow.
    const Run small = convertCopy(smallJet, folder);
    std::vector<double> convertMs;
    long bigPeak = 0;
    for (int i = 0; i < 5; ++i) {
        const Run r = convertCopy(bigJet, folder);
        convertMs.push_back(r.ms);
        // Memory takes the largest of the five runs while time takes the median: memory the
        // process keeps after one run raises the next baseline and shrinks its growth.
        bigPeak = std::max(bigPeak, r.peakGrowthKb);
    }
    const double exportMedian = median(exportMs);
    const double convertMedian = median(convertMs);
    print("legacy_mdb_export_events_100k_ms", exportMedian);
    print("legacy_convert_100k_ms", convertMedian);
    // Below 1 means the conversion was the quicker: 300 ms against 600 ms gives 0.5.
    print("legacy_convert_ratio_vs_mdb_export", convertMedian / exportMedian);
    print("legacy_convert_peak_memory_2k_kb", double(small.peakGrowthKb));
    print("legacy_convert_peak_memory_100k_kb", double(bigPeak));
    return 0;
}
