#include "install/installpaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace tv::install
{
namespace
{

QDir programDir()
{
    if (QCoreApplication::instance())
        return QDir(QCoreApplication::applicationDirPath());
    // Before the application object is made (the command line first loads
    // the library that makes it): the program's file as the system names it.
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absoluteDir();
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

QString helpPath(const QString& relative)
{
    return dataPath(QStringLiteral("help/") + relative);
}

} // namespace tv::install
