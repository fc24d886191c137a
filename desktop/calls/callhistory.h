#pragma once

#include "store/storeerror.h"

#include <QString>
#include <QVariantList>
#include <deque>
#include <optional>

namespace tv::logic
{

// The twelve stored columns of call `id` (UserID .. Charge) as the store
// reads them; none when there is no such call. Throws StoreError.
std::optional<QVariantList> readCall(const QString& storePath, qint64 id);

// What one record command did to one call: the call before (none for an
// Insert) and after (none for a Delete), each its twelve stored columns.
struct CallChange {
    qint64 id = 0;
    std::optional<QVariantList> before;
    std::optional<QVariantList> after;
};

// Brings call `id` from one state to the other (a state of none: no such
// call) only while the store still holds `from`: a call another desktop
// changed, deleted or brought back in between is left alone, and
// UndoRefusedError says why. A call brought back keeps its key.
void moveCall(const QString& storePath, qint64 id, const std::optional<QVariantList>& from,
              const std::optional<QVariantList>& to);

// An undo or redo refused because the call is no longer as the command left it.
class UndoRefusedError : public tv::store::StoreError
{
public:
    using StoreError::StoreError;
};

// The record commands of one window, undone and redone in turn; at least
// the last kLimit are kept. A new command forgets what was undone.
class CallHistory
{
public:
    static constexpr int kLimit = 50;

    void record(CallChange change);
    bool canUndo() const { return !m_done.empty(); }
    bool canRedo() const { return !m_undone.empty(); }
    int size() const { return int(m_done.size()); }
    // Returns the change undone or redone. A refused one stays where it was,
    // so it can be tried again. Throws StoreError.
    CallChange undo(const QString& storePath);
    CallChange redo(const QString& storePath);

private:
    std::deque<CallChange> m_done;
    std::deque<CallChange> m_undone;
};

} // namespace tv::logic
