#pragma once

// The import copy on the desktop: the handheld's calls as converted, read
// with the rules of Insert before any of them reaches the store.

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <vector>

namespace tv::exchange
{

// A handheld call that cannot be stored, as the person finds it there.
struct LeftCall {
    qint64 copyId = 0; // UniqueID in the import copy
    QString date;      // DateComplete as the handheld holds it, shortened
    QString start;     // TimeStart, likewise
    QString reason;    // the column that does not read, and why
};

// The calls of the import copy, each read once.
struct CopyCalls {
    std::vector<QVariantList> stored; // the twelve values of each call that reads, in order
    std::vector<LeftCall> left;       // the calls that do not read
};

// Reads every call of the import copy's events table, in the order of its
// UniqueID, with Insert's rules (dates, times and numbers as their kind,
// short texts within the store's limit, no binary values).
// Throws store::StoreError when the copy cannot be read.
CopyCalls readCopyCalls(const QString& copyPath);

// The twelve values of one call of the import copy as the store takes them,
// read with Insert's rules. Throws logic::ValueError naming the column.
QVariantList storedValues(const QVariantList& copyValues);

// Moves the given calls out of the import copy into `leftFile` (made anew,
// with the handheld's events table), so that the copy keeps only calls that
// read. Throws store::StoreError.
void moveCallsOut(const QString& copyPath, const std::vector<LeftCall>& calls,
                  const QString& leftFile);

// Adds every call of the events table of `otherCopy` to the import copy.
// Throws store::StoreError.
void addCalls(const QString& copyPath, const QString& otherCopy);

// Names of the handheld files whose calls the store took from this import
// copy (kept in the copy with the append); empty when none or no copy.
QStringList appendedFrom(const QString& copyPath);
// The table of the import copy that names them.
QString appendedTableName();

// "Calls left on Darezo PC" text: one line per call, date, start and why.
QString leftCallsText(const std::vector<LeftCall>& calls);

} // namespace tv::exchange
