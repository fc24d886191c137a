#pragma once

#include "wallpaper/metafile_records.h"

#pragma GCC visibility push(hidden)

namespace vorn::metafile
{

// Whether the bytes are a Windows metafile (with or without the placeable header).
bool isWmf(const View& file);

// Draws a Windows metafile, its top-left part within limits.shown; a null image when it cannot.
DrawnMetafile renderWmf(const View& file, double dotsPerInch, const DrawLimits& limits);

} // namespace vorn::metafile

#pragma GCC visibility pop
