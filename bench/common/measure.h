#pragma once

#include <vector>

namespace tv::bench
{

// The middle of a set of timings, which one slow run does not move.
double median(std::vector<double> values);

// Windows are drawn offscreen unless a platform is chosen: call before the
// application object is made.
void useOffscreenUnlessChosen();

// The process's resident memory now, in KiB (0 where it cannot be read).
long residentKb();

} // namespace tv::bench
