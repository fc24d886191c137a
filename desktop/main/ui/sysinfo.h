#pragma once

#include "registry/registry.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace tv::ui
{

// Reads a string value of the registry stand-in. False, with the text
// emptied, when the key or the value cannot be read (a value needs to fit in
// 1024 bytes). A value ending in NUL is taken without it; a value of another
// type than a string leaves the text as it was.
bool GetKeyValue(registry::Root root, const QString& keyName, const QString& subKeyRef,
                 QString& keyVal);

// Starts the system-information tool: the one the registry names, else the
// first desktop tool found on the PATH. When none starts, says "System
// Information Is Unavailable At This Time".
void StartSysInfo();

// Desktop tools tried when the registry names none, in order.
struct SysInfoTool {
    QString program;
    QStringList arguments;
};
const QList<SysInfoTool>& desktopSysInfoTools();

// Starts a program without waiting for it. Replaceable so tests see what is
// started; an empty function restores the real one.
using ProgramStarter = std::function<bool(const QString& program, const QStringList& arguments)>;
void setProgramStarter(ProgramStarter starter);

} // namespace tv::ui
