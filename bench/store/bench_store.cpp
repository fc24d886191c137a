// Prints "name: value" lines for the selection, Insert and listing goals on
// the million-call store.
#include "bench/common/benchdata.h"
#include "bench/common/measure.h"
#include "calls/callhistory.h"
#include "calls/criteria.h"
#include "calls/recordcommands.h"
#include "store/connection.h"
#include "store/datasource.h"
#include "store/schema.h"
#include "store/storecommand.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <unistd.h>
#include <vector>

namespace
{

using tv::bench::median;
using tv::bench::MillionCallStore;
using tv::bench::residentKb;

// Wall-clock time of a single call in milliseconds, with the fraction kept: 2,500,000 ns comes
// back as 2.5.
double timeMs(const std::function<void()>& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

// Runs f exactly `runs` times, back to back. No warm-up run is set aside, so a slow first run is
// among the values; the median keeps it from moving the result much.
double medianMs(int runs, const std::function<void()>& f)
{
    std::vector<double> v;
    for (int i = 0; i < runs; ++i)
        v.push_back(timeMs(f));
    return median(v);
}

// Flushed line by line, so that with the output going to a pipe or a file the figures already
// measured are there while a later, longer measurement still runs.
void print(const char* name, double value)
{
    std::printf("%s: %.3f\n", name, value);
    std::fflush(stdout);
}

// Both ends of the range are the same day, so the selection covers one day of one user. The user's
// spellings are left empty here; callers look them up in the store and fill them in before
// building the statement.
tv::logic::Criteria dayCriteria()
{
    tv::logic::Criteria c;
    c.fromDate = MillionCallStore::sampleDay();
    c.toDate = MillionCallStore::sampleDay();
    c.userName = MillionCallStore::sampleUser();
    return c;
}

// The same statement straight through SQLite, every row and column read.
int runDirect(sqlite3* db, const tv::logic::SelectionQuery& q)
{
    sqlite3_stmt* s = nullptr;
    const QByteArray sql = q.sql.toUtf8();
    sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &s, nullptr);
    // The texts are bound with SQLITE_STATIC, so SQLite reads these buffers in place and does not
    // copy them. The list has to stay unchanged until the statement is finalized.
    QList<QByteArray> texts;
    for (const QVariant& v : q.values)
        texts << v.toString().toUtf8();
    // SQLite numbers parameters from 1, so texts[0] goes to parameter 1.
    for (int i = 0; i < texts.size(); ++i)
        sqlite3_bind_text(s, i + 1, texts[i].constData(), int(texts[i].size()), SQLITE_STATIC);
    int rows = 0;
    const int columns = sqlite3_column_count(s);
    // Volatile, so that the compiler must keep the additions and with them the column reads that
    // are being timed.
    volatile qint64 sink = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
        // Each value read as its stored type, as a program reading the rows would.
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(s, c)) {
            case SQLITE_INTEGER:
                sink += sqlite3_column_int64(s, c);
                break;
            case SQLITE_FLOAT:
                sink += qint64(sqlite3_column_double(s, c));
                break;
            case SQLITE_TEXT:
                // First byte plus length: enough to make SQLite hand over the text without timing
                // a copy of it. An empty text still ends in a zero byte, so its first byte reads
                // as 0.
                sink += *sqlite3_column_text(s, c) + sqlite3_column_bytes(s, c);
                break;
            default:
                break;
            }
        }
        ++rows;
    }
    sqlite3_finalize(s);
    return rows;
}

// Asks SQLite how it would run the statement, without running it. The values are bound as in
// runDirect, so the plan is for the same query that was timed.
QString planOf(sqlite3* db, const tv::logic::SelectionQuery& q)
{
    sqlite3_stmt* s = nullptr;
    const QByteArray sql = "explain query plan " + q.sql.toUtf8();
    sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr);
    QList<QByteArray> texts;
    for (const QVariant& v : q.values)
        texts << v.toString().toUtf8();
    for (int i = 0; i < texts.size(); ++i)
        sqlite3_bind_text(s, i + 1, texts[i].constData(), int(texts[i].size()), SQLITE_STATIC);
    QString plan;
    // Column 3 of each plan row is its readable detail; the columns before it only number the
    // steps. The details are joined into one string for a substring search.
    while (sqlite3_step(s) == SQLITE_ROW)
        plan += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 3))) +
                QLatin1String("; ");
    sqlite3_finalize(s);
    return plan;
}

