/*
 * Builds SQLite stores of made-up calls for the benchmarks and keeps them on disk for later runs.
 * A StoreShape gives the size and the variant, and its folder name is the key under which
 * ensureStore finds a finished store or has ensureBuilt make one. A build first creates the empty
 * store files, then fills the lists and the calls in a single transaction, drawing from a
 * generator with a fixed seed. The number of calls comes from the command line, the environment or
 * a default, in that order, so takeCallsOption has to run before the size is asked for.
 */
#include "bench/common/benchdata.h"

#include "store/connection.h"
#include "store/schema.h"
#include "store/storeerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace tv::bench
{

namespace
{

// Zero means that no --calls was given; chosenCalls() then looks further.
qint64 g_calls = 0;

// Tasks are an area and a kind of work: 25 x 8 = 200, some named in lower
// case or with accents, as lists typed by people are.
const char* const kAreas[] = {"Printer", "Password", "E-mail",   "Network",    "Laptop",
                              "Phone",   "Software", "Training", "VPN",        "Wi-Fi",
                              "Backup",  "Calendar", "Scanner",  "Monitor",    "Docking",
                              "écran",   "Übergabe", "Badge",    "Café kiosk", "Intranet",
                              "ERP",     "Réseau",   "headset",  "Smartcard",  "Zugang"};
const char* const kKinds[] = {"install", "repair", "question", "set-up",
                              "replace", "update", "access",   "other"};

// 50 first names and 40 last names give the 2,000 pairs that requesterName() goes through before
// it needs a number. Changing either list changes the stored names.
const char* const kFirstNames[] = {
    "Agnès",  "Björn",  "Chloé", "Dorota",  "Élodie", "Fatma",  "Günther", "Hélène",  "Ignacio",
    "Jürgen", "Kasia",  "Léa",   "Mårten",  "Nuño",   "Oğuz",   "Paweł",   "Quentin", "Renée",
    "Søren",  "Tomás",  "Uwe",   "Valérie", "Wiebke", "Xavier", "Yusuf",   "Zoë",     "adam",
    "bea",    "Carlos", "Dana",  "emil",    "Frida",  "Gaël",   "Hana",    "Inês",    "José",
    "Kemal",  "Lukáš",  "Maïté", "Noémie",  "Olaf",   "Piotr",  "Raphaël", "Sanna",   "Thérèse",
    "Ursula", "Vítor",  "Wanda", "Ximena",  "Zoltán"};
const char* const kLastNames[] = {
    "Dubois",   "Müller",   "Nowak",    "García",   "Øster",    "Andersson",  "Kovač",   "Lefèvre",
    "Schäfer",  "Łukasik",  "Jiménez",  "Ólafsson", "van Dijk", "de la Cruz", "Novák",   "Åberg",
    "Yılmaz",   "Ferreira", "Brontë",   "Çelik",    "Dvořák",   "Eriksen",    "Fabre",   "Gómez",
    "Hoffmann", "Ibáñez",   "Janssen",  "Krüger",   "Larsen",   "Moreau",     "Nielsen", "O'Brien",
    "Peña",     "Quiñones", "Rousseau", "Sørensen", "Tanaka",   "Ueda",       "Vogel",   "Weiß"};
const char* const kNoteWords[] = {"rappel",         "called back",  "Drucker",
                                  "reboot",         "fixed",        "waiting on vendor",
                                  "café",           "mot de passe", "naïve",
                                  "résumé",         "Straße",       "über",
                                  "ticket",         "escalated",    "señal",
                                  "ação",           "Łódź",         "user could not log in",
                                  "cleared",        "queue",        "toner",
                                  "réinitialisé",   "Überprüfung",  "closed",
                                  "remote session", "no answer",    "left a message",
                                  "Kalender",       "synchronisé",  "firmware"};

// Passes the three codes that mean success, of which a step gives ROW or DONE. It has to follow
// the call it checks directly, since sqlite3_errmsg() tells of the latest call on the connection.
void check(int rc, sqlite3* db, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw tv::store::StoreError(QStringLiteral("%1: %2").arg(
            QLatin1String(what), QString::fromUtf8(sqlite3_errmsg(db))));
}

// snprintf returns the length the whole text would have had, or a negative number on failure. The
// bounds turn these into 0 to 127, so a longer text is cut to what the buffer holds.
template <typename... Args> QByteArray format(const char* pattern, Args... args)
{
    char buf[128];
    const int n = std::snprintf(buf, sizeof buf, pattern, args...);
    return QByteArray(buf, qBound(0, n, int(sizeof buf) - 1));
}

// SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so callers may pass temporaries
// such as the result of format(). Parameters count from 1.
void bindText(sqlite3_stmt* s, int i, const QByteArray& text)
{
    sqlite3_bind_text(s, i, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

// The eight kinds change fastest: i = 10 is area 1 and kind 2, "Password: question". i has to stay
// below 200, or the area index leaves its list.
QByteArray taskName(int i)
{
    return QByteArray(kAreas[i / int(std::size(kKinds))]) + ": " +
           kKinds[i % int(std::size(kKinds))];
}

// Rates run from 30 to 75 in steps of 5. For i = 10 the area is 1 and the kind 2, so (3 + 2) % 10
// = 5 gives 55. The task list and the calls both take their rates from here, so they agree.
double taskRate(int i)
{
    return 30 + 5 * ((i / int(std::size(kKinds)) * 3 + i % int(std::size(kKinds))) % 10);
}

// The first name changes fastest and the last name moves on after every 50. i = 2051 takes first
// name 1 and last name 41 % 40 = 1, the same pair as i = 51, and the suffix " (2)" keeps the two
// apart.
QByteArray requesterName(int i)
{
    constexpr int first = int(std::size(kFirstNames)), last = int(std::size(kLastNames));
    QByteArray name = QByteArray(kFirstNames[i % first]) + ' ' + kLastNames[(i / first) % last];
    // Beyond the first 2,000 names, as a contacts import of several sites has them.
    if (i >= first * last)
        name += format(" (%d)", i / (first * last) + 1);
    return name;
}

// Words up to a length of 0 to 500 bytes, most notes short.
std::string noteText(std::mt19937& rng)
{
    // Of 100 picks, 20 leave the note empty, 60 allow up to 119 bytes and 20 allow up to 500.
    const int pick = int(rng() % 100);
    const int length = pick < 20 ? 0 : pick < 80 ? int(rng() % 120) : int(rng() % 501);
    std::string note;
    while (true) {
        const char* word = kNoteWords[rng() % std::size(kNoteWords)];
        // Counts the separator's two bytes before each word but the first. The note ends at the
        // first word that would not fit, so neither a word nor a UTF-8 character is ever cut, and
        // a length of 0 gives an empty note.
        const size_t add = std::strlen(word) + (note.empty() ? 0 : 2);
        if (note.size() + add > size_t(length))
            break;
        if (!note.empty())
            note += rng() % 4 == 0 ? ". " : ", ";
        note += word;
    }
    return note;
}

// Fills the tables of tasks, requesters and quick notes. It runs inside the transaction that
// fill() has begun and leaves the commit to it.
void insertLists(sqlite3* db, const StoreShape& shape)
{
    sqlite3_stmt* task = nullptr;
    check(sqlite3_prepare_v2(db, "insert into TaskID (task, defaulthourly) values (?,?)", -1, &task,
                             nullptr),
          db, "prepare tasks");
    for (int i = 0; i < MillionCallStore::kTasks; ++i) {
        // A statement that has been stepped takes new values only after a reset.
        sqlite3_reset(task);
        bindText(task, 1, taskName(i));
        sqlite3_bind_double(task, 2, taskRate(i));
        check(sqlite3_step(task), db, "insert task");
    }
    sqlite3_finalize(task);
    sqlite3_stmt* req = nullptr;
    check(sqlite3_prepare_v2(db, "insert into Requester (requester) values (?)", -1, &req, nullptr),
          db, "prepare requesters");
    for (int i = 0; i < shape.requesters; ++i) {
        sqlite3_reset(req);
        bindText(req, 1, requesterName(i));
        check(sqlite3_step(req), db, "insert requester");
    }
    sqlite3_finalize(req);
    check(sqlite3_exec(db,
                       "insert into QuickNotes (quicknote) values ('Called back'), ('Left a "
                       "message'), ('Rebooted'), ('Réinitialisé'), ('Sent to vendor'), "
                       "('Überprüft'), ('waiting on user')",
                       nullptr, nullptr, nullptr),
          db, "quick notes");
}

// Opens the store without the create flag, so the file and its tables must be there already. With
// the journal off a failed build cannot be rolled back; its folder is thrown away by the next
// ensureBuilt().
void fill(const QString& storePath, const StoreShape& shape)
{
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(QFile::encodeName(storePath).constData(), &db, SQLITE_OPEN_READWRITE,
                          nullptr),
          db, "open");
    // A scratch file being built: nothing to protect until it is complete.
    check(sqlite3_exec(db,
                       "pragma journal_mode=off; pragma synchronous=off; "
                       "pragma cache_size=-262144; begin",
                       nullptr, nullptr, nullptr),
          db, "begin");
    insertLists(db, shape);
    sqlite3_stmt* insert = nullptr;
    check(sqlite3_prepare_v2(db,
                             "insert into events (UserID, Task, DateComplete, TimeStart, "
                             "TimeStop, TotalMinutes, Notes, UserField1, UserField2, ReqBy, "
                             "Hourly, Charge) values (?,?,?,?,?,?,?,?,?,?,?,?)",
                             -1, &insert, nullptr),
          db, "prepare");

    // The fixed seed repeats the same draws on each build. Every value below takes its turn from
    // this one generator, so adding, removing or moving a draw changes all the calls after it.
    std::mt19937 rng(1827);
    QList<QByteArray> users;
    for (const QString& u : shape.userNames())
        users << u.toUtf8();
    QList<QByteArray> tasks;
    QList<double> rates;
    for (int i = 0; i < MillionCallStore::kTasks; ++i) {
        tasks << taskName(i);
        rates << taskRate(i);
    }
    QList<QByteArray> requesters;
    for (int i = 0; i < shape.requesters; ++i)
        requesters << requesterName(i);
    qint64 made = 0;
    for (int day = 0; day < MillionCallStore::kDays; ++day) {
        const QByteArray date =
            MillionCallStore::firstDay().addDays(day).toString(Qt::ISODate).toUtf8();
        // Spread the calls evenly over the days.
        const int todays = int(shape.calls * (day + 1) / MillionCallStore::kDays - made);
        // Starts fall between 07:00:00 and 18:59:59. They are drawn together and sorted, so a
        // day's rows are inserted in order of time.
        std::vector<int> starts(todays);
        for (int& s : starts)
            s = 7 * 3600 + int(rng() % (12 * 3600));
        std::sort(starts.begin(), starts.end());
        for (int start : starts) {
            // A few tasks and requesters take most calls, as in any team.
            const int task = int(rng() % (rng() % 4 == 0 ? tasks.size() : 24));
            // One draw in three picks from all the requesters, the others from the first 150. The
            // qMin keeps the index inside a shorter list.
            const int requester = int(
                rng() % (rng() % 3 == 0 ? requesters.size() : qMin(150, int(requesters.size()))));
            const int minutes = 5 + int(rng() % 86);
            // The cap at 23:59:59 keeps a call within its day. The latest start plus the longest
            // length of 90 minutes ends at 20:29:59, so it matters only if those ranges grow.
            const int stop = qMin(start + minutes * 60, 86399);
            // Counts the minute marks between start and stop: 07:00:58 to 07:05:58 gives 5.
            const int crossed = stop / 60 - start / 60;
            const auto clock = [](int s) {
                return format("%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
            };
            const std::string note = noteText(rng);
            sqlite3_reset(insert);
            bindText(insert, 1, users.at(int(rng() % users.size())));
            bindText(insert, 2, tasks.at(task));
            bindText(insert, 3, date);
            bindText(insert, 4, clock(start));
            bindText(insert, 5, clock(stop));
            sqlite3_bind_int(insert, 6, crossed);
            sqlite3_bind_text(insert, 7, note.data(), int(note.size()), SQLITE_TRANSIENT);
            bindText(insert, 8, format("Dept %d", int(rng() % 12)));
            bindText(insert, 9, format("Site %d", int(rng() % 5)));
            bindText(insert, 10, requesters.at(requester));
            sqlite3_bind_double(insert, 11, rates.at(task));
            // Rounded to whole cents: 7 minutes at 55 an hour come to 6.4167, stored as 6.42.
            sqlite3_bind_double(insert, 12,
                                qRound64(crossed * (rates.at(task) / 60) * 100) / 100.0);
            check(sqlite3_step(insert), db, "insert");
            ++made;
        }
    }
    sqlite3_finalize(insert);
    // The commit comes first because SQLite does not change the journal mode inside a transaction.
    // The analyze then gathers the statistics by which its planner chooses indexes.
    check(
        sqlite3_exec(db, "commit; pragma journal_mode=delete; analyze", nullptr, nullptr, nullptr),
        db, "commit");
    sqlite3_close(db);
}

} // namespace

// Positions matter: userNames() replaces the entry at index 4, and ensureStore() hands the first
// name to createMissingFiles().
const QStringList& MillionCallStore::users()
{
    static const QStringList names{
        QStringLiteral("anna"),   QStringLiteral("Bernd"),   QStringLiteral("chloe"),
        QStringLiteral("dmitri"), QStringLiteral("Emma"),    QStringLiteral("farid"),
        QStringLiteral("grace"),  QStringLiteral("hiro"),    QStringLiteral("Inés"),
        QStringLiteral("jonas"),  QStringLiteral("Kofi"),    QStringLiteral("lena"),
        QStringLiteral("Müller"), QStringLiteral("noor"),    QStringLiteral("Oskar"),
        QStringLiteral("priya"),  QStringLiteral("Quentin"), QStringLiteral("rosa"),
        QStringLiteral("Søren"),  QStringLiteral("tomás")};
    return names;
}

qint64 StoreShape::chosenCalls()
{
    if (g_calls > 0)
        return g_calls;
    // An unset variable or one that is not a number reads as 0 and so falls back to the default.
    const qint64 env = qEnvironmentVariable("TICKVALE_BENCH_CALLS").toLongLong();
    return env > 0 ? env : MillionCallStore::kCalls;
}

// Names everything that sets one store apart from another. A finished folder is reused without a
// look at its contents, so a change to the data made here needs a new kVersion, or old stores go
// on being used.
QString StoreShape::folderName() const
{
    QString name = QStringLiteral("calls%1-req%2").arg(calls).arg(requesters);
    if (accentedUser)
        name += QStringLiteral("-accented");
    return name + QStringLiteral("-v%1").arg(MillionCallStore::kVersion);
}

// Swaps one name in place and keeps the count, so for equal sizes the draws stay the same and the
// accented store holds the same calls under another name.
QStringList StoreShape::userNames() const
{
    QStringList names = MillionCallStore::users();
    if (accentedUser)
        names[4] = MillionCallStore::accentedUser();
    return names;
}

// Takes the first "--calls N" out of the arguments, so that what parses them later does not meet
// it. A value that is not a positive number ends the program with code 2, while a final "--calls"
// without a value is left in place.
void takeCallsOption(int& argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--calls") != 0)
            continue;
        g_calls = QByteArray(argv[i + 1]).toLongLong();
        if (g_calls <= 0) {
            std::fprintf(stderr, "--calls takes a number of calls\n");
            std::exit(2);
        }
        // Runs up to j + 2 == argc, so the null pointer that ends argv moves down as well.
        for (int j = i; j + 2 <= argc; ++j)
            argv[j] = argv[j + 2];
        argc -= 2;
        return;
    }
}

QString benchDataRoot()
{
    const QString env = qEnvironmentVariable("TICKVALE_BENCH_DATA");
    return env.isEmpty() ? QStringLiteral(TV_BENCH_DATA_ROOT) : env;
}

// Returns the folder, calling build only when the "complete" file is not in it. That file is
// written after build returns, so an exception leaves just the ".building" folder, which the next
// call removes.
QString ensureBuilt(const QString& folder, const std::function<void(const QString&)>& build)
{
    if (QFileInfo::exists(QDir(folder).filePath(QStringLiteral("complete"))))
        return folder;
    // Built beside its final place and moved there whole, so an interrupted
    // build is never taken for a finished one.
    const QString building = folder + QStringLiteral(".building");
    QDir(building).removeRecursively();
    // Only an unfinished folder can be here at this point, and it would stand in the way of the
    // rename below.
    QDir(folder).removeRecursively();
    if (!QDir().mkpath(building))
        throw tv::store::StoreError(QStringLiteral("Cannot create %1").arg(building));
    build(building);
    QFile done(QDir(building).filePath(QStringLiteral("complete")));
    if (!done.open(QIODevice::WriteOnly) || !QDir().rename(building, folder))
        throw tv::store::StoreError(QStringLiteral("Cannot finish %1").arg(folder));
    return folder;
}

QString ensureStore(const StoreShape& shape, const QString& root)
{
    return ensureBuilt(QDir(root).filePath(shape.folderName()), [&](const QString& building) {
        // Creates the store with its tables, which fill() needs to find.
        tv::store::createMissingFiles(building, {shape.userNames().first()});
        fill(QDir(building).filePath(tv::store::kDesktopStoreFile), shape);
    });
}

QString ensureMillionCallStore(const QString& root)
{
    return ensureStore(StoreShape{}, root);
}

// ISO dates sort as text in the order of time, so max() finds the latest day. On an empty table it
// gives one row holding null, and the date returned is then invalid.
QDate lastCallDay(const QString& folder)
{
    sqlite3* db = nullptr;
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(tv::store::kDesktopStoreFile));
    check(sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr), db, "open");
    sqlite3_stmt* s = nullptr;
    check(sqlite3_prepare_v2(db, "select max(DateComplete) from events", -1, &s, nullptr), db,
          "prepare");
    QDate last;
    if (sqlite3_step(s) == SQLITE_ROW && sqlite3_column_text(s, 0))
        last = QDate::fromString(
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))),
            Qt::ISODate);
    sqlite3_finalize(s);
    sqlite3_close(db);
    return last;
}

} // namespace tv::bench
