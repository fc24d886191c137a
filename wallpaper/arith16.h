#pragma once

#include <QString>
#include <cstdint>
#include <optional>

// The wallpaper geometry is computed the way the control always has: twips held in 16-bit
// signed integers, overflow included, and rounding halves to the even neighbour. A result
// that does not fit is reported as empty, so the caller can skip the step as before.
namespace vorn
{

using Int16 = std::int16_t;

// Nearest integer, halves to even, when it fits in 16 bits.
std::optional<Int16> roundInt16(double value);

// Position of the tile with this index: index times step, in 32 bits, so that it never
// overflows (both factors are 16-bit).
std::int32_t tilePosition(Int16 index, Int16 step);

// Tile step along one axis: round(size - 20 + adjust), computed in single precision.
// Adjacent tiles overlap by 20 twips unless the adjustment says otherwise.
std::optional<Int16> tileStep(float sizeTwips, Int16 adjust);

// Last tile index along one axis: round(screen / step + 1). The operands enter as single
// precision reals; the quotient is kept unrounded until the final rounding. Empty for a
// step of 0 or a count that does not fit.
std::optional<Int16> tileCount(float screenTwips, Int16 step);

// Offset that centres a picture in the target's inner size: round(inner - size) divided by
// 2, truncated toward zero. Empty when the difference does not fit.
std::optional<Int16> centreOffset(float innerTwips, float sizeTwips);

// Settings section of a target: its name, plus "_" and the index as at least two digits
// when it is a control-array member with an index above 0.
QString sectionName(const QString& name, std::optional<int> index);

} // namespace vorn
