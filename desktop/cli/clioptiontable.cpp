/*
 * Keeps two constant tables, options and commands, and answers questions about them by cutting up
 * the strings in their rows. Names, short letters, choice words and the commands of an option are
 * derived afresh on each call, so no second copy can fall out of step with a row. An option row is
 * tied to a command row by the plain spelling of the command's name: listed compares the two,
 * belongsTo and isRequiredIn ask it, and optionsOf collects the rows that pass. The tables are
 * built when first asked for and not changed afterwards, so references and pointers into them stay
 * good while the program runs.
 */
#include "cli/clioptiontable.h"

#include "lists/purge/purge.h"

namespace tv::cli
{

namespace
{

// Command names separated by spaces, the form listed splits. A name added here gives that command
// each option row that uses this constant, from --user to --charge.
const char* const kEntry = "add update";
// Same form as above. The --from and --to of summary have rows of their own although their help
// reads the same, since a row holds one overview section and theirs is Summary, not List.
const char* const kCriteria = "list report";
// Shared by the --exact-texts rows of list and summary, so the two helps cannot drift apart.
const char* const kExactTexts =
    "CSV: every text as stored. Without it a text that begins with =, +, -, @, a tab or a "
    "carriage return is written after an apostrophe, so that a spreadsheet shows it as text "
    "and never runs it as a formula";

} // namespace

// One row per option and the commands it means the same for; an option that
// means something else elsewhere (--from of copy-store, --user of summary)
// has a row of its own. Each help lists its rows in this order, a command's
// own before the common ones, and the options given are checked in the
// order of their first rows: a line with two faults is refused for the
// first (--by is checked before the other options of summary).
const QList<OptionRow>& optionTable()
{
    using O = Overview;
    using V = Value;
    // Built once, on the first call; the help of --older-than is put together then from
    // kPurgeMaxDays, so the limit shown follows that constant. The fields are filled by position
    // and must keep the order of OptionRow. Rows may share a spelling as long as no command is in
    // two of them: --user has four rows, for add and update, list and report, summary, and
    // import-calls. A command named in two such rows would get both from optionsOf.
    static const QList<OptionRow> table{
        // spelling, value name, value, commands, required in, overview, help
        {"--data-dir", "DIR", V::Folder, "*", "", O::Common,
         "data folder (default: $TICKVALE_HOME, else $XDG_DATA_HOME/Tickvale); created on first "
         "use"},
        {"--store", "URL", V::Text, "*", "", O::Common,
         "a shared PostgreSQL store,\npostgresql://user@host:port/dbname (a socket\nfolder as "
         "?host=/path; several servers as\nh1:5432,h2:5433 or ?host=h1,h2&port=5432,5433);\n"
         "settings after '?': sslmode, sslrootcert,\nsslcert, sslkey, sslcrl, connect_timeout,\n"
         "application_name, target_session_attrs,\nkeepalives, keepalives_idle (values "
         "percent-\nencoded, spaces as %20); default:\n$TICKVALE_STORE, else the settings "
         "file's Store\nkey, else the store file in the data folder.\nPasswords come from "
         "~/.pgpass or PGPASSWORD\nonly"},
        {"-h, --help", "", V::None, "*", "", O::Common, "show this text"},
        {"--version", "", V::None, "*", "", O::Common, "show the program's version"},

        {"--id", "N", V::Text, "update", "update", O::None, "the call to change"},
        {"--id", "N", V::Text, "delete", "delete", O::None, "the call to delete"},

        {"--older-than", "DAYS", V::Text, "purge", "purge", O::None,
         QStringLiteral("age in whole days, 0 to %1").arg(tv::lists::kPurgeMaxDays)},
        {"--yes", "", V::None, "purge", "", O::None,
         "delete the calls; without it only count them"},
        {"--by", "task|reqby|field1|field2", V::Choice, "summary", "", O::Summary,
         "what the minutes are added up by (default: task)"},

        {"--user", "NAME", V::Text, kEntry, "", O::Call,
         "user who handled the call (add: the profile's user)"},
        {"--task", "TEXT", V::Clearable, kEntry, "", O::Call, "task performed"},
        {"--requester", "NAME", V::Clearable, kEntry, "", O::Call, "who requested the work"},
        {"--date", "DATE", V::Text, kEntry, "", O::Call, "day of the call (add: today)"},
        {"--start", "TIME", V::Text, kEntry, "", O::Call, "start time (add: now)"},
        {"--stop", "TIME", V::Text, kEntry, "", O::Call, "stop time (add: now)"},
        {"--minutes", "N", V::Text, kEntry, "", O::Call,
         "minutes (default: computed from start and stop)"},
        {"--notes", "TEXT", V::Clearable, kEntry, "", O::Call, "notes"},
        {"--user-field1", "TEXT", V::Clearable, kEntry, "", O::Call, "first user-defined field"},
        {"--user-field2", "TEXT", V::Clearable, kEntry, "", O::Call, "second user-defined field"},
        {"--rate", "NUMBER", V::Text, kEntry, "", O::Call, "hourly rate"},
        {"--charge", "NUMBER", V::Text, kEntry, "", O::Call,
         "charge (default: minutes x rate / 60); enough without --rate"},

        {"--from", "DATE", V::Text, kCriteria, "", O::List, "first day (default: today)"},
        {"--to", "DATE", V::Text, kCriteria, "", O::List, "last day (default: today)"},
        {"--format", "csv|json|ics|xlsx", V::Choice, "list", "", O::List,
         "output format (default: csv); ics: an iCalendar file, one event per call; xlsx: a "
         "spreadsheet file with typed cells, written to --output"},
        {"--output", "FILE", V::File, "list", "", O::List,
         "the .xlsx file to write (needed with --format xlsx; the other formats go to standard "
         "output)"},
        {"--exact-texts", "", V::None, "list", "", O::List, kExactTexts},
        {"--user", "NAME", V::Text, kCriteria, "", O::List,
         "calls of this user only (letter case ignored)"},
        {"--all-dates", "", V::None, kCriteria, "", O::List, "no date condition"},

        // An empty task selects every value, as a task left out does.
        {"--task", "TEXT", V::Clearable, "report", "", O::Report, "calls of this task only"},
        {"--reqby", "NAME", V::Text, "report", "", O::Report, "calls for this requester only"},
        {"--field1", "TEXT", V::Text, "report", "", O::Report,
         "calls with this first user-defined field only"},
        {"--field2", "TEXT", V::Text, "report", "", O::Report,
         "calls with this second user-defined field only"},
        {"--title", "TEXT", V::Text, "report", "", O::Report,
         "title on every page (default: \"Tickvale Report\")"},
        {"--pdf", "FILE", V::File, "report", "report", O::Report, "the PDF file to write (needed)"},

        {"--user", "NAME", V::Text, "summary", "", O::Summary,
         "whose calls (default: the profile's user; letter case ignored)"},
        {"--from", "DATE", V::Text, "summary", "", O::Summary, "first day (default: today)"},
        {"--to", "DATE", V::Text, "summary", "", O::Summary, "last day (default: today)"},
        {"--format", "text|csv|json|xlsx", V::Choice, "summary", "", O::Summary,
         "output format (default: text); xlsx is a spreadsheet file, written to --output"},
        {"--output", "FILE", V::File, "summary", "", O::Summary,
         "the .xlsx file to write (needed with --format xlsx)"},
        {"--exact-texts", "", V::None, "summary", "", O::Summary, kExactTexts},

        {"--yes", "", V::None, "import", "", O::None, "answer OK to both questions (for scripts)"},

        {"--input", "auto|tickvale|timewarrior|csv", V::Choice, "import-calls", "", O::None,
         "the file's form (default: auto, by its first line)"},
        {"--column", "FIELD=HEADER", V::Repeated, "import-calls", "", O::None,
         "csv: the column HEADER fills FIELD (UserID, Task, DateComplete, TimeStart, TimeStop, "
         "TotalMinutes, Notes, UserField1, UserField2, ReqBy, Hourly, Charge, StopDate); once "
         "per field; a field not named is read from the column of its own name"},
        {"--task-tag", "PREFIX", V::Text, "import-calls", "", O::None,
         "timewarrior: the tag PREFIXtext gives the task\n(default: the first tag no other prefix "
         "takes)"},
        {"--requester-tag", "PREFIX", V::Text, "import-calls", "", O::None,
         "timewarrior: the tag PREFIXname gives the requester"},
        {"--user-tag", "PREFIX", V::Text, "import-calls", "", O::None,
         "timewarrior: the tag PREFIXname gives the user"},
        {"--user", "NAME", V::Text, "import-calls", "", O::None,
         "user of the calls whose file names none (default:\nthe profile's user)"},
        {"--rate", "NUMBER", V::Text, "import-calls", "", O::None,
         "hourly rate of the calls whose file gives none\n(default: the task's default rate, else "
         "0)"},
        {"--dry-run", "", V::None, "import-calls", "", O::None,
         "print what would come in; store nothing"},

        {"--from", "FOLDER|URL", V::Folder, "copy-store", "copy-store", O::None,
         "the store to copy from"},
        {"--to", "FOLDER|URL", V::Folder, "copy-store", "copy-store", O::None,
         "the store to copy into"},
        {"--new-keys", "", V::None, "copy-store", "", O::None,
         "append the calls to a shared store under new keys, each call once however often its "
         "store is appended"},

    };
    // A reference to the one table, so a caller can walk the rows without copying them.
    return table;
}

// The name of a row is also the word the option rows use for the command. Renaming a command here
// alone would leave it with nothing but the "*" options, because listed would no longer find its
// name in their lists. The options named inside the texts are plain words as well and do not
// follow a change in the option table.
const QList<CommandRow>& commandTable()
{
    // Adjacent literals join into one, so only the commas part the fields. All fields are of the
    // same type: a comma lost between usage and description of "delete" can still compile, but
    // moves each later text up one field and leaves needs null. The last field, argument, is given
    // for import-calls alone; the other rows take the empty default from the struct. copy-store
    // has a refusal of its own since it requires two options, which one sentence names together.
    static const QList<CommandRow> table{
        {"add", "add [OPTIONS]",
         "Stores a new call and prints its id. Left out, the user is the profile's, the\n"
         "date today, start and stop now; the minutes follow start and stop, and the\n"
         "charge minutes and rate.",
         "store a new call; prints its id", ""},
        {"update", "update --id N [OPTIONS]",
         "Overwrites the given columns of call N; minutes and charge follow changed\n"
         "times and rate unless given.",
         "overwrite the given columns of call --id N; minutes and\n"
         "charge follow changed times and rate unless given",
         ""},
        {"delete", "delete --id N", "Deletes call N.", "delete call --id N", ""},
        {"list", "list [OPTIONS]",
         "Prints the selected calls ordered by user, date and start, as CSV or JSON.",
         "print the selected calls ordered by user, date and start", ""},
        {"purge", "purge --older-than DAYS [--yes]",
         "Deletes the calls dated more than DAYS days before today, after a backup copy\n"
         "of the store beside it (the last five copies that hold deleted calls are\n"
         "kept; a purge that deletes nothing makes none). Without --yes it only prints\n"
         "how many calls would go.",
         "delete the calls dated more than --older-than DAYS days\n"
         "before today, after a backup copy of the store (the last\n"
         "five that hold deleted calls are kept); without --yes only\n"
         "print how many calls would go",
         ""},
        {"report", "report --pdf FILE [OPTIONS]",
         "Writes the activity report of the selected calls as a PDF file.",
         "write the activity report of the selected calls as PDF to\n"
         "--pdf FILE",
         ""},
        {"summary", "summary [OPTIONS]",
         "Prints one user's minutes in a date range added up by task, requester or\n"
         "user field, in ascending order of the names.",
         "one user's minutes in a date range added up by task,\n"
         "requester or user field, in ascending order of the names",
         ""},
        {"import", "import [--yes]",
         "Brings the calls recorded on the handheld into the store and clears them\n"
         "there. Its questions are asked on the terminal: Enter or \"ok\" answers OK,\n"
         "anything else or the end of input (Ctrl-D) cancels.",
         "bring the calls recorded on the handheld into the store and\n"
         "clear them there; --yes answers OK to both questions",
         ""},
        {"copy-store", "copy-store --from FOLDER|URL --to FOLDER|URL",
         "Copies every call of one store into another, all or nothing, keys kept: a\n"
         "data folder's store file or a shared store (postgresql://...). With\n"
         "--new-keys the calls are appended to a shared store under new keys: how\n"
         "every member of a team after the first brings their calls. A folder of the\n"
         "earlier Windows program's files (Access) is converted where it lies first.",
         "copy every call of the store --from FOLDER|URL into the\n"
         "store --to FOLDER|URL, all or nothing, keys kept: a data\n"
         "folder's store file or a shared store (postgresql://...).\n"
         "With --new-keys the calls are appended to a shared store\n"
         "under new keys, each call once however often its store\n"
         "is appended: how every member after the first brings\n"
         "their calls",
         "copy-store needs --from and --to, each a data folder or a store address."},
        {"import-calls", "import-calls FILE [OPTIONS]",
         "Brings the calls of FILE into the store, all or nothing, each call once: a\n"
         "second import of the same calls adds nothing (the store remembers what it\n"
         "took, so a call deleted since does not come back either). FILE is what list\n"
         "writes (CSV or JSON), Timewarrior's 'timew export', or a CSV file with a\n"
         "header row whose columns --column names; - reads standard input. A record\n"
         "that does not read is named by its line and field, and nothing is stored.\n"
         "\n"
         "Timewarrior: one call per stopped interval (one still running is left out);\n"
         "its UTC times become local times; an interval over midnight is split at\n"
         "midnight into a call per day, the first stopping at 00:00:00; one of 24\n"
         "hours or more is refused. Tags: the first is the task unless --task-tag;\n"
         "--requester-tag and --user-tag take theirs; the annotation and the tags\n"
         "left over (on a line of their own) are the notes. Minutes follow the local\n"
         "clock, as for a call typed in.\n"
         "\n"
         "CSV: a date (yyyy-mm-dd, else as the locale writes dates) and times\n"
         "(14:05, 14:05:09, 2:05 PM) are needed; a TimeStart or TimeStop cell may hold\n"
         "date and time. With a StopDate the call is split at midnight as above.\n"
         "Minutes are the file's (a whole number or h:mm:ss), else they follow start\n"
         "and stop (a stop before the start is on the next day); the rate is the\n"
         "file's, else --rate, else the task's default, else 0; the charge the\n"
         "file's, else minutes x rate / 60. Numbers take \".\" as the decimal point, else\n"
         "the locale's. A text a spreadsheet guard was put before ('=1+2) reads as\n"
         "the text. Exports of other trackers:\n"
         "  Toggl:    --column Task=Project --column Notes=Description\n"
         "            --column UserID=User --column DateComplete='Start date'\n"
         "            --column TimeStart='Start time' --column TimeStop='End time'\n"
         "            --column StopDate='End date'\n"
         "  Clockify: --column Task=Project --column Notes=Description\n"
         "            --column UserID=User --column DateComplete='Start Date'\n"
         "            --column TimeStart='Start Time' --column TimeStop='End Time'\n"
         "            --column StopDate='End Date'\n"
         "  Kimai:    --column Task=Project --column Notes=Description\n"
         "            --column UserID=User --column DateComplete=Date\n"
         "            --column TimeStart=From --column TimeStop=To\n"
         "            --column ReqBy=Customer",
         "bring the calls of FILE (list's CSV or JSON, timew\n"
         "export, a CSV file named by --column) into the store, all\n"
         "or nothing, each call once; --input names the form,\n"
         "--task-tag, --requester-tag, --user-tag map Timewarrior's\n"
         "tags, --user and --rate fill what the file leaves out;\n"
         "--dry-run prints what would come in",
         "", "FILE"},
    };
    // The rows stay where they are after this, which is what lets findCommand hand out a pointer
    // to one.
    return table;
}

// Gives the names in the order of the table's rows, so moving a row moves its name here too.
QStringList commandNames()
{
    QStringList names;
    for (const CommandRow& c : commandTable())
        names << QLatin1String(c.name);
    return names;
}

// Compares the whole name with letter case, so "List" or "imp" finds nothing. The result is null
// for an unknown name and for an empty one, as no row has an empty name; a caller must test it
// before use. It points into the static table and is not the caller's to delete.
const CommandRow* findCommand(const QString& name)
{
    for (const CommandRow& c : commandTable())
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

// Takes what follows the last "--" in the spelling. In "-h, --help" that pair stands at index 4,
// so the name starts at 6 and is "help"; in "--data-dir" it stands at 0, and the single hyphen
// further on does not count. Each spelling therefore has to end with its long name, and a long
// name cannot contain "--" itself.
QString longName(const OptionRow& option)
{
    const QString spelling = QLatin1String(option.spelling);
    return spelling.mid(spelling.lastIndexOf(QLatin1String("--")) + 2);
}

// Relies on the short form coming first and being one letter. "-h, --help" does not begin with
// "--", so the character at index 1, "h", is taken. Written as "--help, -h" the row would have no
// short name, and longName would return "help, -h".
QString shortName(const OptionRow& option)
{
    const QString spelling = QLatin1String(option.spelling);
    return spelling.startsWith(QLatin1String("--")) ? QString() : spelling.mid(1, 1);
}

// All kinds but None count, Clearable included: its value may be empty, yet it is still a value
// and not a flag.
bool takesValue(const OptionRow& option)
{
    return option.value != Value::None;
}

namespace
{

// Tells whether a command is one of the words in a row's list. An empty list matches no command,
// which is how a row says that it is required nowhere.
bool listed(const char* words, const QString& command)
{
    // Whole words are compared, not parts of the string: with "import-calls" in the list, the
    // command "import" is not found. Searching the unsplit string would give import the options of
    // import-calls.
    const QString all = QLatin1String(words);
    // The star counts only when it is the whole string; among other words it is just a word that
    // equals no command. It matches an empty command too. Skipping empty parts matters for an
    // empty list, which would otherwise split into one empty word and match an empty command.
    return all == QLatin1String("*") ||
           all.split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(command);
}

} // namespace

// For an empty or unknown command this holds for the "*" rows alone, so help without a command can
// still be given the common options.
bool belongsTo(const OptionRow& option, const QString& command)
{
    return listed(option.commands, command);
}

// Both lists must name the command, so an entry in requiredIn has no effect unless commands covers
// it as well. The answer is for this row and not for the spelling: --from is required in
// copy-store through its own row, while the --from rows of list, report and summary leave it
// optional.
bool isRequiredIn(const OptionRow& option, const QString& command)
{
    return belongsTo(option, command) && listed(option.requiredIn, command);
}

// The value name does double duty: the help shows it, and here it is split into the words.
// "csv|json|ics|xlsx" gives four words with csv first.
QStringList choices(const OptionRow& option)
{
    // The kind has to be tested, as a bar in the value name does not make a choice: copy-store's
    // --from shows "FOLDER|URL", which would otherwise come out as two permitted words.
    if (option.value != Value::Choice)
        return {};
    // The order is kept, and the first word stands for the default. Putting another word first
    // changes that default, but not the "(default: ...)" written in the row's help.
    return QString::fromLatin1(option.valueName).split(QLatin1Char('|'));
}

// Returns copies of the rows, so the caller may keep or change the list without touching the
// table.
QList<OptionRow> optionsOf(const QString& command)
{
    // Two lists are needed because the "*" rows stand first in the table but have to come last
    // here. One pass sorts the rows into them and keeps the table's order within each.
    QList<OptionRow> own;
    QList<OptionRow> common;
    for (const OptionRow& o : optionTable()) {
        // Rows of other commands with the same spelling drop out here, so for a known command each
        // long name is left with a single meaning.
        if (!belongsTo(o, command))
            continue;
        (qstrcmp(o.commands, "*") == 0 ? common : own) << o;
    }
    // For purge this gives --older-than and --yes, then --data-dir, --store, --help and --version.
    return own + common;
}

// A name shared by several rows is listed at the place of its first row. The filter looks at rows,
// not names: a name passes once one of its rows takes a value. As the table stands no name is a
// flag in one row and valued in another, and a new row that reuses a name should keep it so.
QStringList allLongNames(bool valuedOnly)
{
    QStringList names;
    // Without the test for names already taken, --user would come out four times.
    for (const OptionRow& o : optionTable())
        if ((!valuedOnly || takesValue(o)) && !names.contains(longName(o)))
            names << longName(o);
    return names;
}

// Decoding puts U+FFFD in place of bytes that are not valid UTF-8, and encoding that character
// again gives three other bytes. A lone byte FF thus comes back as EF BF BD, and the comparison
// fails. Empty input passes, and so does a text that properly contains U+FFFD.
bool isUtf8(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

} // namespace tv::cli
