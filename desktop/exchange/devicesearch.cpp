/*
 * Walks the handheld's folders recursively, keeping one HandheldListing open per level until a
 * match unwinds them all.
 */
#include "exchange/devicesearch.h"

#include "exchange/handheldlisting.h"

namespace tv::exchange
{

std::optional<QString> subSearchDevice(const QString& folder)
{
    HandheldListing listing(folder + QLatin1Char('*'));
    if (!listing.valid())
        return std::nullopt;
    // A valid listing already holds its first entry, so the body runs before next() is called.
    do {
        const QString name = listing.name();
        // No handheld path is longer than CE_MAX_PATH: deeper is a loop.
        if (listing.isFolder() && folder.size() + name.size() + 2 < CE_MAX_PATH) {
            if (auto inside = subSearchDevice(folder + name + QLatin1Char('\\')))
                return inside;
        }
        if (name.toUpper() == kDeviceDatabaseName)
            return folder + name;
    } while (listing.next());
    return std::nullopt;
}

} // namespace tv::exchange
