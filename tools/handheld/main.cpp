// tickvale-handheld: plays the handheld on a device root, so the exchange can
// be tried and tested without a device.

#include "adofiltr/handheld_files.h"
#include "rapi/devicepath.h"
#include "store/datafolder.h"
#include "store/schema.h"
#include "tools/handheld/handheld.h"
#include "tools/handheld/report.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QTextStream>
#include <cstdio>

namespace
{

using namespace tv::handheld;

// A command-line option that takes a value: its name without dashes, its help text, and the
// placeholder the help prints for the value. main turns each entry into a parser option.
struct Option {
    const char* name;
    const char* description;
    const char* value;
};

// Columns of a call as options of "record".
const Option kCallOptions[] = {
    {"user",
     "record: user who handled the call (default: the profile's); init: the profile's user name "
     "(default: the login name).",
     "name"},
    {"task", "Task performed.", "task"},
    {"reqby", "Who requested the work.", "name"},
    {"date", "Day of the call, YYYY-MM-DD (default: today).", "date"},
    {"start", "Start time, HH:MM[:SS] (default: now).", "time"},
    {"stop", "Stop time, HH:MM[:SS] (default: the start time).", "time"},
    {"minutes", "Minutes (default: from start to stop).", "n"},
    {"notes", "Notes.", "text"},
    {"field1", "First user-defined field.", "text"},
    {"field2", "Second user-defined field.", "text"},
    {"hourly", "Hourly rate (default: the task's default rate).", "rate"},
    {"charge", "Charge (default: minutes times rate over 60).", "amount"},
};

void print(const QString& text)
{
    // The temporary stream flushes when it is destroyed at the end of the statement, so successive
    // prints come out in order.
    QTextStream(stdout) << text;
}

void printJson(const QJsonDocument& doc)
{
    // The indented form already ends in a line break, so none is added.
    QTextStream(stdout) << doc.toJson(QJsonDocument::Indented);
}

// Returns the exit status so that callers can write `return fail(...)`. Status 1 stands for a
// command that failed; main uses 2 for a missing or surplus command.
int fail(const QString& text)
{
    QTextStream(stderr) << "tickvale-handheld: " << text << '\n';
    return 1;
}

QString defaultDeviceRoot(const QStringList& arguments)
{
    // The raw argument list is passed on rather than the parser, since resolve does its own
    // reading of it.
    return tv::rapi::deviceRootFor(tv::store::DataFolder::resolve(arguments));
}

// Carries out one command and returns the exit status. HandheldError is not caught here; it passes
// up to main, which prints it.
int run(const QCommandLineParser& parser, const QString& command)
{
    // isSet is tested rather than emptiness, so an explicit empty --device-root is refused below
    // instead of quietly falling back to the default folder.
    const QString root = parser.isSet(QStringLiteral("device-root"))
                             ? parser.value(QStringLiteral("device-root"))
                             : defaultDeviceRoot(QCoreApplication::arguments());
    if (root.isEmpty())
        return fail(QStringLiteral("no device root: give --device-root DIR"));
    const bool json = parser.isSet(QStringLiteral("json"));
    // The parser supplies the default location when the option is absent. The constructor throws
    // on a location that is too short, whatever the command.
    Handheld handheld(root, parser.value(QStringLiteral("location")));

    if (command == QLatin1String("init")) {
        QString user = parser.value(QStringLiteral("user"));
        // An empty name counts as not given, so the login name steps in for both a missing --user
        // and --user "".
        if (user.isEmpty())
            user = tv::store::loginName();
        const Profile profile{user, parser.value(QStringLiteral("field1-desc")),
                              parser.value(QStringLiteral("field2-desc"))};
        const QStringList written = handheld.init(profile, parser.isSet(QStringLiteral("force")));
        if (json)
            printJson(QJsonDocument(
                QJsonObject{{QStringLiteral("root"), root},
                            {QStringLiteral("files"), QJsonArray::fromStringList(written)}}));
        else
            print(QStringLiteral("Handheld laid out on %1:\n  %2\n")
                      .arg(root, written.join(QStringLiteral("\n  "))));
        return 0;
    }
    if (command == QLatin1String("record")) {
        // An option that was not given yields an empty string, which Handheld::record takes as
        // "use the default". Passing --start "" therefore works like leaving it out.
        auto value = [&](const char* name) { return parser.value(QLatin1String(name)); };
        // Call is filled by position. All its members are QString, so two swapped entries would
        // still compile and store values in the wrong columns; keep this order equal to the one in
        // the struct.
        const Call call{value("user"),   value("task"),    value("date"),   value("start"),
                        value("stop"),   value("minutes"), value("notes"),  value("field1"),
                        value("field2"), value("reqby"),   value("hourly"), value("charge")};
        const qint64 id = handheld.record(call);
        if (json)
            printJson(QJsonDocument(QJsonObject{{QStringLiteral("UniqueID"), id}}));
        else
            print(QStringLiteral("Recorded call %1.\n").arg(id));
        return 0;
    }
    if (command == QLatin1String("events") || command == QLatin1String("tasks")) {
        const bool events = command == QLatin1String("events");
        // Both commands yield a Table and share the output path; they differ in the source and in
        // the text for no rows. In JSON an empty table prints as an empty array instead of that
        // text.
        const Table table = events ? handheld.events() : handheld.tasks();
        if (json)
            printJson(QJsonDocument(toJson(table)));
        else
            print(toText(table, events ? QStringLiteral("No calls recorded on the handheld.")
                                       : QStringLiteral("No tasks sent to the handheld.")));
        return 0;
    }
    if (command == QLatin1String("defaults")) {
        const Defaults defaults = handheld.defaults();
        if (json)
            printJson(QJsonDocument(toJson(defaults)));
        else
            print(toText(defaults));
        return 0;
    }
    // An unknown command gets here only after the root and location have been accepted, so trouble
    // with those is reported first.
    return fail(QStringLiteral("unknown command \"%1\"; see --help").arg(command));
}

} // namespace

