#include "recordcommands.h"

#include "connection.h"
#include "dialect.h"
#include "fieldvalues.h"
#include "schema.h"
#include "storecommand.h"
#include "valueerror.h"

#include <QStringList>
#include <cmath>

namespace tv::logic
{

namespace
{

using tv::store::typeMismatch;

// Entry field of each data column of `events`, in column order.
constexpr std::array<int, 12> kColumnFields{FieldUserID,    FieldTask,       FieldDateComplete,
                                            FieldTimeStart, FieldTimeStop,   FieldTotalMinutes,
                                            FieldNotes,     FieldUserField1, FieldUserField2,
                                            FieldReqBy,     FieldHourly,     FieldCharge};

enum class Kind { ShortText, LongText, Date, Time, Whole, Number };

constexpr std::array<Kind, 12> kColumnKinds{
    Kind::ShortText, Kind::ShortText, Kind::Date,      Kind::Time,      Kind::Time,   Kind::Whole,
    Kind::LongText,  Kind::ShortText, Kind::ShortText, Kind::ShortText, Kind::Number, Kind::Number};

int characters(const QString& text)
{
    // Counted as the store counts them: one per character, surrogate pairs once.
    int n = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        ++n;
    }
    return n;
}

QVariant readValue(Kind kind, const QString& column, const QString& text, const QLocale& locale)
{
    // A shared store keeps no NUL in a text, and a file store's copy of it
    // could never be copied there: refused before anything is sent.
    if ((kind == Kind::ShortText || kind == Kind::LongText) && text.contains(QChar(0)))
        throw ValueError(QStringLiteral("%1 holds a NUL character, which cannot be stored. "
                                        "Remove it and try again.")
                             .arg(column));
    switch (kind) {
    case Kind::ShortText:
        if (characters(text) > tv::store::kTextLimit)
            throw ValueError(QStringLiteral("The field is too small to accept the amount of data "
                                            "you attempted to add (%1 takes at most %2 "
                                            "characters). Try inserting or pasting less data.")
                                 .arg(column)
                                 .arg(tv::store::kTextLimit));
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
    throw ValueError(typeMismatch(column, text));
}

} // namespace

QVariantList callValues(const EntryFields& fields, const QLocale& locale)
{
    const QStringList& columns = tv::store::eventColumns();
    QVariantList values;
    values.reserve(12);
    for (int c = 0; c < 12; ++c)
        values << readValue(kColumnKinds[c], columns.at(c), fields[kColumnFields[c]], locale);
    return values;
}

qint64 entryKey(const QString& text, const QLocale& locale)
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
    throw ValueError(typeMismatch(QStringLiteral("UniqueID"), text));
}

qint64 insertCall(const QString& storePath, const EntryFields& fields, const QLocale& locale)
{
    static const QString sql =
        QStringLiteral("insert into events (%1) values (%2)")
            .arg(tv::store::eventColumns().join(QStringLiteral(", ")),
                 QStringList(12, QStringLiteral("?")).join(QStringLiteral(", ")));
    return tv::store::runStoreInsert(storePath, sql, callValues(fields, locale));
}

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

int updateCall(const QString& storePath, const EntryFields& fields, const QLocale& locale,
               const QVariantList& asRead)
{
    static const QString sql = [] {
        QStringList sets;
        for (const QString& c : tv::store::eventColumns())
            sets << c + QStringLiteral(" = ?");
        return QStringLiteral("update events set %1 where UniqueID = ?")
            .arg(sets.join(QStringLiteral(", ")));
    }();
    // The values are read first: a field that does not read stops the
    // statement before it runs, the key included.
    QVariantList values = callValues(fields, locale);
    const qint64 id = entryKey(fields[FieldUniqueID], locale);
    values << id;
    if (asRead.size() != 12)
        return tv::store::runStoreCommand(storePath, sql, values);
    const tv::store::Dialect& dialect = tv::store::dialectFor(storePath);
    QStringList unchanged;
    for (const QString& c : tv::store::eventColumns())
        unchanged << dialect.unchangedCondition(c);
    const int changed = tv::store::runStoreCommand(
        storePath, sql + QStringLiteral(" and ") + unchanged.join(QStringLiteral(" and ")),
        values + asRead);
    if (changed == 0) {
        // No row: the call is gone, or it is there and holds other values.
        const tv::store::ScopedConnection conn(storePath, tv::store::ScopedConnection::ReadOnly);
        QSqlQuery q = tv::store::execBound(
            conn.db(), QStringLiteral("select count(*) from events where UniqueID = ?"), {id});
        if (q.next() && q.value(0).toLongLong() > 0)
            throw CallChangedError(id);
        throw CallDeletedError(id);
    }
    return changed;
}

int deleteCall(const QString& storePath, qint64 id)
{
    return tv::store::runStoreCommand(
        storePath, QStringLiteral("delete from events where UniqueID = ?"), {id});
}

} // namespace tv::logic
