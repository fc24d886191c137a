/*
 * Carries a conversion from Qt strings to a C function in a library loaded at run time.
 * desktopToDevice and deviceToDesktop go through convert to whatever conversionLibrary returns:
 * the replacement that was set, or else the real AdofiltrLibrary. The real one loads the library
 * and looks up a function when it is first needed, then reuses both. Failures to load or bind
 * become ExchangeError, while the library's own result code is passed back unchanged.
 */
#include "exchange/conversionlibrary.h"

#include "adofiltr/adofiltr.h"
#include "install/installpaths.h"

#include <QCoreApplication>
#include <QLibrary>

namespace tv::exchange
{

namespace
{

// Not owned: an object set here must outlive its use or be taken out again with a null pointer.
ConversionLibrary* g_library = nullptr;

constexpr std::int32_t kSyncOff = 0;
constexpr std::int32_t kOverwriteOn = -1;

// Loaded once and never unloaded: the functions stay bound for the run.
QLibrary& adofiltr()
{
    static QLibrary library;
    return library;
}

// Does nothing once the library is loaded; after a failure the next call goes through the
// candidates again.
void load(QLibrary& library)
{
    if (library.isLoaded())
        return;
    QStringList candidates;
    if (QCoreApplication::instance()) {
        for (const QString& dir : tv::install::privateLibraryDirs())
            candidates << dir + QLatin1Char('/') + QLatin1String(adofiltr::kLibraryName);
    }
    // The bare name comes last, so a copy in a private directory wins over one on the system's
    // search path.
    candidates << QLatin1String(adofiltr::kLibraryName);
    QString firstError;
    for (const QString& name : candidates) {
        library.setFileName(name);
        if (library.load())
            return;
        // Keeps the error of the first candidate, which is the one in the first private directory
        // when there is one.
        if (firstError.isEmpty())
            firstError = library.errorString();
    }
    throw ExchangeError(
        QStringLiteral("The conversion library %1 could not be loaded, so nothing was "
                       "transferred.  Please reinstall Tickvale.  (%2)")
            .arg(QLatin1String(adofiltr::kLibraryName), firstError));
}

// The cast checks nothing: the exported function must really have the signature of
// TvConversionFunction.
TvConversionFunction resolve(QLibrary& library, const char* name)
{
    auto function = reinterpret_cast<TvConversionFunction>(library.resolve(name));
    if (!function)
        throw ExchangeError(QStringLiteral("The conversion library %1 has no function %2, so "
                                           "nothing was transferred.  Please reinstall Tickvale.")
                                .arg(QLatin1String(adofiltr::kLibraryName), QLatin1String(name)));
    return function;
}

std::int32_t convert(ConversionLibrary::Function function, const QString& desktopFile,
                     const QString& tableList, const QString& deviceFile)
{
    // The converted strings are temporaries that live until the call returns, so the pointers are
    // good only during the call.
    return conversionLibrary().call(function, desktopFile.toLocal8Bit().constData(),
                                    tableList.toLocal8Bit().constData(), kSyncOff, kOverwriteOn,
                                    deviceFile.toLocal8Bit().constData());
}

} // namespace

std::int32_t AdofiltrLibrary::call(Function function, const char* desktopFile,
                                   const char* tableList, std::int32_t sync, std::int32_t overwrite,
                                   const char* deviceFile)
{
    static TvConversionFunction toDevice = nullptr;
    static TvConversionFunction toDesktop = nullptr;
    QLibrary& library = adofiltr();
    load(library);
    // A reference to the static, so the address resolved below is kept for later calls; if resolve
    // throws, it stays null and the next call tries again.
    TvConversionFunction& bound = function == Function::DesktopToDevice ? toDevice : toDesktop;
    if (!bound)
        bound = resolve(library, function == Function::DesktopToDevice
                                     ? adofiltr::kDesktopToDeviceName
                                     : adofiltr::kDeviceToDesktopName);
    return bound(desktopFile, tableList, sync, overwrite, deviceFile);
}

ConversionLibrary& conversionLibrary()
{
    static AdofiltrLibrary real;
    // Chosen anew at each call, so a replacement takes effect from the next conversion on.
    return g_library ? *g_library : real;
}

void setConversionLibrary(ConversionLibrary* library)
{
    g_library = library;
}

std::int32_t desktopToDevice(const QString& desktopFile, const QString& tableList,
                             const QString& deviceFile)
{
    return convert(ConversionLibrary::Function::DesktopToDevice, desktopFile, tableList,
                   deviceFile);
}

// The desktop file stays the first argument in this direction too; only the Function value says
// which way the data goes.
std::int32_t deviceToDesktop(const QString& desktopFile, const QString& tableList,
                             const QString& deviceFile)
{
    return convert(ConversionLibrary::Function::DeviceToDesktop, desktopFile, tableList,
                   deviceFile);
}

} // namespace tv::exchange
