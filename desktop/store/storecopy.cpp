#include "storecopy.h"

#include "connection.h"
#include "datafiles.h"
#include "dialect.h"
#include "schema.h"
#include "storeaddress.h"
#include "storeerror.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

namespace tv::store
{

QString copyLocation(const QString& given, bool create)
{
    if (isServerAddress(given)) {
        QString problem;
        if (!parseServerAddress(given, &problem))
            throw AddressError(
                QStringLiteral("The store address \"%1\" cannot be used: %2.").arg(given, problem));
        return given;
    }
    const QFileInfo info(given);
    if (!info.isDir()) {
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
    verifyFile(file, kDesktopStoreFile);
    return file;
}

qint64 copyStore(const QString& fromGiven, const QString& toGiven)
{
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
    const QStringList columns = QStringList{QStringLiteral("UniqueID")} + eventColumns();
    const QString list = columns.join(QStringLiteral(", "));
    // One read of the source and one transaction on the target: a copy cut
    // short (a failure, the program killed) leaves the target as it was.
    if (!in.transaction())
        throw StoreError(in.lastError().databaseText());
    if (!out.transaction()) {
        in.rollback();
        throw StoreError(out.lastError().databaseText());
    }
    qint64 copied = 0;
    try {
        QSqlQuery rows(in);
        rows.setForwardOnly(true);
        if (!rows.exec(QStringLiteral("select %1 from events order by UniqueID").arg(list)))
            throwQueryError(in, rows.lastError());
        QSqlQuery taken = execBound(out, QStringLiteral("select count(*) from events"), {});
        const bool targetEmpty = taken.next() && taken.value(0).toLongLong() == 0;
        taken.finish();
        QSqlQuery insert(out);
        if (!insert.prepare(QStringLiteral("insert into events (%1) values (%2)")
                                .arg(list, QStringList(int(columns.size()), QStringLiteral("?"))
                                               .join(QStringLiteral(", ")))))
            throwQueryError(out, insert.lastError());
        while (rows.next()) {
            for (int c = 0; c < columns.size(); ++c)
                insert.bindValue(c, rows.value(c));
            if (!insert.exec()) {
                if (!targetEmpty)
                    throw StoreError(
                        QStringLiteral("The target store already holds calls, and call %1 has "
                                       "a key taken there (%2). Nothing was copied.")
                            .arg(rows.value(0).toString(),
                                 insert.lastError().databaseText().trimmed()));
                throwQueryError(out, insert.lastError());
            }
            ++copied;
        }
        if (rows.lastError().isValid())
            throwQueryError(in, rows.lastError());
        rows.finish();
        // New calls on the target get keys after the copied ones.
        if (const QString sql = dialectFor(to).afterExplicitKeys(); !sql.isEmpty())
            execBound(out, sql, {}).finish();
        if (!out.commit())
            throwQueryError(out, out.lastError());
    } catch (...) {
        out.rollback();
        in.rollback();
        throw;
    }
    in.commit();
    return copied;
}

} // namespace tv::store
