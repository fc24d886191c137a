#pragma once

#include <QString>

namespace tv::store
{

// Copies every call of one store into another, all or nothing, keeping every
// column, `UniqueID` included: a person's store file into the team's shared
// store, or back. A store is a data folder (its store file; one that has
// none yet gets the first-run files) or a server address. Refused, with
// nothing copied, when the target already holds a call of the same key.
// Returns the number of calls copied. Throws StoreError.
qint64 copyStore(const QString& from, const QString& to);

// The store location a copy names: a server address as it is, a folder's
// store file (made first, for a target that has none).
QString copyLocation(const QString& given, bool create);

} // namespace tv::store
