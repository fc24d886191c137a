// Times the graph window's Get Data and tickvale-cli summary over one user's
// whole year in the benchmarks' store (about 5,000 calls of 200 tasks in a
// million; `--calls N` for another size), against the same
// totals from one GROUP BY query run through SQLite's C API in this process,
// with the same conditions (whole days, the user's name without regard to
// letter case). Prints graph_1m_ms, summary_1m_ms, graph_ratio_vs_groupby.
#include "bench/common/benchdata.h"
#include "bench/common/measure.h"
#include "dialogs/dialogs.h"
#include "reports/graph/frmgraph.h"
#include "reports/graph/graphchart.h"
#include "reports/graphdata/chartdata.h"
#include "reports/graphdata/graphquery.h"
#include "store/connection.h"
#include "store/datasource.h"
#include "store/storeerror.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

using namespace tv;

namespace
{

// Both days are included. groupBy spells its upper bound separately as the day after kTo, so a
// change here must be made there too.
const QString kFrom = QStringLiteral("2023-01-01");
const QString kTo = QStringLiteral("2023-12-31");

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    // Needs at least one timing; the nine taken in main put the median at index 4.
    return times[times.size() / 2];
}

template <typename F> double timed(F&& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

// The same totals as one statement through the C API: returns the categories.
int groupBy(const QString& store, const QString& user)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(store).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK)
        throw store::StoreError(QStringLiteral("cannot open the store"));
    // Has to come before the prepare, because the statement names TVNOCASE and SQLite rejects a
    // collation the connection does not know.
    store::registerCollations(db);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db,
                       "select Task, sum(TotalMinutes) from events where DateComplete >= ? and "
                       "DateComplete < ? and UserID = ? collate TVNOCASE and Task <> '' "
                       "group by Task order by Task",
                       -1, &s, nullptr);
    // The range is half open: below 2024-01-01 takes in the whole of 2023-12-31, even for a stored
    // date with a time after it. These buffers outlive the statement, which is why SQLITE_STATIC
    // can spare the copies.
    const QByteArray from = kFrom.toUtf8(), to = QByteArrayLiteral("2024-01-01"), u = user.toUtf8();
    sqlite3_bind_text(s, 1, from.constData(), int(from.size()), SQLITE_STATIC);
    sqlite3_bind_text(s, 2, to.constData(), int(to.size()), SQLITE_STATIC);
    sqlite3_bind_text(s, 3, u.constData(), int(u.size()), SQLITE_STATIC);
    int rows = 0;
    double total = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
        ++rows;
        total += sqlite3_column_double(s, 1);
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    // The sign tells whether any minutes were summed: 8 tasks with minutes give 8, but 8 tasks
    // totalling zero give -8, which can match no column count and so fails the check in main.
    return total > 0 ? rows : -rows;
}

} // namespace

int main(int argc, char* argv[])
{
    tv::bench::useOffscreenUnlessChosen();
    tv::bench::takeCallsOption(argc, argv);
    QApplication app(argc, argv);
    ScriptedDialogs dialogs;
    setDialogs(&dialogs);
    const QString folder = bench::ensureMillionCallStore();
    const QString storePath = QDir(folder).filePath(QStringLiteral("PCDizudavar.mdb"));
    const QString user = bench::MillionCallStore::sampleUser();

    store::DataSource events(QStringLiteral("Events"));
    events.setDatabasePath(storePath);
    reports::GraphHost host;
    host.events = &events;
    host.currentUser = user;
    reports::frmGraph graph(host);
    graph.txtStart()->setText(kFrom);
    graph.txtStop()->setText(kTo);
    graph.show();
    QApplication::processEvents();

    const QString cli = QCoreApplication::applicationDirPath() + QStringLiteral("/tickvale-cli");
    const auto summary = [&] {
        QProcess p;
        p.start(cli, {QStringLiteral("--data-dir"), folder, QStringLiteral("summary"),
                      QStringLiteral("--user"), user, QStringLiteral("--from"), kFrom,
                      QStringLiteral("--to"), kTo});
        p.waitForFinished(-1);
        if (p.exitCode() != 0)
            std::fprintf(stderr, "%s", p.readAllStandardError().constData());
    };
    const auto tally = [&] {
        reports::GraphCriteria c{kFrom, kTo, user, reports::GraphBy::Task};
        reports::tallyCategories(storePath, reports::buildGraphQuery(c),
                                 reports::CategoryTable::kUnlimited);
    };

    // Warm the file cache and first-use costs, then take turns so that other
    // load on the machine falls on each alike.
    graph.getData();
    const int categories = groupBy(storePath, user);
    summary();
    // The chart shows the first categories only, by its rule.
    const int charted = qMin(categories, reports::kChartColumns);
    if (!dialogs.shown().empty() || graph.cht()->data().columns.size() != charted) {
        std::fprintf(stderr, "Get Data did not chart %d of the %d categories of the GROUP BY\n",
                     charted, categories);
        return 1;
    }
    std::vector<double> graphTimes, groupTimes, summaryTimes, tallyTimes;
    for (int i = 0; i < 9; ++i) {
        groupTimes.push_back(timed([&] { groupBy(storePath, user); }));
        graphTimes.push_back(timed([&] { graph.getData(); }));
        summaryTimes.push_back(timed(summary));
        tallyTimes.push_back(timed(tally));
    }
    const double group = median(groupTimes);
    const double graphMs = median(graphTimes);
    const double summaryMs = median(summaryTimes);
    std::printf("calls_in_year: %d\n", events.recordCount());
    std::printf("groupby_1m_ms: %.1f\n", group);
    std::printf("graph_1m_ms: %.1f\n", graphMs);
    std::printf("graph_ratio_vs_groupby: %.2f\n", graphMs / group);
    std::printf("summary_1m_ms: %.1f\n", summaryMs);
    std::printf("summary_ratio_vs_groupby: %.2f\n", summaryMs / group);
    std::printf("summary_tally_1m_ms: %.1f\n", median(tallyTimes));
    setDialogs(nullptr);
    return 0;
}
