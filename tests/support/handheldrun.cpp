#include "tests/support/handheldrun.h"

#include <QDebug>
#include <QJsonDocument>
#include <QProcess>

namespace tv::test
{

HandheldRun runHandheld(const QStringList& arguments)
{
    QProcess p;
    p.setProgram(builtFile(QStringLiteral("tickvale-handheld")));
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

QJsonDocument handheldJson(const QString& command)
{
    const HandheldRun r = runHandheld({command, QStringLiteral("--json")});
    if (r.exitCode != 0)
        qFatal("tickvale-handheld %s: %s", qPrintable(command), qPrintable(r.err));
    return QJsonDocument::fromJson(r.out.toUtf8());
}

QJsonArray handheldRows(const QString& command)
{
    return handheldJson(command).array();
}

} // namespace tv::test
