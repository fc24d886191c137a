// Opens the activity listing with "All Dates" ticked and no user on the
// million-call store, until the first screen of rows is painted. Prints
// activity_open_1m_all_ms (median), activity_open_1m_all_rss_mb (the
// process's resident memory once the listing is open) and the growth of
// resident memory over opening a one-day listing, which shows that memory
// follows the rows shown rather than the rows selected. Then the navigator's
// last call, which the grid follows to the millionth row.
#include "bench/common/benchdata.h"
#include "bench/common/measure.h"
#include "main/ui/activitypanel.h"
#include "main/ui/entryarea.h"
#include "main/ui/frmtickvale.h"
#include "store/clock.h"
#include "store/datasource.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableView>
#include <cstdio>
#include <vector>

namespace
{

double residentMb()
{
    return tv::bench::residentKb() / 1024.0;
}

// "&View Activity" until the grid's first screen is painted.
double openListing(tv::ui::frmTickvale& w)
{
    QElapsedTimer t;
    t.start();
    w.menus().mnuActivity->trigger();
    w.activity()->grid()->viewport()->repaint();
    QApplication::processEvents();
    return t.nsecsElapsed() / 1e6;
}

void setCriteria(tv::ui::frmTickvale& w, bool allDates)
{
    // The listing takes its user from the entry's user field; none lists everybody.
    w.entry()->setText(0, QString());
    w.activity()->chkAllDates()->setChecked(allDates);
}

} // namespace

int main(int argc, char* argv[])
{
    tv::bench::useOffscreenUnlessChosen();
    QApplication app(argc, argv);
    const QString million = tv::bench::ensureMillionCallStore();
    const QDate day = QDate::fromString(tv::bench::MillionCallStore::sampleDay(), Qt::ISODate);
    tv::store::pinClock(QDateTime(day, QTime(12, 0)));

    tv::ui::frmTickvale w(tv::ui::ProgramPaths{million});
    w.load();
    w.subStartNewEntry();
    QApplication::processEvents();

    // One day of every user first: the memory the listing itself takes.
    setCriteria(w, false);
    const double before = residentMb();
    openListing(w);
    const double dayRss = residentMb();
    const int dayRows = w.events()->recordCount();

    std::vector<double> times;
    for (int i = 0; i < 7; ++i) {
        setCriteria(w, true);
        times.push_back(openListing(w));
    }
    const double allRss = residentMb();
    const int shown = w.activity()->grid()->model()->rowCount();

    // The navigator's last call: the grid follows it to the millionth row.
    QElapsedTimer last;
    last.start();
    w.events()->moveLast();
    w.events()->position();
    w.activity()->grid()->viewport()->repaint();
    QApplication::processEvents();
    const double lastMs = last.nsecsElapsed() / 1e6;
    const double lastRss = residentMb();

    std::printf("activity_open_1m_all_ms: %.1f\n", tv::bench::median(times));
    std::printf("activity_open_1m_all_rss_mb: %.1f\n", allRss);
    std::printf("activity_open_1m_all_rss_growth_vs_one_day_mb: %.1f\n", allRss - dayRss);
    std::printf("activity_open_one_day_rss_growth_mb: %.1f\n", dayRss - before);
    std::printf("activity_open_one_day_rows: %d\n", dayRows);
    std::printf("activity_open_1m_all_rows_read: %d\n", shown);
    std::printf("activity_last_call_1m_all_ms: %.1f\n", lastMs);
    std::printf("activity_last_call_1m_all_rss_mb: %.1f\n", lastRss);
    return 0;
}
