/*
 * Puts imported calls into the events table and reads the task rates an import may need.
 * storeCalls first notes a call's key in tv_imported and adds the call only if the note was new,
 * so the primary key of that table decides what counts as a repeat. Notes and calls share one
 * transaction and stand or fall together.
 */
#include "exchange/callfiles/importstore.h"

#include "store/connection.h"
#include "store/schema.h"
#include "store/storeaddress.h"

#include <QSqlQuery>

namespace tv::callfiles
{

ImportOutcome storeCalls(const QString& storePath, const std::vector<FileCall>& calls, bool dryRun)
{
    const tv::store::ScopedConnection connection(storePath, tv::store::ScopedConnection::ReadWrite,
                                                 tv::store::ScopedConnection::kCommandTimeoutMs);
    QSqlDatabase db = connection.db();
    const QStringList& columns = tv::store::eventColumns();
    ImportOutcome outcome;
    outcome.isNew.reserve(calls.size());
    // Begun before the table is made, so that the create belongs to the same transaction as the
    // notes and the calls.
    tv::store::beginTransaction(db);
    try {
        // A shared store has the table from its schema (a login may lack
        // CREATE); a store file gets it with its first import.
        if (!tv::store::isServerAddress(storePath)) {
            QSqlQuery make(db);
            tv::store::execPlain(db, make,
                                 QStringLiteral("create table if not exists tv_imported (CallKey "
                                                "varchar(255) not null primary key)"));
        }
        // Two imports of one file at once: the second waits on the first
        // one's note, then leaves the call out.
        QSqlQuery note(db);
        tv::store::prepareStatement(
            db, note,
            QStringLiteral("insert into tv_imported (CallKey) values (?) on conflict do nothing"));
        // Prepared once and run for each new call; the values are bound by position, so
        // FileCall::values must follow the order of eventColumns.
        QSqlQuery insert(db);
        tv::store::prepareStatement(db, insert,
                                    QStringLiteral("insert into events (%1) values (%2)")
                                        .arg(columns.join(QStringLiteral(", ")),
                                             QStringList(int(columns.size()), QStringLiteral("?"))
                                                 .join(QStringLiteral(", "))));
        for (const FileCall& call : calls) {
            note.bindValue(0, call.key);
            tv::store::execPrepared(db, note);
            // One row affected means the key was new; a conflict affects none. A key that occurs
            // twice in the list is therefore stored once and its second call counted in
            // importedBefore.
            outcome.isNew.push_back(note.numRowsAffected() == 1);
            if (!outcome.isNew.back()) {
                ++outcome.importedBefore;
                continue;
            }
            for (int c = 0; c < call.values.size(); ++c)
                insert.bindValue(c, call.values.at(c));
            tv::store::execPrepared(db, insert);
            ++outcome.added;
        }
        if (dryRun)
            tv::store::rollBackTransaction(db);
        else
            tv::store::commitTransaction(db);
    } catch (...) {
        // Also reached when the commit itself throws; the caller gets the original exception.
        tv::store::rollBackTransaction(db);
        throw;
    }
    return outcome;
}

QHash<QString, double> taskRates(const QString& storePath)
{
    const tv::store::ScopedConnection connection(storePath, tv::store::ScopedConnection::ReadOnly);
    QSqlQuery q = tv::store::execBound(
        connection.db(), QStringLiteral("select task, defaulthourly from TaskID"), {});
    QHash<QString, double> rates;
    // A task without a rate is kept with 0. Names that differ only in case share one entry, and
    // the row read last wins.
    while (q.next())
        if (!q.value(0).isNull())
            rates.insert(q.value(0).toString().toLower(), q.value(1).toDouble());
    return rates;
}

} // namespace tv::callfiles
