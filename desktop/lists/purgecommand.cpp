/*
 * Runs the purge as a chain of dialogs, in which a cancelled or empty answer, an unusable number
 * or anything but Yes ends it before the store is touched.
 */
#include "lists/purgecommand.h"

#include "dialogs/dialogs.h"
#include "lists/purge/purge.h"
#include "store/clock.h"

namespace tv::lists
{

void purgeOldEvents(const QString& storePath)
{
    const std::optional<QString> answer =
        dialogs().input(kPurgePrompt, kPurgeTitle, QString::number(kPurgeDefaultDays));
    if (!answer || answer->isEmpty())
        return;
    const PurgeDays days = readPurgeDays(*answer);
    if (days.status != PurgeDays::Usable) {
        dialogs().inform(purgeDaysRefusal(*answer, days), kPurgeTitle, Dialogs::Icon::Warning);
        return;
    }
    if (dialogs().ask(kPurgeConfirmText, kPurgeConfirmTitle, Dialogs::Buttons::YesNo) !=
        Dialogs::Answer::Yes)
        return;
    // Read once, so the cutoff and the backup's name share one date even across midnight; 30 days
    // back from 2026-03-31 is 2026-03-01.
    const QDateTime now = store::now();
    PurgeResult result;
    try {
        WaitCursor wait;
        result = purgeCallsBefore(storePath, purgeCutoff(now.date(), days.days), now);
    } catch (const PurgeError& e) {
        dialogs().inform(e.text(), kPurgeTitle, Dialogs::Icon::Critical);
        return;
    }
    dialogs().inform(purgeCompleteText(result, storePath), kPurgeCompleteTitle);
}

} // namespace tv::lists
