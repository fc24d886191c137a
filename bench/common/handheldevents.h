#pragma once

#include <QString>

namespace tv::bench
{

// Writes the handheld's events file at `path` as the emulator keeps it, in
// place of any file there, holding `calls` calls (none gives the empty table).
void writeHandheldEvents(const QString& path, int calls);

} // namespace tv::bench
