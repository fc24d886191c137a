// The append stage of the import: the import copy's calls into the store.

#include "connection.h"
#include "dialogs.h"
#include "import.h"
#include "schema.h"
#include "storeerror.h"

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

void execute(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw store::StoreError(q.lastError().databaseText());
}

} // namespace

void subImportData(const QString& storePath, const QString& importCopyPath)
{
    WaitCursor hourglass;
    // Attaching a missing file would create an empty database in its place.
    if (!QFileInfo(importCopyPath).isFile())
        throw store::StoreError(QStringLiteral("Could not find file '%1'.")
                                    .arg(QDir::toNativeSeparators(importCopyPath)));

    const store::ScopedConnection connection(storePath, store::ScopedConnection::ReadWrite,
                                             store::ScopedConnection::kCommandTimeoutMs);
    const QSqlDatabase db = connection.db();
    const QString columns = store::eventColumns().join(QStringLiteral(", "));
    execute(
        db,
        QStringLiteral("ATTACH DATABASE %1 AS %2").arg(quotedLiteral(importCopyPath), kCopySchema));
    // One statement: the engine appends every row or, on any failure, none.
    execute(db, QStringLiteral("INSERT INTO main.events (%1) SELECT %1 FROM %2.events")
                    .arg(columns, kCopySchema));
    execute(db, QStringLiteral("DETACH DATABASE %1").arg(kCopySchema));
}

} // namespace tv::exchange
