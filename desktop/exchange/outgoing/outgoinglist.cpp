/*
 * Keeps the list of calls waiting to be sent, as rows of an events table in the file at
 * outgoingPath. Each function that touches the list takes that path afresh, so no state is held
 * between calls; filledGaps only computes values and leaves saving them to its caller.
 */
#include "exchange/outgoing/outgoinglist.h"

#include "store/connection.h"
#include "store/fieldvalues.h"
#include "store/schema.h"
#include "store/storecommand.h"
#include "store/storeerror.h"

#include <QSqlQuery>

namespace tv::exchange::outgoing
{

namespace
{

// Null, or an empty text that a bound field left behind.
bool isEmptyValue(const QVariant& v)
{
    // A column missing from the map arrives here as an invalid QVariant, which is null too. A
    // numeric 0 is not empty, so a stored zero charge stays as it is.
    return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty());
}

} // namespace

int outgoingCount(const QString& outgoingPath)
{
    // Declared before the query so that it is destroyed after it.
    const store::ScopedConnection connection(outgoingPath, store::ScopedConnection::ReadOnly);
    QSqlQuery q =
        store::execBound(connection.db(), QStringLiteral("select count(*) from events"), {}, true);
    return q.next() ? q.value(0).toInt() : 0;
}

void purgeOutgoing(const QString& outgoingPath)
{
    store::runStoreCommand(outgoingPath, QStringLiteral("delete from events"));
}

void queueCall(const QString& outgoingPath, const QVariantList& values)
{
    const QStringList& columns = store::eventColumns();
    // Placeholders and values must match in number, since the statement gets one question mark per
    // column.
    if (values.size() != columns.size())
        throw store::StoreError(QStringLiteral("A queued call needs %1 values, not %2.")
                                    .arg(columns.size())
                                    .arg(values.size()));
    store::runStoreCommand(
        outgoingPath,
        QStringLiteral("insert into events (%1) values (%2)")
            .arg(columns.join(QLatin1Char(',')),
                 QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','))),
        values);
}

QVariantMap filledGaps(const QVariantMap& call, const QTime& now)
{
    QVariantMap filled;
    if (isEmptyValue(call.value(QStringLiteral("Charge"))))
        filled.insert(QStringLiteral("Charge"), 0.0);
    if (isEmptyValue(call.value(QStringLiteral("TotalMinutes"))))
        filled.insert(QStringLiteral("TotalMinutes"), 0);
    // At 14:37:52 the stop time becomes 14:37:00.
    if (isEmptyValue(call.value(QStringLiteral("TimeStop"))))
        filled.insert(QStringLiteral("TimeStop"),
                      store::storedTime(QTime(now.hour(), now.minute())));
    return filled;
}

} // namespace tv::exchange::outgoing
