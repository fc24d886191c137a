/*
 * Turns the text of a call file, CSV or JSON, into calls ready to store, each with a key and the
 * line it came from. A reader per layout puts the fields of a record into Texts, and one Builder
 * parses them, splits intervals at midnight and fills in user, rate, minutes and charge from the
 * rules where the file gives none. A field that cannot be read throws FileFault, which ends the
 * import with no calls returned. The array positions of the fields follow the store's event
 * columns throughout, with the stop's date after them.
 */
#include "exchange/callfiles/callimport.h"

#include "calls/entryfields.h"
#include "calls/recordcommands.h"
#include "calls/timing.h"
#include "calls/valueerror.h"
#include "exchange/callfiles/csvrecords.h"
#include "store/fieldvalues.h"
#include "store/quotedvalue.h"
#include "store/schema.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>
#include <array>

namespace tv::callfiles
{

using namespace tv::logic;

namespace
{

// The fields of a record by the events column they fill, UserID .. Charge,
// then the stop's own date.
constexpr int kStopDate = 12;
// The twelve event columns and the stop's date. In Texts an unset slot means that the record's
// source has no such field, while a set but empty one means the field is there and blank. The
// difference counts for the user: addPart puts in the importing user just for an unset slot.
constexpr int kRecordFields = 13;
using Texts = std::array<std::optional<QString>, kRecordFields>;

// Indexed by the column positions below, giving the entry field for each. The order has to stay
// that of eventColumns(), since columnName() looks up the same positions there.
const std::array<int, 12> kColumnField{FieldUserID,    FieldTask,       FieldDateComplete,
                                       FieldTimeStart, FieldTimeStop,   FieldTotalMinutes,
                                       FieldNotes,     FieldUserField1, FieldUserField2,
                                       FieldReqBy,     FieldHourly,     FieldCharge};
constexpr int cUser = 0, cTask = 1, cDate = 2, cStart = 3, cStop = 4, cMinutes = 5, cNotes = 6,
              cField1 = 7, cField2 = 8, cReqBy = 9, cRate = 10, cCharge = 11;

// These columns are copied into the entry as they stand, and a CSV cell of theirs loses its
// spreadsheet guard. The others are parsed.
bool isTextColumn(int c)
{
    return c == cUser || c == cTask || c == cNotes || c == cField1 || c == cField2 || c == cReqBy;
}

// A text a spreadsheet guard was put before ('=1+2) reads as the text.
QString unguarded(const QString& text)
{
    // An apostrophe before another character belongs to the text: 'tis stays as it is, and so does
    // an apostrophe alone.
    if (text.size() > 1 && text.front() == QLatin1Char('\'') &&
        QStringLiteral("=+-@\t\r").contains(text.at(1)))
        return text.mid(1);
    return text;
}

// Being [[noreturn]], it lets the callers use a parsed value right after the check. An empty field
// name means that no single column is to blame.
[[noreturn]] void fault(int line, const QString& field, const QString& why)
{
    throw FileFault(line, field, why);
}

// The value of `count` ASCII digits, or -1 when another character is among them. The range must
// lie inside the text, so the callers check the length first.
int digits(QStringView text, qsizetype from, qsizetype count)
{
    int n = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        n = n * 10 + (c - u'0');
    }
    return n;
}

// The forms list and most trackers write, read without the general parsers
// (an import of 100,000 calls reads 300,000 of them): 9:05, 09:05:09,
// 2026-01-05.
std::optional<QTime> plainTime(QStringView text)
{
    const qsizetype colon = text.indexOf(u':');
    // The position of the first colon fixes the length allowed: 9:05 has it at 1 and is 1 + 3
    // long, 09:05:09 has it at 2 and is 2 + 6 long.
    if (colon < 1 || colon > 2 || (text.size() != colon + 3 && text.size() != colon + 6))
        return std::nullopt;
    const int h = digits(text, 0, colon);
    const int m = digits(text, colon + 1, 2);
    int sec = 0;
    if (text.size() == colon + 6) {
        if (text.at(colon + 3) != u':')
            return std::nullopt;
        sec = digits(text, colon + 4, 2);
    }
    const QTime t(h, m, sec);
    if (h < 0 || m < 0 || sec < 0 || !t.isValid())
        return std::nullopt;
    return t;
}

std::optional<QDate> plainDate(QStringView text)
{
    if (text.size() != 10 || text.at(4) != u'-' || text.at(7) != u'-')
        return std::nullopt;
    const QDate d(digits(text, 0, 4), digits(text, 5, 2), digits(text, 8, 2));
    if (!d.isValid())
        return std::nullopt;
    return d;
}

std::optional<QDate> fileDate(const QString& text, const QLocale& locale)
{
    // The year-first form is tried before the locale's, so 2026-01-05 is the 5th of January
    // whatever order the locale writes dates in.
    if (const auto d = plainDate(text))
        return d;
    return tv::store::readDate(text, locale);
}

std::optional<QTime> fileTime(const QString& given, const QLocale& locale)
{
    if (const auto t = plainTime(given))
        return t;
    const QString text = given.trimmed();
    // The forms must match the whole text, so 9:05 PM fails the 24-hour ones and is read by "h:mm
    // AP" as 21:05. The locale is asked last, for times that none of these fits.
    for (const char* form :
         {"H:mm:ss", "H:mm", "H:mm:ss.zzz", "h:mm:ss AP", "h:mm AP", "h:mm:ssAP", "h:mmAP"}) {
        const QTime t = QTime::fromString(text, QLatin1String(form));
        if (t.isValid())
            return t;
    }
    return tv::store::readTime(text, locale);
}

std::optional<double> fileNumber(const QString& given, const QLocale& locale)
{
    const QString text = given.trimmed();
    bool ok = false;
    // The C locale goes first, so 1.5 is one and a half even where the locale writes a decimal
    // comma. The locale's own reading serves for what this one refuses.
    const double d = QLocale::c().toDouble(text, &ok);
    if (ok)
        return d;
    return tv::store::readNumber(text, locale);
}

// Minutes as a whole number or a duration h:mm[:ss] (seconds dropped).
std::optional<qint64> fileMinutes(const QString& given)
{
    const QString text = given.trimmed();
    bool ok = false;
    const qint64 whole = text.toLongLong(&ok);
    if (ok)
        return whole;
    // 1:30 gives 90, and so does 1:30:45, whose last part is not even looked at. The hours have no
    // upper limit here, so 30:15 is 1815 minutes, but the minutes must stay below 60.
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    bool hOk = false;
    bool mOk = false;
    const qint64 h = parts.at(0).toLongLong(&hOk);
    const qint64 m = parts.at(1).toLongLong(&mOk);
    if (!hOk || !mOk || h < 0 || m < 0 || m > 59)
        return std::nullopt;
    return h * 60 + m;
}

// A date and maybe a time in one cell: "2026-01-05 09:00", "2026-01-05T09:00:00".
struct Moment {
    std::optional<QDate> date;
    std::optional<QTime> time;
};

// Reads a cell that holds a time, a date or both; `timeExpected` says which of them a cell with
// just one is taken for. A result with neither set means that the cell could not be read, and the
// caller reports it with the column's name.
Moment fileMoment(const QString& given, const QLocale& locale, bool timeExpected)
{
    if (timeExpected)
        if (const auto t = plainTime(given))
            return {std::nullopt, t};
    if (!timeExpected)
        if (const auto d = plainDate(given))
            return {d, std::nullopt};
    const QString text = given.trimmed();
    // The whole cell is tried as a time before it is cut, because 9:05 PM has a blank inside it as
    // well.
    if (timeExpected) {
        if (const auto t = fileTime(text, locale))
            return {std::nullopt, t};
    }
    // Cuts at the first T, or at the first blank when there is no T. Both halves must be readable;
    // if not, a cell expected to hold a date is still tried whole below, which lets a date with
    // blanks in it through.
    qsizetype cut = text.indexOf(QLatin1Char('T'));
    if (cut < 0)
        cut = text.indexOf(QLatin1Char(' '));
    if (cut > 0) {
        const auto d = fileDate(text.left(cut), locale);
        const auto t = fileTime(text.mid(cut + 1), locale);
        if (d && t)
            return {d, t};
    }
    if (!timeExpected)
        if (const auto d = fileDate(text, locale))
            return {d, std::nullopt};
    return {};
}

// The stop's date has no event column, so its name is supplied here; it must be the one
// columnFields() ends with.
QString columnName(int c)
{
    return c == kStopDate ? QStringLiteral("StopDate") : tv::store::eventColumns().at(c);
}

// What a record's field is called in a message: its header, and the column
// it fills when that is another name.
using FieldLabels = std::array<QString, kRecordFields>;

// For a CSV header "Begin" that fills TimeStart, the message names both. Without a label, as for
// the program's own JSON, or with one equal to the column's name, it names the column alone.
QString described(const FieldLabels& labels, int c)
{
    const QString own = columnName(c);
    if (labels[std::size_t(c)].isEmpty() || labels[std::size_t(c)] == own)
        return QStringLiteral("the column %1").arg(own);
    return QStringLiteral("the column %1 (%2)")
        .arg(tv::store::quotedValue(labels[std::size_t(c)]), own);
}

// Makes the calls for one import and appends them to `out`. It keeps references to the rules and
// the result, so both must outlive it. The occurrence counts in m_seen run over the whole file, so
// one Builder has to serve all its records.
class Builder
{
public:
    Builder(const ImportRules& rules, FileCalls& out) : m_rules(rules), m_out(out) {}

