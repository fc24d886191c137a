// The million-call store copied onto a PostgreSQL server of the benchmark's
// own (durable settings, local socket), then: the day's selection through the
// program and through psql, Insert as a store command, and adds from 8
// clients at once.
#include "benchdata.h"
#include "connection.h"
#include "criteria.h"
#include "datafiles.h"
#include "entryfields.h"
#include "measure.h"
#include "pgcluster.h"
#include "recordcommands.h"
#include "storecopy.h"
#include "storeerror.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <atomic>
#include <cstdio>
#include <thread>

namespace
{

constexpr int kRuns = 15;

tv::logic::EntryFields sampleCall(int n)
{
    tv::logic::EntryFields f;
    f[tv::logic::FieldUserID] = QStringLiteral("bench");
    f[tv::logic::FieldTask] = QStringLiteral("Printer");
    f[tv::logic::FieldDateComplete] = QStringLiteral("2025-01-02");
    f[tv::logic::FieldTimeStart] = QStringLiteral("10:00");
    f[tv::logic::FieldTimeStop] = QStringLiteral("10:30");
    f[tv::logic::FieldTotalMinutes] = QStringLiteral("30");
    f[tv::logic::FieldNotes] = QStringLiteral("call %1").arg(n);
    f[tv::logic::FieldHourly] = QStringLiteral("50");
    f[tv::logic::FieldCharge] = QStringLiteral("25.00");
    return f;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (const QString why = tv::test::PgCluster::unavailableReason(); !why.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    try {
        tv::test::PgCluster::Options options;
        options.durable = true;
        options.sharedBuffers = QStringLiteral("256MB");
        tv::test::PgCluster server(options);
        if (!server.isRunning())
            throw tv::store::StoreError(server.error());
        const QString url = server.createDatabase();
        const QString database = QStringLiteral("tv1");

        QElapsedTimer t;
        t.start();
        const QString folder = tv::bench::ensureMillionCallStore();
        const qint64 copied = tv::store::copyStore(folder, url);
        server.psql(database, QStringLiteral("vacuum analyze"));
        std::printf("pg_fixture_calls: %lld\npg_fixture_build_s: %.1f\n",
                    static_cast<long long>(copied), t.elapsed() / 1000.0);

        // The day's selection of every user, as the window's criteria make it.
        tv::logic::Criteria c;
        c.fromDate = tv::bench::MillionCallStore::sampleDay();
        c.toDate = c.fromDate;
        const tv::logic::SelectionQuery q =
            tv::logic::buildSelection(c, QLocale::c(), tv::store::dialectFor(url));
        std::vector<double> ours;
        int rows = 0;
        {
            tv::store::ScopedConnection conn(url);
            for (int run = 0; run < kRuns; ++run) {
                t.restart();
                QSqlQuery r = tv::store::execBound(conn.db(), q.sql, q.values, true);
                rows = 0;
                while (r.next()) {
                    for (int i = 0; i < 13; ++i)
                        r.value(i);
                    ++rows;
                }
                ours.push_back(t.nsecsElapsed() / 1e6);
            }
        }
        // The same statement in psql, timed by psql itself.
        QString literal = q.sql;
        for (const QVariant& v : q.values)
            literal.replace(literal.indexOf(QLatin1Char('?')), 1,
                            QLatin1Char('\'') + v.toString() + QLatin1Char('\''));
        QString script = QStringLiteral("\\timing on\n");
        for (int run = 0; run < kRuns; ++run)
            script += literal + QStringLiteral(";\n");
        QString failure;
        const QString out = server.psql(database, script, &failure);
        std::vector<double> theirs;
        static const QRegularExpression timing(QStringLiteral("Time: ([0-9.]+) ms"));
        for (auto it = timing.globalMatch(out); it.hasNext();)
            theirs.push_back(it.next().captured(1).toDouble());
        const double oursMs = tv::bench::median(ours);
        const double psqlMs = theirs.empty() ? 0 : tv::bench::median(theirs);
        std::printf("pg_select_day_rows: %d\npg_select_day_ms: %.2f\npg_select_day_psql_ms: "
                    "%.2f\npg_select_day_ratio_to_psql: %.2f\n",
                    rows, oursMs, psqlMs, psqlMs > 0 ? oursMs / psqlMs : 0.0);

        // Insert: a store command, on a connection of its own each time.
        std::vector<double> inserts;
        for (int n = 0; n < 200; ++n) {
            t.restart();
            tv::logic::insertCall(url, sampleCall(n), QLocale::c());
            inserts.push_back(t.nsecsElapsed() / 1e6);
        }
        std::printf("pg_insert_ms_median: %.2f\n", tv::bench::median(inserts));

        // 8 clients adding 200 calls each at once.
        t.restart();
        std::vector<std::thread> clients;
        std::atomic<int> failures{0};
        for (int client = 0; client < 8; ++client)
            clients.emplace_back([&url, &failures, client] {
                try {
                    for (int n = 0; n < 200; ++n)
                        tv::logic::insertCall(url, sampleCall(client * 1000 + n), QLocale::c());
                } catch (const tv::store::StoreError&) {
                    ++failures;
                }
            });
        for (auto& c : clients)
            c.join();
        if (failures > 0)
            throw tv::store::StoreError(QStringLiteral("%1 clients failed").arg(failures.load()));
        std::printf("pg_concurrent_adds_per_s: %.0f\n", 1600.0 / (t.nsecsElapsed() / 1e9));
    } catch (const tv::store::StoreError& e) {
        std::fprintf(stderr, "bench_pgstore: %s\n", qPrintable(e.description()));
        return 1;
    }
    return 0;
}
