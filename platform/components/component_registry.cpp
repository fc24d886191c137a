/*
 * Looks up and edits the library recorded for each identifier in an INI file, and separately runs
 * the registration entry points of a library. Apart from the path nothing is held between calls:
 * each one opens the settings anew. The two server functions do not touch the registry class; they
 * only load the library and call into it.
 */
#include "components/component_registry.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QSettings>
#include <QStandardPaths>
#include <cstdint>

namespace tv
{

namespace
{

const QString kLibraryKey = QStringLiteral("Library");

// Only a result of 0 is success. A failing code is shown as unsigned hex, so -2147467259 reads
// 0x80004005. The library stays loaded afterwards, since destroying a QLibrary does not unload it.
bool callEntryPoint(const QString& libraryPath, const char* entry, QString* reason)
{
    QLibrary library(libraryPath);
    if (!library.load()) {
        if (reason)
            *reason = library.errorString();
        return false;
    }
    using Entry = std::int32_t (*)();
    const auto function = reinterpret_cast<Entry>(library.resolve(entry));
    if (!function) {
        if (reason)
            *reason = QStringLiteral("%1 has no entry point %2")
                          .arg(libraryPath, QString::fromLatin1(entry));
        return false;
    }
    const std::int32_t result = function();
    if (result != 0) {
        if (reason)
            *reason = QStringLiteral("%1 in %2 failed with code 0x%3")
                          .arg(QString::fromLatin1(entry), libraryPath)
                          .arg(quint32(result), 8, 16, QLatin1Char('0'));
        return false;
    }
    return true;
}

} // namespace

QString ComponentRegistry::defaultPath()
{
    const QString overridden = qEnvironmentVariable("TICKVALE_COMPONENT_REGISTRY");
    if (!overridden.isEmpty())
        return overridden;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Tickvale/components.ini");
}

ComponentRegistry::ComponentRegistry(QString path) : m_path(std::move(path)) {}

QString ComponentRegistry::libraryFor(const QString& progid) const
{
    if (progid.isEmpty() || !QFileInfo::exists(m_path))
        return {};
    const QSettings registry(m_path, QSettings::IniFormat);
    return registry.value(progid + QLatin1Char('/') + kLibraryKey).toString();
}

bool ComponentRegistry::add(const QString& progid, const QString& libraryPath)
{
    if (progid.isEmpty() || !QDir().mkpath(QFileInfo(m_path).absolutePath()))
        return false;
    QSettings registry(m_path, QSettings::IniFormat);
    registry.setValue(progid + QLatin1Char('/') + kLibraryKey, libraryPath);
    // Writes now, so that status() can report a failed write to the caller.
    registry.sync();
    return registry.status() == QSettings::NoError;
}

bool ComponentRegistry::remove(const QString& progid)
{
    // This guard matters: QSettings::remove() with an empty key would delete every entry.
    if (progid.isEmpty())
        return false;
    QSettings registry(m_path, QSettings::IniFormat);
    // Drops the identifier's whole section, not just its library key; removing one that is absent
    // is no error.
    registry.remove(progid);
    registry.sync();
    return registry.status() == QSettings::NoError;
}

bool registerServer(const QString& libraryPath, QString* reason)
{
    return callEntryPoint(libraryPath, "DllRegisterServer", reason);
}

bool unregisterServer(const QString& libraryPath, QString* reason)
{
    return callEntryPoint(libraryPath, "DllUnregisterServer", reason);
}

} // namespace tv
