// Times "Send Tasks" of 1,000 queued calls of the million-call store to the
// handheld's "ceImport.cdb" through the real conversion library (the median
// of five sends), and the queuing of those calls by "Ex&port Task", one after
// another as a person does it (the purge question answered No).

#include "adofiltr/handheld_files.h"
#include "bench/common/benchdata.h"
#include "bench/common/measure.h"
#include "dialogs/dialogs.h"
#include "exchange/outgoing/exporttask.h"
#include "exchange/outgoing/outgoinglist.h"
#include "store/datasource.h"
#include "store/schema.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

namespace
{

constexpr int kCalls = 1000;
constexpr int kRuns = 5;

double elapsedMs(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char* argv[])
{
    tv::bench::useOffscreenUnlessChosen();
    QApplication app(argc, argv);

    const QString million = tv::bench::ensureMillionCallStore();
    QTemporaryDir dir;
    const QString data = dir.path() + QStringLiteral("/data");
    const QString root = dir.path() + QStringLiteral("/device");
    QDir().mkpath(data);
    QDir().mkpath(root + QStringLiteral("/Program Files/Darezo Tickvale"));
    const QString store = data + QLatin1Char('/') + tv::store::kDesktopStoreFile;
    if (!QFile::copy(QDir(million).filePath(tv::store::kDesktopStoreFile), store))
        qFatal("cannot copy the million-call store");
    tv::store::createMissingFiles(data, {QStringLiteral("desk")});
    const QString outgoing = data + QLatin1Char('/') + tv::store::kOutgoingFile;
    qputenv("TICKVALE_DEVICE_ROOT", root.toUtf8());
    const tv::exchange::Locations locations{data + QLatin1Char('/'),
                                            QLatin1String(tv::handheld::kDefaultDeviceLocation)};

    // Two days of every user: more calls than are queued.
    tv::store::DataSource events(QStringLiteral("Events"));
    events.setDatabasePath(store);
    events.setRecordSource(
        QStringLiteral("select * from events where DateComplete between ? and ? "
                       "order by DateComplete, TimeStart"),
        {tv::bench::MillionCallStore::sampleDay(), QStringLiteral("2023-06-16")});
    events.open();
    if (events.recordCount() < kCalls)
        qFatal("the selection holds too few calls");

    tv::ScriptedDialogs dialogs; // every purge question answered No
    tv::setDialogs(&dialogs);
    // The 1,000 calls queued one after another, once: each export is a
    // command of its own, with its count, question and insert.
    tv::exchange::outgoing::purgeOutgoing(outgoing);
    QElapsedTimer timer;
    timer.start();
    for (int row = 0; row < kCalls; ++row) {
        events.moveTo(row);
        dialogs.clear();
        dialogs.pushAnswer(tv::Dialogs::Answer::No);
        tv::exchange::outgoing::subExportTicket(events, outgoing);
    }
    const double exported = elapsedMs(timer);
    if (tv::exchange::outgoing::outgoingCount(outgoing) != kCalls)
        qFatal("the calls were not queued");

    std::vector<double> sends;
    for (int run = 0; run <= kRuns; ++run) {
        dialogs.clear();
        timer.restart();
        tv::exchange::outgoing::subSendCallsToPocketPC(locations, outgoing);
        const double sent = elapsedMs(timer);
        if (dialogs.messageTexts() != QStringList{QStringLiteral("Transfer Complete.")})
            qFatal("the send did not complete: %s",
                   qPrintable(dialogs.messageTexts().join(QLatin1Char('|'))));
        if (run > 0) // the first run warms the caches
            sends.push_back(sent);
    }
    tv::setDialogs(nullptr);
    std::printf("send_tasks_1k_ms: %.1f\n", tv::bench::median(sends));
    std::printf("export_tasks_1k_ms: %.1f\n", exported);
    std::printf("export_task_ms: %.2f\n", exported / kCalls);
    return 0;
}
