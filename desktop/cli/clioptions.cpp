#include "cli/clioptions.h"

#include "lists/purge/purge.h"
#include "store/quotedvalue.h"

#include <QCommandLineParser>

namespace tv::cli
{

namespace
{

struct OptionInfo {
    const char* name;
    const char* valueName;
    const char* description;
};

// Options that describe a call, for add and update.
const OptionInfo kEntryOptions[] = {
    {"user", "NAME", "user who handled the call (add: the profile's user)"},
    {"task", "TEXT", "task performed"},
    {"requester", "NAME", "who requested the work"},
    {"date", "DATE", "day of the call (add: today)"},
    {"start", "TIME", "start time (add: now)"},
    {"stop", "TIME", "stop time (add: now)"},
    {"minutes", "N", "minutes (default: computed from start and stop)"},
    {"notes", "TEXT", "notes"},
    {"user-field1", "TEXT", "first user-defined field"},
    {"user-field2", "TEXT", "second user-defined field"},
    {"rate", "NUMBER", "hourly rate"},
    {"charge", "NUMBER", "charge (default: minutes x rate / 60)"},
};

const OptionInfo kListOptions[] = {
    {"from", "DATE", "first day (default: today)"},
    {"to", "DATE", "last day (default: today)"},
    {"format", "csv|json", "output format (default: csv)"},
};

// Options whose value is a text of a call, which an empty value clears. Every
// other option needs a value: an empty one is refused rather than taken as
// "not given" (an empty --data-dir would silently mean the default store).
const char* const kMayBeEmpty[] = {"task", "requester", "notes", "user-field1", "user-field2"};

bool mayBeEmpty(const QString& name)
{
    for (const char* n : kMayBeEmpty)
        if (name == QLatin1String(n))
            return true;
    return false;
}

bool isUtf8(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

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
        const QByteArray body = a.mid(a.startsWith("--") ? 2 : 1);
        const qsizetype eq = body.indexOf('=');
        const QByteArray nameBytes = eq < 0 ? body : body.left(eq);
        if (!isUtf8(nameBytes))
            return QStringLiteral("The option %1 is not valid UTF-8 text.")
                .arg(tv::store::quotedBytes(a, u'\''));
        const QString name = QString::fromUtf8(nameBytes);
        std::optional<QByteArray> value;
        if (eq >= 0)
            value = body.mid(eq + 1);
        else if (valued.contains(name) && i + 1 < arguments.size())
            value = arguments.at(++i);
        if (!value)
            continue;
        if (name == QLatin1String("data-dir"))
            dataDir = *value;
        else if (!isUtf8(*value))
            return QStringLiteral("The value of --%1 is not valid UTF-8 text; give the text in "
                                  "UTF-8.")
                .arg(name);
    }
    return std::nullopt;
}

// Options of report besides the dates and user of list; --task is shared
// with add and update.
const OptionInfo kReportOptions[] = {
    {"reqby", "NAME", "calls for this requester only"},
    {"field1", "TEXT", "calls with this first user-defined field only"},
    {"field2", "TEXT", "calls with this second user-defined field only"},
    {"title", "TEXT", "title on every page (default: \"Tickvale Report\")"},
    {"pdf", "FILE", "the PDF file to write (needed)"},
};

const OptionInfo kSummaryOptions[] = {
    {"by", "task|reqby|field1|field2", "what the minutes are added up by (default: task)"},
    {"user", "NAME", "whose calls (default: the profile's user; letter case ignored)"},
    {"from", "DATE", "first day (default: today)"},
    {"to", "DATE", "last day (default: today)"},
    {"format", "text|csv|json", "output format (default: text)"},
};

const QStringList kGraphBy{QStringLiteral("task"), QStringLiteral("reqby"),
                           QStringLiteral("field1"), QStringLiteral("field2")};

QStringList allowedFor(const QString& command)
{
    QStringList names;
    if (command == QLatin1String("add") || command == QLatin1String("update"))
        for (const OptionInfo& o : kEntryOptions)
            names << QLatin1String(o.name);
    if (command == QLatin1String("update") || command == QLatin1String("delete"))
        names << QStringLiteral("id");
    if (command == QLatin1String("purge"))
        names << QStringLiteral("older-than") << QStringLiteral("yes");
    if (command == QLatin1String("list") || command == QLatin1String("report")) {
        for (const OptionInfo& o : kListOptions)
            names << QLatin1String(o.name);
        names << QStringLiteral("user") << QStringLiteral("all-dates");
    }
    if (command == QLatin1String("copy-store"))
        names << QStringLiteral("from") << QStringLiteral("to") << QStringLiteral("new-keys");
    if (command == QLatin1String("report")) {
        names.removeAll(QStringLiteral("format"));
        for (const OptionInfo& o : kReportOptions)
            names << QLatin1String(o.name);
        names << QStringLiteral("task");
    }
    if (command == QLatin1String("summary"))
        for (const OptionInfo& o : kSummaryOptions)
            names << QLatin1String(o.name);
    if (command == QLatin1String("import"))
        names << QStringLiteral("yes");
    return names;
}

// One option's line of the help, its description in a column of its own
// (the common options'), wrapped to a terminal's 80 columns.
QString optionLine(const QString& name, const QString& description)
{
    constexpr int kColumn = 29;
    constexpr int kWidth = 80;
    // A long name puts its description on a line of its own.
    QString text = name.size() < kColumn ? name.leftJustified(kColumn)
                                         : name + QLatin1Char('\n') + QString(kColumn, u' ');
    int used = kColumn;
    bool first = true;
    for (const QString& word : description.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!first && used + 1 + word.size() > kWidth) {
            text += QLatin1Char('\n') + QString(kColumn, u' ');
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
    return text + QLatin1Char('\n');
}

QString optionLine(const OptionInfo& o)
{
    return optionLine(
        QStringLiteral("  --%1 %2").arg(QLatin1String(o.name), QLatin1String(o.valueName)),
        QLatin1String(o.description));
}

// The options every command takes.
QString commonOptions()
{
    return QStringLiteral(
        "Common options:\n"
        "  --data-dir DIR             data folder (default: $TICKVALE_HOME, else\n"
        "                             $XDG_DATA_HOME/Tickvale); created on first use\n"
        "  --store URL                a shared PostgreSQL store,\n"
        "                             postgresql://user@host:port/dbname (a socket\n"
        "                             folder as ?host=/path); default: $TICKVALE_STORE,\n"
        "                             else the settings file's Store key, else the\n"
        "                             store file in the data folder. Passwords come\n"
        "                             from ~/.pgpass or PGPASSWORD only\n"
        "  -h, --help                 show this text\n"
        "  --version                  show the program's version\n");
}

// What a command does and its own options, for "tickvale-cli COMMAND --help".
struct CommandHelp {
    const char* name;
    const char* usage;
    const char* description;
};

const CommandHelp kCommandHelp[] = {
    {"add", "add [OPTIONS]",
     "Stores a new call and prints its id. Left out, the user is the profile's, the\n"
     "date today, start and stop now; the minutes follow start and stop, and the\n"
     "charge minutes and rate."},
    {"update", "update --id N [OPTIONS]",
     "Overwrites the given columns of call N; minutes and charge follow changed\n"
     "times and rate unless given."},
    {"delete", "delete --id N", "Deletes call N."},
    {"list", "list [OPTIONS]",
     "Prints the selected calls ordered by user, date and start, as CSV or JSON."},
    {"purge", "purge --older-than DAYS [--yes]",
     "Deletes the calls dated more than DAYS days before today, after a backup copy\n"
     "of the store beside it (the last five copies that hold deleted calls are\n"
     "kept; a purge that deletes nothing makes none). Without --yes it only prints\n"
     "how many calls would go."},
    {"report", "report --pdf FILE [OPTIONS]",
     "Writes the activity report of the selected calls as a PDF file."},
    {"summary", "summary [OPTIONS]",
     "Prints one user's minutes in a date range added up by task, requester or\n"
     "user field, in ascending order of the names."},
    {"import", "import [--yes]",
     "Brings the calls recorded on the handheld into the store and clears them\n"
     "there. Its questions are asked on the terminal: Enter or \"ok\" answers OK,\n"
     "anything else or the end of input (Ctrl-D) cancels."},
    {"copy-store", "copy-store --from FOLDER|URL --to FOLDER|URL",
     "Copies every call of one store into another, all or nothing, keys kept: a\n"
     "data folder's store file or a shared store (postgresql://...). With\n"
     "--new-keys the calls are appended to a shared store under new keys: how\n"
     "every member of a team after the first brings their calls."},
};

QString commandOptions(const QString& command)
{
    QString text;
    if (command == QLatin1String("update") || command == QLatin1String("delete"))
        text += optionLine(QStringLiteral("  --id N"), command == QLatin1String("update")
                                                           ? QStringLiteral("the call to change")
                                                           : QStringLiteral("the call to delete"));
    if (command == QLatin1String("add") || command == QLatin1String("update"))
        for (const OptionInfo& o : kEntryOptions)
            text += optionLine(o);
    if (command == QLatin1String("list") || command == QLatin1String("report")) {
        for (const OptionInfo& o : kListOptions)
            if (command == QLatin1String("list") || qstrcmp(o.name, "format") != 0)
                text += optionLine(o);
        text += optionLine(QStringLiteral("  --user NAME"),
                           QStringLiteral("calls of this user only (letter case ignored)"));
        text += optionLine(QStringLiteral("  --all-dates"), QStringLiteral("no date condition"));
    }
    if (command == QLatin1String("report")) {
        text +=
            optionLine(QStringLiteral("  --task TEXT"), QStringLiteral("calls of this task only"));
        for (const OptionInfo& o : kReportOptions)
            text += optionLine(o);
    }
    if (command == QLatin1String("summary"))
        for (const OptionInfo& o : kSummaryOptions)
            text += optionLine(o);
    if (command == QLatin1String("purge")) {
        text +=
            optionLine(QStringLiteral("  --older-than DAYS"),
                       QStringLiteral("age in whole days, 0 to %1").arg(tv::lists::kPurgeMaxDays));
        text += optionLine(QStringLiteral("  --yes"),
                           QStringLiteral("delete the calls; without it only count them"));
    }
    if (command == QLatin1String("import"))
        text += optionLine(QStringLiteral("  --yes"),
                           QStringLiteral("answer OK to both questions (for scripts)"));
    if (command == QLatin1String("copy-store")) {
        text += optionLine(QStringLiteral("  --from FOLDER|URL"),
                           QStringLiteral("the store to copy from"));
        text += optionLine(QStringLiteral("  --to FOLDER|URL"),
                           QStringLiteral("the store to copy into"));
        text += optionLine(QStringLiteral("  --new-keys"),
                           QStringLiteral("append the calls to a shared store under new keys, "
                                          "each call once however often its store is "
                                          "appended"));
    }
    return text;
}

QString commandHelpText(const CommandHelp& h)
{
    QString usage = QStringLiteral("Usage: tickvale-cli [--data-dir DIR] [--store URL]");
    // A long command line goes on a line of its own.
    const QLatin1String command(h.usage);
    usage +=
        usage.size() + 1 + command.size() > 80 ? QStringLiteral("\n       ") : QStringLiteral(" ");
    return QStringLiteral("%1%2\n\n%3\n\nOptions:\n%4\n%5")
        .arg(usage, command, QLatin1String(h.description), commandOptions(QLatin1String(h.name)),
             commonOptions());
}

} // namespace

QString versionText()
{
    return QStringLiteral("tickvale-cli %1\n").arg(QStringLiteral(TICKVALE_VERSION));
}

QString helpText(const QString& command)
{
    for (const CommandHelp& h : kCommandHelp)
        if (command == QLatin1String(h.name))
            return commandHelpText(h);

    QString text = QStringLiteral(
        "Usage: tickvale-cli [--data-dir DIR] [--store URL] COMMAND [OPTIONS]\n"
        "\n"
        "Records and lists calls in the Tickvale desktop store.\n"
        "\n"
        "Commands:\n"
        "  add              store a new call; prints its id\n"
        "  update           overwrite the given columns of call --id N; minutes and\n"
        "                   charge follow changed times and rate unless given\n"
        "  delete           delete call --id N\n"
        "  list             print the selected calls ordered by user, date and start\n"
        "  purge            delete the calls dated more than --older-than DAYS days\n"
        "                   before today, after a backup copy of the store (the last\n"
        "                   five that hold deleted calls are kept); without --yes only\n"
        "                   print how many calls would go\n"
        "  report           write the activity report of the selected calls as PDF to\n"
        "                   --pdf FILE\n"
        "  summary          one user's minutes in a date range added up by task,\n"
        "                   requester or user field, in ascending order of the names\n"
        "  import           bring the calls recorded on the handheld into the store and\n"
        "                   clear them there; --yes answers OK to both questions\n"
        "  copy-store       copy every call of the store --from FOLDER|URL into the\n"
        "                   store --to FOLDER|URL, all or nothing, keys kept: a data\n"
        "                   folder's store file or a shared store (postgresql://...).\n"
        "                   With --new-keys the calls are appended to a shared store\n"
        "                   under new keys, each call once however often its store\n"
        "                   is appended: how every member after the first brings\n"
        "                   their calls\n"
        "\n"
        "Call options (add, update):\n");
    const auto line = [](const OptionInfo& o) { return optionLine(o); };
    for (const OptionInfo& o : kEntryOptions)
        text += line(o);
    text += QStringLiteral("\nList options:\n");
    for (const OptionInfo& o : kListOptions)
        text += line(o);
    text += QStringLiteral(
        "  --user NAME                calls of this user only (letter case ignored)\n"
        "  --all-dates                no date condition\n"
        "\n"
        "Report options: --from, --to, --user and --all-dates as for list, and\n"
        "  --task TEXT                calls of this task only\n");
    for (const OptionInfo& o : kReportOptions)
        text += line(o);
    text += QStringLiteral("Criteria of text compare without regard to letter case; one left out\n"
                           "selects every value.\n"
                           "\n"
                           "Summary options:\n");
    for (const OptionInfo& o : kSummaryOptions)
        text += line(o);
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
                "Times and numbers are read by the user's locale. A charge is needed to\n"
                "store a call: it is computed when minutes and rate are both non-zero, else\n"
                "give --charge. A stop time before the start time is on the next day.\n"
                "\n"
                "'tickvale-cli COMMAND --help' shows the options of that command only.\n"
                "\n"
                "Exit status: 0 success, 1 store failure, or a file or standard output that\n"
                "cannot be written, 2 bad input. import exits 1 also when it was cancelled or\n"
                "a call stayed on the handheld (its messages say why).\n");
    return text.arg(kStoreWaitSeconds);
}

