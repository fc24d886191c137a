/*
 * Replaces a file by way of a sibling: makeSibling copies the old contents to a temporary file in
 * the same folder, the caller's `build` changes that copy, and commitSibling renames it over the
 * original. Sharing a folder keeps both names on one file system, which rename() needs.
 */
#include "adofiltr/adofiltr.h"
#include "adofiltr/conversion.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cstdio>

namespace tv::adofiltr
{

namespace
{

// A new, uniquely named file beside `path`, holding a copy of it when it exists.
QString makeSibling(const QString& path)
{
    const QFileInfo info(path);
    QTemporaryFile sibling(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                           QStringLiteral(".XXXXXX"));
    // The file has to outlive this object, so from here on a failure must delete it explicitly.
    sibling.setAutoRemove(false);
    if (!sibling.open())
        return {};
    const QString name = sibling.fileName();
    if (info.exists()) {
        QFile old(path);
        bool ok = old.open(QIODevice::ReadOnly);
        while (ok && !old.atEnd()) {
            const QByteArray chunk = old.read(1 << 20);
            // An empty chunk before the end means a read error; without this check the loop could
            // run on without end.
            ok = !chunk.isEmpty() && sibling.write(chunk) == chunk.size();
        }
        ok = ok && sibling.flush();
        if (!ok) {
            sibling.close();
            QFile::remove(name);
            return {};
        }
    }
    sibling.close();
    return name;
}

void discardSibling(const QString& sibling)
{
    QFile::remove(sibling);
    // SQLite names its rollback journal after the database file, and an interrupted build can
    // leave one.
    QFile::remove(sibling + QStringLiteral("-journal"));
}

bool commitSibling(const QString& sibling, const QString& path)
{
    const QFileInfo old(path);
    // QTemporaryFile creates files for the owner alone, so the old file's permissions are carried
    // over; a first file gets 0644.
    const QFileDevice::Permissions permissions =
        old.exists() ? old.permissions()
                     : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                           QFileDevice::ReadOther;
    QFile::setPermissions(sibling, permissions);
    // rename() replaces the old file in one step: a reader sees the old file
    // or the new one, never a half-written file.
    if (std::rename(QFile::encodeName(sibling).constData(), QFile::encodeName(path).constData()) !=
        0) {
        discardSibling(sibling);
        return false;
    }
    return true;
}

} // namespace

std::int32_t replaceFile(const QString& path,
                         const std::function<std::int32_t(const QString& newFile)>& build)
{
    const QString sibling = makeSibling(path);
    if (sibling.isEmpty())
        return kFailed;
    // `build` must have closed the file when it returns, because the rename follows at once.
    const std::int32_t result = build(sibling);
    if (result != kTransferComplete) {
        discardSibling(sibling);
        return result;
    }
    return commitSibling(sibling, path) ? kTransferComplete : kFailed;
}

} // namespace tv::adofiltr
