/*
 * Holds one process-wide pinned time, which now() returns while it is valid.
 */
#include "store/clock.h"

namespace tv::store
{

namespace
{
QDateTime g_pinned;
}

QDateTime now()
{
    return g_pinned.isValid() ? g_pinned : QDateTime::currentDateTime();
}

void pinClock(const QDateTime& at)
{
    g_pinned = at;
}

} // namespace tv::store
