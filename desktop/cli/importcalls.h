#pragma once

#include "cli/clicommands.h"

namespace tv::cli
{

// "import-calls FILE": the calls of another tracker's file, or of a listing,
// into the store, all or nothing, each once. Prints how many came in (with
// --dry-run, the calls that would, and how many). Throws UsageError for
// options that do not go together, FileError for a file that cannot be
// read, FileFault for a record that does not read, StoreError.
void runImportCalls(const Context& c, const Invocation& inv);

} // namespace tv::cli
