// Times DEVICETODESKTOP of a handheld events table of 10,000 calls into a
// desktop copy of the events template, as the import does.

#include "adofiltr/adofiltr.h"
#include "bench/common/handheldevents.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{

constexpr int kCalls = 10000;
// Runs that count; the loop makes one more.
constexpr int kRuns = 7;

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/device");
    const QString folder = root + QStringLiteral("/Program Files/Darezo Tickvale");
    QDir().mkpath(folder);
    // Set before the library is called. The device path passed below names the same file as
    // `folder` does under this root.
    qputenv("TICKVALE_DEVICE_ROOT", root.toUtf8());
    tv::bench::writeHandheldEvents(folder + QStringLiteral("/ceevents.cdb"), kCalls);
    const QString templateFile = dir.path() + QStringLiteral("/CEEVENTS.MDB");
    // Zero calls leave just the table, the empty template each run copies.
    tv::bench::writeHandheldEvents(templateFile, 0);

    QLibrary library(QCoreApplication::applicationDirPath() + QStringLiteral("/adofiltr"));
    auto toDesktop = reinterpret_cast<TvConversionFunction>(library.resolve("DEVICETODESKTOP"));
    if (!toDesktop)
        qFatal("cannot bind DEVICETODESKTOP: %s", qPrintable(library.errorString()));

    const QByteArray device = "\\Program Files\\Darezo Tickvale\\ceevents.cdb";
    std::vector<double> times;
    for (int run = 0; run <= kRuns; ++run) {
        // A new copy for every run, so each conversion fills an empty table and none meets the
        // rows of an earlier one.
        const QString copy = dir.path() + QStringLiteral("/user%1CEEVENTS.MDB").arg(run);
        QFile::copy(templateFile, copy);
        QElapsedTimer timer;
        timer.start();
        // The encoded file name is a temporary that lives until the whole call ends, so its
        // pointer stays valid throughout.
        const std::int32_t result =
            toDesktop(QFile::encodeName(copy).constData(), "EVENTS..", 0, -1, device.constData());
        // The clock stops before the result is checked; nanoseconds divided by 1e6 give
        // milliseconds.
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        if (result != 0)
            qFatal("DEVICETODESKTOP returned %d", result);
        if (run > 0) // the first run warms the caches
            times.push_back(ms);
    }
    // Of the seven kept times, index 7 / 2 = 3 is the fourth in order, the true median.
    std::sort(times.begin(), times.end());
    std::printf("convert_10k_events_ms: %.1f\n", times[times.size() / 2]);
    return 0;
}
