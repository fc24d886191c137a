#include "clioptions.h"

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

QStringList allowedFor(const QString& command)
{
    QStringList names;
    if (command == QLatin1String("add") || command == QLatin1String("update"))
        for (const OptionInfo& o : kEntryOptions)
            names << QLatin1String(o.name);
    if (command == QLatin1String("update") || command == QLatin1String("delete"))
        names << QStringLiteral("id");
    if (command == QLatin1String("list")) {
        for (const OptionInfo& o : kListOptions)
            names << QLatin1String(o.name);
        names << QStringLiteral("user") << QStringLiteral("all-dates");
    }
    return names;
}

} // namespace

QString helpText()
{
    QString text = QStringLiteral(
        "Usage: tickvale-cli [--data-dir DIR] COMMAND [OPTIONS]\n"
        "\n"
        "Records and lists calls in the Tickvale desktop store.\n"
        "\n"
        "Commands:\n"
        "  add              store a new call; prints its id\n"
        "  update --id N    overwrite the given columns of call N; minutes and charge\n"
        "                   follow changed times and rate unless given\n"
        "  delete --id N    delete call N\n"
        "  list             print the selected calls ordered by user, date and start\n"
        "\n"
        "Call options (add, update):\n");
    const auto line = [](const OptionInfo& o) {
        return QStringLiteral("  --%1 %2")
                   .arg(QLatin1String(o.name), QLatin1String(o.valueName))
                   .leftJustified(27) +
               QLatin1String(o.description) + QLatin1Char('\n');
    };
    for (const OptionInfo& o : kEntryOptions)
        text += line(o);
    text += QStringLiteral("\nList options:\n");
    for (const OptionInfo& o : kListOptions)
        text += line(o);
    text += QStringLiteral(
        "  --user NAME                calls of this user only (letter case ignored)\n"
        "  --all-dates                no date condition\n"
        "\n"
        "Common options:\n"
        "  --data-dir DIR             data folder (default: $TICKVALE_HOME, else\n"
        "                             $XDG_DATA_HOME/Tickvale); created on first use\n"
        "  -h, --help                 show this text\n"
        "\n"
        "Dates, times and numbers are read by the user's locale; ISO dates\n"
        "(2024-03-15) and mm-dd-yyyy always read. A charge is needed to store a call:\n"
        "it is computed when minutes and rate are both non-zero, else give --charge.\n"
        "\n"
        "Exit status: 0 success, 1 store failure, 2 bad input.\n");
    return text;
}

std::optional<QString> parseArguments(const QStringList& arguments, Invocation& out)
{
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    QStringList valued{QStringLiteral("data-dir"), QStringLiteral("id")};
    for (const OptionInfo& o : kEntryOptions)
        valued << QLatin1String(o.name);
    for (const OptionInfo& o : kListOptions)
        valued << QLatin1String(o.name);
    for (const QString& name : valued)
        parser.addOption(QCommandLineOption(name, QString(), QStringLiteral("value")));
    parser.addOption(QCommandLineOption(QStringLiteral("all-dates")));
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}));

    if (!parser.parse(arguments))
        return parser.errorText();
    out.help = parser.isSet(QStringLiteral("help"));
    if (out.help)
        return std::nullopt;

    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty())
        return QStringLiteral("No command given.");
    if (positional.size() > 1)
        return QStringLiteral("Unexpected argument '%1'.").arg(positional.at(1));
    out.command = positional.first();
    if (!QStringList{"add", "update", "delete", "list"}.contains(out.command))
        return QStringLiteral("Unknown command '%1'.").arg(out.command);

    const QStringList allowed = allowedFor(out.command);
    for (const QString& name : parser.optionNames()) {
        const QString longName = name == QLatin1String("h") ? QStringLiteral("help") : name;
        if (longName == QLatin1String("data-dir"))
            continue;
        if (!allowed.contains(longName))
            return QStringLiteral("Option --%1 does not apply to %2.").arg(longName, out.command);
    }
    for (const QString& name : valued) {
        const QStringList given = parser.values(name);
        if (given.size() > 1)
            return QStringLiteral("Option --%1 is given more than once.").arg(name);
        if (!given.isEmpty())
            out.values.insert(name, given.first());
    }
    out.dataDir = out.values.take(QStringLiteral("data-dir"));
    out.allDates = parser.isSet(QStringLiteral("all-dates"));
    if ((out.command == QLatin1String("update") || out.command == QLatin1String("delete")) &&
        !out.values.contains(QStringLiteral("id")))
        return QStringLiteral("%1 needs --id N.").arg(out.command);
    const QString format = out.values.value(QStringLiteral("format"), QStringLiteral("csv"));
    if (format != QLatin1String("csv") && format != QLatin1String("json"))
        return QStringLiteral("Unknown format '%1'; use csv or json.").arg(format);
    return std::nullopt;
}

} // namespace tv::cli
