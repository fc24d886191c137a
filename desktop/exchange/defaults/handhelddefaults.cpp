/*
 * Reads and replaces the default lists for the handheld and sends them to the device. The shape
 * table gives each list its table, columns and sorted query, and the small accessors and
 * replaceList draw on it. sourceRows copies rows out of a data source in the form replaceList
 * takes, which swaps a whole list within one transaction. sendDefaults checks the device location
 * before it starts the transfer.
 */
#include "exchange/defaults/handhelddefaults.h"

#include "store/connection.h"
#include "store/datasource.h"
#include "store/storeerror.h"

#include <QSqlError>
#include <QSqlQuery>

namespace tv::exchange::defaults
{

namespace
{

// Rolls an open transaction back unless it was committed.
class Transaction
{
public:
    // The handle refers to the caller's connection, which must stay open until this object is
    // gone.
    explicit Transaction(QSqlDatabase db) : m_db(std::move(db))
    {
        if (!m_db.transaction())
            throw store::StoreError(m_db.lastError().databaseText());
    }
    // Runs on every way out, so an exception between the constructor and commit undoes the work.
    ~Transaction()
    {
        if (!m_done)
            m_db.rollback();
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit()
    {
        if (!m_db.commit())
            throw store::StoreError(m_db.lastError().databaseText());
        // Set only after the commit succeeded; if it fails, the destructor still rolls back.
        m_done = true;
    }

private:
    QSqlDatabase m_db;
    bool m_done = false;
};

} // namespace

namespace
{

// The order of the columns is also the order in which a row's values are bound in replaceList.
struct ListShape {
    const char* table;
    QStringList columns;
    const char* recordSource;
};

// In the order of List.
const ListShape& shape(List list)
{
    // The value of List is the index into this array, so an entry added or moved here needs the
    // same change in the enum.
    static const ListShape shapes[] = {
        {"TaskID",
         {QStringLiteral("task"), QStringLiteral("defaulthourly")},
         "select * from taskID order by task collate TVLOCALE"},
        {"Requester",
         {QStringLiteral("requester")},
         "select * from Requester order by requester collate TVLOCALE"},
        {"QuickNotes",
         {QStringLiteral("quicknote")},
         "select * from Quicknotes order by quicknote collate TVLOCALE"}};
    return shapes[int(list)];
}

} // namespace

QString tableName(List list)
{
    return QString::fromLatin1(shape(list).table);
}

QStringList columns(List list)
{
    return shape(list).columns;
}

// The query sorts with the collation TVLOCALE, so the connection that runs it has to know that
// collation.
QString recordSource(List list)
{
    return QString::fromLatin1(shape(list).recordSource);
}

QString sendTableList()
{
    return QStringLiteral("taskid..quicknotes..userid..Requester..");
}

// Returns a reference into this object, valid only as long as the object lives.
const QVector<QVariantList>& DesktopDefaults::rows(List list) const
{
    switch (list) {
    case List::Requesters:
        return requesters;
    case List::QuickNotes:
        return quickNotes;
    case List::Tasks:
        break;
    }
    return tasks;
}

QVector<QVariantList> sourceRows(const store::DataSource& source, int columnCount)
{
    QVector<QVariantList> rows;
    // A closed source gives the same empty result as one without records; passed on to
    // replaceList, either would clear the list.
    if (!source.isOpen())
        return rows;
    const int count = source.recordCount();
    rows.reserve(count);
    for (int r = 0; r < count; ++r) {
        QVariantList row;
        for (int c = 0; c < columnCount; ++c)
            row << source.value(r, c);
        rows << row;
    }
    return rows;
}

void replaceList(const QString& defaultsPath, List list, const QVector<QVariantList>& rows)
{
    const store::ScopedConnection connection(defaultsPath, store::ScopedConnection::ReadWrite,
                                             store::ScopedConnection::kCommandTimeoutMs);
    QSqlDatabase db = connection.db();
    const QString table = tableName(list);
    const QStringList names = columns(list);
    // Declared after the connection and so destroyed before it, which lets a rollback run while
    // the connection is still open.
    Transaction transaction(db);
    store::execBound(db, QStringLiteral("delete from %1").arg(table), {});
    QSqlQuery insert(db);
    // One placeholder per column: for the tasks this gives insert into TaskID (task,defaulthourly)
    // values (?,?).
    if (!insert.prepare(
            QStringLiteral("insert into %1 (%2) values (%3)")
                .arg(table, names.join(QLatin1Char(',')),
                     QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(',')))))
        throw store::StoreError(insert.lastError().databaseText());
    for (const QVariantList& row : rows) {
        // A row shorter than the column list binds null for what it lacks; values beyond the last
        // column are ignored.
        for (int c = 0; c < names.size(); ++c)
            insert.bindValue(c, row.value(c));
        if (!insert.exec())
            throw store::StoreError(insert.lastError().databaseText());
    }
    // Ends the insert statement before the commit, so that it is no longer active on the
    // connection.
    insert.finish();
    transaction.commit();
}

bool sendDefaults(const QString& defaultsPath, const QString& deviceLocation)
{
    // False means that the location cannot be used and nothing was sent.
    if (!deviceLocationUsable(deviceLocation))
        return false;
    subSendToDevice(defaultsPath, deviceLocation, sendTableList());
    return true;
}

} // namespace tv::exchange::defaults
