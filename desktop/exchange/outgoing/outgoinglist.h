#pragma once

// The outgoing list: the `events` table of "CEImport.mdb", the calls queued
// to be sent to the handheld as tasks. Every write is a store command.

#include <QString>
#include <QTime>
#include <QVariantList>
#include <QVariantMap>

namespace tv::exchange::outgoing
{

// The rows now in the list, counted afresh. Throws store::StoreError.
int outgoingCount(const QString& outgoingPath);

// Deletes every row of the list (one statement). Throws store::StoreError.
void purgeOutgoing(const QString& outgoingPath);

// Adds one call: the twelve data columns in the order of `events` (UserID ..
// Charge), each bound as its value. Throws store::StoreError.
void queueCall(const QString& outgoingPath, const QVariantList& values);

// The gaps of a source call that a queued call may not have, filled: an empty
// Charge or TotalMinutes becomes 0, an empty TimeStop the time `now` to the
// minute (its seconds zero), as stored (HH:mm:ss). `call` holds the call's
// columns by name; the result holds only the columns that were filled.
QVariantMap filledGaps(const QVariantMap& call, const QTime& now);

} // namespace tv::exchange::outgoing
