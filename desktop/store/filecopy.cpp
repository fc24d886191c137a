#include "store/filecopy.h"

#include "store/connection.h"
#include "store/storeerror.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tv::store
{

namespace
{

QString sqliteMessage(sqlite3* db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

QString systemMessage(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Whether the open file is still the one the name leads to.
bool isNamed(int fd, const QByteArray& path)
{
    struct stat open = {};
    struct stat named = {};
    return ::fstat(fd, &open) == 0 && ::stat(path.constData(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

// A descriptor closed with its scope.
class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

// Readies the new, empty copy file: takes the lock that tells a later purge
// it is still being written, and gives it the store's permissions before
// anything is written to it. A copy is only as private as its store: a store
// of 0600 must not leave a readable copy.
QString prepareCopyFile(int fd, const QByteArray& partial, const struct stat& store)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return systemMessage(errno);
    // A purge that found the file in the moment before the lock may have
    // taken it for an abandoned one and removed it.
    if (!isNamed(fd, partial))
        return QStringLiteral("the copy was removed while it was being made");
    struct stat made = {};
    if (::fstat(fd, &made) != 0)
        return systemMessage(errno);
    mode_t granted = store.st_mode & 07777;
    // The group's permissions are for the store's group; a copy that cannot
    // carry that group does not get them.
    if (made.st_gid != store.st_gid && ::fchown(fd, uid_t(-1), store.st_gid) != 0)
        granted &= ~mode_t(S_IRWXG);
    if (::fchmod(fd, granted) != 0)
        return systemMessage(errno);
    return {};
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
    const char* storeName = sqlite3_db_filename(source, "main");
    struct stat store = {};
    if (!storeName || !*storeName || ::stat(storeName, &store) != 0)
        throw StoreError(QStringLiteral("the store file cannot be read: %1")
                             .arg(systemMessage(storeName && *storeName ? errno : ENOENT)));
    const QString partialName = target + QStringLiteral(".part");
    const QByteArray partial = QFile::encodeName(partialName);
    // Made only by this copy, and private to its owner until it has the
    // store's permissions.
    const int fd = ::open(partial.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    QString error = fd < 0 ? systemMessage(errno) : QString();
    const Descriptor file(fd);
    if (error.isEmpty())
        error = prepareCopyFile(fd, partial, store);
    if (error.isEmpty()) {
        sqlite3* dest = nullptr;
        int rc = sqlite3_open_v2(partial.constData(), &dest, SQLITE_OPEN_READWRITE, nullptr);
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
    }
    if (error.isEmpty() && ::fsync(fd) != 0)
        error = QStringLiteral("the copy could not be written to disk");
    // Only a finished copy carries the target's name.
    if (error.isEmpty() && !QFile::rename(partialName, target))
        error = QStringLiteral("the copy could not be named %1").arg(QFileInfo(target).fileName());
    if (error.isEmpty())
        syncToDisk(QFileInfo(target).path());
    if (!error.isEmpty()) {
        // Only the file this copy made: one of that name made by another
        // purge is not touched.
        if (fd >= 0 && isNamed(fd, partial))
            ::unlink(partial.constData());
        throw StoreError(error);
    }
}

bool removeAbandonedCopy(const QString& partPath)
{
    const QByteArray path = QFile::encodeName(partPath);
    const Descriptor file(::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (file.fd() < 0)
        return false;
    struct stat st = {};
    if (::fstat(file.fd(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // A copy being written holds this lock until it is named or removed.
    if (::flock(file.fd(), LOCK_EX | LOCK_NB) != 0)
        return false;
    return isNamed(file.fd(), path) && ::unlink(path.constData()) == 0;
}

} // namespace tv::store