// Times one day of one user twice, through DataSource and straight through SQLite, and prints the
// ratio. The two sides are not timed alike: the source's runs include looking up the spellings and
// building the statement, while the direct runs start from the finished q.
void benchSelectDay(const QString& store)
{
    tv::logic::Criteria day = dayCriteria();
    day.userSpellings = tv::store::storedSpellings(store, day.userName);
    const tv::logic::SelectionQuery q = tv::logic::buildSelection(day, QLocale::c());

    // The window's selection: its source keeps its connection across
    // applications of the criteria.
    tv::store::DataSource events(QStringLiteral("Events"));
    events.setDatabasePath(store);
    events.setRecordSource(q.sql, q.values);
    // Opened before the timing starts, so the figure is for applying criteria again on a live
    // connection, not for connecting.
    events.open();
    int shown = 0;
    // One run is one application of the criteria: look up spellings, build, requery, count, then
    // read the first row's fields.
    const double viaSource = medianMs(200, [&] {
        tv::logic::Criteria c = dayCriteria();
        c.userSpellings = events.storedSpellings(c.userName);
        const auto again = tv::logic::buildSelection(c, QLocale::c());
        events.setRecordSource(again.sql, again.values);
        events.requery();
        shown = events.recordCount();
        for (int c = 0; c < events.fieldNames().size(); ++c)
            events.value(0, c);
    });

    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(store).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    // Has to come before the first prepare: SQLite refuses a statement that needs a collation the
    // connection does not know.
    tv::store::registerCollations(db);
    int direct = 0;
    const double viaSqlite = medianMs(200, [&] { direct = runDirect(db, q); });
    const QString plan = planOf(db, q);
    sqlite3_close(db);

    print("select_day_rows", shown);
    // An extra line appears only when the two ways disagree on the number of rows, in which case
    // the times do not compare the same work.
    if (shown != direct)
        std::printf("select_day_rows_mismatch: %d\n", direct);
    print("select_day_1m_ms", viaSource);
    print("select_day_sqlite_ms", viaSqlite);
    // Above 1 the source is slower: 3 ms against 2 ms prints 1.500.
    print("select_day_ratio_vs_sqlite", viaSource / viaSqlite);
    // The user's index with the date range, or the date index alone.
    print("select_day_uses_date_index",
          plan.contains(QStringLiteral("DateComplete>? AND DateComplete<?)")) ? 1 : 0);
}

void benchSelectAll(const QString& store)
{
    tv::logic::Criteria all;
    all.allDates = true;
    std::vector<double> times;
    long growth = 0;
    int count = 0;
    // Each run opens a new source inside the timed part, so connecting is included here, unlike in
    // benchSelectDay.
    for (int run = 0; run < 7; ++run) {
        const long before = residentKb();
        tv::store::DataSource events(QStringLiteral("Events"));
        events.setDatabasePath(store);
        times.push_back(timeMs([&] {
            // As the window asks: whether the user index is in the locale's order.
            all.userIndexInDisplayOrder = events.userIndexInDisplayOrder();
            const tv::logic::SelectionQuery q = tv::logic::buildSelection(all, QLocale::c());
            events.setRecordSource(q.sql, q.values);
            events.open();
            // The first screen of rows, every column.
            for (int row = 0; row < 50 && row < events.recordCount(); ++row)
                for (int c = 0; c < events.fieldNames().size(); ++c)
                    events.value(row, c);
        }));
        count = events.recordCount();
        // Taken while the source is still open and holds its rows. Later runs may reuse memory
        // that earlier ones freed and show little growth, so the largest value counts; starting
        // from 0 keeps a shrinking process from printing a negative figure.
        growth = std::max(growth, residentKb() - before);
    }
    print("select_all_rows", count);
    print("select_all_first_rows_ms", median(times));
    print("select_all_rss_growth_kb", double(growth));

    // All dates of one user typed in capitals: the store's spellings of the
    // name, then its user index finds the user's rows in order. Goal: under
    // 100 ms.
    tv::logic::Criteria user = all;
    // The copy keeps allDates and the index order found by the last run above, so only the name
    // differs.
    user.userName = MillionCallStore::sampleUser().toUpper();
    const double userMs = medianMs(3, [&] {
        tv::store::DataSource events(QStringLiteral("Events"));
        events.setDatabasePath(store);
        // As the window asks: the store's spellings of the name first.
        user.userSpellings = events.storedSpellings(user.userName);
        const tv::logic::SelectionQuery uq = tv::logic::buildSelection(user, QLocale::c());
        events.setRecordSource(uq.sql, uq.values);
        events.open();
        for (int row = 0; row < 50 && row < events.recordCount(); ++row)
            events.value(row, 0);
    });
    print("select_all_one_user_first_rows_ms", userMs);
}

