#include "exchange/importcopy.h"

#include "adofiltr/handheld_files.h"
#include "calls/entryfields.h"
#include "calls/recordcommands.h"
#include "calls/timing.h"
#include "calls/valueerror.h"
#include "store/connection.h"
#include "store/fieldvalues.h"
#include "store/schema.h"
#include "store/storeerror.h"

#include <QDate>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace tv::exchange
{

namespace
{

using logic::EntryFields;
using store::ScopedConnection;

// Entry field of each of the twelve columns, in column order.
constexpr std::array<int, 12> kColumnFields{
    logic::FieldUserID,    logic::FieldTask,       logic::FieldDateComplete,
    logic::FieldTimeStart, logic::FieldTimeStop,   logic::FieldTotalMinutes,
    logic::FieldNotes,     logic::FieldUserField1, logic::FieldUserField2,
    logic::FieldReqBy,     logic::FieldHourly,     logic::FieldCharge};

const QString kAppendedTable = QStringLiteral("appended");
constexpr int kShownLength = 40;

QString columnList()
{
    return store::eventColumns().join(QStringLiteral(", "));
}

// A value as a person can read it in one line of a message.
QString shown(QString text, int length = kShownLength)
{
    for (QChar& c : text)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    if (text.size() > length)
        text = text.left(length - 3) + QStringLiteral("...");
    return text;
}

QString shownValue(const QVariant& value)
{
    if (value.typeId() == QMetaType::QByteArray)
        return QStringLiteral("(binary)");
    return shown(value.toString());
}

// The text the entry field would hold for a stored value. Handheld values
// are data, not typing: numbers are read in the C locale.
QString fieldText(const QString& column, const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (value.typeId() == QMetaType::QByteArray)
        throw logic::ValueError(
            QStringLiteral("%1 holds binary data, not a value of its kind.").arg(column));
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 17);
    const QString text = value.toString();
    if (text.contains(QChar(0)))
        throw logic::ValueError(QStringLiteral("%1 holds a NUL character.").arg(column));
    return text;
}

void exec(QSqlQuery& q)
{
    if (!q.exec())
        throw store::StoreError(q.lastError().databaseText());
}

void attach(const QSqlDatabase& db, const QString& path)
{
    store::execBound(db, QStringLiteral("ATTACH DATABASE ? AS src"), {path});
}

// A handheld that counts minutes within one day records a call from 23:30 to
// 00:45 as -1365 minutes with a negative charge. Such a call is taken as
// running into the next day, as calls entered here are; other given minutes
// and charges are kept as recorded.
void mendOverMidnight(EntryFields& fields)
{
    const QLocale c = QLocale::c();
    const auto start = store::readTime(fields[logic::FieldTimeStart], c);
    const auto stop = store::readTime(fields[logic::FieldTimeStop], c);
    const auto minutes = store::readNumber(fields[logic::FieldTotalMinutes], c);
    if (!start || !stop || !minutes || *minutes >= 0)
        return;
    const auto wrapped = logic::minuteBoundaries(*start, *stop);
    if (!wrapped || *minutes != double(*wrapped - 24 * 60))
        return;
    fields[logic::FieldTotalMinutes] = QString::number(*wrapped);
    const auto charge = store::readNumber(fields[logic::FieldCharge], c);
    if (charge && *charge < 0)
        if (const auto text =
                logic::chargeText(fields[logic::FieldTotalMinutes], fields[logic::FieldHourly], c))
            fields[logic::FieldCharge] = *text;
}

} // namespace

QVariantList storedValues(const QVariantList& copyValues)
{
    const QStringList& columns = store::eventColumns();
    EntryFields fields;
    for (int c = 0; c < 12; ++c)
        fields[kColumnFields[c]] = fieldText(columns.at(c), copyValues.value(c));
    mendOverMidnight(fields);
    QVariantList values = logic::storedCallValues(fields, QLocale::c());
    // An empty text of the handheld stays as it was there (Insert's empty
    // text is the same to every listing).
    for (int c = 0; c < values.size(); ++c)
        if (copyValues.value(c).isNull() && values[c].typeId() == QMetaType::QString)
            values[c] = QVariant(QMetaType::fromType<QString>());
    return values;
}

