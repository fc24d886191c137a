#include "cli/clicommands.h"

#include "calls/criteria.h"
#include "calls/entryfields.h"
#include "calls/recordcommands.h"
#include "calls/selectedcalls.h"
#include "calls/timing.h"
#include "calls/valueerror.h"
#include "cli/clinumbers.h"
#include "cli/clioptiontable.h"
#include "cli/listoutput.h"
#include "cli/reportlibrary.h"
#include "cli/summaryoutput.h"
#include "legacy/conversion.h"
#include "reports/graphdata/graphquery.h"
#include "reports/spreadsheet/callsheet.h"
#include "store/clock.h"
#include "store/connection.h"
#include "store/datafiles.h"
#include "store/datafolder.h"
#include "store/datasource.h"
#include "store/dialect.h"
#include "store/fieldvalues.h"
#include "store/filelocations.h"
#include "store/quotedvalue.h"
#include "store/schema.h"
#include "store/storeaddress.h"
#include "store/storecopy.h"
#include "store/storeerror.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cerrno>
#include <cstring>
#include <malloc.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace tv::cli
{

namespace
{

using tv::logic::EntryFields;
using namespace tv::logic;

// Option name of each entry field that a call option sets.
const std::pair<const char*, int> kFieldOptions[] = {
    {"user", FieldUserID},
    {"task", FieldTask},
    {"requester", FieldReqBy},
    {"date", FieldDateComplete},
    {"start", FieldTimeStart},
    {"stop", FieldTimeStop},
    {"minutes", FieldTotalMinutes},
    {"notes", FieldNotes},
    {"user-field1", FieldUserField1},
    {"user-field2", FieldUserField2},
    {"rate", FieldHourly},
    {"charge", FieldCharge},
};

// A refused value names the option it came from.
const FieldNames& optionNames()
{
    static const FieldNames names = [] {
        FieldNames n;
        for (const auto& [name, field] : kFieldOptions)
            n[std::size_t(field)] = QStringLiteral("The option --%1").arg(QLatin1String(name));
        n[FieldUniqueID] = QStringLiteral("The option --id");
        return n;
    }();
    return names;
}

bool given(const Invocation& inv, const char* name)
{
    return inv.values.contains(QLatin1String(name));
}

// The numbers follow the command line's one rule (commandLineNumber), and
// reach the call's rules in the locale's form.
void applyOptions(const Invocation& inv, EntryFields& f, const QLocale& locale)
{
    for (const auto& [name, field] : kFieldOptions) {
        if (!given(inv, name))
            continue;
        const QString value = inv.values.value(QLatin1String(name));
        const bool number =
            field == FieldHourly || field == FieldCharge || field == FieldTotalMinutes;
        f[field] =
            number ? commandLineNumber(QStringLiteral("--") + QLatin1String(name), value, locale)
                   : value;
    }
}

// A column of the profile row, which a call's user needs.
QString profileField(const Context& c, const char* column)
{
    const std::optional<QSqlRecord> row = profileRow(c);
    if (!row)
        throw ValueError(QStringLiteral(
            "No user is set: the profile (the table UserID of the data folder's store file) "
            "has no row, so a call needs --user NAME."));
    return row->value(QLatin1String(column)).toString();
}

QString profileUser(const Context& c)
{
    return profileField(c, "UserID");
}

// The minutes from the start and stop fields when both read; the time that
// does not read is reported when the call's values are read.
void computeMinutes(EntryFields& f, const QLocale& locale)
{
    const auto start = tv::store::readTime(f[FieldTimeStart], locale);
    const auto stop = tv::store::readTime(f[FieldTimeStop], locale);
    if (start && stop)
        f[FieldTotalMinutes] = QString::number(*minuteBoundaries(*start, *stop));
}

// The charge from minutes and rate; left as it is when either is not a
// number, as in the window.
void computeCharge(EntryFields& f, const QLocale& locale)
{
    if (const auto charge = chargeText(f[FieldTotalMinutes], f[FieldHourly], locale))
        f[FieldCharge] = *charge;
}

QString storedText(const QVariant& v)
{
    return v.isNull() ? QString(QLatin1String("")) : v.toString();
}

// The entry fields of a stored call, as texts that read back as the same
// values; no value when the key matches no call.
std::optional<EntryFields> loadCall(const Context& c, qint64 id, QVariantList& asRead)
{
    tv::store::ScopedConnection conn(c.storePath, tv::store::ScopedConnection::ReadOnly);
    QSqlQuery q = tv::store::execBound(
        conn.db(), QStringLiteral("select * from events where UniqueID = ?"), {id});
    if (!q.next())
        return std::nullopt;
    for (const QString& column : tv::store::eventColumns())
        asRead << q.value(column);
    const auto number = [&](const char* column) {
        const QVariant v = q.value(QLatin1String(column));
        return v.isNull() ? QString() : rateText(v.toDouble(), c.locale);
    };
    EntryFields f;
    f[FieldUserID] = storedText(q.value(QStringLiteral("UserID")));
    f[FieldTask] = storedText(q.value(QStringLiteral("Task")));
    f[FieldDateComplete] = storedText(q.value(QStringLiteral("DateComplete")));
    f[FieldTimeStart] = storedText(q.value(QStringLiteral("TimeStart")));
    f[FieldTimeStop] = storedText(q.value(QStringLiteral("TimeStop")));
    f[FieldTotalMinutes] = storedText(q.value(QStringLiteral("TotalMinutes")));
    f[FieldNotes] = storedText(q.value(QStringLiteral("Notes")));
    f[FieldUserField1] = storedText(q.value(QStringLiteral("UserField1")));
    f[FieldUserField2] = storedText(q.value(QStringLiteral("UserField2")));
    f[FieldReqBy] = storedText(q.value(QStringLiteral("ReqBy")));
    f[FieldHourly] = number("Hourly");
    f[FieldCharge] = number("Charge");
    f[FieldUniqueID] = QString::number(id);
    return f;
}

QString isoDate(const QDate& d)
{
    return d.toString(Qt::ISODate);
}

// A --date given to add or update, checked as the command line reads it and
// handed on in the form that reads the same everywhere.
void readCallDate(const Invocation& inv, EntryFields& f, const QLocale& locale)
{
    if (given(inv, "date"))
        f[FieldDateComplete] =
            isoDate(commandLineDate(QStringLiteral("--date"), f[FieldDateComplete], locale));
}

[[noreturn]] void noSuchCall(qint64 id)
{
    throw ValueError(QStringLiteral("No call has the id %1.").arg(id));
}

} // namespace

namespace
{

// mkdir -p on the bytes of a path.
bool makePath(const QByteArray& path)
{
    for (qsizetype i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path.at(i) != '/')
            continue;
        const QByteArray part = path.left(i);
        if (::mkdir(part.constData(), 0777) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

} // namespace

QDate commandLineDate(const QString& option, const QString& text, const QLocale& locale)
{
    if (const auto d = tv::store::readDate(text, locale))
        return *d;
    throw UsageError(QStringLiteral("%1 %2 is not a date; give it as yyyy-mm-dd, as in "
                                    "2026-12-01.")
                         .arg(option, tv::store::quotedValue(text)));
}

std::optional<QSqlRecord> profileRow(const Context& c)
{
    tv::store::ScopedConnection conn(c.profilePath, tv::store::ScopedConnection::ReadOnly);
    QSqlQuery q = tv::store::execBound(
        conn.db(),
        QStringLiteral("select UserID, UserField1Desc, UserField2Desc from UserID limit 1"), {});
    if (!q.next())
        return std::nullopt;
    return q.record();
}

QString dataFolder(const Invocation& inv)
{
    QByteArray given = inv.dataDir ? *inv.dataDir : qgetenv("TICKVALE_HOME");
    if (given.isEmpty())
        return tv::store::DataFolder::resolve({});
    if (isUtf8(given))
        return tv::store::DataFolder::resolve(
            {QStringLiteral("--data-dir"), QString::fromUtf8(given)});
    // A folder whose name is not UTF-8 cannot be spelled in the program's
    // texts: the command works inside it, naming its files relative to it.
    if (!makePath(given) || ::chdir(given.constData()) != 0)
        throw tv::store::StoreError(
            QStringLiteral("Cannot use the data folder %1: %2")
                .arg(tv::store::quotedBytes(given), QString::fromLocal8Bit(std::strerror(errno))));
    return QStringLiteral(".");
}

void convertEarlierFiles(const QString& folder)
{
    // Said on standard error: standard output stays the command's own.
    const QString notice = tv::legacy::conversionNotice(tv::legacy::convertFolder(folder));
    if (!notice.isEmpty())
        std::fprintf(stderr, "tickvale-cli: %s\n", notice.toLocal8Bit().constData());
}

void prepareStore(Context& c, const QString& folder, const QString& storeOption)
{
    if (!tv::store::DataFolder::ensure(folder))
        throw tv::store::StoreError(QStringLiteral("Cannot create the data folder \"%1\".")
                                        .arg(QDir::toNativeSeparators(folder)));
    convertEarlierFiles(folder);
    tv::store::createMissingFiles(folder, {tv::store::loginName()});
    c.profilePath = tv::store::profileLocation(folder);
    tv::store::verifyFile(c.profilePath, tv::store::kDesktopStoreFile);
    tv::store::upgradeFile(c.profilePath);
    c.storePath = tv::store::storeLocation(
        storeOption, tv::store::existingSpelling(QDir(folder).filePath(tv::store::kSettingsFile)),
        c.profilePath);
}

void runAdd(const Context& c, const Invocation& inv)
{
    // A new entry as the window starts it: the profile's user, today, now.
    const QDateTime now = tv::store::now();
    EntryFields f;
    f[FieldDateComplete] = tv::store::programDate(now.date(), c.locale);
    f[FieldTimeStart] = tv::store::programTime(now.time());
    // A stop left empty takes the clock, as recomputing the minutes does.
    f[FieldTimeStop] = tv::store::programTime(now.time());
    applyOptions(inv, f, c.locale);
    readCallDate(inv, f, c.locale);
    // A charge given is the call's price: no rate is needed to store it.
    if (given(inv, "charge") && !given(inv, "rate"))
        f[FieldHourly] = QStringLiteral("0");
    if (!given(inv, "user"))
        f[FieldUserID] = profileUser(c);
    if (!given(inv, "minutes"))
        computeMinutes(f, c.locale);
    if (!given(inv, "charge"))
        computeCharge(f, c.locale);
    const qint64 id = insertCall(c.storePath, f, c.locale, optionNames());
    // A script that reads the id cannot tell the call was stored: say so.
    printAll(c.out, QByteArray::number(id) + '\n',
             QStringLiteral("The call was stored with the id %1").arg(id));
}

void runUpdate(const Context& c, const Invocation& inv)
{
    const qint64 id = entryKey(inv.values.value(QStringLiteral("id")), c.locale, optionNames());
    QVariantList asRead;
    auto f = loadCall(c, id, asRead);
    if (!f)
        noSuchCall(id);
    applyOptions(inv, *f, c.locale);
    readCallDate(inv, *f, c.locale);
    const bool timesChanged = given(inv, "start") || given(inv, "stop");
    if (!given(inv, "minutes") && timesChanged)
        computeMinutes(*f, c.locale);
    if (!given(inv, "charge") && (timesChanged || given(inv, "minutes") || given(inv, "rate")))
        computeCharge(*f, c.locale);
    // A call deleted in between is not brought back: the update changes no
    // row. One changed in between by someone else is not overwritten.
    try {
        if (updateCall(c.storePath, *f, c.locale, asRead, optionNames()) == 0)
            noSuchCall(id);
    } catch (const CallDeletedError&) {
        noSuchCall(id);
    }
}

void runDelete(const Context& c, const Invocation& inv)
{
    const qint64 id = entryKey(inv.values.value(QStringLiteral("id")), c.locale, optionNames());
    if (deleteCall(c.storePath, id) == 0)
        noSuchCall(id);
}

DateRange dateRange(const Context& c, const Invocation& inv)
{
    const QDate today = tv::store::now().date();
    DateRange r{today, today};
    if (given(inv, "from"))
        r.from = commandLineDate(QStringLiteral("--from"), inv.values.value(QStringLiteral("from")),
                                 c.locale);
    if (given(inv, "to"))
        r.to = commandLineDate(QStringLiteral("--to"), inv.values.value(QStringLiteral("to")),
                               c.locale);
    if (r.from > r.to)
        throw UsageError(QStringLiteral("--from %1 is after --to %2: the range selects no day.")
                             .arg(isoDate(r.from), isoDate(r.to)));
    return r;
}

namespace
{

// The selection of list and report: the criteria panel's defaults are today
// in both date boxes and every user.
Criteria selectionCriteria(const Context& c, const Invocation& inv)
{
    Criteria criteria;
    criteria.allDates = inv.allDates;
    if (!inv.allDates) {
        const DateRange range = dateRange(c, inv);
        criteria.fromDate = isoDate(range.from);
        criteria.toDate = isoDate(range.to);
    }
    criteria.userName = inv.values.value(QStringLiteral("user"));
    if (!criteria.userName.isEmpty())
        criteria.userSpellings = tv::store::storedSpellings(c.storePath, criteria.userName);
    else
        criteria.userIndexInDisplayOrder = tv::store::userIndexInDisplayOrder(c.storePath);
    return criteria;
}

} // namespace

void runList(const Context& c, const Invocation& inv)
{
    const tv::store::Dialect& dialect = tv::store::dialectFor(c.storePath);
    SelectionQuery query = buildSelection(selectionCriteria(c, inv), c.locale, dialect);
    const QString format = inv.values.value(QStringLiteral("format"));
    if (format == QLatin1String("xlsx")) {
        const std::optional<QSqlRecord> profile = profileRow(c);
        const auto caption = [&](const char* column) {
            return profile ? profile->value(QLatin1String(column)).toString() : QString();
        };
        try {
            tv::reports::writeCallsXlsx(
                inv.values.value(QStringLiteral("output")),
                [&](const auto& begin, const auto& row) {
                    forEachSelected(c.storePath, query, begin, row);
                },
                caption("UserField1Desc"), caption("UserField2Desc"));
        } catch (const tv::reports::SpreadsheetError& e) {
            throw FileError(e.message());
        }
        return;
    }
    std::unique_ptr<ListOutput> out;
    if (format == QLatin1String("ics")) {
        out = std::make_unique<IcsOutput>(c.out, tv::store::sourceIdentity(c.storePath),
                                          tv::store::now());
    } else if (format == QLatin1String("json")) {
        // Objects take a further member without harm; the other formats
        // keep their columns as they were.
        query.sql = dialect.withLastWriter(query.sql);
        JsonOutput json(c.out);
        forEachSelectedRaw(
            c.storePath, query, [&](const QStringList& columns) { json.begin(columns); },
            [&](const tv::store::RawValue* values, int count) { json.rawRow(values, count); },
            [&](const QVariantList& values) { json.row(values); });
        json.end();
        return;
    } else {
        out = std::make_unique<CsvOutput>(c.out,
                                          inv.exactTexts ? CsvTexts::Exact : CsvTexts::Guarded);
    }
    forEachSelected(
        c.storePath, query, [&](const QStringList& columns) { out->begin(columns); },
        [&](const QVariantList& values) { out->row(values); },
        // The JSON and CSV writers put stored texts out as their bytes.
        format == QLatin1String("ics") ? tv::store::Texts::Unicode : tv::store::Texts::Utf8);
    out->end();
}

void runCopyStore(const Context& c, const Invocation& inv)
{
    const QString from = inv.values.value(QStringLiteral("from"));
    const QString to = inv.values.value(QStringLiteral("to"));
    // A folder of the earlier program's files is converted where it lies,
    // as opening it anywhere else would: the copy then meets store files.
    for (const QString& folder : {from, to})
        if (!tv::store::isServerAddress(folder) && QFileInfo(folder).isDir())
            convertEarlierFiles(folder);
    if (inv.newKeys) {
        const tv::store::AppendOutcome o = tv::store::appendStore(from, to);
        QString done = QStringLiteral("%1 calls appended under new keys from %2 to %3")
                           .arg(o.appended)
                           .arg(tv::store::displayLocation(from), tv::store::displayLocation(to));
        if (o.copiedBefore > 0)
            done += QStringLiteral("; %1 calls were appended from there before and left out")
                        .arg(o.copiedBefore);
        printAll(c.out, (done + QStringLiteral(".\n")).toLocal8Bit(), done);
        return;
    }
    const qint64 n = tv::store::copyStore(from, to);
    const QString done = QStringLiteral("%1 calls copied from %2 to %3")
                             .arg(n)
                             .arg(tv::store::displayLocation(from), tv::store::displayLocation(to));
    printAll(c.out, (done + QStringLiteral(".\n")).toLocal8Bit(), done);
}

namespace
{

// The PDF writer builds each page in buffers of a few hundred kilobytes and
// frees them when the page is written. By default the C library hands such
// memory back to the system at once and the next page faults it in again,
// which costs a report of 300 pages about a fifth of its time. The command
// ends when the file is written, so it keeps what it has freed instead.
void keepFreedMemory()
{
    constexpr int kKeep = 64 * 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, kKeep);
    mallopt(M_TRIM_THRESHOLD, kKeep);
    mallopt(M_TOP_PAD, 16 * 1024 * 1024);
}

} // namespace

void runReport(const Context& c, const Invocation& inv)
{
    Criteria criteria = selectionCriteria(c, inv);
    // The report window's criteria: a blank one means all.
    criteria.reportWindow = true;
    criteria.task = inv.values.value(QStringLiteral("task"));
    criteria.reqBy = inv.values.value(QStringLiteral("reqby"));
    criteria.user1 = inv.values.value(QStringLiteral("field1"));
    criteria.user2 = inv.values.value(QStringLiteral("field2"));
    const SelectionQuery query =
        buildSelection(criteria, c.locale, tv::store::dialectFor(c.storePath));

    ReportJob job;
    const std::optional<QSqlRecord> profile = profileRow(c);
    if (!profile)
        throw tv::store::EndOfFileError();
    job.userField1Caption = profile->value(QStringLiteral("UserField1Desc")).toString();
    job.userField2Caption = profile->value(QStringLiteral("UserField2Desc")).toString();
    job.title = inv.values.value(QStringLiteral("title"), QStringLiteral("Tickvale Report"));
    job.author = inv.values.value(QStringLiteral("user"),
                                  profile->value(QStringLiteral("UserID")).toString());
    job.today = tv::store::now().date();
    job.locale = c.locale;
    job.forEachLine = [&](const std::function<void(QStringList &&)>& line) {
        forEachSelectedLine(c.storePath, query, c.locale, line);
    };
    job.pdfPath = inv.values.value(QStringLiteral("pdf"));
    const WriteReport writeReport = reportWriter();
    keepFreedMemory();
    const QString problem = writeReport(job);
    if (!problem.isEmpty())
        throw FileError(problem);
}

} // namespace tv::cli

namespace tv::cli
{

void runSummary(const Context& c, const Invocation& inv)
{
    using namespace tv::reports;
    // The graph window's defaults: today in both boxes, the profile's user.
    const DateRange range = dateRange(c, inv);
    GraphCriteria criteria;
    criteria.startDate = isoDate(range.from);
    criteria.endDate = isoDate(range.to);
    criteria.userName = inv.values.contains(QStringLiteral("user"))
                            ? inv.values.value(QStringLiteral("user"))
                            : profileUser(c);
    const QString by = inv.values.value(QStringLiteral("by"), QStringLiteral("task"));
    criteria.by = by == QLatin1String("reqby")    ? GraphBy::ReqBy
                  : by == QLatin1String("field1") ? GraphBy::UserField1
                  : by == QLatin1String("field2") ? GraphBy::UserField2
                                                  : GraphBy::Task;
    const GraphQuery query =
        buildGraphQuery(criteria, c.locale, tv::store::dialectFor(c.storePath));

    QString caption = graphByEntries({}, {}).at(int(criteria.by));
    if (criteria.by == GraphBy::UserField1 || criteria.by == GraphBy::UserField2) {
        caption = profileField(c, criteria.by == GraphBy::UserField1 ? "UserField1Desc"
                                                                     : "UserField2Desc");
        if (caption.isEmpty())
            caption = categoryColumn(criteria.by);
    }
    // Every category, not only the chart's first eleven.
    const CategoryTable table =
        tallyCategories(c.storePath, query, CategoryTable::kUnlimited, c.locale);
    const SummaryHeading heading{graphTitle(criteria.by, caption), caption, criteria.userName,
                                 criteria.startDate, criteria.endDate};
    const QString format = inv.values.value(QStringLiteral("format"), QStringLiteral("text"));
    if (format == QLatin1String("json"))
        writeSummaryJson(c.out, table);
    else if (format == QLatin1String("csv"))
        writeSummaryCsv(c.out, heading, table,
                        inv.exactTexts ? CsvTexts::Exact : CsvTexts::Guarded);
    else if (format == QLatin1String("xlsx"))
        try {
            writeSummaryXlsx(inv.values.value(QStringLiteral("output")), caption, table,
                             heading.title);
        } catch (const SpreadsheetError& e) {
            throw FileError(e.message());
        }
    else
        writeSummaryText(c.out, heading, table);
}

} // namespace tv::cli
