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

// What an append under new keys did.
struct AppendOutcome {
    qint64 appended = 0;     // calls added under new keys
    qint64 copiedBefore = 0; // calls an earlier append of the same store brought already
};

// Appends every call of one store to a shared store under new keys, all or
// nothing: how the second and later members of a team bring their calls,
// whose keys the shared store has given to others' calls already. The
// shared store remembers each call it took by its source store and key, so
// a store appended twice brings each call once. Throws StoreError.
AppendOutcome appendStore(const QString& from, const QString& to);

// How a store names itself to the shared stores it is appended to: its
// file's host and path, or its address (the password masked).
QString sourceIdentity(const QString& location);

// The store location a copy names: a server address as it is, a folder's
// store file (made first, for a target that has none).
QString copyLocation(const QString& given, bool create);

} // namespace tv::store