    // One call per local day of the interval, keyed by `key` and its part;
    // an empty key: the call's values and their occurrence.
    void add(int line, const Texts& texts, const FieldLabels& labels, const QString& key = {})
    {
        // Returns the cell's text untrimmed, or throws when the field is unset or blank.
        const auto need = [&](int c) -> const QString& {
            if (!texts[std::size_t(c)] || texts[std::size_t(c)]->trimmed().isEmpty())
                fault(line, columnName(c),
                      QStringLiteral("%1 is empty.").arg(capitalised(described(labels, c))));
            return *texts[std::size_t(c)];
        };
        const Moment start = fileMoment(need(cStart), m_rules.locale, true);
        if (!start.time)
            fault(line, columnName(cStart),
                  notA(labels, cStart, *texts[cStart], QStringLiteral("a time")));
        // The day is the date's cell, else the start's own date.
        Moment day{start.date, std::nullopt};
        // The date's cell wins over a date in the start's cell, and it is required when the start
        // has none. A time found in the date's cell is read but not used.
        if (!start.date || (texts[cDate] && !texts[cDate]->trimmed().isEmpty())) {
            const QString& dateText = need(cDate);
            day = fileMoment(dateText, m_rules.locale, false);
            if (!day.date)
                fault(line, columnName(cDate),
                      notA(labels, cDate, dateText, QStringLiteral("a date")));
        }
        const Moment stop = fileMoment(need(cStop), m_rules.locale, true);
        if (!stop.time)
            fault(line, columnName(cStop),
                  notA(labels, cStop, *texts[cStop], QStringLiteral("a time")));
        std::optional<QDate> stopDate = stop.date;
        // A stop date in its own field likewise wins over one written with the stop's time.
        if (const auto& s = texts[kStopDate]; s && !s->trimmed().isEmpty()) {
            stopDate = fileDate(*s, m_rules.locale);
            if (!stopDate)
                fault(line, columnName(kStopDate),
                      notA(labels, kStopDate, *s, QStringLiteral("a date")));
        }
        const QDate startDay = *day.date;
        // Without a stop date the record makes a single call on the start's day, and the false
        // lets its own minutes and charge stand.
        if (!stopDate) {
            addPart(line, texts, labels, startDay, *start.time, *stop.time, key, false);
            return;
        }
        // The stop's own date: the interval is split at each midnight.
        const QDateTime from(startDay, *start.time, QTimeZone::utc());
        const QDateTime to(*stopDate, *stop.time, QTimeZone::utc());
        splitDays(line, texts, labels, from, to, key);
    }

