#include "tests/support/testrun.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <csignal>
#include <ctime>

namespace tv::test
{

QString binDir()
{
    const QString fromEnv = qEnvironmentVariable("TICKVALE_BIN_DIR");
    return fromEnv.isEmpty() ? QCoreApplication::applicationDirPath() : fromEnv;
}

QString builtFile(const QString& fileName)
{
    return QDir(binDir()).filePath(fileName);
}

bool killIfRunning(QProcess& process)
{
    // Until QProcess reaps it, an ended child is a zombie whose pid is still
    // its own, so nothing else can be hit between the check and the kill.
    const qint64 pid = process.processId();
    if (process.state() != QProcess::Running || pid <= 0)
        return false;
    return ::kill(pid_t(pid), SIGKILL) == 0;
}

} // namespace tv::test

namespace
{

// A test never needs the person's display: run alone from a terminal (or
// over ssh, without one) it draws offscreen as under CTest. A platform
// chosen in the environment is kept.
void headlessUnlessChosen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    // The locale and time zone CTest gives, also to a test run alone on a
    // machine in another locale: a test that needs one sets it itself.
    qputenv("LANG", QByteArrayLiteral("C.UTF-8"));
    qputenv("LC_ALL", QByteArrayLiteral("C.UTF-8"));
    qputenv("TZ", QByteArrayLiteral("UTC"));
    tzset();
}

} // namespace

Q_CONSTRUCTOR_FUNCTION(headlessUnlessChosen)
