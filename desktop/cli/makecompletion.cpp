// tickvale-cli-completion TEMPLATE OUTPUT: writes tickvale-cli's bash
// completion, the template with its @TABLE@ line replaced by shell functions
// made from the option table, so the completion offers what the program takes.
// Run by the build; not installed.
#include "cli/clioptiontable.h"

#include <QFile>
#include <QMap>
#include <cstdio>

namespace
{

using namespace tv::cli;

QString option(const OptionRow& o)
{
    return QStringLiteral("--") + longName(o);
}

// "*:--data-dir" for an option of every command, else "copy-store:--from".
QStringList patterns(const OptionRow& o)
{
    // The shell's case matches these patterns against command:option. An option of every command
    // needs just the one wildcard; others get one pattern for each command that takes them.
    if (qstrcmp(o.commands, "*") == 0)
        return {QStringLiteral("*:") + option(o)};
    QStringList p;
    for (const QString& command : commandNames())
        if (belongsTo(o, command))
            p << command + QLatin1Char(':') + option(o);
    return p;
}

QString optionsFunction()
{
    // What optionsOf() gives for no command. It becomes a shell variable that each branch echoes,
    // so these names stand in the script once.
    QStringList common;
    for (const OptionRow& o : optionsOf(QString()))
        common << option(o);
    QString text =
        QStringLiteral("# The options a command takes (with no command: those before one).\n"
                       "_tickvale_cli_options()\n{\n"
                       "    local common=\"%1\"\n"
                       "    case $1 in\n")
            .arg(common.join(QLatin1Char(' ')));
    for (const QString& command : commandNames()) {
        QStringList own;
        // Names already in $common are left out, or they would be printed twice for the command.
        for (const OptionRow& o : optionsOf(command))
            if (!common.contains(option(o)) && !own.contains(option(o)))
                own << option(o);
        text += QStringLiteral("        %1) echo \"$common %2\" ;;\n")
                    .arg(command, own.join(QLatin1Char(' ')));
    }
    // A word that is no command, the empty one included, falls to the last branch and gets the
    // common options alone.
    return text + QStringLiteral("        *) echo \"$common\" ;;\n    esac\n}\n");
}

// What would make the program and its completion disagree, or an option
// silently vanish: a command name misspelt in a row, a name that is a flag
// for one command and takes a value for another (the parser knows each name
// once), an option with two rows for one command, a needed flag.
QStringList tableProblems()
{
    // Problems are gathered, not stopped at, so one run reports them all.
    QStringList problems;
    QMap<QString, bool> valued;
    QStringList pairs;
    for (const OptionRow& o : optionTable()) {
        const QString where = QLatin1String(o.spelling);
        // Both fields are lists of command names split at spaces; "*" is let through because it
        // stands for every command.
        for (const char* words : {o.commands, o.requiredIn})
            for (const QString& command :
                 QString::fromLatin1(words).split(QLatin1Char(' '), Qt::SkipEmptyParts))
                if (command != QLatin1String("*") && !commandNames().contains(command))
                    problems << where + QStringLiteral(": no command ") + command;
        // An option may have several rows for different commands, but they must agree on this: the
        // shell function from takesValueFunction() looks at the option's name and ignores the
        // command.
        if (valued.contains(option(o)) && valued.value(option(o)) != takesValue(o))
            problems << where + QStringLiteral(": a flag for one command, valued for another");
        valued.insert(option(o), takesValue(o));
        for (const QString& command : commandNames()) {
            if (!belongsTo(o, command))
                continue;
            const QString pair = command + QLatin1Char(' ') + option(o);
            if (pairs.contains(pair))
                problems << where + QStringLiteral(": a second row for ") + command;
            pairs << pair;
            if (isRequiredIn(o, command) && !takesValue(o))
                problems << where + QStringLiteral(": a flag that ") + command +
                                QStringLiteral(" needs");
        }
        // The loop above skips commands that do not take the option, so a needed command among
        // those has to be looked for here.
        for (const QString& command :
             QString::fromLatin1(o.requiredIn).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            if (!belongsTo(o, command))
                problems << where + QStringLiteral(": needed by ") + command +
                                QStringLiteral(", which does not take it");
        if (o.value == Value::Choice && choices(o).size() < 2)
            problems << where + QStringLiteral(": a choice of fewer than two words");
        // A value name goes with each option that takes a value and with no other. The test reads
        // the first character, so "no name" is an empty string, and valueName must not be null.
        if (o.value == Value::None && *o.valueName)
            problems << where + QStringLiteral(": a flag with a value name");
        if (o.value != Value::None && !*o.valueName)
            problems << where + QStringLiteral(": a value without a name");
    }
    return problems;
}

QString takesValueFunction()
{
    // Only flags are listed. The shell function matches them first and returns 1, its "no"; then
    // --* takes every other option as valued and returns 0. The branches must keep this order,
    // since --* matches flags too. A word without the two dashes returns 1.
    QStringList flags;
    for (const OptionRow& o : optionTable())
        if (!takesValue(o) && !flags.contains(option(o)))
            flags << option(o);
    return QStringLiteral("# Whether an option of the command takes a value (the next word).\n"
                          "_tickvale_cli_takes_value()\n{\n"
                          "    case $2 in\n"
                          "        %1) return 1 ;;\n"
                          "        --*) return 0 ;;\n"
                          "    esac\n"
                          "    return 1\n}\n")
        .arg(flags.join(QStringLiteral(" | ")));
}

QString valuesFunction()
{
    QStringList folders;
    QStringList files;
    // Folder options share one branch and file options another, but each choice row needs its own
    // words. They are joined by the two characters \n inside $'...', which the shell turns into
    // line breaks: a and b become $'a\nb'.
    QString choiceLines;
    for (const OptionRow& o : optionTable()) {
        if (o.value == Value::Folder)
            folders += patterns(o);
        else if (o.value == Value::File)
            files += patterns(o);
        else if (o.value == Value::Choice)
            choiceLines +=
                QStringLiteral("        %1) COMPREPLY=($(compgen -W $'%2' -- \"$cur\")) ;;\n")
                    .arg(patterns(o).join(QStringLiteral(" | ")),
                         choices(o).join(QStringLiteral("\\n")));
    }
    // IFS is a line break alone, so compgen's words are split only there and a folder or file name
    // with spaces stays one suggestion.
    QString text = QStringLiteral("# The values of an option: folders, files or the choices.\n"
                                  "_tickvale_cli_values()\n{\n"
                                  "    local command=$1 prev=$2 cur=$3 IFS=$'\\n'\n"
                                  "    case $command:$prev in\n");
    // Written only when there are patterns, since a case branch without one is a shell syntax
    // error.
    if (!folders.isEmpty())
        text +=
            QStringLiteral("        %1)\n            COMPREPLY=($(compgen -d -- \"$cur\")) ;;\n")
                .arg(folders.join(QStringLiteral(" | ")));
    if (!files.isEmpty())
        text += QStringLiteral("        %1) COMPREPLY=($(compgen -f -- \"$cur\")) ;;\n")
                    .arg(files.join(QStringLiteral(" | ")));
    // An option that matches no branch leaves COMPREPLY as the caller had it.
    return text + choiceLines + QStringLiteral("    esac\n}\n");
}

QString commandsFunction()
{
    return QStringLiteral("# The commands.\n_tickvale_cli_commands()\n{\n    echo \"%1\"\n}\n")
        .arg(commandNames().join(QLatin1Char(' ')));
}

} // namespace

int main(int argc, char** argv)
{
    // A wrong command line returns 2; every later failure returns 1.
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s TEMPLATE OUTPUT\n", argv[0]);
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    QString text = QString::fromUtf8(in.readAll());
    // Checked before OUTPUT is opened, so a bad table leaves an earlier output file as it was.
    if (const QStringList problems = tableProblems(); !problems.isEmpty()) {
        for (const QString& p : problems)
            std::fprintf(stderr, "%s: the option table: %s\n", argv[0], qPrintable(p));
        return 1;
    }
    const QString table = commandsFunction() + QLatin1Char('\n') + optionsFunction() +
                          QLatin1Char('\n') + takesValueFunction() + QLatin1Char('\n') +
                          valuesFunction();
    // The line break is part of the marker because the functions bring their own last one. The
    // file is read without text conversion, so a marker line ended by CR LF is not found.
    if (!text.contains(QLatin1String("@TABLE@\n"))) {
        std::fprintf(stderr, "%s: %s has no @TABLE@ line\n", argv[0], argv[1]);
        return 1;
    }
    text.replace(QLatin1String("@TABLE@\n"), table);
    QFile out(QString::fromLocal8Bit(argv[2]));
    // Truncate drops the old contents, so this comes after all the checks. write() may only fill
    // QFile's buffer; flush() brings out a full disk here, while 1 can still be returned.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        out.write(text.toUtf8()) != text.toUtf8().size() || !out.flush()) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