    // Wall-clock start and stop (held as UTC so no time shift applies).
    void splitDays(int line, const Texts& texts, const FieldLabels& labels, const QDateTime& from,
                   const QDateTime& to, const QString& key)
    {
        // An interval that stops at the moment it starts passes this test and becomes a call.
        if (to < from)
            fault(line, columnName(cStop),
                  QStringLiteral("The interval stops (%1) before it starts (%2).")
                      .arg(to.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                           from.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
        // Exactly 24 hours is refused too. Below that an interval can cross one midnight at most,
        // which the split into two calls further down relies on.
        if (from.secsTo(to) >= 24 * 3600)
            fault(line, columnName(cStop),
                  QStringLiteral("The interval from %1 to %2 lasts 24 hours or more; a call is "
                                 "one day's work. Split or stop it where the work stopped and "
                                 "import again.")
                      .arg(from.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                           to.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
        // A stop at the midnight that ends the first day leaves nothing for the next one: 22:00 to
        // 00:00 stays a single call. Calls made in splitDays are marked as split, those of a
        // single day too, so their minutes and charge are worked out and not taken from the file.
        if (from.date() == to.date() ||
            to == QDateTime(from.date().addDays(1), QTime(0, 0), QTimeZone::utc())) {
            addPart(line, texts, labels, from.date(), from.time(), to.time(), key, true);
            return;
        }
        // Over one midnight (it lasts less than a day): two calls.
        addPart(line, texts, labels, from.date(), from.time(), QTime(0, 0), key, true);
        // From 22:30 on the 5th to 01:15 on the 6th, the first call runs from 22:30 to 00:00 on
        // the 5th and this one from 00:00 to 01:15 on the 6th. The "/2" keeps their keys apart. An
        // empty key stays empty, so that addPart makes a key from each part's values.
        if (to.time() != QTime(0, 0))
            addPart(line, texts, labels, to.date(), QTime(0, 0), to.time(),
                    key.isEmpty() ? key : key + QStringLiteral("/2"), true);
    }

private:
    // Changes the first character alone, so that a label can open a sentence and column names keep
    // their spelling.
    static QString capitalised(QString s)
    {
        if (!s.isEmpty())
            s[0] = s.at(0).toUpper();
        return s;
    }

    static QString notA(const FieldLabels& labels, int c, const QString& text, const QString& what)
    {
        return QStringLiteral("%1 holds %2, which is not %3.")
            .arg(capitalised(described(labels, c)), tv::store::quotedValue(text), what);
    }

    void addPart(int line, const Texts& texts, const FieldLabels& labels, const QDate& date,
                 const QTime& start, const QTime& stop, const QString& key, bool split)
    {
        EntryFields f;
        // Copied without trimming. The task has to be in place before the rate is looked up by it
        // below.
        for (int c = 0; c < 12; ++c)
            if (isTextColumn(c) && texts[std::size_t(c)])
                f[std::size_t(kColumnField[std::size_t(c)])] = *texts[std::size_t(c)];
        if (!texts[cUser])
            f[FieldUserID] = m_rules.user;
        f[FieldDateComplete] = tv::store::storedDate(date);
        f[FieldTimeStart] = tv::store::storedTime(start);
        f[FieldTimeStop] = tv::store::storedTime(stop);

        qint64 minutes = *minuteBoundaries(start, stop);
        const auto& minutesText = texts[cMinutes];
        // The file's minutes win over those worked out from the times, except for a split call:
        // they would describe the whole interval, not this part of it.
        if (!split && minutesText && !minutesText->trimmed().isEmpty()) {
            const auto given = fileMinutes(*minutesText);
            if (!given)
                fault(line, columnName(cMinutes),
                      notA(labels, cMinutes, *minutesText, QStringLiteral("a whole number")));
            minutes = *given;
        }
        f[FieldTotalMinutes] = QString::number(minutes);

        // The first of these that is there decides: the record's rate, the one rate given for the
        // import, the task's rate, zero. A blank cell counts as no rate. The task is looked up in
        // lower case, so the keys of taskRate must be in lower case.
        double rate = 0;
        if (const auto& r = texts[cRate]; r && !r->trimmed().isEmpty()) {
            const auto given = fileNumber(*r, m_rules.locale);
            if (!given)
                fault(line, columnName(cRate), notA(labels, cRate, *r, QStringLiteral("a number")));
            rate = *given;
        } else if (m_rules.rate) {
            rate = *m_rules.rate;
        } else {
            rate = m_rules.taskRate.value(f[FieldTask].toLower(), 0.0);
        }
        // Numbers are written into the entry in the C locale, because chargeText and callValues
        // read them back with that locale below.
        f[FieldHourly] = rateText(rate, QLocale::c());

        const auto& chargeGiven = texts[cCharge];
        // As with the minutes, a charge in the file holds for a call that is not split. Otherwise
        // it is made from the minutes and the rate, which must both be in the entry by now, and is
        // 0 when that gives nothing.
        if (!split && chargeGiven && !chargeGiven->trimmed().isEmpty()) {
            const auto given = fileNumber(*chargeGiven, m_rules.locale);
            if (!given)
                fault(line, columnName(cCharge),
                      notA(labels, cCharge, *chargeGiven, QStringLiteral("a number")));
            f[FieldCharge] = QLocale::c().toString(*given, 'f', QLocale::FloatingPointShortest);
        } else {
            f[FieldCharge] =
                chargeText(f[FieldTotalMinutes], f[FieldHourly], QLocale::c()).value_or(QString());
            if (f[FieldCharge].isEmpty())
                f[FieldCharge] = QStringLiteral("0");
        }

        FileCall call;
        call.line = line;
        try {
            call.values = plainValues(f, date, start, stop, minutes, rate);
            // An empty list means that plainValues left the decision to callValues, which either
            // gives the values or throws.
            if (call.values.isEmpty())
                call.values = callValues(f, QLocale::c());
        } catch (const ValueError&) {
            // Only a text can be refused by now: say which, by its column.
            FieldNames names;
            // The values are read a second time with the column labels as field names, so that the
            // refusal speaks of the file's own headers.
            for (int c = 0; c < 12; ++c)
                names[std::size_t(kColumnField[std::size_t(c)])] =
                    capitalised(described(labels, c));
            try {
                callValues(f, QLocale::c(), names);
            } catch (const ValueError& e) {
                // Finds the column by the label that the description begins with. When none fits,
                // the fault goes out without a column.
                for (int c = 0; c < 12; ++c)
                    if (e.description().startsWith(
                            names[std::size_t(kColumnField[std::size_t(c)])]))
                        fault(line, columnName(c), e.description());
                fault(line, QString(), e.description());
            }
            // Reached when the second reading refuses nothing; the first refusal is then passed
            // on.
            throw;
        }
        // A key handed in comes from the source's own moments; records without one are known by
        // their content.
        call.key = key.isEmpty() ? contentKey(call.values) : key;
        m_out.calls.push_back(std::move(call));
    }

    // The values callValues gives, made from what is read already; empty when
    // a text may be refused (a NUL, more characters than a short text
    // takes), which callValues then says.
    static QVariantList plainValues(const EntryFields& f, const QDate& date, const QTime& start,
                                    const QTime& stop, qint64 minutes, double rate)
    {
        for (const int field :
             {FieldUserID, FieldTask, FieldNotes, FieldUserField1, FieldUserField2, FieldReqBy}) {
            const QString& text = f[std::size_t(field)];
            // The notes are free of the length limit, but not of the test for a NUL.
            if ((field != FieldNotes && text.size() > tv::store::kTextLimit) ||
                text.contains(QChar(0)))
                return {};
        }
        // The charge is read back from the entry because either the file or the calculation may
        // have put it there.
        bool ok = false;
        const double charge = QLocale::c().toDouble(f[FieldCharge], &ok);
        if (!ok)
            return {};
        // Turns a null string into an empty one, so that a field the file lacks gives the same
        // value as one left blank.
        const auto text = [&](int field) {
            const QString& t = f[std::size_t(field)];
            return t.isNull() ? QString(QLatin1String("")) : t;
        };
        // In the order of the event columns. contentKey hashes the values in this order, so moving
        // one would change the keys of calls imported before.
        return {text(FieldUserID),
                text(FieldTask),
                tv::store::storedDate(date),
                tv::store::storedTime(start),
                tv::store::storedTime(stop),
                minutes,
                text(FieldNotes),
                text(FieldUserField1),
                text(FieldUserField2),
                text(FieldReqBy),
                rate,
                charge};
    }

    // The same file read with the same rules gives the same keys again. Records with equal values
    // are told apart by their occurrence: the first ends in #0, the second in #1.
    QString contentKey(const QVariantList& values)
    {
        QCryptographicHash hash(QCryptographicHash::Sha1);
        for (const QVariant& v : values) {
            hash.addData(v.toString().toUtf8());
            // A separator follows each value; without it "ab" and "c" would hash like "a" and
            // "bc".
            hash.addData(QByteArrayView("\x1f", 1));
        }
        const QByteArray digest = hash.result().toHex();
        const int seen = m_seen[digest]++;
        return QStringLiteral("call:%1#%2").arg(QLatin1String(digest)).arg(seen);
    }

    const ImportRules& m_rules;
    FileCalls& m_out;
    QHash<QByteArray, int> m_seen;
};

// The line each element of a top-level JSON array starts on.
QList<int> elementLines(const QByteArray& text)
{
    // Follows the raw text, since the parsed document keeps no positions. Depth 1 is the inside of
    // the outer array, so just what starts there is noted. For "[1," and "{}]" on two lines the
    // result is 1, 2. The brackets are trusted to match, which holds because jsonArray has parsed
    // the text before.
    QList<int> lines;
    int line = 1;
    int depth = 0;
    bool inString = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c == '\n')
            ++line;
        // Brackets and commas in a string mean nothing, and the character after a backslash is
        // skipped so that an escaped quote does not end the string.
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
            if (depth == 1)
                lines << line;
        } else if (c == '{' || c == '[') {
            if (depth == 1)
                lines << line;
            ++depth;
        } else if (c == '}' || c == ']') {
            --depth;
        } else if (depth == 1 && c != ',' && !QChar::isSpace(uchar(c))) {
            // A number or word element: noted at its first character.
            lines << line;
            // Runs to the element's last character, so that its others are not noted as elements.
            // It stops before a line break, which the loop still has to count.
            while (i + 1 < text.size() && !QByteArrayView(",]} \t\r\n").contains(text.at(i + 1)))
                ++i;
        }
    }
    return lines;
}

QJsonArray jsonArray(const QByteArray& text, QList<int>& lines)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError) {
        // The parser gives a byte offset; the line is the number of line breaks before it, plus
        // one.
        const int line = int(text.left(error.offset).count('\n')) + 1;
        fault(line, QString(),
              QStringLiteral("The file is not JSON: %1.").arg(error.errorString()));
    }
    if (!doc.isArray())
        fault(1, QString(), QStringLiteral("The file holds no JSON array of calls."));
    lines = elementLines(text);
    return doc.array();
}

