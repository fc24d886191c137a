/*
 * Settles which file on disk a data file's path stands for, and puts new ones in place. The three
 * functions share no state and can be called separately. Looking up a spelling falls back to the
 * path it was given, while the other two report trouble by throwing StoreError.
 */
#include "store/datafiles.h"

#include "store/storeerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tv::store
{

QString existingSpelling(const QString& path)
{
    const QFileInfo info(path);
    // A dangling link or a pipe counts as present: it must not be shadowed
    // by a new file of another spelling.
    if (info.exists() || info.isSymLink())
        return path;
    const QDir folder = info.dir();
    // System lets pipes, devices and dangling links into the list. Sorting by name makes the
    // choice repeatable when several entries differ only in case.
    const QStringList entries = folder.entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries)
        if (entry.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return folder.filePath(entry);
    return path;
}

void requireRegularFile(const QString& path)
{
    const QFileInfo info(path);
    // Both tests follow links, so a dangling link counts as missing here and passes.
    if (!info.exists() || info.isFile())
        return;
    const QString kind = info.isDir() ? QStringLiteral("a folder")
                                      : QStringLiteral("not a regular file (a pipe or a device)");
    throw StoreError(QStringLiteral("\"%1\" is %2, so Tickvale cannot use it.  Move it out of the "
                                    "way so that Tickvale finds or creates a real file there.")
                         .arg(QDir::toNativeSeparators(path), kind));
}

bool moveInUnlessPresent(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0)
        return true;
    // Saved at once, since later calls may overwrite errno.
    int error = errno;
    if (error == EINVAL || error == ENOSYS || error == EOPNOTSUPP) {
        // File systems without the flag: a hard link fails as well when the
        // name is taken.
        if (::link(source.constData(), target.constData()) == 0) {
            ::unlink(source.constData());
            return true;
        }
        // The link's own error replaces the first one, so a taken name reads as EEXIST below on
        // either route.
        error = errno;
    }
    if (error == EEXIST)
        return false;
    throw StoreError(
        QStringLiteral("Cannot create %1: %2")
            .arg(QDir::toNativeSeparators(to), QString::fromLocal8Bit(std::strerror(error))));
}

} // namespace tv::store
