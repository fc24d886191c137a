#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The command line written down once: every option with the commands it
// belongs to, and every command. The parser, its checks, both helps and the
// bash completion (made at build time by tickvale-cli-completion) read these
// tables, so adding an option is adding its row.
namespace tv::cli
{

// What an option's value is: none (a flag), a text, a text an empty value
// clears, a folder, a file, or one of the words of its value name (the first
// is taken when the option is left out), or a text the option may be given
// for more than once.
enum class Value { None, Text, Clearable, Folder, File, Choice, Repeated };

// The part of the overview help that lists an option; None: only the help of
// its commands does (the overview's command list says what it does).
enum class Overview { None, Call, List, Report, Summary, Common };

struct OptionRow {
    const char* spelling;   // as the help writes it: "--user", "-h, --help"
    const char* valueName;  // "NAME"; empty for a flag
    Value value;            //
    const char* commands;   // the commands that take it, "*" for every one
    const char* requiredIn; // the commands that need it
    Overview overview;      //
    QString help;           // a '\n' starts a line of its own
};

struct CommandRow {
    const char* name;
    const char* usage;         // after "tickvale-cli [--data-dir DIR] [--store URL] "
    const char* description;   // the command's own help
    const char* overview;      // its lines in the overview help's list of commands
    const char* needs;         // the refusal when a required option is missing; empty:
                               // "COMMAND needs --OPTION VALUE."
    const char* argument = ""; // the name of the one argument after the command, or empty
};

const QList<OptionRow>& optionTable();
const QList<CommandRow>& commandTable();

QStringList commandNames();
const CommandRow* findCommand(const QString& name);

// "help" for "-h, --help"; the short name "h", or empty.
QString longName(const OptionRow& option);
QString shortName(const OptionRow& option);
bool takesValue(const OptionRow& option);
bool belongsTo(const OptionRow& option, const QString& command);
bool isRequiredIn(const OptionRow& option, const QString& command);
// The words a Choice option takes, the default first.
QStringList choices(const OptionRow& option);

// A command's options in the table's order, the common ones last.
QList<OptionRow> optionsOf(const QString& command);
// Every long name the parser knows, each once; only those that take a value.
QStringList allLongNames(bool valuedOnly);

// Whether bytes read back unchanged as UTF-8: a text that is not would be
// stored changed, a path that is not cannot be spelled in the program's texts.
bool isUtf8(const QByteArray& bytes);

} // namespace tv::cli
