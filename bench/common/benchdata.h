#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

namespace tv::bench
{

// The million-call store: calls over five years for ten users, about 55 a
// day for each user, entered day by day in order of start time.
struct MillionCallStore {
    static constexpr int kVersion = 3; // raise when the data or the schema changes
    static constexpr int kCalls = 1000000;
    static QDate firstDay() { return {2020, 1, 1}; }
    static constexpr int kDays = 1827; // 2020-01-01 .. 2024-12-31
    static const QStringList& users();

    // A day and user for one-day selections (stored forms).
    static QString sampleDay() { return QStringLiteral("2023-06-15"); }
    static QString sampleUser() { return users().at(6); }
};

// Where generated stores are kept: beneath the build folder.
QString benchDataRoot();

// Returns `folder`, made by `build` on the first call and kept for later ones:
// `build` fills a folder beside it, which is moved into place whole once
// built, so a build cut short is never taken for a finished one and is made
// again. Throws StoreError.
QString ensureBuilt(const QString& folder, const std::function<void(const QString&)>& build);

// Returns a data folder holding a desktop store (and the program's other
// files) with the million calls, building it on the first call and reusing it
// on later ones. Takes some seconds to build. Throws StoreError.
QString ensureMillionCallStore(const QString& root = benchDataRoot());

} // namespace tv::bench
