/*
 * Undoes and redoes record commands by writing one remembered state of a call over the other. A
 * change moves between two stacks: undo takes the newest done change from its after state to its
 * before state, and redo goes the opposite way. Updates and deletes carry the expected old values
 * in their where clause, so check and write are one statement, and no row changed means a refusal.
 * The stacks change only once moveCall has returned, so a throw leaves both as they were.
 */
#include "calls/callhistory.h"

#include "store/connection.h"
#include "store/dialect.h"
#include "store/schema.h"
#include "store/storecommand.h"

#include <QSqlQuery>
#include <QStringList>

namespace tv::logic
{

namespace
{

// Values are bound to this with the key first and then the columns in eventColumns order, which is
// how moveCall builds `expected`.
QString unchanged(const QString& storePath)
{
    const tv::store::Dialect& dialect = tv::store::dialectFor(storePath);
    QStringList conditions{QStringLiteral("UniqueID = ?")};
    for (const QString& c : tv::store::eventColumns())
        conditions << dialect.unchangedCondition(c);
    return conditions.join(QStringLiteral(" and "));
}

// Why the call is not as the command left it.
[[noreturn]] void refuse(const QString& storePath, qint64 id)
{
    // This read comes after the write that matched nothing, so the message describes the call as
    // it is at this later moment.
    const QString why = readCall(storePath, id)
                            ? QStringLiteral("Call %1 was changed on another desktop since.")
                            : QStringLiteral("Call %1 was deleted on another desktop since.");
    throw UndoRefusedError(why.arg(id) + QStringLiteral(" It is left as it is now."));
}

} // namespace

std::optional<QVariantList> readCall(const QString& storePath, qint64 id)
{
    const tv::store::ScopedConnection conn(storePath, tv::store::ScopedConnection::ReadOnly);
    QSqlQuery q =
        tv::store::execBound(conn.db(),
                             QStringLiteral("select %1 from events where UniqueID = ?")
                                 .arg(tv::store::eventColumns().join(QStringLiteral(", "))),
                             {id});
    if (!q.next())
        return std::nullopt;
    QVariantList values;
    // The values keep the order of eventColumns, so moveCall can bind a list read here without
    // rearranging it.
    for (int c = 0; c < tv::store::eventColumns().size(); ++c)
        values << q.value(c);
    return values;
}

// When `from` is none, `to` must hold values, because the insert reads them without asking.
void moveCall(const QString& storePath, qint64 id, const std::optional<QVariantList>& from,
              const std::optional<QVariantList>& to)
{
    const QStringList& columns = tv::store::eventColumns();
    if (!from) {
        if (readCall(storePath, id))
            throw UndoRefusedError(
                QStringLiteral("Call %1 is in the store again (another desktop brought it back). "
                               "It is left as it is now.")
                    .arg(id));
        // The call comes back under its own key, every column as it was.
        tv::store::runStoreCommand(
            storePath,
            QStringLiteral("insert into events (UniqueID, %1) values (?, %2)")
                .arg(columns.join(QStringLiteral(", ")),
                     QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
            QVariantList{id} + *to);
        const QString keys = tv::store::dialectFor(storePath).afterExplicitKeys();
        if (!keys.isEmpty())
            tv::store::runStoreCommand(storePath, keys);
        return;
    }
    const QVariantList expected = QVariantList{id} + *from;
    int changed = 0;
    if (!to) {
        changed = tv::store::runStoreCommand(
            storePath, QStringLiteral("delete from events where ") + unchanged(storePath),
            expected);
    } else {
        QStringList sets;
        for (const QString& c : columns)
            sets << c + QStringLiteral(" = ?");
        // Values bind from left to right: twelve new ones for the set list, then the key, then the
        // twelve old ones, 25 in all.
        changed = tv::store::runStoreCommand(
            storePath,
            QStringLiteral("update events set %1 where %2")
                .arg(sets.join(QStringLiteral(", ")), unchanged(storePath)),
            *to + expected);
    }
    if (changed == 0)
        refuse(storePath, id);
}

void CallHistory::record(CallChange change)
{
    // An undone change expects the state its undo left behind, which a new command may have
    // replaced.
    m_undone.clear();
    m_done.push_back(std::move(change));
    // The 51st recorded change drops the oldest. Redo needs no such trim, since it only puts back
    // what undo took out.
    while (int(m_done.size()) > kLimit)
        m_done.pop_front();
}

CallChange CallHistory::undo(const QString& storePath)
{
    // Call only when canUndo() holds, as back() needs a non-empty deque. The change is copied
    // because pop_back destroys the stored one.
    const CallChange c = m_done.back();
    moveCall(storePath, c.id, c.after, c.before);
    m_done.pop_back();
    m_undone.push_back(c);
    return c;
}

CallChange CallHistory::redo(const QString& storePath)
{
    // The same rule as in undo, with canRedo().
    const CallChange c = m_undone.back();
    moveCall(storePath, c.id, c.before, c.after);
    m_undone.pop_back();
    m_done.push_back(c);
    return c;
}

} // namespace tv::logic
