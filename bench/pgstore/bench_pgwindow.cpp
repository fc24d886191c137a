// The window on a shared PostgreSQL store: the last call of a selection of
// ten million (Last, >>|, as the window reads it: the count, then the last
// page, within the window's wait limit) and the server connections an open,
// idle window holds. The ten million calls are made on the server itself
// the first time (a cluster kept under the benchmark data folder).
#include "bench/common/benchdata.h"
#include "bench/common/measure.h"
#include "bench/pgstore/pgfixture.h"
#include "calls/criteria.h"
#include "main/ui/frmtickvale.h"
#include "main/ui/program.h"
#include "store/connection.h"
#include "store/datasource.h"
#include "store/dialect.h"
#include "store/storeerror.h"
#include "tests/common/pgcluster.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

namespace
{

constexpr int kRuns = 5;

// The server's connections to one database, psql's own left out.
int connectionsTo(const tv::test::PgCluster& server, const QString& database)
{
    return server
        .psql(QStringLiteral("postgres"),
              QStringLiteral("select count(*) from pg_stat_activity where datname = '%1'")
                  .arg(database))
        .toInt();
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (const QString why = tv::test::PgCluster::unavailableReason(); !why.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    try {
        QElapsedTimer t;
        t.start();
        tv::test::PgCluster server(tv::bench::clusterOptions(
            tv::bench::ensureTenMillionCallCluster(tv::bench::benchDataRoot()), true));
        tv::bench::requireRunning(server);
        std::printf("pg_tenmillion_fixture_ready_s: %.1f\n", t.elapsed() / 1000.0);
        const QString url = server.url(tv::bench::kTenMillionDatabase);
        tv::store::setLockWaitLimit(tv::store::kWindowWaitLimitMs);

        // Every user's calls of every day, in the window's order.
        tv::logic::Criteria c;
        c.allDates = true;
        const tv::logic::SelectionQuery q =
            tv::logic::buildSelection(c, QLocale::c(), tv::store::dialectFor(url));
        std::vector<double> last;
        int position = -1;
        QString lastNotes;
        {
            tv::store::DataSource events(QStringLiteral("Events"));
            events.setDatabasePath(url);
            events.setRecordSource(q.sql, q.values);
            for (int run = 0; run < kRuns; ++run) {
                events.requery();
                t.restart();
                events.moveLast();
                position = events.position();
                lastNotes = events.field(QStringLiteral("Notes")).toString();
                last.push_back(t.nsecsElapsed() / 1e6);
            }
        }
        std::printf("pg_last_page_10m_row: %d\npg_last_page_10m_ms: %.0f\n", position + 1,
                    tv::bench::median(last));

        // A window opened on a store of its own and left idle.
        const QString window = QStringLiteral("bench_window");
        QString failure;
        server.psqlScript(QStringLiteral("postgres"),
                          QStringLiteral("drop database if exists %1 with (force);\n"
                                         "create database %1;\n")
                              .arg(window),
                          &failure);
        if (!failure.isEmpty())
            throw tv::store::StoreError(failure);
        QTemporaryDir dir;
        tv::ui::ProgramPaths paths;
        const QString problem =
            tv::ui::startupPaths({QStringLiteral("Tickvale"), QStringLiteral("--data-dir"),
                                  dir.path(), QStringLiteral("--store"), server.url(window)},
                                 paths);
        if (!problem.isEmpty())
            throw tv::store::StoreError(problem);
        tv::ui::frmTickvale w(paths);
        w.load();
        w.subStartNewEntry();
        // Idle: the event loop has run until nothing is left to do.
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        std::printf("pg_connections_per_window: %d\n", connectionsTo(server, window));
    } catch (const tv::store::StoreError& e) {
        std::fprintf(stderr, "bench_pgwindow: %s\n", qPrintable(e.description()));
        return 1;
    }
    return 0;
}
