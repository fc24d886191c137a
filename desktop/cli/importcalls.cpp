/*
 * Reads a whole file of calls into memory, turns the options into import rules, parses the bytes
 * by them and passes the calls to the store in one go. Parsing ends before storeCalls begins, so a
 * fault in the options or in a record throws while no call has been stored. The outcome of
 * storeCalls then feeds the report, and in a dry run also the listing.
 */
#include "cli/importcalls.h"

#include "cli/listoutput.h"
#include "exchange/callfiles/callimport.h"
#include "exchange/callfiles/importstore.h"
#include "store/fieldvalues.h"
#include "store/quotedvalue.h"
#include "store/schema.h"

#include <QFile>

namespace tv::cli
{

namespace
{

using namespace tv::callfiles;

QByteArray readInput(const QString& path)
{
    QFile file;
    // Only a bare "-" means standard input; a file of that name can be given as "./-". The comma
    // sets the name before the file is opened.
    const bool opened = path == QLatin1String("-")
                            ? file.open(stdin, QIODevice::ReadOnly)
                            : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    if (!opened)
        throw FileError(QStringLiteral("Cannot read %1: %2.")
                            .arg(tv::store::quotedValue(path), file.errorString()));
    QByteArray text = file.readAll();
    // readAll returns what it got before a failure, so without this check a file cut short would
    // be imported as if whole.
    if (file.error() != QFileDevice::NoError)
        throw FileError(QStringLiteral("Cannot read %1: %2.")
                            .arg(tv::store::quotedValue(path), file.errorString()));
    return text;
}

ImportRules rulesFrom(const Context& c, const Invocation& inv)
{
    ImportRules rules;
    rules.locale = c.locale;
    rules.taskTag = inv.values.value(QStringLiteral("task-tag"));
    rules.requesterTag = inv.values.value(QStringLiteral("requester-tag"));
    rules.userTag = inv.values.value(QStringLiteral("user-tag"));
    for (const QString& pair : inv.lists.value(QStringLiteral("column"))) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        const QString field = pair.left(eq);
        // Covers a missing "=" (-1) and an empty field (0). The first needs its own test: left(-1)
        // returns the whole text, so a bare "Task" would pass as a known field.
        if (eq <= 0 || !columnFields().contains(field))
            throw UsageError(
                QStringLiteral("--column %1 names no field; give FIELD=HEADER with "
                               "FIELD one of %2.")
                    .arg(tv::store::quotedValue(pair), columnFields().join(QStringLiteral(", "))));
        if (rules.columns.contains(field))
            throw UsageError(
                QStringLiteral("--column names the field %1 more than once.").arg(field));
        // Only the first "=" divides, so "Notes=a=b" maps Notes to the header "a=b".
        rules.columns.insert(field, pair.mid(eq + 1));
    }
    if (inv.values.contains(QStringLiteral("rate"))) {
        const QString text = inv.values.value(QStringLiteral("rate"));
        bool ok = false;
        // The C locale goes first, so "12.50" means 12.5 whatever the user's locale; the locale is
        // tried only for a text this refuses.
        double rate = QLocale::c().toDouble(text, &ok);
        if (!ok) {
            const auto local = tv::store::readNumber(text, c.locale);
            if (!local)
                throw UsageError(
                    QStringLiteral("--rate %1 is not a number.").arg(tv::store::quotedValue(text)));
            rate = *local;
        }
        rules.rate = rate;
    } else {
        // The rates by task are fetched only when no --rate was given, so just one of the two is
        // filled in here.
        rules.taskRate = taskRates(c.storePath);
    }
    // Tests for the key, not for a non-empty text: an empty name in the map is kept and not
    // replaced by the profile's.
    if (inv.values.contains(QStringLiteral("user"))) {
        rules.user = inv.values.value(QStringLiteral("user"));
    } else {
        const std::optional<QSqlRecord> profile = profileRow(c);
        rules.user = profile ? profile->value(QStringLiteral("UserID")).toString() : QString();
    }
    return rules;
}

CallFormat formatFrom(const Invocation& inv, const QByteArray& text)
{
    // The default is written here too and has to agree with the first word of the --input row.
    const QString input = inv.values.value(QStringLiteral("input"), QStringLiteral("auto"));
    if (input == QLatin1String("tickvale"))
        return CallFormat::Tickvale;
    if (input == QLatin1String("timewarrior"))
        return CallFormat::Timewarrior;
    if (input == QLatin1String("csv"))
        return CallFormat::Csv;
    return detectFormat(text);
}

// The calls that would come in, as list writes them, without their key.
void printCalls(std::FILE* out, const std::vector<FileCall>& calls, const std::vector<bool>& isNew)
{
    CsvOutput csv(out);
    csv.begin(QStringList{QStringLiteral("Line")} + tv::store::eventColumns());
    // isNew runs parallel to calls and must hold a flag for each; calls without it are skipped.
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (!isNew[i])
            continue;
        const FileCall& call = calls[i];
        QVariantList row{call.line};
        for (const QVariant& v : call.values) {
            // Dates and times are written in their stored form; other values go to the CSV writer
            // as they are.
            if (v.typeId() == QMetaType::QDate)
                row << tv::store::storedDate(v.toDate());
            else if (v.typeId() == QMetaType::QTime)
                row << tv::store::storedTime(v.toTime());
            else
                row << v;
        }
        csv.row(row);
    }
}

} // namespace

void runImportCalls(const Context& c, const Invocation& inv)
{
    const QByteArray text = readInput(inv.argument);
    const ImportRules rules = rulesFrom(c, inv);
    const FileCalls read = readCalls(text, formatFrom(inv, text), rules);
    // Called in a dry run as well, because its outcome tells which calls are new.
    const ImportOutcome outcome = storeCalls(c.storePath, read.calls, inv.dryRun);
    QString said;
    if (inv.dryRun) {
        printCalls(c.out, read.calls, outcome.isNew);
        said = QStringLiteral("%1 calls would be imported").arg(outcome.added);
    } else {
        said = QStringLiteral("%1 calls imported").arg(outcome.added);
    }
    // The parts add up to one sentence, such as "12 calls imported; 3 were imported before and
    // left out."
    if (outcome.importedBefore > 0)
        said +=
            QStringLiteral("; %1 were imported before and left out").arg(outcome.importedBefore);
    if (read.openIntervals > 0)
        said += QStringLiteral("; %1 intervals still running left out").arg(read.openIntervals);
    // Left empty in a dry run, where no call was stored that could be reported as done.
    const QString done = inv.dryRun ? QString() : said;
    printAll(c.out, (said + QStringLiteral(".\n")).toUtf8(), done);
}

} // namespace tv::cli