int main(int argc, char* argv[])
{
    // Has to exist before the parser processes its arguments and before run asks for
    // QCoreApplication::arguments().
    QCoreApplication app(argc, argv);
    // The name and version are what --help and --version print.
    QCoreApplication::setApplicationName(QStringLiteral("tickvale-handheld"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TICKVALE_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Plays the Darezo PC handheld on a device root, for trying the exchange without a "
        "device.\n\nCommands:\n"
        "  init      lay out the handheld: its database with empty lists and a profile row,\n"
        "            and an empty events file\n"
        "  record    record a call on the handheld (its columns as options)\n"
        "  events    list the calls recorded on the handheld\n"
        "  tasks     list the tasks sent to the handheld\n"
        "  defaults  show the handheld's lists and profile"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("init, record, events, tasks or defaults"));
    // Entries with a third string take a value, and that string is its placeholder in the help;
    // json and force have none and are plain switches. A fourth string is the default that
    // parser.value returns when the option is absent, which is how init gets its captions.
    parser.addOptions({
        {QStringLiteral("device-root"),
         QStringLiteral("Folder holding the handheld's files (default: $TICKVALE_DEVICE_ROOT, "
                        "else the folder device in the data folder)."),
         QStringLiteral("dir")},
        {QStringLiteral("data-dir"), QStringLiteral("Tickvale's data folder."),
         QStringLiteral("dir")},
        {QStringLiteral("location"),
         QStringLiteral("Device path of the handheld database (default: %1).")
             .arg(QLatin1String(kDefaultDeviceLocation)),
         QStringLiteral("path"), QLatin1String(kDefaultDeviceLocation)},
        {QStringLiteral("json"), QStringLiteral("Print JSON instead of text.")},
        {QStringLiteral("force"), QStringLiteral("init: replace the handheld's files.")},
        {QStringLiteral("field1-desc"), QStringLiteral("init: caption of user field 1."),
         QStringLiteral("text"), QStringLiteral("User Field 1")},
        {QStringLiteral("field2-desc"), QStringLiteral("init: caption of user field 2."),
         QStringLiteral("text"), QStringLiteral("User Field 2")},
    });
    // The call options are registered for every command, so the parser accepts --task with init as
    // well. Only record reads them, apart from user, which init reads too.
    for (const Option& o : kCallOptions)
        parser.addOption(
            {QLatin1String(o.name), QLatin1String(o.description), QLatin1String(o.value)});
    // Prints the help or version, or an error for an unknown option, and ends the program itself
    // in those cases. The code below runs only with options that parsed.
    parser.process(app);

    const QStringList positional = parser.positionalArguments();
    // Exactly one command is taken; none or several print the help on stderr and end with status
    // 2, before any file is touched.
    if (positional.size() != 1) {
        QTextStream(stderr) << "tickvale-handheld: give one command\n\n" << parser.helpText();
        return 2;
    }
    try {
        // Errors from the constructor and the commands arrive here as HandheldError and become one
        // line on stderr and status 1.
        return run(parser, positional.front());
    } catch (const HandheldError& e) {
        return fail(QString::fromStdString(e.what()));
    }
}
