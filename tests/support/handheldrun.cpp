#include "handheldrun.h"

#include <QDebug>
#include <QProcess>

namespace tv::test
{

HandheldRun runHandheld(const QStringList& arguments)
{
    QProcess p;
    p.setProgram(qEnvironmentVariable("TICKVALE_BIN_DIR") + QStringLiteral("/tickvale-handheld"));
    p.setArguments(arguments);
    p.start();
    HandheldRun r;
    if (!p.waitForFinished(60000)) {
        qWarning() << "tickvale-handheld did not finish" << p.errorString();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace tv::test
