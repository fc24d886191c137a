/*
 * Records in tv_imports which handheld files each importer has had appended, and looks those
 * records up again. The note goes through the append's own connection, so it commits or rolls back
 * with the calls; the lookup opens a separate read-only connection.
 */
#include "store/importlog.h"

#include "store/connection.h"
#include "store/storeaddress.h"

#include <QSqlQuery>

namespace tv::store
{

bool noteImport(const QSqlDatabase& db, const QString& importer, const QString& handheldFile)
{
    // Another desktop noting the same file at once waits here for its
    // commit, then finds the file noted.
    QSqlQuery q = execBound(db,
                            QStringLiteral("insert into tv_imports (ImportedBy, HandheldFile) "
                                           "values (?, ?) on conflict do nothing"),
                            {importer, handheldFile});
    // A pair already noted makes the insert do nothing and affect 0 rows, which gives false; a
    // first note affects 1.
    return q.numRowsAffected() == 1;
}

QStringList importedFiles(const QString& location, const QString& importer,
                          const QStringList& handheldFiles)
{
    // Returns before a connection is opened, as there is nothing to ask.
    if (!isServerAddress(location) || handheldFiles.isEmpty())
        return {};
    const ScopedConnection connection(location, ScopedConnection::ReadOnly,
                                      ScopedConnection::kCommandTimeoutMs);
    QStringList imported;
    for (const QString& file : handheldFiles) {
        // One query per file keeps the result in the order of `handheldFiles`.
        QSqlQuery q = execBound(connection.db(),
                                QStringLiteral("select 1 from tv_imports where ImportedBy = ? and "
                                               "HandheldFile = ?"),
                                {importer, file}, true);
        if (q.next())
            imported << file;
    }
    return imported;
}

} // namespace tv::store
