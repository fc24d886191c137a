// Opens the activity listing with "All Dates" ticked and no user on the
// million-call store, until the first screen of rows is painted. Prints
// activity_open_1m_all_ms (median), activity_open_1m_all_rss_mb (the
// process's resident memory once the listing is open) and the growth of
// resident memory over opening a one-day listing, which shows that memory
// follows the rows shown rather than the rows selected. Then the navigator's
// last call, which the grid follows to the millionth row, and each further
// page of 50 rows, also on the store with one user named outside the index
// order (activity_page_1m_accented_ms, activity_last_call_1m_accented_ms).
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

// The listing's next 50 rows once its first screen is shown, and the
// navigator's last call, which the grid follows to the last row: on a store
// whose users the index orders as people read them, or on one that names a
// user outside that order.
struct Paging {
    double openMs = 0;
    double pageMs = 0;
    double lastMs = 0;
    double lastRss = 0;
};

Paging pageAndLast(tv::ui::frmTickvale& w)
{
    setCriteria(w, true);
    Paging p;
    p.openMs = openListing(w);
    QAbstractItemModel* model = w.activity()->grid()->model();
    // Each further 50 rows as the view reads them: fetched first where the
    // listing knows only the rows read so far.
    std::vector<double> pages;
    // From the end of the rows read ahead on opening.
    int next = qMin(model->rowCount(), 1000);
    for (int i = 0; i < 7; ++i, next += 50) {
        QElapsedTimer t;
        t.start();
        if (model->canFetchMore(QModelIndex()))
            model->fetchMore(QModelIndex());
        for (int r = next; r < next + 50 && r < model->rowCount(); ++r)
            model->index(r, 1).data();
        pages.push_back(t.nsecsElapsed() / 1e6);
    }
    p.pageMs = tv::bench::median(pages);
    QElapsedTimer last;
    last.start();
    w.events()->moveLast();
    w.events()->position();
    w.activity()->grid()->viewport()->repaint();
    QApplication::processEvents();
    p.lastMs = last.nsecsElapsed() / 1e6;
    p.lastRss = residentMb();
    return p;
}

} // namespace

int main(int argc, char* argv[])
{
    tv::bench::useOffscreenUnlessChosen();
    tv::bench::takeCallsOption(argc, argv);
    QApplication app(argc, argv);
    const QString million = tv::bench::ensureMillionCallStore();
    tv::bench::StoreShape accentedShape;
    accentedShape.accentedUser = true;
    const QString accented = tv::bench::ensureStore(accentedShape);
    const QDate day = QDate::fromString(tv::bench::MillionCallStore::sampleDay(), Qt::ISODate);
    tv::store::pinClock(QDateTime(day, QTime(12, 0)));

    Paging plain, renamed;
    double dayRss = 0, before = 0, allRss = 0;
    int dayRows = 0, shown = 0;
    std::vector<double> times;
    {
        tv::ui::frmTickvale w(tv::ui::ProgramPaths{million});
        w.load();
        w.subStartNewEntry();
        QApplication::processEvents();

        // One day of every user first: the memory the listing itself takes.
        setCriteria(w, false);
        before = residentMb();
        openListing(w);
        dayRss = residentMb();
        dayRows = w.events()->recordCount();

        for (int i = 0; i < 7; ++i) {
            setCriteria(w, true);
            times.push_back(openListing(w));
        }
        allRss = residentMb();
        shown = w.activity()->grid()->model()->rowCount();
        plain = pageAndLast(w);
    }
    {
        tv::ui::frmTickvale w(tv::ui::ProgramPaths{accented});
        w.load();
        w.subStartNewEntry();
        QApplication::processEvents();
        renamed = pageAndLast(w);
    }

    std::printf("calls: %lld\n", tv::bench::StoreShape::chosenCalls());
    std::printf("activity_open_1m_all_ms: %.1f\n", tv::bench::median(times));
    std::printf("activity_open_1m_all_rss_mb: %.1f\n", allRss);
    std::printf("activity_open_1m_all_rss_growth_vs_one_day_mb: %.1f\n", allRss - dayRss);
    std::printf("activity_open_one_day_rss_growth_mb: %.1f\n", dayRss - before);
    std::printf("activity_open_one_day_rows: %d\n", dayRows);
    std::printf("activity_open_1m_all_rows_read: %d\n", shown);
    std::printf("activity_page_1m_all_ms: %.2f\n", plain.pageMs);
    std::printf("activity_last_call_1m_all_ms: %.1f\n", plain.lastMs);
    std::printf("activity_last_call_1m_all_rss_mb: %.1f\n", plain.lastRss);
    std::printf("activity_open_1m_accented_ms: %.1f\n", renamed.openMs);
    std::printf("activity_page_1m_accented_ms: %.2f\n", renamed.pageMs);
    std::printf("activity_last_call_1m_accented_ms: %.1f\n", renamed.lastMs);
    std::printf("activity_page_ratio_accented_vs_all: %.2f\n", renamed.pageMs / plain.pageMs);
    std::printf("activity_last_call_ratio_accented_vs_all: %.2f\n", renamed.lastMs / plain.lastMs);
    return 0;
}
