#pragma once

#include "store/sqliteread.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QAbstractItemModel;

namespace tv::store
{

class ScopedConnection;
class RecordSetModel;

// A data source: a connection to one database file, a record source (a query
// over one table, or a table opened by name), the record set it yields and a
// current row. Rows are read a page at a time as they are needed, so opening a
// large selection reads only what is shown.
//
// The record set can be edited like a bound record set: add a row, set fields,
// save, delete. Those writes go through this source's own connection.
//
// Our own, not a QSqlTableModel: every statement on a shared store must go
// through the watched round trips of serverroundtrip.h (bounded waits, a
// stopped server cut off), and Qt's model runs its own unwatched selects,
// counts and writes.
class DataSource : public QObject
{
    Q_OBJECT

public:
    static constexpr int kPageSize = 50;

    explicit DataSource(const QString& name, QObject* parent = nullptr);
    ~DataSource() override;

    const QString& name() const { return m_name; }

    // Points the source at a file or a shared store's address; an open
    // record set is closed.
    void setDatabasePath(const QString& path);
    const QString& databasePath() const { return m_path; }

    // How open() reads a record set. Paged: page by page as views look, each
    // page its own query, for an order an index gives. SortedOnce: for an
    // order no index gives (the locale's order of names the index orders
    // otherwise), the rows' keys are read once in that order, and each page
    // is then read by its keys, so the store is sorted once while the record
    // source stands rather than once a page.
    enum class Reading { Paged, SortedOnce };

    // A select over one table, or a bare table name. `values` are bound to the
    // query's placeholders in order.
    void setRecordSource(const QString& source, const QVariantList& values = {},
                         Reading reading = Reading::Paged);
    const QString& recordSource() const { return m_source; }
    const QVariantList& recordSourceValues() const { return m_values; }

    // Runs the record source; the current row becomes the first, if any.
    // Throws StoreError.
    void open();
    void requery() { open(); }
    // Opens the record source reading its rows once, front to back, for a
    // caller that needs every row (to add them up, say). `scan` is the record
    // source's own selection and order with the select list the caller needs;
    // it takes the record source's values. `visit` is given each row's values
    // of that list in the record set's order. The record set is counted by
    // that read, and its pages are then read by their rows' keys, so they
    // keep that order. Throws StoreError.
    void openScanning(const QString& scan, const std::function<void(const QVariantList&)>& visit);
    void close();
    bool isOpen() const { return m_open; }

    // Rows of the record set. A large record set is counted only when this is
    // asked; knownCount() tells the rows read so far without counting.
    int recordCount() const;
    int knownCount() const;
    bool countKnown() const { return m_count >= 0; }
    bool isEmpty() const { return knownCount() == 0; }
    // Rows that views may still fetch (a large record set not yet counted).
    void fetchMore();

    // Current row, or -1 when there is none (before the first or after the last).
    int position() const;
    bool hasCurrent() const;

    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    void moveTo(int row);

    const QStringList& fieldNames() const { return m_fields; }
    // Column index by name without regard to case; -1 when absent.
    int fieldIndex(const QString& name) const;

    // A field of the current row. Throws EndOfFileError when there is no current row.
    QVariant field(const QString& name) const;
    QVariant value(int row, int column) const;
    // One column of every row, in the record set's order, read in one pass
    // (pending edits and added rows included); for sorting a view of it.
    // Throws StoreError.
    QVector<QVariant> columnValues(int column) const;

    // Editing. addNew appends a blank row that becomes current; nothing is
    // written until the row is saved.
    void addNew();
    bool isAdded(int row) const { return countKnown() && row >= m_count; }
    void setField(const QString& name, const QVariant& value);
    void setValue(int row, int column, const QVariant& value);
    bool isDirty(int row) const;
    // Writes the pending changes of a row (an insert for an added row).
    void saveRow(int row);
    void update() { saveRow(m_pos); }
    void cancelUpdate();
    // Forgets what was typed into `row` and not saved, without reading the
    // store again (it may not answer); an added row never saved goes away.
    void discardRow(int row);
    // Groups the writes that follow into one transaction on this source's
    // connection until endBatch(), so a long run of saves costs one disk sync
    // instead of one each. Closing the record set commits an open batch.
    // Throws StoreError.
    void beginBatch();
    void endBatch();
    // Deletes the current row; the record set is read again and the current
    // row stays at the same place where possible.
    void deleteCurrent();
    // The key that names a row in its table, for as long as the row is not
    // updated; null for a row added and not yet saved, or past the end.
    QVariant rowKey(int row) const;
    // Deletes the rows with these keys, one at a time in the order given, so
    // the rows deleted are those meant however the record set is read again
    // in between; a key of a row already gone deletes nothing. The record set
    // is then read again and the current row becomes `stayAt`, or the last.
    void deleteKeys(const QVariantList& keys, int stayAt);
    // The login that last wrote each stored call of rows `first` to `last`
    // already read, by row, where the store notes it (a shared store; a
    // call written before it noted so has none). One round trip by the
    // rows' keys; nothing on a store that notes nothing. Throws StoreError.
    QHash<int, QString> lastWriters(int first, int last) const;

