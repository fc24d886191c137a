#pragma once

#include <QString>

namespace tv
{

// The per-user component registry: which library serves a programmatic identifier. An INI
// file with one section per identifier and its key "Library" (absolute path). It lives at
// $TICKVALE_COMPONENT_REGISTRY when set, else <generic config location>/Tickvale/components.ini.
// Self-registering libraries write it themselves (DllRegisterServer).
class ComponentRegistry
{
public:
    static QString defaultPath();

    explicit ComponentRegistry(QString path = defaultPath());

    QString path() const { return m_path; }
    // The library registered for progid, empty when there is none.
    QString libraryFor(const QString& progid) const;
    bool add(const QString& progid, const QString& libraryPath);
    bool remove(const QString& progid);

private:
    QString m_path;
};

// Loads a self-registering library and calls its DllRegisterServer / DllUnregisterServer,
// the way an installer registers a component. False with a reason on failure.
bool registerServer(const QString& libraryPath, QString* reason = nullptr);
bool unregisterServer(const QString& libraryPath, QString* reason = nullptr);

} // namespace tv
