#pragma once

#include "cli/clicommands.h"

namespace tv::cli
{

// "import": the calls recorded on the handheld into the store, as the
// window's "&Import from Darezo PC" does, for scripts (a nightly sync). The
// boxes of the command go to standard error; its two questions are answered
// OK by --yes, else asked on the terminal. Returns the exit code: 0 when
// every call came in, 1 when the import was cancelled or failed or calls
// stayed on the handheld.
int runImport(const Context& c, const Invocation& inv);

} // namespace tv::cli