QString jsonText(const QJsonValue& v)
{
    // Written without an exponent or group separators, so that a count such as 90 comes out as
    // "90" and fileMinutes can read it.
    if (v.isDouble()) {
        const double d = v.toDouble();
        return QLocale::c().toString(d, 'f', QLocale::FloatingPointShortest);
    }
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // A nested object or array has no text and gives an empty string.
    return v.toString();
}

void readTickvaleJson(const QByteArray& text, Builder& builder)
{
    QList<int> lines;
    const QJsonArray array = jsonArray(text, lines);
    const QStringList& columns = tv::store::eventColumns();
    FieldLabels labels;
    for (qsizetype i = 0; i < array.size(); ++i) {
        const int line = int(i < lines.size() ? lines.at(i) : 1);
        if (!array.at(i).isObject())
            fault(line, QString(),
                  QStringLiteral("Element %1 of the array is not a call.").arg(i + 1));
        const QJsonObject o = array.at(i).toObject();
        Texts texts;
        // The stop's date is not among these twelve, so a record whose times carry no date keeps
        // its minutes and charge in add(). A missing key leaves the slot unset, while a null sets
        // it to an empty text.
        for (int c = 0; c < 12; ++c) {
            const QJsonValue v = o.value(columns.at(c));
            if (v.isUndefined())
                continue;
            texts[std::size_t(c)] = v.isNull() ? QString() : jsonText(v);
        }
        builder.add(line, texts, labels);
    }
}

