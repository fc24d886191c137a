#pragma once

#include "legacy/jetfile.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace tv::legacy
{

// What a column of the store holds, and so how a Jet value is brought over.
enum class StoreKind {
    Text,  // as stored, Memo whole, CR LF kept
    Whole, // whole numbers: keys and minutes, negative ones kept as stored
    Money, // cents (the store keeps them as a REAL of two decimals)
    Date,  // yyyy-MM-dd
    Time   // HH:mm:ss, of a time kept on 1899-12-30
};

struct ColumnMap {
    QString name; // the store's column, found in the Jet table without regard to case
    StoreKind kind;
};

struct TableMap {
    QString name;
    QList<ColumnMap> columns;
};

// The tables a desktop file brings over, with their columns in the store's
// order: those the store requires of the file (`events` with its key first).
QList<TableMap> tablesFor(const QString& fileName);

// The store's value of a Jet value: Money as qlonglong cents, Whole as
// qlonglong, the rest as QString; a missing value stays null. Throws
// std::invalid_argument when the value does not read as the kind (a text
// where a date belongs that is no date, say).
QVariant storeValue(StoreKind kind, ColumnType source, const QVariant& value);

// The day of a Jet Date/Time (days since 1899-12-30) and its time of day,
// rounded to the second.
QString dateText(double days);
QString timeText(double days);

} // namespace tv::legacy
