#pragma once

#include "exchange/callfiles/callimport.h"

#include <QString>
#include <vector>

namespace tv::callfiles
{

// What an import did, or would do.
struct ImportOutcome {
    qint64 added = 0;          // calls stored
    qint64 importedBefore = 0; // calls an earlier import brought already, left out
    std::vector<bool> isNew;   // by call: whether it came in (would come in)
};

// Stores the calls in one transaction, all or nothing, each once however
// often it is imported: the store remembers each call's key in the table
// tv_imported (made by the first import). With `dryRun` the same work is
// done and rolled back, so the outcome says what an import would do.
// Throws StoreError.
ImportOutcome storeCalls(const QString& storePath, const std::vector<FileCall>& calls,
                         bool dryRun = false);

// The default hourly rate of each task of the store's task list, by its
// lower-case name, for calls whose file gives no rate. Throws StoreError.
QHash<QString, double> taskRates(const QString& storePath);

} // namespace tv::callfiles