QDateTime timewMoment(const QString& text)
{
    QDateTime t = QDateTime::fromString(text, QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    // Relabels the clock reading as UTC without converting it: 20260105T090000Z must stay 09:00.
    // The Z in the pattern is a literal and sets no zone itself.
    if (t.isValid())
        t.setTimeZone(QTimeZone::utc());
    return t;
}

// The rest of the tag that starts with a prefix, taken from the tags.
std::optional<QString> takeTag(QStringList& tags, const QString& prefix)
{
    // An empty prefix would match the first tag of all; it means that the rule is not in use.
    if (prefix.isEmpty())
        return std::nullopt;
    for (qsizetype i = 0; i < tags.size(); ++i)
        if (tags.at(i).startsWith(prefix)) {
            const QString rest = tags.at(i).mid(prefix.size());
            // Taking the tag out keeps it from the notes and from serving as the task. A second
            // tag with the same prefix stays in the list.
            tags.removeAt(i);
            return rest;
        }
    return std::nullopt;
}

void readTimewarrior(const QByteArray& text, const ImportRules& rules, Builder& builder,
                     FileCalls& out)
{
    QList<int> lines;
    const QJsonArray array = jsonArray(text, lines);
    FieldLabels labels;
    labels[cStart] = QStringLiteral("start");
    labels[cStop] = QStringLiteral("end");
    for (qsizetype i = 0; i < array.size(); ++i) {
        const int line = int(i < lines.size() ? lines.at(i) : 1);
        // An element that is not an object reads as an empty one and is refused below for its
        // missing start.
        const QJsonObject o = array.at(i).toObject();
        const QDateTime start = timewMoment(o.value(QStringLiteral("start")).toString());
        if (!start.isValid())
            fault(line, QStringLiteral("start"),
                  QStringLiteral("The interval's start %1 is not a time as timew export writes "
                                 "it (20260105T090000Z).")
                      .arg(tv::store::quotedValue(o.value(QStringLiteral("start")).toString())));
        // An interval still running has no end to make a call from, so it is counted for the
        // caller and skipped.
        if (!o.contains(QStringLiteral("end"))) {
            ++out.openIntervals;
            continue;
        }
        const QDateTime end = timewMoment(o.value(QStringLiteral("end")).toString());
        if (!end.isValid())
            fault(line, QStringLiteral("end"),
                  QStringLiteral("The interval's end %1 is not a time as timew export writes "
                                 "it (20260105T103000Z).")
                      .arg(tv::store::quotedValue(o.value(QStringLiteral("end")).toString())));
        QStringList tags;
        for (const QJsonValue& t : o.value(QStringLiteral("tags")).toArray())
            tags << t.toString();
        Texts texts;
        // The order matters: with no task prefix the first tag left over becomes the task, so the
        // marked ones must be gone by then. With "req:" as the requester's prefix, the tags
        // req:desk, fix, urgent give the requester desk, the task fix and the note urgent.
        if (const auto user = takeTag(tags, rules.userTag))
            texts[cUser] = *user;
        if (const auto requester = takeTag(tags, rules.requesterTag))
            texts[cReqBy] = *requester;
        if (const auto task = takeTag(tags, rules.taskTag))
            texts[cTask] = *task;
        else if (rules.taskTag.isEmpty() && !tags.isEmpty())
            texts[cTask] = tags.takeFirst();
        QString notes = o.value(QStringLiteral("annotation")).toString();
        if (!tags.isEmpty())
            notes +=
                (notes.isEmpty() ? QString() : QStringLiteral("\n")) + tags.join(QLatin1Char(' '));
        texts[cNotes] = notes;
        // Local wall-clock times, held as UTC values so days split plainly.
        const QDateTime localStart = start.toTimeZone(rules.zone);
        const QDateTime localEnd = end.toTimeZone(rules.zone);
        const QDateTime from(localStart.date(), localStart.time(), QTimeZone::utc());
        const QDateTime to(localEnd.date(), localEnd.time(), QTimeZone::utc());
        // Refused in real time, whatever the clocks did in between.
        if (start.secsTo(end) >= 24 * 3600 || end < start)
            builder.splitDays(line, texts, labels, start, end, {});
        // The key is built from the UTC moments, so it does not change with the zone, the tags or
        // the annotation.
        builder.splitDays(line, texts, labels, from, to,
                          QStringLiteral("timew:%1/%2")
                              .arg(start.toString(Qt::ISODate), end.toString(Qt::ISODate)));
    }
}

void readCsv(const QByteArray& text, const ImportRules& rules, Builder& builder)
{
    int openQuote = 0;
    const std::vector<CsvRecord> records = csvRecords(text, &openQuote);
    if (openQuote)
        fault(openQuote, QString(),
              QStringLiteral("A quoted field opened on this line is never closed."));
    if (records.empty())
        return;
    const QStringList header = records.front().fields;
    // Each field's column in the records, or -1.
    std::array<int, kRecordFields> at;
    at.fill(-1);
    FieldLabels labels;
    const QStringList fields = columnFields();
    for (int c = 0; c < kRecordFields; ++c) {
        const QString name = fields.at(c);
        // A column named in the rules must be in the header. One looked for under its own name may
        // be missing and is then left unset, for add() to judge. Headers are compared exactly, and
        // the first of two equal ones is taken.
        const bool named = rules.columns.contains(name);
        const QString wanted = named ? rules.columns.value(name) : name;
        const int index = int(header.indexOf(wanted));
        if (named && index < 0)
            fault(records.front().line, name,
                  QStringLiteral("The header row has no column %1 (--column %2=%3).")
                      .arg(tv::store::quotedValue(wanted), name, wanted));
        at[std::size_t(c)] = index;
        labels[std::size_t(c)] = wanted;
    }
    // The date may come with the start (2026-01-05 09:00).
    for (const int c : {cStart, cStop})
        if (at[std::size_t(c)] < 0)
            fault(records.front().line, columnName(c),
                  QStringLiteral("The header row has no column %1; name the column that holds "
                                 "it with --column %1=HEADER.")
                      .arg(columnName(c)));
    for (std::size_t r = 1; r < records.size(); ++r) {
        const CsvRecord& record = records[r];
        Texts texts;
        for (int c = 0; c < kRecordFields; ++c) {
            const int index = at[std::size_t(c)];
            if (index < 0)
                continue;
            // A record shorter than the header gives blank cells for the rest, not unset ones, so
            // a user column cut off this way stays blank.
            const QString cell = index < record.fields.size() ? record.fields.at(index) : QString();
            texts[std::size_t(c)] = isTextColumn(c) ? unguarded(cell) : cell;
        }
        builder.add(record.line, texts, labels);
    }
}

} // namespace