CopyCalls readCopyCalls(const QString& copyPath)
{
    const ScopedConnection connection(copyPath, ScopedConnection::ReadOnly);
    QSqlQuery q(connection.db());
    q.setForwardOnly(true);
    q.prepare(
        QStringLiteral("SELECT UniqueID, %1 FROM events ORDER BY UniqueID").arg(columnList()));
    exec(q);
    CopyCalls calls;
    QVariantList values;
    while (q.next()) {
        values.clear();
        for (int c = 1; c <= 12; ++c)
            values << q.value(c);
        try {
            calls.stored.push_back(storedValues(values));
        } catch (const logic::ValueError& e) {
            calls.left.push_back({q.value(0).toLongLong(), shownValue(values.value(2)),
                                  shownValue(values.value(3)), shown(e.description(), 160)});
        }
    }
    return calls;
}

void moveCallsOut(const QString& copyPath, const std::vector<LeftCall>& calls,
                  const QString& leftFile)
{
    // The handheld's own layout: it takes texts of any length, so a call
    // too long for the store goes back unchanged.
    {
        const ScopedConnection left(leftFile, ScopedConnection::Create);
        QSqlQuery q(left.db());
        if (!q.exec(QLatin1String(handheld::kEventsTable.create)))
            throw store::StoreError(q.lastError().databaseText());
    }
    const ScopedConnection connection(leftFile);
    QSqlDatabase db = connection.db();
    attach(db, copyPath);
    if (!db.transaction())
        throw store::StoreError(db.lastError().databaseText());
    try {
        const QString columns = QStringLiteral("UniqueID, ") + columnList();
        for (const LeftCall& call : calls) {
            store::execBound(db,
                             QStringLiteral("INSERT INTO main.events (%1) SELECT %1 FROM "
                                            "src.events WHERE UniqueID = ?")
                                 .arg(columns),
                             {call.copyId});
            store::execBound(db, QStringLiteral("DELETE FROM src.events WHERE UniqueID = ?"),
                             {call.copyId});
        }
        if (!db.commit())
            throw store::StoreError(db.lastError().databaseText());
    } catch (...) {
        db.rollback();
        throw;
    }
}

void addCalls(const QString& copyPath, const QString& otherCopy)
{
    const ScopedConnection connection(copyPath);
    attach(connection.db(), otherCopy);
    store::execBound(connection.db(),
                     QStringLiteral("INSERT INTO main.events (%1) SELECT %1 FROM src.events "
                                    "ORDER BY UniqueID")
                         .arg(columnList()),
                     {});
}

QStringList appendedFrom(const QString& copyPath)
{
    if (!QFileInfo(copyPath).isFile())
        return {};
    const ScopedConnection connection(copyPath, ScopedConnection::ReadOnly);
    QSqlQuery q(connection.db());
    // A copy written before the append, or by an older program, has no such
    // table: none of its calls reached the store through it.
    if (!q.exec(QStringLiteral("SELECT HandheldFile FROM %1").arg(kAppendedTable)))
        return {};
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

QString appendedTableName()
{
    return kAppendedTable;
}

QString leftCallsText(const std::vector<LeftCall>& calls)
{
    QString text = QStringLiteral(
        "These calls cannot be stored, so they were left on Darezo PC.  Please correct them "
        "there and import again:");
    for (const LeftCall& call : calls) {
        // The handheld keeps dates in ISO form; the person reads the locale's.
        static const QRegularExpression midnight(QStringLiteral("^([T ]00:00:00(\\.0+)?)?$"));
        const QDate day = QDate::fromString(call.date.left(10), Qt::ISODate);
        const QString date = day.isValid() && midnight.match(call.date.mid(10)).hasMatch()
                                 ? store::shownDate(day)
                                 : call.date;
        text += QStringLiteral("\n%1 %2: %3").arg(date, call.start, call.reason);
    }
    return text;
}

} // namespace tv::exchange
