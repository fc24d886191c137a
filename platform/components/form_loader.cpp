/*
 * Creates controls from libraries loaded at run time and moves their properties to and from a
 * property bag. Creation tries the registered library, then the fallback, and restores the
 * properties of the first control it gets. Factories and controls are reached by method name
 * through the meta-object system, so this code needs none of their headers. Each failed attempt
 * leaves a line of text, and these are joined into the caller's reason only when no library works.
 */
#include "components/form_loader.h"

#include "components/component_registry.h"
#include "install/installpaths.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <QMetaObject>
#include <QStringList>
#include <cstdint>

namespace tv
{

namespace
{

using GetClassObject = std::int32_t (*)(const char*, const char*, void**);

// Here reason must not be null, unlike in the public functions; createControl() passes a local
// string.
QObject* createFrom(const QString& libraryPath, const QString& progid, QObject* parent,
                    QString* reason)
{
    if (!QFileInfo::exists(libraryPath)) {
        *reason = QStringLiteral("%1 does not exist").arg(libraryPath);
        return nullptr;
    }
    // The local QLibrary does not unload on destruction, which the control relies on: its code
    // lives in that library.
    QLibrary library(libraryPath);
    if (!library.load()) {
        *reason = library.errorString();
        return nullptr;
    }
    const auto getClassObject =
        reinterpret_cast<GetClassObject>(library.resolve("DllGetClassObject"));
    if (!getClassObject) {
        *reason = QStringLiteral("%1 has no entry point DllGetClassObject").arg(libraryPath);
        return nullptr;
    }
    void* object = nullptr;
    const std::int32_t result =
        getClassObject(progid.toUtf8().constData(), "IClassFactory", &object);
    // A cast from void* adjusts nothing, so the library has to store a QObject pointer, not one to
    // another base of its factory.
    auto* factory = static_cast<QObject*>(object);
    // A result of 0 with no factory is a failure as well, reported with code 0x00000000.
    if (result != 0 || !factory) {
        *reason = QStringLiteral("%1 does not serve %2 (code 0x%3)")
                      .arg(libraryPath, progid)
                      .arg(quint32(result), 8, 16, QLatin1Char('0'));
        return nullptr;
    }
    QObject* control = nullptr;
    // The direct call fills control before returning. It fails if the factory has no invokable
    // method of this name and signature.
    if (!QMetaObject::invokeMethod(factory, "CreateInstance", Qt::DirectConnection,
                                   Q_RETURN_ARG(QObject*, control), Q_ARG(QObject*, parent)) ||
        !control) {
        *reason = QStringLiteral("%1 could not create %2").arg(libraryPath, progid);
        return nullptr;
    }
    return control;
}

// Null and empty differ: an empty bag still goes to ReadProperties, and only a null one leads to
// InitProperties.
void restoreProperties(QObject* control, const PropertyBag* saved)
{
    // A control without these lifecycle members simply keeps what it has.
    if (saved)
        QMetaObject::invokeMethod(control, "ReadProperties", Qt::DirectConnection,
                                  Q_ARG(QVariantMap, saved->values()));
    else
        QMetaObject::invokeMethod(control, "InitProperties", Qt::DirectConnection);
}

} // namespace

QString besideProgram(const QString& fileName)
{
    return tv::install::privateLibrary(fileName);
}

QObject* createControl(const QString& progid, const QString& fallbackLibrary, QObject* parent,
                       const PropertyBag* saved, QString* reason)
{
    QStringList candidates;
    const QString registered = ComponentRegistry().libraryFor(progid);
    if (!registered.isEmpty())
        candidates << registered;
    // A fallback equal to the registered path is not tried a second time.
    if (!fallbackLibrary.isEmpty() && fallbackLibrary != registered)
        candidates << fallbackLibrary;

    QStringList failures;
    // Comes first in the reason, as in "cannot create A.B: A.B is not registered; /x/lib.so does
    // not exist".
    if (registered.isEmpty())
        failures << QStringLiteral("%1 is not registered").arg(progid);
    for (const QString& library : candidates) {
        QString why;
        if (QObject* control = createFrom(library, progid, parent, &why)) {
            restoreProperties(control, saved);
            return control;
        }
        failures << why;
    }
    if (reason)
        *reason =
            QStringLiteral("cannot create %1: %2").arg(progid, failures.join(QStringLiteral("; ")));
    return nullptr;
}

bool saveControlProperties(QObject* control, PropertyBag* bag, QString* reason)
{
    QVariantMap values;
    // The bag is assigned only after the call succeeds, so on failure it keeps its earlier
    // contents.
    if (!control || !bag ||
        !QMetaObject::invokeMethod(control, "WriteProperties", Qt::DirectConnection,
                                   Q_RETURN_ARG(QVariantMap, values))) {
        if (reason)
            *reason = QStringLiteral("the control cannot save its properties");
        return false;
    }
    *bag = PropertyBag(values);
    return true;
}

} // namespace tv
