#pragma once

#include "wallpaper/metafile_records.h"

#include <QPolygonF>
#include <QRectF>

#pragma GCC visibility push(hidden)

namespace vorn::gdi
{
class Player;
}

namespace vorn::metafile
{

// A rectangle of four 32-bit values (left, top, right, bottom) at a record's offset.
QRectF emfRect(const View& r, qsizetype at);

// Plays one record of an enhanced metafile (r holds the whole record; parameters start at 8).
// Records of no family here draw nothing.
void playEmfRecord(gdi::Player& player, quint32 type, const View& r, const Budget& budget);

} // namespace vorn::metafile

#pragma GCC visibility pop
