#pragma once

#include "wallpaper/vorn_export.h"

#include <cstdint>

// The library's self-registration entry points, as hosts and installers look them up by name.
// Results are HRESULT-style codes: 0 success, 1 "no" (DllCanUnloadNow), negative failures.
//
// The component registry is a per-user INI file: $TICKVALE_COMPONENT_REGISTRY when set, else
// <generic config location>/Tickvale/components.ini. Each programmatic identifier is a
// section with the key "Library", the absolute path of the library that serves it.
extern "C" {

// Writes "Vorn_WallPaper.Vorn_TILO" and this library's path into the component registry.
VORN_EXPORT std::int32_t DllRegisterServer();

// Removes the identifier from the component registry.
VORN_EXPORT std::int32_t DllUnregisterServer();

// Hands out the class factory for classId "Vorn_WallPaper.Vorn_TILO" (or "Vorn_TILO").
// interfaceId may be null or "IClassFactory". *factory receives a QObject* owned by the
// library, whose invokable QObject* CreateInstance(QObject* parent) makes a new control.
VORN_EXPORT std::int32_t DllGetClassObject(const char* classId, const char* interfaceId,
                                           void** factory);

// 0 when no control made by this library is alive, else 1.
VORN_EXPORT std::int32_t DllCanUnloadNow();
}

namespace vorn
{
constexpr std::int32_t kOk = 0;
constexpr std::int32_t kFalse = 1;
constexpr std::int32_t kPointerError = std::int32_t(0x80004003);       // E_POINTER
constexpr std::int32_t kNoInterface = std::int32_t(0x80004002);        // E_NOINTERFACE
constexpr std::int32_t kClassNotAvailable = std::int32_t(0x80040111);  // CLASS_E_CLASSNOTAVAILABLE
constexpr std::int32_t kRegistrationFailed = std::int32_t(0x80040201); // SELFREG_E_CLASS
} // namespace vorn