    QAbstractItemModel* model();

    // storedSpellings and userIndexInDisplayOrder on this source's own
    // connection (opened if need be).
    std::optional<QStringList> storedSpellings(const QString& name);
    bool userIndexInDisplayOrder();

    // A read the source made by itself failed: the last row found after
    // moveLast, rows a view fetched or drew. The record set stays as read so
    // far; views read nothing more of it until it is read again.
    void reportReadFailure(std::exception_ptr error) const;
    bool viewReadsFailed() const { return m_viewReadFailed; }
    // Whether a row's values are at hand without reading the store.
    bool isRowRead(int row) const;

Q_SIGNALS:
    void currentChanged(int row);
    // The record set was read again (open, requery, delete).
    void reset();
    // What reportReadFailure was given: for the window's one error path.
    void readFailed(std::exception_ptr error) const;

private:
    struct Row {
        QVariant rowid; // null: added and not yet saved
        QVector<QVariant> values;
        bool dirty = false;
    };

    const Row* rowAt(int row) const;
    Row* mutableRow(int row);
    void fetchPage(int page) const;
    void openPaged();
    QVector<Row> readKeyedPage(int page, QStringList* fields = nullptr) const;
    void newConnection() const;
    // The connection for a write or a read: a closed or given-back one is
    // replaced (the rows read stay).
    void ensureConnection() const;
    void resetReading();
    QSqlQuery startReading(const QString& sql, const QVariantList& values);
    // A read after the first: repeated once on a new connection when the
    // server went away since (a read is safe to repeat).
    QSqlQuery readAgain(const QString& sql, const QVariantList& values) const;
    // Before a write: a connection closed under a statement the server left
    // unanswered is replaced by a new one (the rows read stay).
    void reconnectIfClosed();
    void opened();
    void setPosition(int row);
    void ensureCount() const;
    void resolvePendingLast() const;
    QString tableName() const;
    QString selectSql() const;
    QString keyedSql() const;
    // keyedSql() in the opposite order, or empty when it has none.
    QString reversedKeyedSql() const;

    QString m_name;
    QString m_path;
    QString m_source;
    Reading m_reading = Reading::Paged;
    QVariantList m_values;
    // On a shared store the connection is given back to the thread's kept
    // one when the event loop next runs (not inside a batch), so a window's
    // sources share one server connection between reads.
    std::unique_ptr<ScopedConnection> m_conn;
    bool m_open = false;
    bool m_releaseQueued = false;
    // Counts the connections this source made, so what was read on one is
    // never taken for the next one's.
    quint64 m_connection = 0;
    struct UserNames {
        quint64 connection;
        FileVersion version;
        QStringList names;
    };
    std::optional<UserNames> m_userNames;
    QStringList m_fields;
    static constexpr int kUnknown = -1;
    mutable int m_count = 0;            // stored rows; kUnknown until counted
    int m_known = 0;                    // stored rows read so far while not counted
    mutable bool m_pendingLast = false; // moveLast waiting for the count
    int m_generation = 0;               // bumped when the record set is read again
    int m_pos = -1;
    mutable QHash<int, QVector<Row>> m_pages;
    // After openScanning: every stored row's key, in the record set's order.
    bool m_keyed = false;
    QVector<QVariant> m_keys;
    QMap<int, Row> m_edited; // rows with pending changes
    QVector<Row> m_added;    // rows added after the last read
    RecordSetModel* m_model = nullptr;
    bool m_batch = false;
    mutable bool m_viewReadFailed = false;

    friend class RecordSetModel;
};

// The spellings of a user name the calls of a store file hold, letter case
// ignored in every alphabet (MÜLLER finds Müller): one per group of spellings
// that SQLite's NOCASE already takes as equal, so `UserID collate nocase in
// (...)` finds them all through the store's user index. Steps through the
// names of that index, one look-up a name. Nothing (no list) for a shared
// store, whose columns compare so themselves. Throws StoreError.
std::optional<QStringList> storedSpellings(const QSqlDatabase& db, const QString& name);
std::optional<QStringList> storedSpellings(const QString& location, const QString& name);

// Whether the store file's user index holds its users in the order of the
// locale's collation (TVLOCALE), as plain names mostly do: a selection of
// every user may then be read in the index's order instead of sorted whole.
// False for a shared store. Throws StoreError.
bool userIndexInDisplayOrder(const QSqlDatabase& db);
bool userIndexInDisplayOrder(const QString& location);

} // namespace tv::store
