#pragma once

#include <QString>

namespace tv::lists
{

// "Purge old Events": asks for the number of days and a confirmation, makes
// the backup copy, deletes the older calls and reports, all through the
// program's dialogs. Every failure is shown here; nothing is thrown.
void purgeOldEvents(const QString& storePath);

} // namespace tv::lists
