#pragma once

#include "cli/report/reportjob.h"

namespace tv::cli
{

// The report library, loaded from the program's private library folder when
// `report` first needs it and kept for the run. Throws FileError when it
// cannot be loaded or lacks a function.
MakeReportApplication reportApplicationMaker();
WriteReport reportWriter();

} // namespace tv::cli