std::optional<QString> parseArguments(const QList<QByteArray>& rawArguments, Invocation& out)
{
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    QStringList valued{QStringLiteral("data-dir"), QStringLiteral("store"), QStringLiteral("id"),
                       QStringLiteral("older-than"), QStringLiteral("by")};
    for (const OptionInfo& o : kEntryOptions)
        valued << QLatin1String(o.name);
    for (const OptionInfo& o : kListOptions)
        valued << QLatin1String(o.name);
    for (const OptionInfo& o : kReportOptions)
        valued << QLatin1String(o.name);
    for (const QString& name : valued)
        parser.addOption(QCommandLineOption(name, QString(), QStringLiteral("value")));
    parser.addOption(QCommandLineOption(QStringLiteral("all-dates")));
    parser.addOption(QCommandLineOption(QStringLiteral("yes")));
    parser.addOption(QCommandLineOption(QStringLiteral("new-keys")));
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}));
    parser.addOption(QCommandLineOption(QStringLiteral("version")));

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
    if (out.version && !out.help)
        return std::nullopt;
    if (out.help && positional.isEmpty())
        return std::nullopt;

    if (positional.isEmpty())
        return QStringLiteral("No command given.");
    if (positional.size() > 1)
        return QStringLiteral("Unexpected argument %1.").arg(quoted(positional.at(1)));
    out.command = positional.first();
    if (!QStringList{"add", "update", "delete", "list", "purge", "report", "summary", "import",
                     "copy-store"}
             .contains(out.command))
        return QStringLiteral("Unknown command %1.").arg(quoted(out.command));
    // The command's own help, whatever else the line holds.
    if (out.help)
        return std::nullopt;

    const QStringList allowed = allowedFor(out.command);
    for (const QString& name : parser.optionNames()) {
        const QString longName = name == QLatin1String("h") ? QStringLiteral("help") : name;
        if (longName == QLatin1String("data-dir") || longName == QLatin1String("store"))
            continue;
        if (!allowed.contains(longName))
            return QStringLiteral("Option --%1 does not apply to %2.").arg(longName, out.command);
    }
    for (const QString& name : valued) {
        const QStringList given = parser.values(name);
        if (given.size() > 1)
            return QStringLiteral("Option --%1 is given more than once.").arg(name);
        if (given.isEmpty())
            continue;
        if (given.first().isEmpty() && !mayBeEmpty(name))
            return QStringLiteral("Option --%1 needs a value; an empty one is not taken as "
                                  "\"not given\".")
                .arg(name);
        out.values.insert(name, given.first());
    }
    out.values.remove(QStringLiteral("data-dir"));
    if (!parser.isSet(QStringLiteral("data-dir")))
        out.dataDir.reset();
    out.allDates = parser.isSet(QStringLiteral("all-dates"));
    out.yes = parser.isSet(QStringLiteral("yes"));
    out.newKeys = parser.isSet(QStringLiteral("new-keys"));
    if (out.command == QLatin1String("purge") && !out.values.contains(QStringLiteral("older-than")))
        return QStringLiteral("purge needs --older-than DAYS.");
    if ((out.command == QLatin1String("update") || out.command == QLatin1String("delete")) &&
        !out.values.contains(QStringLiteral("id")))
        return QStringLiteral("%1 needs --id N.").arg(out.command);
    if (out.command == QLatin1String("copy-store") &&
        (!out.values.contains(QStringLiteral("from")) ||
         !out.values.contains(QStringLiteral("to"))))
        return QStringLiteral("copy-store needs --from and --to, each a data folder or a store "
                              "address.");
    if (out.command == QLatin1String("report") && out.values.value(QStringLiteral("pdf")).isEmpty())
        return QStringLiteral("report needs --pdf FILE.");
    if (out.command == QLatin1String("summary")) {
        const QString by = out.values.value(QStringLiteral("by"), kGraphBy.first());
        if (!kGraphBy.contains(by))
            return QStringLiteral("Unknown --by %1; use task, reqby, field1 or field2.")
                .arg(quoted(by));
        const QString format = out.values.value(QStringLiteral("format"), QStringLiteral("text"));
        if (!QStringList{"text", "csv", "json"}.contains(format))
            return QStringLiteral("Unknown format %1; use text, csv or json.").arg(quoted(format));
        return std::nullopt;
    }
    const QString format = out.values.value(QStringLiteral("format"), QStringLiteral("csv"));
    if (format != QLatin1String("csv") && format != QLatin1String("json"))
        return QStringLiteral("Unknown format %1; use csv or json.").arg(quoted(format));
    return std::nullopt;
}

} // namespace tv::cli
