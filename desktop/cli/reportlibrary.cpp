/*
 * Loads the report library on the first request and hands out its two entry functions as typed
 * pointers, both looked up by name in one shared library object, with a failure to load or to find
 * a name thrown as FileError.
 */
#include "cli/reportlibrary.h"

#include "cli/clicommands.h"
#include "install/installpaths.h"

#include <QLibrary>

namespace tv::cli
{

namespace
{

QLibrary& loadedLibrary()
{
    static QLibrary library;
    if (library.isLoaded())
        return library;
    // Keeps the reason given for the first folder that failed, since the next failed load replaces
    // errorString().
    QString firstError;
    for (const QString& dir : tv::install::privateLibraryDirs()) {
        library.setFileName(dir + QLatin1Char('/') + QLatin1String(kReportLibraryName));
        if (library.load())
            return library;
        if (firstError.isEmpty())
            firstError = library.errorString();
    }
    throw FileError(QStringLiteral("The report library %1 could not be loaded, so no report was "
                                   "written.  Please reinstall Tickvale.  (%2)")
                        .arg(QLatin1String(kReportLibraryName), firstError));
}

QFunctionPointer resolved(const char* name)
{
    QFunctionPointer function = loadedLibrary().resolve(name);
    if (!function)
        throw FileError(QStringLiteral("The report library %1 has no function %2, so no report "
                                       "was written.  Please reinstall Tickvale.")
                            .arg(QLatin1String(kReportLibraryName), QLatin1String(name)));
    return function;
}

} // namespace

MakeReportApplication reportApplicationMaker()
{
    // The cast is unchecked: the library has to export this name with exactly the signature
    // declared in reportjob.h.
    return reinterpret_cast<MakeReportApplication>(resolved(kMakeReportApplicationName));
}

WriteReport reportWriter()
{
    return reinterpret_cast<WriteReport>(resolved(kWriteReportName));
}

} // namespace tv::cli
