#pragma once

#include "wallpaper/metafile_records.h"

#pragma GCC visibility push(hidden)

namespace vorn::metafile
{

// Whether the bytes are an enhanced metafile.
bool isEmf(const View& file);

// Draws an enhanced metafile (with the EMF+ records of a file of EMF+ only), its top-left part
// within limits.shown; a null image when it cannot.
DrawnMetafile renderEmf(const View& file, double dotsPerInch, const DrawLimits& limits);

} // namespace vorn::metafile

#pragma GCC visibility pop
