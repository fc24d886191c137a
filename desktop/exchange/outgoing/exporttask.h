#pragma once

// "Ex&port Task" and "Send Tasks" of the activity listing: the current call
// of the selection queued in the outgoing list, and the list sent to the
// handheld's "ceImport.cdb".

#include "exchange/transfer.h"

#include <QString>

namespace tv::store
{
class DataSource;
}

namespace tv::exchange::outgoing
{

// Queues the current call of `events` (the selection). When the list holds
// calls already, asks whether to purge them first. Empty charge, minutes and
// stop time are filled in the call itself (and saved) and in the queued row.
// With no stored call to stand on, says so and changes nothing. Messages are
// shown here; a failure of the store throws store::StoreError for the
// caller's handler.
void subExportTicket(store::DataSource& events, const QString& outgoingPath);

// Sends the outgoing list (desktop location + "ceimport.mdb") to the device
// folder's "ceImport.cdb". Refuses, with one message and no call to the
// handheld, an empty list, an unusable device location and a desktop file
// that is not there. The list is kept after the send.
void subSendCallsToPocketPC(const Locations& locations, const QString& outgoingPath);

// The messages, as shown.
QString purgeQuestion(int count);
extern const QString kNoCallToExportText;

} // namespace tv::exchange::outgoing
