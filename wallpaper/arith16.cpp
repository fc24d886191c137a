/*
 * Works out in twips where the tiles or a centred picture go. tileStep gives the spacing,
 * tileCount the last index for that step and tilePosition the place of an index, while
 * centreOffset serves the single picture. The steps, counts and offsets pass through roundInt16,
 * whose empty result is handed up to the caller.
 */
#include "wallpaper/arith16.h"

#include <cfenv>
#include <cmath>
#include <limits>

namespace vorn
{

namespace
{
constexpr double kMin = std::numeric_limits<Int16>::min();
constexpr double kMax = std::numeric_limits<Int16>::max();
} // namespace

std::optional<Int16> roundInt16(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    // nearbyint follows the current rounding mode; pin it to nearest-even for this call.
    const int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value);
    std::fesetround(previous);
    // The test comes after rounding: 32767.4 becomes 32767 and fits, 32767.5 goes to the even
    // 32768 and does not.
    if (rounded < kMin || rounded > kMax)
        return std::nullopt;
    return static_cast<Int16>(rounded);
}

std::int32_t tilePosition(Int16 index, Int16 step)
{
    return std::int32_t(index) * std::int32_t(step);
}

std::optional<Int16> tileStep(float sizeTwips, Int16 adjust)
{
    const float step = (sizeTwips - 20.0f) + float(adjust);
    return roundInt16(step);
}

std::optional<Int16> tileCount(float screenTwips, Int16 step)
{
    if (step == 0)
        return std::nullopt;
    // A screen of 12000 with a step of 280 gives about 42.86 + 1, which rounds to 44.
    const double quotient = double(screenTwips) / double(float(step));
    return roundInt16(quotient + 1.0);
}

std::optional<Int16> centreOffset(float innerTwips, float sizeTwips)
{
    const float difference = innerTwips - sizeTwips;
    const auto rounded = roundInt16(difference);
    if (!rounded)
        return std::nullopt;
    return static_cast<Int16>(*rounded / 2);
}

QString sectionName(const QString& name, std::optional<int> index)
{
    // Index 3 turns Form into Form_03 and 120 into Form_120; index 0 leaves plain Form.
    if (index && *index > 0)
        return name + QLatin1Char('_') + QStringLiteral("%1").arg(*index, 2, 10, QLatin1Char('0'));
    return name;
}

} // namespace vorn
