#include "filecopy.h"

#include "connection.h"
#include "storeerror.h"

#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace tv::store
{

namespace
{

QString sqliteMessage(sqlite3* db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

} // namespace

bool syncToDisk(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

void copyStoreFile(const QSqlDatabase& db, const QString& target)
{
    sqlite3* source = sqliteHandle(db);
    if (!source)
        throw StoreError(QStringLiteral("the store is not a file and cannot be copied"));
    const QString partial = target + QStringLiteral(".part");
    QFile::remove(partial);
    sqlite3* dest = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(partial).constData(), &dest,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    QString error;
    if (rc == SQLITE_OK) {
        // A new file needs no journal; it is synced once, whole, below.
        sqlite3_exec(dest, "pragma journal_mode=off; pragma synchronous=off", nullptr, nullptr,
                     nullptr);
        if (sqlite3_backup* b = sqlite3_backup_init(dest, "main", source, "main")) {
            rc = sqlite3_backup_step(b, -1);
            sqlite3_backup_finish(b);
            if (rc != SQLITE_DONE)
                error = QString::fromUtf8(sqlite3_errstr(rc));
        } else {
            error = sqliteMessage(dest);
        }
    } else {
        error = dest ? sqliteMessage(dest) : QString::fromUtf8(sqlite3_errstr(rc));
    }
    if (sqlite3_close(dest) != SQLITE_OK && error.isEmpty())
        error = QStringLiteral("the copy could not be closed");
    if (error.isEmpty() && !syncToDisk(partial))
        error = QStringLiteral("the copy could not be written to disk");
    // Only a finished copy carries the target's name.
    if (error.isEmpty() && !QFile::rename(partial, target))
        error = QStringLiteral("the copy could not be named %1").arg(QFileInfo(target).fileName());
    if (error.isEmpty())
        syncToDisk(QFileInfo(target).path());
    if (!error.isEmpty()) {
        QFile::remove(partial);
        QFile::remove(partial + QStringLiteral("-journal"));
        throw StoreError(error);
    }
}

} // namespace tv::store
