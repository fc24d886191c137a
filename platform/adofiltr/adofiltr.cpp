/*
 * Exposes the two conversions as C functions: each checks its pointers, decodes the narrow
 * strings, turns the overwrite flag into a bool and adds the device root before calling the
 * conversion code, whose result code it returns unchanged.
 */
#include "adofiltr/adofiltr.h"

#include "adofiltr/conversion.h"
#include "rapi/devicepath.h"

#include <QString>

namespace
{

QString narrow(const char* text)
{
    return QString::fromLocal8Bit(text);
}

} // namespace

extern "C" {

std::int32_t DESKTOPTODEVICE(const char* desktopFile, const char* tableList, std::int32_t sync,
                             std::int32_t overwrite, const char* deviceFile)
{
    Q_UNUSED(sync);
    // Only null is refused here. An empty table list also ends in kInvalidArgument further on, but
    // an empty file name with a valid list in kNotReachable.
    if (!desktopFile || !tableList || !deviceFile)
        return tv::adofiltr::kInvalidArgument;
    return tv::adofiltr::desktopToDevice(narrow(desktopFile), narrow(tableList), overwrite != 0,
                                         narrow(deviceFile), tv::rapi::deviceRoot());
}

std::int32_t DEVICETODESKTOP(const char* desktopFile, const char* tableList, std::int32_t sync,
                             std::int32_t overwrite, const char* deviceFile)
{
    Q_UNUSED(sync);
    if (!desktopFile || !tableList || !deviceFile)
        return tv::adofiltr::kInvalidArgument;
    return tv::adofiltr::deviceToDesktop(narrow(desktopFile), narrow(tableList), overwrite != 0,
                                         narrow(deviceFile), tv::rapi::deviceRoot());
}

} // extern "C"
