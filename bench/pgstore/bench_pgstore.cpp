// The million-call store on a PostgreSQL server of the benchmark's own
// (durable settings, local socket; the cluster kept from run to run), then:
// the day's selection through the program and through psql, Insert as a
// store command, adds from 8 clients at once, and the window's Insert while
// another session holds the table's lock.
#include "bench/common/benchdata.h"
#include "bench/common/measure.h"
#include "bench/pgstore/pgfixture.h"
#include "calls/criteria.h"
#include "calls/entryfields.h"
#include "calls/recordcommands.h"
#include "store/connection.h"
#include "store/datafiles.h"
#include "store/schema.h"
#include "store/storeerror.h"
#include "tests/common/pgcluster.h"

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
constexpr int kPsqlInserts = 50;

// The times psql printed for its statements with \timing on.
std::vector<double> timings(const QString& psqlOutput, int expected)
{
    std::vector<double> times;
    static const QRegularExpression timing(QStringLiteral("^Time: ([0-9.]+) ms"),
                                           QRegularExpression::MultilineOption);
    for (auto it = timing.globalMatch(psqlOutput); it.hasNext();)
        times.push_back(it.next().captured(1).toDouble());
    if (times.size() != std::size_t(expected))
        throw tv::store::StoreError(QStringLiteral("psql printed %1 timings of %2: %3")
                                        .arg(times.size())
                                        .arg(expected)
                                        .arg(psqlOutput.left(400)));
    return times;
}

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
        QElapsedTimer t;
        t.start();
        tv::test::PgCluster server(tv::bench::clusterOptions(
            tv::bench::ensureMillionCallCluster(tv::bench::benchDataRoot()), true));
        tv::bench::requireRunning(server);
        std::printf("pg_fixture_ready_s: %.1f\n", t.elapsed() / 1000.0);
        // Each run works on a copy of the million calls, so runs never add up.
        const QString database = QStringLiteral("bench_run");
        QString failure;
        server.psqlScript(QStringLiteral("postgres"),
                          QStringLiteral("drop database if exists %1 with (force);\n"
                                         "create database %1 template %2 strategy file_copy;\n")
                              .arg(database, tv::bench::kMillionDatabase),
                          &failure);
        if (!failure.isEmpty())
            throw tv::store::StoreError(failure);
        const QString url = server.url(database);
        std::printf(
            "pg_fixture_calls: %s\n",
            qPrintable(server.psql(database, QStringLiteral("select count(*) from events"))));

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
        // The same statement in psql, timed by psql itself (rows discarded,
        // as the timing ends before they are printed).
        QString literal = q.sql;
        for (const QVariant& v : q.values)
            literal.replace(literal.indexOf(QLatin1Char('?')), 1,
                            QLatin1Char('\'') + v.toString() + QLatin1Char('\''));
        QString script = QStringLiteral("\\timing on\n\\o /dev/null\n");
        for (int run = 0; run < kRuns; ++run)
            script += literal + QStringLiteral(";\n");
        const QString out = server.psqlScript(database, script, &failure);
        if (!failure.isEmpty())
            throw tv::store::StoreError(failure);
        const std::vector<double> theirs = timings(out, kRuns);
        const double oursMs = tv::bench::median(ours);
        const double psqlMs = tv::bench::median(theirs);
        std::printf("pg_select_day_rows: %d\npg_select_day_ms: %.2f\npg_select_day_psql_ms: "
                    "%.2f\npg_select_day_ratio_to_psql: %.2f\n",
                    rows, oursMs, psqlMs, oursMs / psqlMs);

        // Insert: a store command, each committed before the next (the
        // thread's connection kept from one to the next, as in the window).
        std::vector<double> inserts;
        for (int n = 0; n < 200; ++n) {
            t.restart();
            tv::logic::insertCall(url, sampleCall(n), QLocale::c());
            inserts.push_back(t.nsecsElapsed() / 1e6);
        }
        std::printf("pg_insert_ms_median: %.2f\n", tv::bench::median(inserts));
        // The floor under it: the same insert as one statement of psql, whose
        // time is mostly the commit's wait for the disk (synchronous_commit
        // stays on: a call reported saved is saved).
        QString insert = QStringLiteral("insert into events (%1) values (")
                             .arg(tv::store::eventColumns().join(QStringLiteral(", ")));
        const QVariantList values = tv::logic::callValues(sampleCall(0), QLocale::c());
        for (int i = 0; i < values.size(); ++i)
            insert += (i ? QStringLiteral(", '") : QStringLiteral("'")) + values.at(i).toString() +
                      QLatin1Char('\'');
        insert += QStringLiteral(");\n");
        const QString timedInserts = server.psqlScript(
            database, QStringLiteral("\\timing on\n") + insert.repeated(kPsqlInserts), &failure);
        if (!failure.isEmpty())
            throw tv::store::StoreError(failure);
        std::printf("pg_insert_psql_ms_median: %.2f\n",
                    tv::bench::median(timings(timedInserts, kPsqlInserts)));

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

        // The window's Insert while another session holds the table's lock:
        // the time until the window answers (that the store is busy).
        {
            tv::store::setLockWaitLimit(tv::store::kWindowWaitLimitMs);
            tv::store::ScopedConnection holder(url);
            if (!holder.db().transaction())
                throw tv::store::StoreError(QStringLiteral("no transaction for the lock"));
            if (!QSqlQuery(holder.db()).exec(QStringLiteral("lock table events in exclusive mode")))
                throw tv::store::StoreError(QStringLiteral("the table could not be locked"));
            t.restart();
            bool answered = false;
            try {
                tv::logic::insertCall(url, sampleCall(0), QLocale::c());
            } catch (const tv::store::StoreBusyError&) {
                answered = true;
            }
            const double waitedMs = t.nsecsElapsed() / 1e6;
            holder.db().rollback();
            tv::store::setLockWaitLimit(0);
            if (!answered)
                throw tv::store::StoreError(QStringLiteral("the insert went through the lock"));
            std::printf("pg_window_insert_under_lock_ms: %.0f\n", waitedMs);
        }
        server.psql(QStringLiteral("postgres"),
                    QStringLiteral("drop database %1 with (force)").arg(database));
    } catch (const tv::store::StoreError& e) {
        std::fprintf(stderr, "bench_pgstore: %s\n", qPrintable(e.description()));
        return 1;
    }
    return 0;
}
