// Times `tickvale-cli list --format json` of one month of the benchmarks'
// store (about 8,000 calls in a million; `--calls N` for another size)
// against `timew export` of the same calls as intervals in a Timewarrior
// database of its own, and against bench_cli_bare reading the same rows.
// Each runs as a process writing to /dev/null. Prints cli_list_month_ms,
// timew_export_month_ms, bare_list_month_ms and the two ratios; exits 1
// when a program fails or Timewarrior is missing.
#include "bench/common/benchdata.h"
#include "bench/common/measure.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>
#include <stdexcept>
#include <vector>

namespace
{

const char* const kFrom = "2023-06-01";
const char* const kTo = "2023-06-30";
const char* const kAfter = "2023-07-01";

// Timewarrior's form of a stored date and time: 2023-06-15 07:00:58 is
// 20230615T070058Z (the benchmarks run in UTC).
QByteArray timewStamp(const QByteArray& date, const QByteArray& time)
{
    QByteArray t = date + 'T' + time + 'Z';
    t.replace("-", "").replace(":", "");
    return t;
}

QByteArray tag(QByteArray text)
{
    text.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + text + '"';
}

// The month's calls as Timewarrior keeps intervals: one file a month, a line
// an interval, its task and user as tags. Returns the intervals written.
int fillTimewDatabase(const QString& store, const QString& folder)
{
    QDir(folder).mkpath(QStringLiteral("data"));
    QFile config(QDir(folder).filePath(QStringLiteral("timewarrior.cfg")));
    if (!config.open(QIODevice::WriteOnly) || config.write("verbose = off\n") < 0)
        throw std::runtime_error("cannot write timewarrior.cfg");
    config.close();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(store).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK)
        throw std::runtime_error("cannot open the store");
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db,
                       "select DateComplete, TimeStart, TimeStop, Task, UserID from events where "
                       "DateComplete >= ? and DateComplete < ? and TimeStop > TimeStart "
                       "order by DateComplete, TimeStart",
                       -1, &s, nullptr);
    sqlite3_bind_text(s, 1, kFrom, -1, SQLITE_STATIC);
    sqlite3_bind_text(s, 2, kAfter, -1, SQLITE_STATIC);
    QByteArray lines;
    int n = 0;
    const auto column = [&](int i) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
        return QByteArray(text ? text : "");
    };
    while (sqlite3_step(s) == SQLITE_ROW) {
        const QByteArray day = column(0);
        lines += "inc " + timewStamp(day, column(1)) + " - " + timewStamp(day, column(2)) + " # " +
                 tag(column(3)) + ' ' + tag(column(4)) + '\n';
        ++n;
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    QFile data(QDir(folder).filePath(QStringLiteral("data/2023-06.data")));
    if (!data.open(QIODevice::WriteOnly) || data.write(lines) != lines.size())
        throw std::runtime_error("cannot write the Timewarrior data file");
    return n;
}

double timedRun(const QString& program, const QStringList& args,
                const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setStandardOutputFile(QStringLiteral("/dev/null"));
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program),
                     p.readAllStandardError().constData());
        throw std::runtime_error("a program failed");
    }
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char* argv[])
{
    tv::bench::takeCallsOption(argc, argv);
    QCoreApplication app(argc, argv);
    const QString timew = QStandardPaths::findExecutable(QStringLiteral("timew"));
    if (timew.isEmpty()) {
        std::fprintf(stderr, "timew is not installed (scripts/install-deps.sh installs it)\n");
        return 1;
    }
    try {
        const QString folder = tv::bench::ensureMillionCallStore();
        const QString store = QDir(folder).filePath(QStringLiteral("PCDizudavar.mdb"));
        QTemporaryDir timewDb;
        const int intervals = fillTimewDatabase(store, timewDb.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TIMEWARRIORDB"), timewDb.path());
        env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));

        const QString bin = QCoreApplication::applicationDirPath();
        const auto cli = [&] {
            return timedRun(bin + QStringLiteral("/tickvale-cli"),
                            {QStringLiteral("--data-dir"), folder, QStringLiteral("list"),
                             QStringLiteral("--format"), QStringLiteral("json"),
                             QStringLiteral("--from"), QLatin1String(kFrom), QStringLiteral("--to"),
                             QLatin1String(kTo)});
        };
        const auto bare = [&] {
            return timedRun(bin + QStringLiteral("/bench_cli_bare"),
                            {store, QLatin1String(kFrom), QLatin1String(kAfter)});
        };
        const auto exportMonth = [&] {
            return timedRun(timew,
                            {QStringLiteral("export"), QLatin1String(kFrom), QStringLiteral("-"),
                             QLatin1String(kAfter)},
                            env);
        };
        // Timewarrior takes every interval (its first run also makes its
        // tags database).
        QProcess check;
        check.setProcessEnvironment(env);
        check.start(timew, {QStringLiteral("export"), QLatin1String(kFrom), QStringLiteral("-"),
                            QLatin1String(kAfter)});
        check.waitForFinished(-1);
        const int exported = int(check.readAllStandardOutput().count("\"start\""));
        if (exported != intervals) {
            std::fprintf(stderr, "timew export gave %d of the %d intervals\n", exported, intervals);
            return 1;
        }
        // Warm the file cache, then take turns so that other load on the
        // machine falls on each alike.
        cli();
        bare();
        exportMonth();
        std::vector<double> cliTimes, bareTimes, timewTimes;
        for (int i = 0; i < 9; ++i) {
            cliTimes.push_back(cli());
            bareTimes.push_back(bare());
            timewTimes.push_back(exportMonth());
        }
        const double cliMs = tv::bench::median(cliTimes);
        const double bareMs = tv::bench::median(bareTimes);
        const double timewMs = tv::bench::median(timewTimes);
        std::printf("calls: %lld\n", tv::bench::StoreShape::chosenCalls());
        std::printf("month_intervals: %d\n", intervals);
        std::printf("cli_list_month_ms: %.1f\n", cliMs);
        std::printf("timew_export_month_ms: %.1f\n", timewMs);
        std::printf("bare_list_month_ms: %.1f\n", bareMs);
        std::printf("cli_list_month_ratio_vs_timew_export: %.2f\n", cliMs / timewMs);
        std::printf("cli_list_month_ratio_vs_bare: %.2f\n", cliMs / bareMs);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
