// Times the main window's load on the million-call store, and on one whose
// requesters a contacts import made 20,000, against the same on an empty
// store. Prints startup_1m_ms, startup_20k_requesters_ms, startup_empty_ms
// and their ratios. `--calls N` for another size.
#include "bench/common/benchdata.h"
#include "bench/common/measure.h"
#include "main/ui/frmtickvale.h"
#include "store/clock.h"
#include "store/schema.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

namespace
{

double timeLoad(const QString& folder)
{
    QElapsedTimer t;
    t.start();
    {
        tv::ui::frmTickvale w(tv::ui::ProgramPaths{folder});
        w.load();
        w.subStartNewEntry();
        QApplication::processEvents();
    }
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char* argv[])
{
    tv::bench::useOffscreenUnlessChosen();
    tv::bench::takeCallsOption(argc, argv);
    QApplication app(argc, argv);
    const QString million = tv::bench::ensureMillionCallStore();
    // A contacts import makes this many requesters.
    tv::bench::StoreShape contactsShape;
    contactsShape.requesters = 20000;
    const QString contacts = tv::bench::ensureStore(contactsShape);
    QTemporaryDir empty;
    tv::store::createMissingFiles(empty.path(), {QStringLiteral("bench")});
    // The store holds calls on the day it is opened, as a working store does.
    tv::store::pinClock(QDateTime(
        QDate::fromString(tv::bench::MillionCallStore::sampleDay(), Qt::ISODate), QTime(12, 0)));

    // Warm the file cache and Qt's first-use costs, then alternate the two so
    // that other load on the machine falls on both alike.
    timeLoad(empty.path());
    timeLoad(million);
    timeLoad(contacts);
    std::vector<double> emptyTimes, millionTimes, contactsTimes;
    for (int i = 0; i < 9; ++i) {
        emptyTimes.push_back(timeLoad(empty.path()));
        millionTimes.push_back(timeLoad(million));
        contactsTimes.push_back(timeLoad(contacts));
    }
    const double emptyMs = tv::bench::median(emptyTimes);
    const double millionMs = tv::bench::median(millionTimes);
    const double contactsMs = tv::bench::median(contactsTimes);
    std::printf("calls: %lld\n", tv::bench::StoreShape::chosenCalls());
    std::printf("startup_empty_ms: %.1f\n", emptyMs);
    std::printf("startup_1m_ms: %.1f\n", millionMs);
    std::printf("startup_ratio_1m_vs_empty: %.2f\n", millionMs / emptyMs);
    std::printf("startup_20k_requesters_ms: %.1f\n", contactsMs);
    std::printf("startup_ratio_20k_requesters_vs_empty: %.2f\n", contactsMs / emptyMs);
    return 0;
}
