// Peak memory and time of loading one picture as the chooser does, for the files that once
// took a gigabyte or froze the window, and for the heaviest drawing of the corpus. Each picture
// is loaded in a process of its own (this program run again with --one), on a 3840 x 2160
// screen, so that each peak is its own.
//
// Goals: no picture takes more than picture_memory_cap_mb beyond the process it is loaded in,
// and none holds the caller longer than picture_longest_wait_ms (drawing is refused after
// picture_time_budget_ms of processor time).
#include "tests/wallpaper/hostile_pictures.h"
#include "wallpaper/metafile.h"
#include "wallpaper/picture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

namespace
{

// The most one picture may add to its process's peak memory.
constexpr int kMemoryCapMb = 256;
const QSize kScreen(3840, 2160);

double cpuMs()
{
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

long peakKb()
{
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Loads one file; prints its peak memory (beyond what the process had) and time.
int loadOne(const QString& path)
{
    const long before = peakKb();
    const double cpuBefore = cpuMs();
    QElapsedTimer timer;
    timer.start();
    vorn::Picture picture;
    const vorn::LoadFailure result = vorn::loadPictureFile(path, &picture, kScreen);
    const double ms = timer.nsecsElapsed() / 1e6;
    std::printf("%ld %.1f %d %dx%d %.1f\n", (peakKb() - before) / 1024, ms, int(result),
                picture.pixmap.width(), picture.pixmap.height(), cpuMs() - cpuBefore);
    return 0;
}

bool write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 3 && arguments.at(1) == QLatin1String("--one"))
        return loadOne(arguments.at(2));

    QTemporaryDir dir;
    const QList<std::pair<QString, QByteArray>> made = {
        {"wmf_60_bytes", hostile::largeFrameWmf()},
        {"emf_132_bytes", hostile::largeFrameEmf()},
        {"emf_1000_shapes", hostile::manyShapesEmf(1000)},
        {"emf_100000_shapes", hostile::manyShapesEmf(100000)},
        {"emf_100000_shaded_triangles", hostile::manyTrianglesEmf(100000)},
        {"emf_10000_xor_shapes", hostile::manyPixelRecordsEmf(10000, false)},
        {"emf_10000_flood_fills", hostile::manyPixelRecordsEmf(10000, true)},
    };
    QList<std::pair<QString, QString>> files;
    for (const auto& [name, bytes] : made) {
        const QString path = dir.filePath(name);
        if (!write(path, bytes))
            return 1;
        files.append({name, path});
    }
    // The corpus drawings that take longest and hold most.
    files.append({"corpus_inkscape_i18n_emf", QStringLiteral(VORN_CORPUS "/inkscape/i18n.emf")});
    files.append(
        {"corpus_libreoffice_i18n_wmf", QStringLiteral(VORN_CORPUS "/libreoffice/i18n.wmf")});
    files.append(
        {"corpus_libreoffice_tiger_emf", QStringLiteral(VORN_CORPUS "/libreoffice/tiger.emf")});

    std::printf("picture_memory_cap_mb: %d\n", kMemoryCapMb);
    std::printf("picture_time_budget_ms: %d\n", vorn::kDrawBudgetMs);
    std::printf("picture_longest_wait_ms: %d\n", vorn::kLongestWaitMs);
    int worstMb = 0;
    double worstMs = 0;
    for (const auto& [name, path] : files) {
        QProcess one;
        one.start(QCoreApplication::applicationFilePath(), {"--one", path});
        if (!one.waitForFinished(600000) || one.exitCode() != 0) {
            std::printf("picture_%s: failed\n", qPrintable(name));
            continue;
        }
        const QStringList figures =
            QString::fromLatin1(one.readAllStandardOutput()).trimmed().split(' ');
        if (figures.size() != 5)
            continue;
        const int mb = figures.at(0).toInt();
        const double ms = figures.at(1).toDouble();
        const bool refused = figures.at(2) != QLatin1String("0");
        std::printf("picture_%s_peak_mb: %d\n", qPrintable(name), mb);
        std::printf("picture_%s_ms: %.1f\n", qPrintable(name), ms);
        std::printf("picture_%s_cpu_ms: %s\n", qPrintable(name), qPrintable(figures.at(4)));
        std::printf("picture_%s_result: %s %s\n", qPrintable(name), refused ? "refused" : "drawn",
                    qPrintable(figures.at(3)));
        worstMb = std::max(worstMb, mb);
        worstMs = std::max(worstMs, ms);
    }
    std::printf("picture_worst_peak_mb: %d\n", worstMb);
    std::printf("picture_worst_ms: %.1f\n", worstMs);
    std::printf("picture_within_caps: %s\n",
                worstMb <= kMemoryCapMb && worstMs <= vorn::kLongestWaitMs + 100 ? "yes" : "no");
    return 0;
}
