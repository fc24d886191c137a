/*
 * Starts a system-information program, looking in two registry places and then among the desktop's
 * own tools. The source is settled by what can be found, not by what starts: after a failed start
 * no later source is tried and the user gets the message. Every launch goes through start(), where
 * a replaceable starter can stand in for QProcess.
 */
#include "main/ui/sysinfo.h"

#include "dialogs/dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace tv::ui
{

namespace
{

constexpr int kValueBuffer = 1024;
const QString kUnavailable = QStringLiteral("System Information Is Unavailable At This Time");
const QString kProgramTitle = QStringLiteral("Tickvale");

ProgramStarter g_starter;

bool start(const QString& program, const QStringList& arguments = {})
{
    // An empty program counts as a failed start, even with a replacement starter set.
    if (program.isEmpty())
        return false;
    if (g_starter)
        return g_starter(program, arguments);
    return QProcess::startDetached(program, arguments);
}

} // namespace

bool GetKeyValue(registry::Root root, const QString& keyName, const QString& subKeyRef,
                 QString& keyVal)
{
    const auto key = registry::Key::open(root, keyName);
    const auto value = key ? key->query(subKeyRef, kValueBuffer) : std::nullopt;
    if (!value) {
        keyVal.clear();
        return false;
    }
    QByteArray data = value->data;
    if (!data.isEmpty() && data.endsWith('\0'))
        data.chop(1);
    if (value->type == registry::TypeString)
        keyVal = QString::fromUtf8(data);
    return true;
}

const QList<SysInfoTool>& desktopSysInfoTools()
{
    static const QList<SysInfoTool> tools{
        {QStringLiteral("hardinfo2"), {}},
        {QStringLiteral("hardinfo"), {}},
        {QStringLiteral("kinfocenter"), {}},
        {QStringLiteral("gnome-control-center"), {QStringLiteral("info-overview")}},
    };
    return tools;
}

void setProgramStarter(ProgramStarter starter)
{
    g_starter = std::move(starter);
}

void StartSysInfo()
{
    using registry::Root;
    // Has to begin empty: a value that is not a string leaves it untouched while GetKeyValue still
    // returns true, and start() then refuses the empty path.
    QString sysInfoPath;
    // The first value is used as the program itself, the second only as the folder holding
    // MSINFO32.EXE, so that file has to exist before the second branch is taken.
    if (GetKeyValue(Root::LocalMachine, QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"),
                    QStringLiteral("PATH"), sysInfoPath)) {
        if (start(sysInfoPath))
            return;
    } else if (GetKeyValue(Root::LocalMachine,
                           QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location"),
                           QStringLiteral("MSINFO"), sysInfoPath) &&
               QFileInfo::exists(QDir(sysInfoPath).filePath(QStringLiteral("MSINFO32.EXE")))) {
        if (start(QDir(sysInfoPath).filePath(QStringLiteral("MSINFO32.EXE"))))
            return;
    } else {
        // No tool in the registry: the desktop's own, found on the PATH.
        for (const SysInfoTool& tool : desktopSysInfoTools()) {
            const QString found = QStandardPaths::findExecutable(tool.program);
            if (!found.isEmpty()) {
                if (start(found, tool.arguments))
                    return;
                // Only the first tool found is tried: if hardinfo2 is on the PATH but does not
                // start, hardinfo is not looked for.
                break;
            }
        }
    }
    dialogs().inform(kUnavailable, kProgramTitle);
}

} // namespace tv::ui
