/*
 * Registers the library in the component INI file and gives hosts a factory for controls. Both
 * registration calls go through writeRegistry, which adds or removes the control's section.
 * DllGetClassObject checks the names asked for before it hands out the factory, and
 * DllCanUnloadNow answers from the count of live controls.
 */
#include "wallpaper/selfreg.h"

#include "wallpaper/vorn_tilo.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <dlfcn.h>

namespace
{

// Makes controls for hosts that got it from DllGetClassObject.
class Vorn_TILOFactory : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE QObject* CreateInstance(QObject* parent) { return new Vorn_TILO(parent); }
};

// One factory is built on first use and shared by all callers, so a host must not delete it.
Vorn_TILOFactory& factory()
{
    static Vorn_TILOFactory instance;
    return instance;
}

QString registryPath()
{
    const QString overridden = qEnvironmentVariable("TICKVALE_COMPONENT_REGISTRY");
    if (!overridden.isEmpty())
        return overridden;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Tickvale/components.ini");
}

// Asks the dynamic loader which file contains DllRegisterServer. Links are resolved where
// possible, else the absolute path is used; an empty result makes registration fail.
QString ownLibraryPath()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&DllRegisterServer), &info) == 0 || !info.dli_fname)
        return {};
    const QFileInfo file(QString::fromLocal8Bit(info.dli_fname));
    const QString canonical = file.canonicalFilePath();
    return canonical.isEmpty() ? file.absoluteFilePath() : canonical;
}

std::int32_t writeRegistry(bool add)
{
    const QString path = registryPath();
    if (add && !QDir().mkpath(QFileInfo(path).absolutePath()))
        return vorn::kRegistrationFailed;
    QSettings registry(path, QSettings::IniFormat);
    registry.beginGroup(QString::fromLatin1(Vorn_TILO::kProgId));
    if (add) {
        const QString library = ownLibraryPath();
        if (library.isEmpty())
            return vorn::kRegistrationFailed;
        registry.setValue(QStringLiteral("Library"), library);
    } else {
        // In QSettings an empty key stands for the whole open group, so the entire section goes.
        registry.remove(QString());
    }
    registry.endGroup();
    // Writes the file now, so that the status read next includes a failed write.
    registry.sync();
    return registry.status() == QSettings::NoError ? vorn::kOk : vorn::kRegistrationFailed;
}

} // namespace

extern "C" {

std::int32_t DllRegisterServer()
{
    return writeRegistry(true);
}

std::int32_t DllUnregisterServer()
{
    return writeRegistry(false);
}

std::int32_t DllGetClassObject(const char* classId, const char* interfaceId, void** object)
{
    if (!object)
        return vorn::kPointerError;
    *object = nullptr;
    const QByteArray wanted(classId ? classId : "");
    if (wanted != Vorn_TILO::kProgId && wanted != "Vorn_TILO")
        return vorn::kClassNotAvailable;
    if (interfaceId && QByteArray(interfaceId) != "IClassFactory")
        return vorn::kNoInterface;
    *object = static_cast<QObject*>(&factory());
    return vorn::kOk;
}

std::int32_t DllCanUnloadNow()
{
    return Vorn_TILO::liveInstances() == 0 ? vorn::kOk : vorn::kFalse;
}
}

#include "selfreg.moc"