// Times 200 inserts in two batches, with and without the Undo record, then deletes every row by
// the ids collected on the way.
void benchInsert(const QString& store)
{
    tv::logic::EntryFields f;
    f[tv::logic::FieldUserID] = MillionCallStore::sampleUser();
    f[tv::logic::FieldTask] = QStringLiteral("Printer");
    f[tv::logic::FieldDateComplete] = QStringLiteral("06-15-2023");
    f[tv::logic::FieldTimeStart] = QStringLiteral("10:00:00");
    f[tv::logic::FieldTimeStop] = QStringLiteral("10:07:00");
    f[tv::logic::FieldTotalMinutes] = QStringLiteral("7");
    f[tv::logic::FieldNotes] = QStringLiteral("benchmark");
    f[tv::logic::FieldHourly] = QStringLiteral("25");
    // Agrees with the fields above: 7 minutes at 25 an hour is 25 * 7 / 60 = 2.9167, rounded to
    // 2.92.
    f[tv::logic::FieldCharge] = QStringLiteral("2.92");
    std::vector<qint64> ids;
    const double ms = medianMs(100, [&] { ids.push_back(tv::logic::insertCall(store, f)); });
    print("insert_ms_median", ms);
    // The main window's Insert also keeps the call for Undo: its values, in
    // memory, beside the one statement.
    tv::logic::CallHistory history;
    const double kept = medianMs(100, [&] {
        const qint64 id = tv::logic::insertCall(store, f);
        history.record({id, std::nullopt, tv::logic::callValues(f)});
        ids.push_back(id);
    });
    print("insert_with_undo_ms_median", kept);
    // What one flush to disk costs here: a durable commit of the rollback
    // journal needs several.
    QFile probe(QDir(QFileInfo(store).path()).filePath(QStringLiteral("fsync-probe")));
    // The probe lies in the store's own folder, so it measures the same file system. If it cannot
    // be opened, the disk figure is left out and the benchmark goes on.
    if (probe.open(QIODevice::WriteOnly)) {
        print("disk_fsync_ms", medianMs(20, [&] {
                  probe.write("x", 1);
                  // write only fills QFile's buffer; flush hands the byte to the system, and fsync
                  // then waits for the disk. Without the flush, fsync would have nothing new to
                  // write.
                  probe.flush();
                  ::fsync(probe.handle());
              }));
        probe.close();
        probe.remove();
    }
    // Leave the shared store as it was built.
    for (qint64 id : ids)
        tv::logic::deleteCall(store, id);
}

void benchCliList(const QString& folder)
{
    const QString program = QStringLiteral(TV_BIN_DIR "/tickvale-cli");
    const QStringList args{QStringLiteral("--data-dir"),  folder,
                           QStringLiteral("list"),        QStringLiteral("--from"),
                           MillionCallStore::sampleDay(), QStringLiteral("--to"),
                           MillionCallStore::sampleDay(), QStringLiteral("--user"),
                           MillionCallStore::sampleUser()};
    int lines = 0;
    // Each run starts a new process, so start-up, opening the store and printing are all in the
    // figure.
    const double ms = medianMs(15, [&] {
        QProcess p;
        p.start(program, args);
        p.waitForFinished(60000);
        lines = int(p.readAllStandardOutput().count('\n'));
    });
    // One line of the output is not counted as a call: 41 line ends print 40. A run that printed
    // nothing shows as -1.
    print("cli_list_day_rows", lines - 1);
    print("cli_list_day_ms", ms);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QElapsedTimer build;
    build.start();
    const QString folder = tv::bench::ensureMillionCallStore();
    print("store_ready_s", build.elapsed() / 1000.0);
    const QString store = QDir(folder).filePath(tv::store::kDesktopStoreFile);
    // The selections run before benchInsert adds its rows, and those are deleted again before the
    // command line lists the same day. The first three take the store file, the last its folder.
    benchSelectDay(store);
    benchSelectAll(store);
    benchInsert(store);
    benchCliList(folder);
    return 0;
}
