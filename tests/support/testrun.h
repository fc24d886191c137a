#pragma once

#include <QString>

class QProcess;

// What every test binary needs to run by itself as well as under CTest. Each
// test links it (tv_add_qtest does): before main it makes the test headless
// when no platform is chosen, as CTest does.

namespace tv::test
{

// The folder of the build's programs and plugin libraries:
// $TICKVALE_BIN_DIR under CTest; run alone, the test's own folder, which the
// build puts them in too.
QString binDir();

// A program or library of the build, by file name ("tickvale-cli").
QString builtFile(const QString& fileName);

// SIGKILL to a child that is still running; false when it has already ended.
// QProcess reports pid 0 once it has reaped the child, and kill(0, ...) would
// take down the whole process group, CTest included.
bool killIfRunning(QProcess& process);

} // namespace tv::test