FileFault::FileFault(int line, const QString& field, const QString& why)
    : StoreError(line > 0 ? QStringLiteral("Line %1: %2").arg(line).arg(why) : why), m_line(line),
      m_field(field)
{
}

// The positions are those of Texts: the twelve event columns, then the stop's date at kStopDate.
QStringList columnFields()
{
    return tv::store::eventColumns().mid(0, 12) << QStringLiteral("StopDate");
}

CallFormat detectFormat(const QByteArray& text)
{
    // Looks at the first 4096 bytes alone, which spares a search through a long file. An empty
    // array counts as the interval format and gives no calls.
    const QByteArray start = text.left(4096).trimmed();
    if (start.startsWith('[')) {
        if (start.contains("\"DateComplete\""))
            return CallFormat::Tickvale;
        return CallFormat::Timewarrior;
    }
    // Parses just the header line. Text without a line break gives an empty piece here, and so
    // Csv, which readCalls reads with the same reader as the program's own CSV.
    const std::vector<CsvRecord> head = csvRecords(text.left(text.indexOf('\n') + 1));
    if (!head.empty() && head.front().fields.contains(QStringLiteral("DateComplete")) &&
        head.front().fields.contains(QStringLiteral("TimeStart")))
        return CallFormat::Tickvale;
    return CallFormat::Csv;
}

FileCalls readCalls(const QByteArray& text, CallFormat format, const ImportRules& rules)
{
    // Checked before the file is read and for each format, so that a misspelt field name is
    // reported rather than ignored.
    for (auto it = rules.columns.cbegin(); it != rules.columns.cend(); ++it)
        if (!columnFields().contains(it.key()))
            throw FileFault(0, it.key(),
                            QStringLiteral("%1 names no field; a column fills one of %2.")
                                .arg(tv::store::quotedValue(it.key()),
                                     columnFields().join(QStringLiteral(", "))));
    FileCalls out;
    Builder builder(rules, out);
    // The program's own format comes as JSON or as CSV, and the first character tells which. Its
    // CSV needs no reader of its own, because its headers are the field names that readCsv looks
    // for by default.
    const bool json = text.trimmed().startsWith('[');
    if (format == CallFormat::Timewarrior)
        readTimewarrior(text, rules, builder, out);
    else if (format == CallFormat::Tickvale && json)
        readTickvaleJson(text, builder);
    else
        readCsv(text, rules, builder);
    return out;
}

} // namespace tv::callfiles
