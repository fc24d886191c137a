#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

namespace tv::bench
{

// The benchmarks' store, shaped as a support team's: twenty users, two
// hundred tasks, two thousand requesters, ten years of calls entered day by
// day in order of start time, notes of 0 to 500 characters, accented names.
// Seeded, so every build of a shape holds the same calls.
struct MillionCallStore {
    static constexpr int kVersion = 4; // raise when the data or the schema changes
    static constexpr qint64 kCalls = 1000000;
    static constexpr int kTasks = 200;
    static constexpr int kRequesters = 2000;
    static QDate firstDay() { return {2015, 1, 1}; }
    static constexpr int kDays = 3653; // 2015-01-01 .. 2024-12-31
    // In an order the store's user index agrees with: accents only where no
    // other name shares the letters before them.
    static const QStringList& users();

    // A day and user for one-day selections (stored forms).
    static QString sampleDay() { return QStringLiteral("2023-06-15"); }
    static QString sampleUser() { return users().at(6); }
    // The name the accented shape gives users().at(4): the index puts it after
    // every plain name, people read it among the E's.
    static QString accentedUser() { return QStringLiteral("Émilie"); }
};

// What a benchmark's store holds; the default is the realistic fill above.
struct StoreShape {
    qint64 calls = chosenCalls();
    int requesters = MillionCallStore::kRequesters;
    // One user named outside the index's order (MillionCallStore::accentedUser).
    bool accentedUser = false;

    // The number of calls every benchmark fills: 1,000,000 unless `--calls N`
    // was given to takeCallsOption or TICKVALE_BENCH_CALLS names another.
    static qint64 chosenCalls();
    QString folderName() const;
    QStringList userNames() const;
};

// Reads and removes `--calls N` from the command line (10000000 for the
// ten-million-call store); call before the application object is made.
void takeCallsOption(int& argc, char** argv);

// Where generated stores are kept: beneath the build folder.
QString benchDataRoot();

// Returns `folder`, made by `build` on the first call and kept for later ones:
// `build` fills a folder beside it, which is moved into place whole once
// built, so a build cut short is never taken for a finished one and is made
// again. Throws StoreError.
QString ensureBuilt(const QString& folder, const std::function<void(const QString&)>& build);

// Returns a data folder holding a desktop store (and the program's other
// files) of the shape, building it on the first call and reusing it on later
// ones. A million calls take some seconds to build. Throws StoreError.
QString ensureStore(const StoreShape& shape, const QString& root = benchDataRoot());
QString ensureMillionCallStore(const QString& root = benchDataRoot());

// The last day holding a call in the store of `folder`.
QDate lastCallDay(const QString& folder);

} // namespace tv::bench
