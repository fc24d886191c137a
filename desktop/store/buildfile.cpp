/*
 * Draws a random name beside the final path for the caller to build under and move itself; unless
 * setMoved() is called, destruction deletes whatever bears that name.
 */
#include "store/buildfile.h"

#include "store/storeerror.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tv::store
{

BuildFile::BuildFile(const QString& finalPath, const QString& suffix, Reserve reserve)
{
    if (reserve == Reserve::NameOnly) {
        m_path = QStringLiteral("%1.%2%3")
                     .arg(finalPath)
                     .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'))
                     .arg(suffix);
        return;
    }
    for (int attempt = 0; m_path.isEmpty(); ++attempt) {
        const QString candidate =
            QStringLiteral("%1.%2%3")
                .arg(finalPath)
                .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'))
                .arg(suffix);
        // O_EXCL makes the existence check and the creation one step, so two processes drawing the
        // same name cannot both get it.
        const int fd = ::open(QFile::encodeName(candidate).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            m_path = candidate;
        } else if (errno != EEXIST || attempt > 8) {
            // A taken name earns a new draw until attempt 9, the tenth; any other error ends it at
            // once.
            throw StoreError(QStringLiteral("Cannot create %1: %2")
                                 .arg(QDir::toNativeSeparators(finalPath),
                                      QString::fromLocal8Bit(std::strerror(errno))));
        }
    }
}

BuildFile::~BuildFile()
{
    // The journal bears the build name, so it goes even after a move.
    QFile::remove(m_path + QStringLiteral("-journal"));
    if (!m_moved)
        QFile::remove(m_path);
}

} // namespace tv::store
