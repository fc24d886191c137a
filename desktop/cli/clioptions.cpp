/*
 * Turns the raw argument bytes into an Invocation and builds the help and version texts. Parsing
 * and help read the same option and command tables, so a change to a row reaches both.
 * parseArguments checks the bytes first, lets QCommandLineParser split the decoded text, then
 * checks the command, its options, their values and finally their combinations. The first problem
 * found is returned as a sentence for the user. The order matters: later steps look up rows and
 * values that earlier steps have shown to exist.
 */
#include "cli/clioptions.h"

#include "cli/clioptiontable.h"
#include "store/quotedvalue.h"

#include <QCommandLineParser>

namespace tv::cli
{

namespace
{

QString quoted(const QString& value)
{
    return tv::store::quotedValue(value, u'\'');
}

// Walks the arguments as QCommandLineParser does (a value after "--name" or
// after "=", "--" ending the options) to check each text as given, before it
// is decoded: bytes that are not UTF-8 would be stored changed. The data
// folder's bytes are kept as they are.
std::optional<QString> checkBytes(const QList<QByteArray>& arguments, const QStringList& valued,
                                  std::optional<QByteArray>& dataDir)
{
    // The walk starts at 1 because the first argument is the program's name. A lone "-" counts as
    // a plain argument, not as an option.
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QByteArray& a = arguments.at(i);
        if (optionsEnded || !a.startsWith('-') || a == "-") {
            if (!isUtf8(a))
                return QStringLiteral("The argument %1 is not valid UTF-8 text.")
                    .arg(tv::store::quotedBytes(a, u'\''));
            continue;
        }
        if (a == "--") {
            optionsEnded = true;
            continue;
        }
        // One dash or two are stripped alike, matching the parser's long-option mode.
        // "--notes=a=b" gives the name "notes" and the value "a=b", since only the first "="
        // splits.
        const QByteArray body = a.mid(a.startsWith("--") ? 2 : 1);
        const qsizetype eq = body.indexOf('=');
        const QByteArray nameBytes = eq < 0 ? body : body.left(eq);
        if (!isUtf8(nameBytes))
            return QStringLiteral("The option %1 is not valid UTF-8 text.")
                .arg(tv::store::quotedBytes(a, u'\''));
        const QString name = QString::fromUtf8(nameBytes);
        std::optional<QByteArray> value;
        // An attached value wins; otherwise the next argument is consumed, even when it begins
        // with a dash or is "--". Without the step of i that value would be looked at again as an
        // option or as the end of the options.
        if (eq >= 0)
            value = body.mid(eq + 1);
        else if (valued.contains(name) && i + 1 < arguments.size())
            value = arguments.at(++i);
        if (!value)
            continue;
        // The raw bytes are kept without a UTF-8 check, because a folder name may be any bytes.
        // When the option is repeated the last one stands here; parseArguments refuses the
        // repetition later.
        if (name == QLatin1String("data-dir"))
            dataDir = *value;
        else if (!isUtf8(*value))
            return QStringLiteral("The value of --%1 is not valid UTF-8 text; give the text in "
                                  "UTF-8.")
                .arg(name);
    }
    return std::nullopt;
}

// The row of an option for a command, or none when the command does not take it.
const OptionRow* rowFor(const QString& command, const QString& name)
{
    // A long name may have several rows for different commands, so both the name and the command
    // must match. The result is null when the command does not take the option; a caller that uses
    // it unchecked must have ruled that out first.
    for (const OptionRow& o : optionTable())
        if (longName(o) == name && belongsTo(o, command))
            return &o;
    return nullptr;
}

// One option's line of the help, its description in a column of its own
// (the common options'), wrapped to a terminal's 80 columns.
QString optionLine(const QString& name, const QString& description)
{
    // Descriptions fill the columns after the 29th up to the 80th, 51 characters a line. A name of
    // 28 characters still leaves one space before its description; one of 29 moves the description
    // to the next line.
    constexpr int kColumn = 29;
    constexpr int kWidth = 80;
    const QString indent = QLatin1Char('\n') + QString(kColumn, u' ');
    // A long name puts its description on a line of its own.
    QString text = name.size() < kColumn ? name.leftJustified(kColumn) : name + indent;
    // Line breaks in the description are kept as forced breaks, and each resulting line is wrapped
    // separately.
    const QStringList lines = description.split(QLatin1Char('\n'));
    for (qsizetype l = 0; l < lines.size(); ++l) {
        if (l > 0)
            text += indent;
        int used = kColumn;
        bool first = true;
        for (const QString& word : lines.at(l).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // The 1 is the space before the word. With 70 columns used, a word of 9 letters just
            // fits (70 + 1 + 9 = 80) and one of 10 wraps. The first word of a line is placed
            // whatever its length, so a very long word overruns instead of leaving an empty line.
            if (!first && used + 1 + word.size() > kWidth) {
                text += indent;
                used = kColumn;
                first = true;
            }
            if (!first) {
                text += QLatin1Char(' ');
                ++used;
            }
            text += word;
            used += int(word.size());
            first = false;
        }
    }
    return text + QLatin1Char('\n');
}

// The value's name is part of the left column and counts towards its width.
QString optionLine(const OptionRow& o)
{
    QString name = QStringLiteral("  ") + QLatin1String(o.spelling);
    if (takesValue(o))
        name += QLatin1Char(' ') + QLatin1String(o.valueName);
    return optionLine(name, o.help);
}

// The lines of the rows a command takes, or of one part of the overview.
QString optionLines(const QString& command, bool common)
{
    // The flag picks one side: true keeps the rows marked Common, false keeps all others. A
    // command's help calls this once for each side, so that no row is shown twice.
    QString text;
    for (const OptionRow& o : optionsOf(command))
        if ((o.overview == Overview::Common) == common)
            text += optionLine(o);
    return text;
}

QString overviewLines(Overview part)
{
    QString text;
    for (const OptionRow& o : optionTable())
        if (o.overview == part)
            text += optionLine(o);
    return text;
}

// The options every command takes.
QString commonOptions()
{
    return QStringLiteral("Common options:\n") + optionLines(QString(), true);
}

QString commandHelpText(const CommandRow& h)
{
    QString usage = QStringLiteral("Usage: tickvale-cli [--data-dir DIR] [--store URL]");
    // A long command line goes on a line of its own.
    const QLatin1String command(h.usage);
    // The usage text so far is 50 characters long, so a command line of up to 29 characters stays
    // beside it (50 + 1 + 29 = 80). A longer one moves down, indented by 7 to stand under the text
    // after "Usage: ".
    usage +=
        usage.size() + 1 + command.size() > 80 ? QStringLiteral("\n       ") : QStringLiteral(" ");
    // All five texts go in through one arg() call, which replaces the markers in a single pass.
    // Chained calls would also replace a %1 or %2 that happened to stand in a description.
    return QStringLiteral("%1%2\n\n%3\n\nOptions:\n%4\n%5")
        .arg(usage, command, QLatin1String(h.description),
             optionLines(QLatin1String(h.name), false), commonOptions());
}

// The overview's list of commands, each description in a column of its own.
QString commandList()
{
    constexpr int kColumn = 19;
    QString text;
    for (const CommandRow& c : commandTable()) {
        const QStringList lines = QString::fromUtf8(c.overview).split(QLatin1Char('\n'));
        // The two leading spaces are part of the 19 columns, so a command name of up to 16 letters
        // keeps a space before its description.
        text += QStringLiteral("  %1").arg(QLatin1String(c.name)).leftJustified(kColumn) +
                lines.join(QLatin1Char('\n') + QString(kColumn, u' ')) + QLatin1Char('\n');
    }
    return text;
}

// "--from, --to, --user and --all-dates": the report's options the list's
// part of the overview already shows.
QString reportOptionsAsForList()
{
    QStringList names;
    for (const OptionRow& o : optionsOf(QStringLiteral("report")))
        if (o.overview == Overview::List)
            names << QStringLiteral("--") + longName(o);
    // takeLast() needs a non-empty list, so at least one option of report must stay in the List
    // part of the overview.
    const QString last = names.takeLast();
    return names.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

} // namespace

QString versionText()
{
    return QStringLiteral("tickvale-cli %1\n").arg(QStringLiteral(TICKVALE_VERSION));
}

QString helpText(const QString& command)
{
    // An empty or unknown command finds no row and gets the full overview.
    if (const CommandRow* c = findCommand(command))
        return commandHelpText(*c);

    QString text = QStringLiteral("Usage: tickvale-cli [--data-dir DIR] [--store URL] COMMAND "
                                  "[OPTIONS]\n"
                                  "\n"
                                  "Records and lists calls in the Tickvale desktop store.\n"
                                  "\n"
                                  "Commands:\n") +
                   commandList();
    text += QStringLiteral("\nCall options (add, update):\n") + overviewLines(Overview::Call);
    text += QStringLiteral("\nList options:\n") + overviewLines(Overview::List);
    text +=
        QStringLiteral("\nReport options: %1 as for list, and\n").arg(reportOptionsAsForList()) +
        overviewLines(Overview::Report);
    text += QStringLiteral("Criteria of text compare without regard to letter case; one left out\n"
                           "selects every value.\n"
                           "\n"
                           "Summary options:\n") +
            overviewLines(Overview::Summary);
    text += QStringLiteral("\n") + commonOptions() +
            QStringLiteral(
                "\n"
                "Every command waits at most %1 seconds for the store: to connect to a\n"
                "shared store, for a lock another program holds, for one statement to run.\n"
                "Then it says the store is busy or unreachable and exits 1.\n"
                "\n"
                "Text is UTF-8. An empty value clears a text (--notes ''); every other\n"
                "option needs a value.\n"
                "\n"
                "Dates: yyyy-mm-dd (2026-12-01) always reads, the same on every machine;\n"
                "use it in scripts. Any other form is read as the user's locale writes\n"
                "dates (12/1/2026 in en_US, 01/12/2026 in en_GB, 01.12.2026 in de_DE), so\n"
                "elsewhere the same text may be another day or none. A date that does not\n"
                "read and --from after --to are bad input; summary prints the days as read:\n"
                "  tickvale-cli summary --by task --from 2026-12-01 --to 2026-12-31\n"
                "Numbers (--rate, --charge, --minutes) follow one rule on every machine:\n"
                "a \".\" is always the decimal point (--rate 37.5, --charge 1234.56). A \",\"\n"
                "is read only where it means one number in every locale: 12,50 is 12.5 and\n"
                "1,234.50 is 1234.5, while 1,234 (1234 in en_US, 1.234 in de_DE) and\n"
                "1.234,50 are refused, naming their readings.\n"
                "Times are read by the user's locale. A charge is needed to store a call:\n"
                "give --charge (no --rate is needed then), or minutes and a rate to compute\n"
                "it from. A stop time before the start time is on the next day.\n"
                "\n"
                "CSV is for scripts and spreadsheets alike: a text that begins with =, +, -,\n"
                "@, a tab or a carriage return is written after an apostrophe, so that no\n"
                "spreadsheet runs it as a formula; --exact-texts (or JSON) gives every text\n"
                "as stored. --format xlsx --output FILE writes a spreadsheet file with dates,\n"
                "times, minutes and amounts as typed cells and a total row.\n"
                "\n"
                "'tickvale-cli COMMAND --help' shows the options of that command only.\n"
                "\n"
                "Exit status: 0 success, 1 store failure, or a file or standard output that\n"
                "cannot be written, 2 bad input. import exits 1 also when it was cancelled or\n"
                "a call stayed on the handheld (its messages say why).\n");
    // This fills every %1 in the finished text, including any that came in with a table's
    // description.
    return text.arg(kStoreWaitSeconds);
}

// No value means the line is good. After a problem `out` may be partly filled and must not be run.
std::optional<QString> parseArguments(const QList<QByteArray>& rawArguments, Invocation& out)
{
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QStringList valued = allLongNames(true);
    // Every option is registered, whichever command it belongs to, so that a misplaced one can be
    // reported as not applying to the command rather than as unknown. Rows sharing a long name
    // become one parser option that collects their different short names.
    for (const QString& name : allLongNames(false)) {
        QStringList names{name};
        for (const OptionRow& o : optionTable())
            if (longName(o) == name && !shortName(o).isEmpty() && !names.contains(shortName(o)))
                names.prepend(shortName(o));
        if (valued.contains(name))
            parser.addOption(QCommandLineOption(names, QString(), QStringLiteral("value")));
        else
            parser.addOption(QCommandLineOption(names));
    }

    // This must come before the decoding below, which replaces invalid bytes and so would hide
    // them.
    if (const auto problem = checkBytes(rawArguments, valued, out.dataDir))
        return problem;
    QStringList arguments;
    for (const QByteArray& a : rawArguments)
        arguments << QString::fromUtf8(a);
    if (!parser.parse(arguments)) {
        if (!parser.unknownOptionNames().isEmpty())
            return QStringLiteral("Unknown option %1.")
                .arg(quoted(parser.unknownOptionNames().first()));
        return parser.errorText();
    }
    out.help = parser.isSet(QStringLiteral("help"));
    out.version = parser.isSet(QStringLiteral("version"));
    const QStringList positional = parser.positionalArguments();
    // When help is asked for as well, help goes first and the line is read on for a command. Both
    // early returns come before the demand for a command, so neither option needs one.
    if (out.version && !out.help)
        return std::nullopt;
    if (out.help && positional.isEmpty())
        return std::nullopt;

    if (positional.isEmpty())
        return QStringLiteral("No command given.");
    out.command = positional.first();
    const CommandRow* command = findCommand(out.command);
    // The table's argument text is empty for a command that takes none. The number of words
    // allowed is also the index of the first one too many: with 2 allowed, the third, at index 2,
    // is named. An unknown command allows 1, so "foo bar" is refused for "bar" before "foo" is
    // looked at.
    const qsizetype taken = command && *command->argument ? 2 : 1;
    if (positional.size() > taken)
        return QStringLiteral("Unexpected argument %1.").arg(quoted(positional.at(taken)));
    if (!command)
        return QStringLiteral("Unknown command %1.").arg(quoted(out.command));
    // The command's own help, whatever else the line holds.
    if (out.help)
        return std::nullopt;
    if (taken == 2) {
        if (positional.size() < 2)
            return QStringLiteral("%1 needs a %2.")
                .arg(out.command, QLatin1String(command->argument));
        out.argument = positional.at(1);
    }

    // The parser reports names as they were typed, so a short one is first turned into its long
    // form, which is what rowFor compares. This loop must run before the next one, which uses
    // rowFor's result without a null check.
    for (const QString& name : parser.optionNames()) {
        QString longForm = name;
        for (const OptionRow& o : optionTable())
            if (shortName(o) == name)
                longForm = longName(o);
        if (!rowFor(out.command, longForm))
            return QStringLiteral("Option --%1 does not apply to %2.").arg(longForm, out.command);
    }
    for (const QString& name : valued) {
        const QStringList given = parser.values(name);
        // A repeatable option goes to `lists` with all its values in the order given, and skips
        // the checks for repetition and emptiness below.
        if (!given.isEmpty() && rowFor(out.command, name)->value == Value::Repeated) {
            out.lists.insert(name, given);
            continue;
        }
        if (given.size() > 1)
            return QStringLiteral("Option --%1 is given more than once.").arg(name);
        // An option left out gets no entry in `values`, which keeps it distinct from a clearable
        // one given as an empty text.
        if (given.isEmpty())
            continue;
        // Every option given applies to the command by now.
        if (given.first().isEmpty() && rowFor(out.command, name)->value != Value::Clearable)
            return QStringLiteral("Option --%1 needs a value; an empty one is not taken as "
                                  "\"not given\".")
                .arg(name);
        out.values.insert(name, given.first());
    }
    // The decoded folder name may differ from the bytes given, so only `dataDir` carries it. The
    // parser has the last word on whether the option was there at all.
    out.values.remove(QStringLiteral("data-dir"));
    if (!parser.isSet(QStringLiteral("data-dir")))
        out.dataDir.reset();
    out.allDates = parser.isSet(QStringLiteral("all-dates"));
    out.yes = parser.isSet(QStringLiteral("yes"));
    out.newKeys = parser.isSet(QStringLiteral("new-keys"));
    out.dryRun = parser.isSet(QStringLiteral("dry-run"));
    out.exactTexts = parser.isSet(QStringLiteral("exact-texts"));
    // Presence in `values` is enough here, as an empty value has already been refused unless the
    // option may be cleared. A command with its own sentence about what it needs shows that
    // instead of the general one.
    for (const OptionRow& o : optionsOf(out.command)) {
        if (!isRequiredIn(o, out.command) || out.values.contains(longName(o)))
            continue;
        if (*command->needs)
            return QString::fromUtf8(command->needs);
        return QStringLiteral("%1 needs --%2 %3.")
            .arg(out.command, longName(o), QLatin1String(o.valueName));
    }
    for (const OptionRow& o : optionsOf(out.command)) {
        const QStringList words = choices(o);
        if (words.isEmpty())
            continue;
        // The first word is the default: an option left out is checked as that word and passes.
        // Nothing is stored for it, so `values` still shows that it was not given.
        const QString given = out.values.value(longName(o), words.first());
        if (words.contains(given))
            continue;
        // A format is named as a word, the other choices by their option.
        const QString what = longName(o) == QLatin1String("format")
                                 ? QStringLiteral("format")
                                 : QStringLiteral("--") + longName(o);
        const QString last = words.last();
        return QStringLiteral("Unknown %1 %2; use %3 or %4.")
            .arg(what, quoted(given), words.mid(0, words.size() - 1).join(QStringLiteral(", ")),
                 last);
    }
    // A spreadsheet file is a file; the other formats are text on standard
    // output, and only CSV has texts to guard.
    QString format = out.values.value(QStringLiteral("format"));
    // With no format given, the command's first choice counts, so --output alone is refused unless
    // that choice is xlsx. A command without a format option leaves the text empty, and the checks
    // below then refuse both --output and --exact-texts.
    for (const OptionRow& o : optionsOf(out.command))
        if (format.isEmpty() && longName(o) == QLatin1String("format"))
            format = choices(o).value(0);
    const bool output = out.values.contains(QStringLiteral("output"));
    if (format == QLatin1String("xlsx") && !output)
        return QStringLiteral("--format xlsx needs --output FILE.");
    if (format != QLatin1String("xlsx") && output)
        return QStringLiteral("--output is for --format xlsx; the other formats go to standard "
                              "output.");
    if (out.exactTexts && format != QLatin1String("csv"))
        return QStringLiteral("--exact-texts is for CSV; JSON and spreadsheet files hold every "
                              "text as stored.");
    return std::nullopt;
}

} // namespace tv::cli
