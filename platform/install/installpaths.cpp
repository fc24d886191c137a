#include "installpaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace tv::install
{
namespace
{

QDir programDir()
{
    return QDir(QCoreApplication::applicationDirPath());
}

QString underProgram(const char* relativeDir, const QString& relative)
{
    return QDir::cleanPath(programDir().absoluteFilePath(QLatin1String(relativeDir)) +
                           QLatin1Char('/') + relative);
}

} // namespace

QStringList privateLibraryDirs()
{
    return {programDir().absolutePath(),
            QDir::cleanPath(programDir().absoluteFilePath(QLatin1String(TICKVALE_REL_LIBDIR)))};
}

QString privateLibrary(const QString& fileName)
{
    const QStringList dirs = privateLibraryDirs();
    for (const QString& dir : dirs) {
        const QString path = dir + QLatin1Char('/') + fileName;
        if (QFileInfo::exists(path))
            return path;
    }
    return dirs.first() + QLatin1Char('/') + fileName;
}

QString dataPath(const QString& relative)
{
    return underProgram(TICKVALE_REL_DATADIR, relative);
}

QString docPath(const QString& relative)
{
    return underProgram(TICKVALE_REL_DOCDIR, relative);
}

} // namespace tv::install
