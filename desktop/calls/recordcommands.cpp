/*
 * Reads the typed entry fields into column values and stores, changes or deletes a call with them.
 * Column order ties the parts together: the two tables below, eventColumns and the bound value
 * lists share one index. Insert and update read every field before a statement runs, so a field
 * that does not read throws with nothing sent. When a write changes no row, follow-up reads look
 * for the reason and turn it into an error of its own. If a write fails with its outcome unknown,
 * the error gains a sentence telling which call to look for.
 */
#include "calls/recordcommands.h"

#include "calls/valueerror.h"
#include "store/connection.h"
#include "store/dialect.h"
#include "store/fieldvalues.h"
#include "store/quotedvalue.h"
#include "store/schema.h"
#include "store/storecommand.h"

#include <QDate>
#include <QStringList>
#include <cmath>

namespace tv::logic
{

namespace
{

// Entry field of each data column of `events`, in column order.
constexpr std::array<int, 12> kColumnFields{FieldUserID,    FieldTask,       FieldDateComplete,
                                            FieldTimeStart, FieldTimeStop,   FieldTotalMinutes,
                                            FieldNotes,     FieldUserField1, FieldUserField2,
                                            FieldReqBy,     FieldHourly,     FieldCharge};

// Chooses how a column's text is read. ShortText is held to kTextLimit, while LongText has no
// length check here.
enum class Kind { ShortText, LongText, Date, Time, Whole, Number };

// Runs parallel to kColumnFields: index 5 is FieldTotalMinutes there and Whole here. A new column
// needs an entry in both at the same place, and the literal 12s in readValues, insertCall and
// updateCall must follow.
constexpr std::array<Kind, 12> kColumnKinds{
    Kind::ShortText, Kind::ShortText, Kind::Date,      Kind::Time,      Kind::Time,   Kind::Whole,
    Kind::LongText,  Kind::ShortText, Kind::ShortText, Kind::ShortText, Kind::Number, Kind::Number};

int characters(const QString& text)
{
    // Counted as the store counts them: one per character, surrogate pairs once.
    int n = 0;
    for (int i = 0; i < text.size(); ++i) {
        // A letter followed by an emoji outside the basic plane takes three QChars but counts as
        // two characters. A high surrogate without its partner, as at the end of the text, counts
        // as one.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        ++n;
    }
    return n;
}

// Why a value is refused: by the box (or option) it was typed into, or,
// without names, by its column as the store names it.
ValueError refused(int column, const QString& text, const QLocale& locale, const FieldNames* names)
{
    // Column and field numbers differ: UserField1 is column 7 but field 8, so the column has to be
    // translated before `refusal` can name the box.
    const int field = kColumnFields[std::size_t(column)];
    if (names)
        return ValueError(refusal(field, text, *names, locale));
    const QString name = tv::store::eventColumns().at(column);
    // A short text gets here only by being too long, so the length message fits it; the other
    // kinds that arrive failed to read as their type.
    if (kColumnKinds[std::size_t(column)] == Kind::ShortText)
        return ValueError(QStringLiteral("The field is too small to accept the amount of data "
                                         "you attempted to add (%1 takes at most %2 "
                                         "characters). Try inserting or pasting less data.")
                              .arg(name)
                              .arg(tv::store::kTextLimit));
    return ValueError(tv::store::typeMismatch(name, text));
}

// Each kind either returns the value in its stored form or ends at the single throw at the bottom,
// where `refused` words the message.
QVariant readValue(int column, const QString& text, const QLocale& locale, const FieldNames* names)
{
    const Kind kind = kColumnKinds[std::size_t(column)];
    // A shared store keeps no NUL in a text, and a file store's copy of it
    // could never be copied there: refused before anything is sent.
    if ((kind == Kind::ShortText || kind == Kind::LongText) && text.contains(QChar(0)))
        throw ValueError(QStringLiteral("%1 holds a NUL character, which cannot be stored. "
                                        "Remove it and try again.")
                             .arg(tv::store::eventColumns().at(column)));
    switch (kind) {
    case Kind::ShortText:
        if (characters(text) > tv::store::kTextLimit)
            throw refused(column, text, locale, names);
        // Qt binds a null QString as SQL NULL, so a null text is swapped for one that is not null
        // before it is bound.
        return text.isNull() ? QString(QLatin1String("")) : text;
    case Kind::LongText:
        return text.isNull() ? QString(QLatin1String("")) : text;
    case Kind::Date:
        if (const auto d = tv::store::readDate(text, locale))
            return tv::store::storedDate(*d);
        break;
    case Kind::Time:
        if (const auto t = tv::store::readTime(text, locale))
            return tv::store::storedTime(*t);
        break;
    case Kind::Whole:
        if (const auto w = tv::store::readWhole(text, locale))
            return *w;
        break;
    case Kind::Number:
        if (const auto n = tv::store::readNumber(text, locale))
            return *n;
        break;
    }
    // Only the date, time and number kinds break out to this point, each after its reader returned
    // nothing.
    throw refused(column, text, locale, names);
}

QVariantList readValues(const EntryFields& fields, const QLocale& locale, const FieldNames* names)
{
    QVariantList values;
    values.reserve(12);
    // Reading stops at the first field that fails, so with several bad fields the one earliest in
    // column order is reported.
    for (int c = 0; c < 12; ++c)
        values << readValue(c, fields[kColumnFields[std::size_t(c)]], locale, names);
    return values;
}

} // namespace

// The names follow the Field numbers, not the column order, so UserField2 (7) stands before
// UserField1 (8). The array is built on first use and lives on, so the reference may be kept.
const FieldNames& windowBoxes()
{
    static const FieldNames names{
        QStringLiteral("The User Name box"),  QStringLiteral("The Task box"),
        QStringLiteral("The Date box"),       QStringLiteral("The Start Time box"),
        QStringLiteral("The Stop Time box"),  QStringLiteral("The Minutes box"),
        QStringLiteral("The Notes box"),      QStringLiteral("The UserField2 box"),
        QStringLiteral("The UserField1 box"), QStringLiteral("The Hourly $ box"),
        QStringLiteral("The Charge $ box"),   QStringLiteral("The Req By box"),
        QStringLiteral("The call's key")};
    return names;
}

QString refusal(int field, const QString& text, const FieldNames& names, const QLocale& locale)
{
    // A field number outside 0 to 12 is moved to the nearest end, so the lookup stays within the
    // thirteen names.
    const QString name = names.at(std::size_t(qBound(0, field, 12)));
    // A blank key means the fields hold an entry that was never stored, so this explains what to
    // do instead of asking for a number.
    if (field == FieldUniqueID && text.trimmed().isEmpty())
        return QStringLiteral("There is no call to update: the fields hold a new entry, not a "
                              "stored call. Move to the call with the Events navigator first, or "
                              "click Insert to store this entry as a new call.");
    QString what;    // what the text is not
    QString typeIt;  // what to type
    QString example; // such as
    // The examples are written as the user would type them in this locale, "37,5" and "22,50" in
    // German for instance. Grouping is switched off on a copy, which leaves the caller's locale as
    // it was.
    QLocale l(locale);
    l.setNumberOptions(l.numberOptions() | QLocale::OmitGroupSeparator);
    switch (field) {
    case FieldDateComplete:
        what = QStringLiteral("a date");
        typeIt = QStringLiteral("the day of the call");
        example = tv::store::programDate(QDate(2026, 12, 31), locale);
        break;
    case FieldTimeStart:
    case FieldTimeStop:
        what = QStringLiteral("a time");
        typeIt = QStringLiteral("a time of day");
        example = QStringLiteral("14:05");
        break;
    case FieldTotalMinutes:
        what = QStringLiteral("a whole number");
        typeIt = QStringLiteral("the minutes as a whole number");
        example = QStringLiteral("30");
        break;
    case FieldHourly:
        what = QStringLiteral("a number");
        typeIt = QStringLiteral("the hourly rate as a number");
        example = l.toString(37.5, 'f', 1);
        break;
    case FieldCharge:
        what = QStringLiteral("a number");
        typeIt = QStringLiteral("the charge as a number");
        example = l.toString(22.5, 'f', 2);
        break;
    case FieldUniqueID:
        what = QStringLiteral("a whole number");
        typeIt = QStringLiteral("the id of a stored call");
        example = QStringLiteral("12");
        break;
    // The fields left over are the text ones, for which the only complaint worded here is length.
    // QString::arg fills every occurrence of a marker, so the one limit serves both places of %3.
    default:
        return QStringLiteral("%1 holds %2 characters, more than the %3 it takes. Shorten it to "
                              "%3 characters or fewer.")
            .arg(name)
            .arg(characters(text))
            .arg(tv::store::kTextLimit);
    }
    // The three texts go in with a single arg call, which replaces all markers in one pass. With
    // chained calls, a "%3" typed by the user would itself be taken for a marker.
    const QString head = text.trimmed().isEmpty()
                             ? QStringLiteral("%1 is empty.").arg(name)
                             : QStringLiteral("%1 holds %2, which is not %3.")
                                   .arg(name, tv::store::quotedValue(text), what);
    // Here arg works on the second sentence alone, before it is joined to the head, so percent
    // signs in the quoted text stay as typed.
    return head + QStringLiteral(" Type %1, such as %2.").arg(typeIt, example);
}

// Refusals name the box or option the text came from, as given by `names`.
QVariantList callValues(const EntryFields& fields, const QLocale& locale, const FieldNames& names)
{
    return readValues(fields, locale, &names);
}

// Reads by the same rules as callValues, but without box names, so a refusal names the column as
// the store does.
QVariantList storedCallValues(const EntryFields& fields, const QLocale& locale)
{
    return readValues(fields, locale, nullptr);
}

// Three readings are tried in turn: the locale's whole number, plain digits, then a number without
// a fraction. In a US locale "1,234" gives 1234 at the first and "12.0" gives 12 at the last,
// while "12.5" is refused. The 9.0e15 bound stays below 2^53, about 9.007e15, up to which a double
// holds whole numbers exactly, so the cast loses nothing.
qint64 entryKey(const QString& text, const QLocale& locale, const FieldNames& names)
{
    const QString t = text.trimmed();
    bool ok = false;
    qint64 key = locale.toLongLong(t, &ok);
    if (!ok)
        key = t.toLongLong(&ok);
    if (ok)
        return key;
    // A key written with a fraction of zero ("12.0") still names one row;
    // any other fraction names none and is refused rather than rounded.
    if (const auto n = tv::store::readNumber(t, locale);
        n && std::floor(*n) == *n && std::fabs(*n) < 9.0e15)
        return qint64(*n);
    throw ValueError(refusal(FieldUniqueID, text, names, locale));
}

// The key field plays no part: FieldUniqueID is not among kColumnFields, so whatever it holds is
// neither read nor sent.
qint64 insertCall(const QString& storePath, const EntryFields& fields, const QLocale& locale,
                  const FieldNames& names)
{
    // Built once and reused for whichever store is passed later, so nothing in it may depend on
    // storePath or its dialect.
    static const QString sql =
        QStringLiteral("insert into events (%1) values (%2)")
            .arg(tv::store::eventColumns().join(QStringLiteral(", ")),
                 QStringList(12, QStringLiteral("?")).join(QStringLiteral(", ")));
    // Read outside the try, so a ValueError leaves directly. The handler below also needs the
    // values: 0, 2 and 3 are the user, date and start time.
    const QVariantList values = callValues(fields, locale, names);
    try {
        return tv::store::runStoreInsert(storePath, sql, values);
    } catch (tv::store::StoreError& e) {
        // Added twice, a call would be charged twice.
        if (e.mayHaveBeenSaved())
            e.addSentence(QStringLiteral("Look for the call of %1 on %2 from %3 before adding "
                                         "it again.")
                              .arg(values.at(0).toString(), values.at(2).toString(),
                                   values.at(3).toString()));
        // The error was caught by reference, so a bare throw passes on the same object, with its
        // own type and the added sentence.
        throw;
    }
}

namespace
{

// A write of a known call whose outcome is not known names the call.
template <typename Write> int namingTheCall(qint64 id, Write write)
{
    try {
        return write();
    } catch (tv::store::StoreError& e) {
        // A failure that surely stored nothing passes through unchanged, since there is no call to
        // check.
        if (e.mayHaveBeenSaved())
            e.addSentence(QStringLiteral("Check call %1 before trying again.").arg(id));
        throw;
    }
}

} // namespace

CallChangedError::CallChangedError(qint64 id)
    : StoreError(QStringLiteral("The call %1 was changed by someone else since you read it, so "
                                "your change was not saved. Refresh to see theirs, then make "
                                "yours again.")
                     .arg(id))
{
}

CallDeletedError::CallDeletedError(qint64 id)
    : StoreError(QStringLiteral("The call %1 was deleted by someone else since you read it, so "
                                "your change was not saved. What you typed is still in the "
                                "fields: Insert saves it as a new call.")
                     .arg(id))
{
}

CallOfAnotherError::CallOfAnotherError(const QString& owner)
    : StoreError(QStringLiteral("This call belongs to %1; your login may change only your own "
                                "calls.")
                     .arg(owner))
{
}

// To be called after a write that changed no row. It returns quietly when the dialect has no such
// query or the query finds no owner, so the caller must still explain the zero itself.
void refuseIfAnothersCall(const QString& storePath, qint64 id)
{
    const QString sql = tv::store::dialectFor(storePath).ownerOfARefusedCall();
    if (sql.isEmpty())
        return;
    const tv::store::ScopedConnection conn(storePath, tv::store::ScopedConnection::ReadOnly);
    QSqlQuery q = tv::store::execBound(conn.db(), sql, {id});
    if (q.next())
        throw CallOfAnotherError(q.value(0).toString());
}

// With twelve values in `asRead` the row is written only while it still holds them. With any other
// number, an empty list included, the key alone decides and the row's present values are
// overwritten.
int updateCall(const QString& storePath, const EntryFields& fields, const QLocale& locale,
               const QVariantList& asRead, const FieldNames& names)
{
    // Shared by all stores like the insert's text; the conditions that depend on the dialect are
    // therefore appended at the call further down.
    static const QString sql = [] {
        QStringList sets;
        for (const QString& c : tv::store::eventColumns())
            sets << c + QStringLiteral(" = ?");
        return QStringLiteral("update events set %1 where UniqueID = ?")
            .arg(sets.join(QStringLiteral(", ")));
    }();
    // The values are read first: a field that does not read stops the
    // statement before it runs, the key included.
    QVariantList values = callValues(fields, locale, names);
    // The key is read after the columns, so a bad column value is reported ahead of a missing key,
    // and it goes last to match the `UniqueID = ?` at the end of the statement.
    const qint64 id = entryKey(fields[FieldUniqueID], locale, names);
    values << id;
    if (asRead.size() != 12) {
        const int changed =
            namingTheCall(id, [&] { return tv::store::runStoreCommand(storePath, sql, values); });
        // Here zero may be returned, when no row has the key and no other owner is found; the
        // guarded path below throws instead.
        if (changed == 0)
            refuseIfAnothersCall(storePath, id);
        return changed;
    }
    const tv::store::Dialect& dialect = tv::store::dialectFor(storePath);
    QStringList unchanged;
    for (const QString& c : tv::store::eventColumns())
        unchanged << dialect.unchangedCondition(c);
    const int changed = namingTheCall(id, [&] {
        // The comparison is part of the update itself, so nobody can change the call between check
        // and write. The 25 values bind in the order of the text: twelve new, the key, twelve as
        // read.
        return tv::store::runStoreCommand(
            storePath, sql + QStringLiteral(" and ") + unchanged.join(QStringLiteral(" and ")),
            values + asRead);
    });
    if (changed == 0) {
        // No row: the call is another's, gone, or there holding other values.
        refuseIfAnothersCall(storePath, id);
        // Ownership was ruled out first, because another user's call would otherwise be reported
        // as changed or deleted. The count then separates those two, as the call stands at this
        // later moment.
        const tv::store::ScopedConnection conn(storePath, tv::store::ScopedConnection::ReadOnly);
        QSqlQuery q = tv::store::execBound(
            conn.db(), QStringLiteral("select count(*) from events where UniqueID = ?"), {id});
        if (q.next() && q.value(0).toLongLong() > 0)
            throw CallChangedError(id);
        throw CallDeletedError(id);
    }
    // Zero does not get this far, since the branch above ends in a throw on each of its paths.
    return changed;
}

// The key alone selects the row, so the call goes whatever it holds by now. A result of 0 means
// that nothing was deleted and no other owner was found.
int deleteCall(const QString& storePath, qint64 id)
{
    const int deleted = namingTheCall(id, [&] {
        return tv::store::runStoreCommand(
            storePath, QStringLiteral("delete from events where UniqueID = ?"), {id});
    });
    if (deleted == 0)
        refuseIfAnothersCall(storePath, id);
    return deleted;
}

} // namespace tv::logic
