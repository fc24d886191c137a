#pragma once

#include "tests/support/testrun.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QString>
#include <QStringList>

namespace tv::test
{

// What a run of the handheld emulator left: its exit code (-1 when it crashed
// or did not finish) and what it printed.
struct HandheldRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs tickvale-handheld from the build's program folder with the arguments,
// on the device root the environment names, and waits for it to end.
HandheldRun runHandheld(const QStringList& arguments);

// What the emulator prints for a command ("events", "tasks", "defaults") as
// JSON; a failed run ends the test program.
QJsonDocument handheldJson(const QString& command);
// The rows it lists for "events" or "tasks", one object a row.
QJsonArray handheldRows(const QString& command);

} // namespace tv::test
