// The append stage of the import: the import copy's calls into the store.

#include "calls/valueerror.h"
#include "dialogs/dialogs.h"
#include "exchange/import.h"
#include "exchange/importcopy.h"
#include "store/connection.h"
#include "store/importlog.h"
#include "store/schema.h"
#include "store/storeaddress.h"
#include "store/storeerror.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace tv::exchange
{

namespace
{

const QString kCopySchema = QStringLiteral("importcopy");

// The other file is named in the statement as a text literal with every
// single quote doubled, so no character of its path can end the literal and
// change the statement.
QString quotedLiteral(QString text)
{
    text.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

void execute(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {})
{
    store::execBound(db, sql, values);
}

// Appends the calls, already made fit to store, to `events` of the store `to`.
void appendCalls(const std::vector<QVariantList>& calls, const QSqlDatabase& to,
                 const QString& table)
{
    const QString columns = store::eventColumns().join(QStringLiteral(", "));
    QSqlQuery insert(to);
    store::prepareStatement(
        to, insert,
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(table, columns, QStringList(12, QStringLiteral("?")).join(QStringLiteral(", "))));
    for (const QVariantList& call : calls) {
        for (int c = 0; c < call.size(); ++c)
            insert.bindValue(c, call.at(c));
        store::execPrepared(to, insert);
    }
}

// A shared store cannot attach the copy: the calls are appended to the store
// in one transaction there, which also notes the handheld file they came
// from. The note of it in the copy is written in a transaction of its own,
// committed right after the store's; should that commit not happen, the
// store's own note keeps the file from being appended a second time.
void importIntoServer(const QString& storePath, const QString& importCopyPath,
                      const std::vector<QVariantList>& calls, const QString& handheldFile,
                      const QString& importer)
{
    const store::ScopedConnection copy(importCopyPath, store::ScopedConnection::ReadWrite,
                                       store::ScopedConnection::kCommandTimeoutMs);
    const store::ScopedConnection target(storePath, store::ScopedConnection::ReadWrite,
                                         store::ScopedConnection::kCommandTimeoutMs);
    QSqlDatabase from = copy.db();
    QSqlDatabase to = target.db();
    if (!from.transaction())
        throw store::StoreError(from.lastError().databaseText());
    try {
        store::beginTransaction(to);
    } catch (...) {
        from.rollback();
        throw;
    }
    try {
        if (handheldFile.isEmpty() || store::noteImport(to, importer, handheldFile))
            appendCalls(calls, to, QStringLiteral("events"));
        const QString appended = appendedTableName();
        execute(from,
                QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (HandheldFile TEXT)").arg(appended));
        execute(from, QStringLiteral("DELETE FROM %1").arg(appended));
        if (!handheldFile.isEmpty())
            execute(from, QStringLiteral("INSERT INTO %1 (HandheldFile) VALUES (?)").arg(appended),
                    {handheldFile});
        store::commitTransaction(to);
    } catch (...) {
        store::rollBackTransaction(to);
        from.rollback();
        throw;
    }
    if (!from.commit())
        throw store::StoreError(from.lastError().databaseText());
}

// Attaching a missing file would create an empty database in its place.
void requireCopy(const QString& importCopyPath)
{
    if (!QFileInfo(importCopyPath).isFile())
        throw store::StoreError(QStringLiteral("Could not find file '%1'.")
                                    .arg(QDir::toNativeSeparators(importCopyPath)));
}

} // namespace

void subImportData(const QString& storePath, const QString& importCopyPath,
                   const QString& handheldFile, const QString& importer)
{
    requireCopy(importCopyPath);
    const CopyCalls calls = readCopyCalls(importCopyPath);
    if (!calls.left.empty())
        throw logic::ValueError(calls.left.front().reason);
    subImportData(storePath, importCopyPath, calls.stored, handheldFile, importer);
}

void subImportData(const QString& storePath, const QString& importCopyPath,
                   const std::vector<QVariantList>& calls, const QString& handheldFile,
                   const QString& importer)
{
    WaitCursor hourglass;
    requireCopy(importCopyPath);

    if (store::isServerAddress(storePath)) {
        importIntoServer(storePath, importCopyPath, calls, handheldFile, importer);
        return;
    }
    const store::ScopedConnection connection(storePath, store::ScopedConnection::ReadWrite,
                                             store::ScopedConnection::kCommandTimeoutMs);
    QSqlDatabase db = connection.db();
    // The new calls land all over the indexes of a large store; a cache that
    // holds the pages they touch keeps the transaction from spilling pages
    // to the file before the commit. For this connection only.
    execute(db, QStringLiteral("PRAGMA main.cache_size = -65536"));
    execute(
        db,
        QStringLiteral("ATTACH DATABASE %1 AS %2").arg(quotedLiteral(importCopyPath), kCopySchema));
    // One transaction over both files: the calls reach the store together
    // with the note in the copy of where they came from, or neither does.
    if (!db.transaction())
        throw store::StoreError(db.lastError().databaseText());
    try {
        appendCalls(calls, db, QStringLiteral("main.events"));
        const QString appended = kCopySchema + QLatin1Char('.') + appendedTableName();
        execute(db,
                QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (HandheldFile TEXT)").arg(appended));
        execute(db, QStringLiteral("DELETE FROM %1").arg(appended));
        if (!handheldFile.isEmpty())
            execute(db, QStringLiteral("INSERT INTO %1 (HandheldFile) VALUES (?)").arg(appended),
                    {handheldFile});
        if (!db.commit())
            throw store::StoreError(db.lastError().databaseText());
    } catch (...) {
        db.rollback();
        QSqlQuery(db).exec(QStringLiteral("DETACH DATABASE %1").arg(kCopySchema));
        throw;
    }
    execute(db, QStringLiteral("DETACH DATABASE %1").arg(kCopySchema));
}

} // namespace tv::exchange
