#pragma once

// The handheld defaults file "dizudavar.mdb": the desktop copy of the lists
// and profile the handheld works from. What the defaults window does to it,
// without widgets.

#include "exchange/transfer.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

namespace tv::store
{
class DataSource;
}

namespace tv::exchange::defaults
{

// The three lists of the file, in the order the window shows them.
enum class List { Tasks, Requesters, QuickNotes };
inline constexpr List kLists[] = {List::Tasks, List::Requesters, List::QuickNotes};

// The table of a list and the columns a copy writes, in their order.
QString tableName(List list);
QStringList columns(List list);
// The record source of the window's data source on a list: the whole table,
// in the order people read the desktop's lists in.
QString recordSource(List list);
// The profile table, opened by name.
inline const QString kProfileTable = QStringLiteral("userid");

// The tables a send of the defaults names: "taskid..quicknotes..userid..Requester..".
QString sendTableList();

// The profile of the desktop and its three lists, as the copy takes them.
struct DesktopDefaults {
    QString userName;
    QString field1Desc;
    QString field2Desc;
    QVector<QVariantList> tasks; // task, defaulthourly
    QVector<QVariantList> requesters;
    QVector<QVariantList> quickNotes;

    const QVector<QVariantList>& rows(List list) const;
};

// The rows of a record set from the first to the last (pending edits
// included), each with its first `columnCount` columns.
QVector<QVariantList> sourceRows(const store::DataSource& source, int columnCount);

// Replaces every row of a list by `rows` (each with the list's columns in
// order), in one transaction: when a row cannot be written the list keeps
// its old rows whole. Values are bound as they are (an empty rate stays
// empty). Throws store::StoreError.
void replaceList(const QString& defaultsPath, List list, const QVector<QVariantList>& rows);

// Sends the defaults file to the handheld database at the device location and
// reports the outcome. An empty or too short device location is reported
// instead and nothing is sent; returns whether the send went ahead.
bool sendDefaults(const QString& defaultsPath, const QString& deviceLocation);

} // namespace tv::exchange::defaults
