// Times the import of 100,000 calls from the CSV that `tickvale-cli list`
// writes, read and stored as import-calls does, against copy-store of the
// same calls from their store file, each into a new data folder. Prints the
// medians of three runs and their ratio.

#include "exchange/callfiles/callimport.h"
#include "exchange/callfiles/importstore.h"
#include "store/connection.h"
#include "store/fieldvalues.h"
#include "store/schema.h"
#include "store/storecopy.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{

// Also the count that the copy and the import must each report back: any other number ends the
// program, so no time is printed for a run that stored fewer calls.
constexpr int kCalls = 100000;
// Odd, so that medianOf finds a true middle value.
constexpr int kRuns = 3;

// Calls of many days, tasks and requesters, some with awkward texts.
void fill(const QString& folder)
{
    // Makes the store and its tables first, since the insert below needs the events table.
    tv::store::createMissingFiles(folder, {QStringLiteral("bench")});
    const tv::store::ScopedConnection c(QDir(folder).filePath(tv::store::kDesktopStoreFile));
    QSqlDatabase db = c.db();
    // One transaction holds all the inserts. SQLite would otherwise commit after each of the
    // 100,000 rows, which takes far longer.
    tv::store::beginTransaction(db);
    QSqlQuery insert(db);
    tv::store::prepareStatement(
        db, insert,
        QStringLiteral("insert into events (%1) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .arg(tv::store::eventColumns().join(QStringLiteral(", "))));
    for (int i = 0; i < kCalls; ++i) {
        // Starts lie between 08:00 and 16:59 and calls last 5 to 54 minutes, so none passes
        // midnight. For i = 59 the start is 13:59 and the length 14 minutes, which gives a stop of
        // 14:13.
        const QTime start(8 + i % 9, i % 60);
        const QTime stop = start.addSecs(60 * (5 + i % 50));
        const int minutes = 5 + i % 50;
        // Values are bound by position, so they must keep the order of eventColumns(). Forty calls
        // share a day, which spreads them over 2,500 days. The quotes and commas in the tasks and
        // the line break in every fifth note are what CSV has to quote. At 60.0 an hour a minute
        // costs 1, so the charge equals the minutes.
        const QVariantList values{QStringLiteral("user%1").arg(i % 7),
                                  QStringLiteral("Task %1, \"part\" %2").arg(i % 40).arg(i % 3),
                                  tv::store::storedDate(QDate(2020, 1, 1).addDays(i / 40)),
                                  tv::store::storedTime(start),
                                  tv::store::storedTime(stop),
                                  minutes,
                                  i % 5 ? QStringLiteral("note %1").arg(i)
                                        : QStringLiteral("two\nlines %1").arg(i),
                                  QString(),
                                  QStringLiteral("site %1").arg(i % 11),
                                  QStringLiteral("Requester %1").arg(i % 90),
                                  60.0,
                                  double(minutes)};
        for (int v = 0; v < values.size(); ++v)
            insert.bindValue(v, values.at(v));
        tv::store::execPrepared(db, insert);
    }
    tv::store::commitTransaction(db);
}

QByteArray listed(const QString& folder)
{
    QProcess p;
    // The benchmarks land beside the programs.
    p.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tickvale-cli")),
            {QStringLiteral("--data-dir"), folder, QStringLiteral("list"),
             QStringLiteral("--all-dates")});
    // Waits up to ten minutes. The wait also fails when the program could not be started, and the
    // exit code is looked at only once it has finished.
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        qFatal("tickvale-cli list failed: %s", p.readAllStandardError().constData());
    return p.readAllStandardOutput();
}

// Sorts a copy, so the caller's times keep their order. Three values give the one at index 1; an
// even count would give the upper of the two middle ones. The list must not be empty.
double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    // Has to exist before listed() runs, which asks it for the program's folder.
    QCoreApplication app(argc, argv);
    QTemporaryDir source;
    fill(source.path());
    const QString csvPath = QDir(source.path()).filePath(QStringLiteral("calls.csv"));
    {
        // The block closes the file, so its buffered bytes are written out before the runs read
        // it.
        QFile csv(csvPath);
        if (!csv.open(QIODevice::WriteOnly) || csv.write(listed(source.path())) < 0)
            qFatal("cannot write the CSV file");
    }

    std::vector<double> copyTimes;
    std::vector<double> importTimes;
    std::vector<double> readTimes;
    for (int run = 0; run < kRuns; ++run) {
        {
            // A new folder for each run, made before the timer starts and removed after the time
            // is taken, so neither is counted.
            QTemporaryDir target;
            QElapsedTimer t;
            t.start();
            if (tv::store::copyStore(source.path(), target.path()) != kCalls)
                qFatal("copy-store copied another number of calls");
            copyTimes.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        {
            QTemporaryDir target;
            QElapsedTimer t;
            t.start();
            // As import-calls: a data folder made on first use, the file read
            // and mapped, the calls stored.
            tv::store::createMissingFiles(target.path(), {QStringLiteral("bench")});
            const QString store = QDir(target.path()).filePath(tv::store::kDesktopStoreFile);
            QFile csv(csvPath);
            if (!csv.open(QIODevice::ReadOnly))
                qFatal("cannot read the CSV file");
            tv::callfiles::ImportRules rules;
            // Read from the new store, which therefore has to be made before this.
            rules.taskRate = tv::callfiles::taskRates(store);
            const tv::callfiles::FileCalls calls =
                tv::callfiles::readCalls(csv.readAll(), tv::callfiles::CallFormat::Tickvale, rules);
            // Taken from the same running timer as the import time, so it includes making the data
            // folder, and the import time includes it in turn.
            readTimes.push_back(double(t.nsecsElapsed()) / 1e6);
            if (tv::callfiles::storeCalls(store, calls.calls).added != kCalls)
                qFatal("the import stored another number of calls");
            importTimes.push_back(double(t.nsecsElapsed()) / 1e6);
        }
    }
    const double copyMs = medianOf(copyTimes);
    const double importMs = medianOf(importTimes);
    std::printf("copy_store_100k_ms: %.0f\n", copyMs);
    std::printf("import_csv_100k_ms: %.0f\n", importMs);
    std::printf("import_csv_100k_read_ms: %.0f\n", medianOf(readTimes));
    // Above 1 the import is the slower: 3000 ms against 1500 ms prints 2.00.
    std::printf("import_csv_100k_ratio_vs_copy_store: %.2f\n", importMs / copyMs);
    return 0;
}
