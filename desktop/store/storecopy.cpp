/*
 * Moves `events` rows from one store to another, reading the source through a forward-only query
 * and writing through one prepared insert on the target. Both copies first turn what the user
 * typed into a store location, then open a transaction on each side; the target's is committed
 * after the last row, and the source's is rolled back since nothing was written there. copyStore
 * carries UniqueID along, while appendStore leaves it out and notes each source key in
 * `tv_copied`, in the same transaction as the call.
 */
#include "store/storecopy.h"

#include "store/connection.h"
#include "store/datafiles.h"
#include "store/dialect.h"
#include "store/schema.h"
#include "store/storeaddress.h"
#include "store/storeerror.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSysInfo>

namespace tv::store
{

QString copyLocation(const QString& given, bool create)
{
    if (isServerAddress(given)) {
        QString problem;
        // The parse serves only as a check; the address goes on as given. The message masks it,
        // since the text may hold a password.
        if (!parseServerAddress(given, &problem))
            throw AddressError(QStringLiteral("The store address \"%1\" cannot be used: %2.")
                                   .arg(maskedAddress(given), problem));
        return given;
    }
    const QFileInfo info(given);
    if (!info.isDir()) {
        // With `create`, a path that does not exist yet passes and becomes a folder below; a plain
        // file is refused either way.
        if (!create || info.exists())
            throw StoreError(QStringLiteral("\"%1\" is neither a data folder nor a store "
                                            "address (postgresql://...).")
                                 .arg(QDir::toNativeSeparators(given)));
        if (!QDir().mkpath(given))
            throw StoreError(QStringLiteral("Cannot create the data folder \"%1\".")
                                 .arg(QDir::toNativeSeparators(given)));
    }
    const QString file = existingSpelling(QDir(given).filePath(kDesktopStoreFile));
    if (!QFileInfo::exists(file)) {
        if (!create)
            throw StoreError(QStringLiteral("The data folder \"%1\" holds no store \"%2\".")
                                 .arg(QDir::toNativeSeparators(given), kDesktopStoreFile));
        createMissingFiles(given, {loginName()});
    }
    // Reached by a store file found in place and by one just created, before the copies open a
    // connection on it.
    verifyFile(file, kDesktopStoreFile);
    return file;
}

namespace
{

// A text holding a NUL, said plainly before the server complains of the
// statement.
void refuseNul(const QVariant& v, const QVariant& key, const QString& column)
{
    // Only text values are tested; numbers, blobs and empty texts pass. The throw reaches the
    // copy's catch block, whose rollback makes the message's "nothing was copied" true.
    if (v.typeId() == QMetaType::QString && v.toString().contains(QChar(0)))
        throw StoreError(QStringLiteral("Call %1 holds a NUL character in %2, which a shared "
                                        "store cannot keep. Remove it and copy again; nothing "
                                        "was copied.")
                             .arg(key.toString(), column));
}

} // namespace

QString sourceIdentity(const QString& location)
{
    if (isServerAddress(location))
        return maskedAddress(location);
    // The canonical path resolves symbolic links and "..", so one file reached by two paths has
    // one identity. It is empty for a file that does not exist, so the file must be there first.
    // Changing this format would stop earlier `tv_copied` rows from matching, and their calls
    // would be appended again.
    return QSysInfo::machineHostName() + QLatin1Char(':') + QFileInfo(location).canonicalFilePath();
}

AppendOutcome appendStore(const QString& fromGiven, const QString& toGiven)
{
    // Checked before either location is resolved.
    if (!isServerAddress(toGiven))
        throw StoreError(QStringLiteral("--new-keys appends to a shared store "
                                        "(postgresql://...) only; to fill a store file, copy "
                                        "without it into a new data folder."));
    const QString from = copyLocation(fromGiven, false);
    const QString to = copyLocation(toGiven, false);
    if (from == to)
        throw StoreError(QStringLiteral("The two stores are the same; nothing was copied."));
    // Taken from the resolved location, so it names the store file and not the folder the user
    // typed.
    const QString source = sourceIdentity(from);
    const ScopedConnection in(from, ScopedConnection::ReadOnly,
                              ScopedConnection::kCommandTimeoutMs);
    const ScopedConnection out(to, ScopedConnection::ReadWrite,
                               ScopedConnection::kCommandTimeoutMs);
    QSqlDatabase src = in.db();
    QSqlDatabase dst = out.db();
    const QStringList columns = eventColumns();
    // Every statement, row and commit is watched as the store's others are.
    beginTransaction(src);
    // The main try block starts only when both transactions are open, so a failure to open the
    // second has to release the first here.
    try {
        beginTransaction(dst);
    } catch (...) {
        rollBackTransaction(src);
        throw;
    }
    AppendOutcome outcome;
    try {
        // The calls taken, by where they came from (tv_copied, made with the
        // store's schema).
        QSqlQuery rows(src);
        rows.setForwardOnly(true);
        execPlain(src, rows,
                  QStringLiteral("select UniqueID, %1 from events order by UniqueID")
                      .arg(columns.join(QStringLiteral(", "))));
        // A call noted as taken is left out. Two appends of one store at
        // once: the second waits on the first one's note, then leaves it out.
        QSqlQuery note(dst);
        prepareStatement(dst, note,
                         QStringLiteral("insert into tv_copied (SourceStore, SourceKey) values "
                                        "(?, ?) on conflict do nothing"));
        QSqlQuery insert(dst);
        prepareStatement(dst, insert,
                         QStringLiteral("insert into events (%1) values (%2)")
                             .arg(columns.join(QStringLiteral(", ")),
                                  QStringList(int(columns.size()), QStringLiteral("?"))
                                      .join(QStringLiteral(", "))));
        while (nextRow(src, rows)) {
            // Value 0 is UniqueID, so event column c is read at c + 1, here and in the insert
            // below.
            for (int c = 0; c < columns.size(); ++c)
                refuseNul(rows.value(c + 1), rows.value(0), columns.at(c));
            note.bindValue(0, source);
            note.bindValue(1, rows.value(0));
            execPrepared(dst, note);
            // A new note changes one row; a conflict changes none, which marks the call as brought
            // before. With source keys 1, 2 and 3, of which 1 and 2 are noted, the outcome is
            // copiedBefore 2 and appended 1.
            if (note.numRowsAffected() != 1) {
                ++outcome.copiedBefore;
                continue;
            }
            for (int c = 0; c < columns.size(); ++c)
                insert.bindValue(c, rows.value(c + 1));
            execPrepared(dst, insert);
            ++outcome.appended;
        }
        rows.finish();
        // Notes and calls become permanent together, so an append that fails leaves no note for a
        // call that did not arrive.
        commitTransaction(dst);
    } catch (...) {
        rollBackTransaction(dst);
        rollBackTransaction(src);
        throw;
    }
    rollBackTransaction(src); // it only read
    return outcome;
}

qint64 copyStore(const QString& fromGiven, const QString& toGiven)
{
    // The source is resolved first: a bad source throws before a folder or store file is created
    // for the target.
    const QString from = copyLocation(fromGiven, false);
    const QString to = copyLocation(toGiven, true);
    if (from == to)
        throw StoreError(QStringLiteral("The two stores are the same; nothing was copied."));
    const ScopedConnection source(from, ScopedConnection::ReadOnly,
                                  ScopedConnection::kCommandTimeoutMs);
    const ScopedConnection target(to, ScopedConnection::ReadWrite,
                                  ScopedConnection::kCommandTimeoutMs);
    QSqlDatabase in = source.db();
    QSqlDatabase out = target.db();
    // UniqueID comes first, so value 0 is the key used in messages, and the select and the insert
    // share the same column positions.
    const QStringList columns = QStringList{QStringLiteral("UniqueID")} + eventColumns();
    const QString list = columns.join(QStringLiteral(", "));
    // One read of the source and one transaction on the target: a copy cut
    // short (a failure, the program killed) leaves the target as it was.
    beginTransaction(in);
    try {
        beginTransaction(out);
    } catch (...) {
        rollBackTransaction(in);
        throw;
    }
    qint64 copied = 0;
    try {
        QSqlQuery rows(in);
        rows.setForwardOnly(true);
        execPlain(in, rows, QStringLiteral("select %1 from events order by UniqueID").arg(list));
        // Counted before the first insert, so it tells whether calls were there before this copy.
        // It only decides how a failed insert is worded.
        QSqlQuery taken = execBound(out, QStringLiteral("select count(*) from events"), {});
        const bool targetEmpty = taken.next() && taken.value(0).toLongLong() == 0;
        taken.finish();
        QSqlQuery insert(out);
        // One placeholder per column: three columns would give "?, ?, ?".
        prepareStatement(out, insert,
                         QStringLiteral("insert into events (%1) values (%2)")
                             .arg(list, QStringList(int(columns.size()), QStringLiteral("?"))
                                            .join(QStringLiteral(", "))));
        // The NUL check applies to a server target only; a copy into a store file takes such texts
        // as they are.
        const bool toServer = isServerAddress(to);
        while (nextRow(in, rows)) {
            for (int c = 0; c < columns.size(); ++c) {
                if (toServer)
                    refuseNul(rows.value(c), rows.value(0), columns.at(c));
                insert.bindValue(c, rows.value(c));
            }
            // Reworded or not, the error goes on to the outer catch: a clash on the fifth call
            // also takes back the four inserted before it.
            try {
                execPrepared(out, insert);
            } catch (const StoreError& e) {
                // A key taken on a target that holds calls is said as such;
                // a server that did not answer, or went away, as itself.
                if (targetEmpty || dynamic_cast<const StoreBusyError*>(&e) ||
                    dynamic_cast<const ConnectionLostError*>(&e))
                    throw;
                throw StoreError(
                    QStringLiteral("The target store already holds calls, and call %1 has a key "
                                   "taken there (%2). Nothing was copied.")
                        .arg(rows.value(0).toString(),
                             insert.lastError().databaseText().trimmed()));
            }
            ++copied;
        }
        rows.finish();
        // New calls on the target get keys after the copied ones.
        if (const QString sql = dialectFor(to).afterExplicitKeys(); !sql.isEmpty())
            execBound(out, sql, {}).finish();
        // Committed after the key statement above, so a failure there also undoes the copied rows.
        commitTransaction(out);
    } catch (...) {
        rollBackTransaction(out);
        rollBackTransaction(in);
        throw;
    }
    rollBackTransaction(in); // it only read
    return copied;
}

} // namespace tv::store
