// Times the activity report of about 10,000 calls of the million-call store:
// `tickvale-cli report` to PDF against a bare QPdfWriter program drawing as
// many cells (report_10k_pdf_ms, report_bare_pdf_ms, report_pdf_ratio_vs_bare),
// and the report window's Preview until its first page is drawn
// (report_10k_first_page_ms), the later pages still being laid out then. A
// year of every user's calls: the command line's time and peak memory
// (report_year_peak_rss_mb, goal under 150 MB at 30,000 pages, --calls
// 10000000) and the window's memory with the year laid out (goal under 400).
#include "bench/common/benchdata.h"
#include "bench/common/measure.h"
#include "main/ui/frmtickvale.h"
#include "main/ui/reportopener.h"
#include "reports/printwindow/frmprint.h"
#include "reports/printwindow/pagepreview.h"
#include "store/clock.h"
#include "store/connection.h"
#include "store/fieldvalues.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace
{

const QString kYearFrom = QStringLiteral("2023-01-01");
const QString kYearTo = QStringLiteral("2023-12-31");

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The days from the sample day on that hold about 10,000 calls, all users, or
// as many as the store holds from then on.
std::pair<QDate, int> tenThousandCalls(const QString& folder)
{
    const QDate end = tv::bench::lastCallDay(folder);
    tv::store::ScopedConnection conn(folder + QStringLiteral("/PCDizudavar.mdb"),
                                     tv::store::ScopedConnection::ReadOnly);
    QSqlQuery q(conn.db());
    const QDate first = QDate::fromString(tv::bench::MillionCallStore::sampleDay(), Qt::ISODate);
    int calls = 0;
    QDate last = first.addDays(-1);
    while (calls < 10000 && last < end) {
        last = last.addDays(1);
        q.prepare(QStringLiteral("select count(*) from events where DateComplete = ?"));
        q.addBindValue(last.toString(Qt::ISODate));
        q.exec();
        q.next();
        calls += q.value(0).toInt();
    }
    return {last, calls};
}

double runTimed(const QString& program, const QStringList& args)
{
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program),
                     p.readAllStandardError().constData());
        std::exit(1);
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
    const QDate from = QDate::fromString(tv::bench::MillionCallStore::sampleDay(), Qt::ISODate);
    const auto [to, calls] = tenThousandCalls(million);
    std::printf("report_calls: %d\n", calls);

    // The command line against the bare program, alternated so that other load
    // on the machine falls on both alike.
    const QString bin = QCoreApplication::applicationDirPath();
    QTemporaryDir out;
    const QStringList reportArgs{QStringLiteral("--data-dir"),
                                 million,
                                 QStringLiteral("report"),
                                 QStringLiteral("--from"),
                                 from.toString(Qt::ISODate),
                                 QStringLiteral("--to"),
                                 to.toString(Qt::ISODate),
                                 QStringLiteral("--pdf"),
                                 out.filePath(QStringLiteral("report.pdf"))};
    const QStringList bareArgs{out.filePath(QStringLiteral("bare.pdf"))};
    const QString cli = bin + QStringLiteral("/tickvale-cli");
    const QString bare = bin + QStringLiteral("/bench_report_bare");

    // A year of every user's calls: the command line's peak memory, taken
    // first so that no larger child was waited for before it.
    const QStringList yearArgs{QStringLiteral("--data-dir"),
                               million,
                               QStringLiteral("report"),
                               QStringLiteral("--from"),
                               kYearFrom,
                               QStringLiteral("--to"),
                               kYearTo,
                               QStringLiteral("--pdf"),
                               out.filePath(QStringLiteral("year.pdf"))};
    const double yearMs = runTimed(cli, yearArgs);
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    std::printf("report_year_cli_ms: %.1f\n", yearMs);
    std::printf("report_year_peak_rss_mb: %.1f\n", children.ru_maxrss / 1024.0);

    runTimed(cli, reportArgs);
    runTimed(bare, bareArgs);
    std::vector<double> reportTimes, bareTimes;
    for (int i = 0; i < 5; ++i) {
        reportTimes.push_back(runTimed(cli, reportArgs));
        bareTimes.push_back(runTimed(bare, bareArgs));
    }
    const double reportMs = median(reportTimes);
    const double bareMs = median(bareTimes);
    std::printf("report_10k_pdf_ms: %.1f\n", reportMs);
    std::printf("report_bare_pdf_ms: %.1f\n", bareMs);
    std::printf("report_pdf_ratio_vs_bare: %.2f\n", reportMs / bareMs);

    // The report window: Preview with the dates of those calls, until the
    // preview has drawn its first page.
    tv::store::pinClock(QDateTime(from, QTime(12, 0)));
    tv::ui::frmTickvale w(tv::ui::ProgramPaths{million});
    w.load();
    w.show();
    tv::reports::frmPrint* p = w.reports()->show();
    QApplication::processEvents();
    QWidget* page = p->pp1()->findChild<QWidget*>(QStringLiteral("pageView"));
    std::vector<double> firstPage;
    for (int i = 0; i < 5; ++i) {
        p->txtActivityDate(0)->setText(tv::store::programDate(from));
        p->txtActivityDate(1)->setText(tv::store::programDate(to));
        QElapsedTimer t;
        t.start();
        p->cmdPreview();
        page->repaint();
        firstPage.push_back(t.nsecsElapsed() / 1e6);
        // The rest of the report is still being laid out: all of it before
        // the next run, and all of it there.
        p->finishLayout();
        if (!p->pp1()->isComplete() || p->pp1()->pageCount() < qMax(1, calls / 40)) {
            std::fprintf(stderr, "the preview holds %d pages\n", p->pp1()->pageCount());
            return 1;
        }
    }
    std::printf("report_10k_first_page_ms: %.1f\n", median(firstPage));

    // The window's preview of the year, laid out whole.
    p->txtActivityDate(0)->setText(
        tv::store::programDate(QDate::fromString(kYearFrom, Qt::ISODate)));
    p->txtActivityDate(1)->setText(tv::store::programDate(QDate::fromString(kYearTo, Qt::ISODate)));
    const long before = tv::bench::residentKb();
    p->cmdPreview();
    p->finishLayout();
    std::printf("report_year_pages: %d\n", p->pp1()->pageCount());
    std::printf("report_year_window_rss_mb: %.1f\n", tv::bench::residentKb() / 1024.0);
    std::printf("report_year_window_rss_growth_mb: %.1f\n",
                (tv::bench::residentKb() - before) / 1024.0);
    return 0;
}
