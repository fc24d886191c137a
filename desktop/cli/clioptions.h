#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace tv::cli
{

// Exit codes: success, a store failure, bad input (usage or a value that
// does not read as its kind).
enum ExitCode { ExitOk = 0, ExitStoreFailure = 1, ExitBadInput = 2 };

// The longest any command waits on the store: connecting to a shared store,
// another program's lock, one statement. Longer than the window's few
// seconds, for scripts that run while a team works; stated in the help.
constexpr int kStoreWaitSeconds = 60;

// The command line, parsed: one command and its options by long name.
struct Invocation {
    // a command of the command table (clioptiontable.h); with --help the command whose
    // options are asked for, or empty
    QString command;
    bool help = false;
    bool version = false;
    std::optional<QByteArray> dataDir; // --data-dir as the bytes given
    QMap<QString, QString> values;     // options with a value, by long name
    QMap<QString, QStringList> lists;  // options given more than once, by long name
    QString argument;                  // the argument after the command, when it takes one
    bool dryRun = false;               // import-calls: store nothing
    bool allDates = false;
    bool yes = false;        // purge: delete, not only count; import: answer OK to both questions
    bool newKeys = false;    // copy-store: append under new keys
    bool exactTexts = false; // list, summary: CSV texts as stored, formulas and all
};

// Parses the arguments as the bytes the program was given (program name
// first). Text options must be valid UTF-8; the data folder is a path and
// kept as its bytes. Returns the usage problem, or no value when the line is
// sound.
std::optional<QString> parseArguments(const QList<QByteArray>& arguments, Invocation& out);

// The program's help, or with a command that command's: what it does, its
// options and the common ones.
QString helpText(const QString& command = {});

// "tickvale-cli 1.0.0".
QString versionText();

} // namespace tv::cli
