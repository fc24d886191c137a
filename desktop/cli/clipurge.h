#pragma once

#include "cli/clicommands.h"

namespace tv::cli
{

// purge --older-than DAYS [--yes]: without --yes prints how many calls would
// go; with it makes the backup copy and deletes them, as the menu command
// does. Throws ValueError for a number of days that cannot be used and
// PurgeError when the store fails.
void runPurge(const Context& c, const Invocation& inv);

} // namespace tv::cli
