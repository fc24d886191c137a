#pragma once

#include <QDateTime>

namespace tv::store
{

// The program's clock. Tests pin it; the program reads the system clock.
QDateTime now();
void pinClock(const QDateTime& at); // an invalid value releases it

} // namespace tv::store
