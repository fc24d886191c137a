#include "store/datasource.h"

#include "store/connection.h"
#include "store/dialect.h"
#include "store/recordsetmodel.h"
#include "store/sqliteread.h"
#include "store/storeerror.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace tv::store
{

namespace
{

// Pages kept in memory; further pages are read again when shown again.
constexpr int kMaxPages = 64;
// Pages read by the opening query itself.
constexpr int kReadAheadPages = 20;
const QString kRowid = QStringLiteral("tv_rowid");
// A data source reads each result once, front to back.
constexpr bool kForwardOnly = true;

// One row's statement inside a batch: when it fails, only it is taken back.
// On a server a failed statement would otherwise end the batch's whole
// transaction, and the rows saved before it in the batch with it.
class RowSavepoint
{
public:
    RowSavepoint(const QSqlDatabase& db, bool inBatch) : m_db(db), m_active(inBatch)
    {
        if (m_active) {
            QSqlQuery q(m_db);
            execPlain(m_db, q, QStringLiteral("savepoint tv_row"));
        }
    }
    ~RowSavepoint()
    {
        if (!m_active || !m_db.isOpen())
            return;
        // Watched as every statement is; a server that does not answer has
        // its connection closed, and the batch goes with it.
        try {
            QSqlQuery q(m_db);
            if (!m_kept)
                execPlain(m_db, q, QStringLiteral("rollback to savepoint tv_row"));
            execPlain(m_db, q, QStringLiteral("release savepoint tv_row"));
        } catch (const StoreError&) {
        }
    }
    RowSavepoint(const RowSavepoint&) = delete;
    RowSavepoint& operator=(const RowSavepoint&) = delete;
    void keep() { m_kept = true; }

private:
    QSqlDatabase m_db;
    bool m_active;
    bool m_kept = false;
};

const QRegularExpression& selectHead()
{
    static const QRegularExpression re(QStringLiteral("^\\s*select\\s+"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

// The column of a named field of the current row. Throws EndOfFileError
// when there is no current row and StoreError when no field has the name.
// Read the position after it: asking for the current row may first move to a
// pending last row.
int currentFieldColumn(const DataSource& source, const QString& name)
{
    if (!source.hasCurrent())
        throw EndOfFileError();
    const int column = source.fieldIndex(name);
    if (column < 0)
        throw StoreError(QStringLiteral("Item cannot be found in the collection corresponding to "
                                        "the requested name or ordinal."));
    return column;
}

// Where the record source's order begins ("order by" outside brackets, the
// last clause), or -1.
qsizetype orderByAt(const QString& sql)
{
    static const QRegularExpression orderBy(QStringLiteral("\\border\\s+by\\s+"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression after(QStringLiteral("\\b(limit|offset|for|union)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    qsizetype found = -1;
    for (auto it = orderBy.globalMatch(sql); it.hasNext();) {
        const auto m = it.next();
        const QStringView before = QStringView(sql).left(m.capturedStart());
        if (before.count(QLatin1Char('(')) == before.count(QLatin1Char(')')))
            found = m.capturedEnd();
    }
    if (found < 0 || after.match(sql, found).hasMatch())
        return -1;
    return found;
}

// The items of an order, split at the commas outside brackets.
QStringList orderItems(QStringView order)
{
    QStringList items;
    int depth = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < order.size(); ++i) {
        const QChar ch = order.at(i);
        if (ch == QLatin1Char('('))
            ++depth;
        else if (ch == QLatin1Char(')'))
            --depth;
        else if (ch == QLatin1Char(',') && depth == 0) {
            items << order.mid(start, i - start).trimmed().toString();
            start = i + 1;
        }
    }
    items << order.mid(start).trimmed().toString();
    return items;
}

// The same order backwards: ascending items descending and the other way
// round. Both stores put nulls where the reversal keeps them opposite.
QString reversedOrder(QStringView order)
{
    static const QRegularExpression direction(QStringLiteral("\\s+(asc|desc)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    QStringList reversed;
    for (QString item : orderItems(order)) {
        const auto m = direction.match(item);
        const bool descending =
            m.hasMatch() && m.captured(1).compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0;
        if (m.hasMatch())
            item.truncate(m.capturedStart());
        reversed << item + (descending ? QStringLiteral(" asc") : QStringLiteral(" desc"));
    }
    return reversed.join(QStringLiteral(", "));
}

// Rows equal in every item of an order come in the order of their keys, so
// both stores list them alike, and the order read backwards gives the same
// rows backwards.
QString withKeyLast(const QString& sql, const QString& key)
{
    const qsizetype at = orderByAt(sql);
    if (at < 0)
        return sql;
    const QStringList items = orderItems(QStringView(sql).mid(at));
    if (items.contains(key, Qt::CaseInsensitive))
        return sql;
    return sql.trimmed() + QStringLiteral(", ") + key;
}

} // namespace

DataSource::DataSource(const QString& name, QObject* parent) : QObject(parent), m_name(name)
{
    setObjectName(name);
}

DataSource::~DataSource() = default;

void DataSource::setDatabasePath(const QString& path)
{
    close();
    m_path = path;
}

void DataSource::setRecordSource(const QString& source, const QVariantList& values, Reading reading)
{
    m_source = source.trimmed();
    m_values = values;
    m_reading = reading;
}

QString DataSource::selectSql() const
{
    static const QRegularExpression bareName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (bareName.match(m_source).hasMatch())
        return QStringLiteral("select * from %1").arg(dialectFor(m_path).identifier(m_source));
    return m_source;
}

QString DataSource::keyedSql() const
{
    const QString key = dialectFor(m_path).rowKey(tableName());
    QString sql = withKeyLast(selectSql(), key);
    sql.replace(selectHead(), QStringLiteral("select %1 as %2, ").arg(key, kRowid));
    return sql;
}

QString DataSource::reversedKeyedSql() const
{
    const QString sql = keyedSql();
    const qsizetype at = orderByAt(sql);
    if (at < 0)
        return {};
    return sql.left(at) + reversedOrder(QStringView(sql).mid(at));
}

QString DataSource::tableName() const
{
    static const QRegularExpression from(QStringLiteral("\\bfrom\\s+\"?([A-Za-z_][A-Za-z0-9_]*)"),
                                         QRegularExpression::CaseInsensitiveOption);
    return from.match(selectSql()).captured(1);
}

void DataSource::close()
{
    const bool wasOpen = isOpen();
    if (m_batch) {
        m_batch = false;
        try {
            commitTransaction(m_conn->db());
        } catch (const StoreError&) {
            // Closing never fails; the batch's last rows went with their
            // connection, as a failed endBatch() said.
        }
    }
    m_conn.reset();
    m_open = false;
    m_pages.clear();
    m_keyed = false;
    m_keys.clear();
    m_edited.clear();
    m_added.clear();
    m_fields.clear();
    m_count = 0;
    m_known = 0;
    m_pendingLast = false;
    m_viewReadFailed = false;
    ++m_generation;
    m_pos = -1;
    if (wasOpen && m_model)
        m_model->resetAll();
}

void DataSource::open()
{
    if (m_reading == Reading::SortedOnce) {
        // The keys alone in the record source's order: no column but the
        // key is read for the rows no view shows.
        static const QRegularExpression allColumns(QStringLiteral("^\\s*select\\s+\\*\\s+from\\s"),
                                                   QRegularExpression::CaseInsensitiveOption);
        QString keys = selectSql();
        keys.replace(allColumns, QStringLiteral("select 0 from "));
        openScanning(keys, [](const QVariantList&) {});
        return;
    }
    openPaged();
}

void DataSource::openPaged()
{
    const QString sql = selectSql();
    if (!selectHead().match(sql).hasMatch())
        throw StoreError(QStringLiteral("Invalid record source: %1").arg(m_source));
    // The first pages tell the columns, and for a record set that ends within
    // them the count too: a small selection costs one query.
    constexpr int ahead = kReadAheadPages * kPageSize;
    const QString first = keyedSql() + QStringLiteral(" limit ? offset 0");
    const QVariantList values = m_values + QVariantList{ahead + 1};
    QVector<Row> page;
    int read = 0;
    bool more = false;
    auto take = [&](QVariantList&& row) {
        if (read == ahead) {
            more = true;
            return;
        }
        Row r;
        r.rowid = row.first();
        r.values = QVector<QVariant>(row.begin() + 1, row.end());
        page << std::move(r);
        if (++read % kPageSize == 0) {
            m_pages.insert(read / kPageSize - 1, page);
            page.clear();
        }
    };
    if (!dialectFor(m_path).isServer()) {
        // A file store is read straight through SQLite: the window asks for
        // a selection at every change of the criteria.
        resetReading();
        if (!m_conn)
            newConnection();
        readSqliteRows(
            m_conn->db(), first, values,
            [&](const QStringList& columns) {
                // Named as Qt's driver names them.
                m_fields.clear();
                for (int i = 1; i < columns.size(); ++i)
                    m_fields << QString(columns.at(i)).remove(QLatin1Char('"'));
            },
            take);
    } else {
        QSqlQuery q = startReading(first, values);
        const QSqlRecord rec = q.record();
        m_fields.clear();
        for (int i = 1; i < rec.count(); ++i)
            m_fields << dialectFor(m_path).columnName(rec.fieldName(i));
        // An error part-way through the rows is never taken for their end.
        const QSqlDatabase db = m_conn->db();
        while (!more && nextRow(db, q)) {
            QVariantList row;
            row.reserve(rec.count());
            for (int i = 0; i < rec.count(); ++i)
                row << q.value(i);
            take(std::move(row));
        }
    }
    if (read == 0 || !page.isEmpty())
        m_pages.insert(read / kPageSize, page);
    // A record set that ends within the first pages is counted by them; a
    // larger one is counted only when somebody needs the number.
    if (!more) {
        m_count = read;
    } else {
        m_count = kUnknown;
        m_known = read;
    }
    opened();
}

void DataSource::openScanning(const QString& scan,
                              const std::function<void(const QVariantList&)>& visit)
{
    if (!selectHead().match(scan).hasMatch() || !selectHead().match(selectSql()).hasMatch())
        throw StoreError(QStringLiteral("Invalid record source: %1").arg(scan));
    const QString key = dialectFor(m_path).rowKey(tableName());
    QString keyedScan = withKeyLast(scan.trimmed(), key);
    keyedScan.replace(selectHead(), QStringLiteral("select %1 as %2, ").arg(key, kRowid));
    QSqlQuery q = startReading(keyedScan, m_values);
    const QSqlDatabase db = m_conn->db();
    const int columns = q.record().count();
    QVector<QVariant> keys;
    QVariantList row;
    while (nextRow(db, q)) {
        keys << q.value(0);
        row.clear();
        for (int i = 1; i < columns; ++i)
            row << q.value(i);
        visit(row);
    }
    if (q.lastError().isValid())
        throwQueryError(m_conn->db(), q.lastError());
    q.finish();
    if (keys.isEmpty()) {
        // Nothing to page through: the plain read tells the columns.
        openPaged();
        return;
    }
    m_keys = std::move(keys);
    m_keyed = true;
    m_count = int(m_keys.size());
    // The first page tells the columns.
    m_pages.insert(0, readKeyedPage(0, &m_fields));
    opened();
}

void DataSource::newConnection() const
{
    auto* self = const_cast<DataSource*>(this);
    self->m_conn = std::make_unique<ScopedConnection>(m_path);
    ++self->m_connection;
    if (!dialectFor(m_path).isServer() || m_releaseQueued)
        return;
    self->m_releaseQueued = true;
    QTimer::singleShot(0, self, [self] {
        self->m_releaseQueued = false;
        if (!self->m_batch)
            self->m_conn.reset();
    });
}

void DataSource::ensureConnection() const
{
    if (m_conn && m_conn->db().isOpen())
        return;
    auto* self = const_cast<DataSource*>(this);
    self->m_conn.reset();
    self->m_batch = false;
    newConnection();
}

// Every way of opening begins alike: nothing kept of the last read.
void DataSource::resetReading()
{
    m_pages.clear();
    m_keyed = false;
    m_keys.clear();
    m_edited.clear();
    m_added.clear();
}

// A connection, and the first query.
QSqlQuery DataSource::startReading(const QString& sql, const QVariantList& values)
{
    resetReading();
    // Open again only once read.
    m_open = false;
    for (;;) {
        // A connection closed under a statement the server left unanswered
        // is of no more use.
        if (m_conn && !m_conn->db().isOpen()) {
            m_conn.reset();
            m_batch = false;
        }
        const bool fresh = !m_conn;
        if (fresh)
            newConnection();
        try {
            return execBound(m_conn->db(), sql, values, kForwardOnly);
        } catch (const ConnectionLostError&) {
            // The shared store's server went away since this source last
            // read (restarted, say). A read is safe to repeat: once, on a new
            // connection, unless writes of a batch went with the old one.
            m_conn.reset();
            const bool inBatch = std::exchange(m_batch, false);
            if (fresh || inBatch)
                throw;
        } catch (const StoreBusyError&) {
            // The connection may be of no more use; the next open connects anew.
            m_conn.reset();
            m_batch = false;
            throw;
        }
    }
}

QSqlQuery DataSource::readAgain(const QString& sql, const QVariantList& values) const
{
    auto* self = const_cast<DataSource*>(this);
    for (;;) {
        const bool fresh = !m_conn || !m_conn->db().isOpen();
        if (fresh) {
            self->newConnection();
            self->m_batch = false;
        }
        try {
            QSqlQuery q = execBound(m_conn->db(), sql, values, kForwardOnly);
            // The store answers again: views may read on.
            m_viewReadFailed = false;
            return q;
        } catch (const ConnectionLostError&) {
            // As startReading: once more on a new connection, unless writes
            // of a batch went with the old one.
            self->m_conn.reset();
            const bool inBatch = std::exchange(self->m_batch, false);
            if (fresh || inBatch)
                throw;
        } catch (const StoreBusyError&) {
            // The source stays open: a connection the watchdog closed is
            // replaced at the next read, one the server's time-out ended a
            // statement on serves it as it is.
            if (!m_conn->db().isOpen())
                self->m_batch = false;
            throw;
        }
    }
}

void DataSource::reconnectIfClosed()
{
    ensureConnection();
}

void DataSource::opened()
{
    m_open = true;
    m_pendingLast = false;
    m_viewReadFailed = false;
    ++m_generation;
    m_pos = knownCount() > 0 ? 0 : -1;
    if (m_model)
        m_model->resetAll();
    Q_EMIT reset();
    Q_EMIT currentChanged(m_pos);
}

QVector<DataSource::Row> DataSource::readKeyedPage(int page, QStringList* fields) const
{
    // The record source itself, narrowed to the page's keys, so the page has
    // its columns; the rows are put back in the order of the keys.
    const int from = page * kPageSize;
    const int to = qMin(from + kPageSize, int(m_keys.size()));
    QHash<QString, int> at;
    QVariantList values = m_values;
    for (int i = from; i < to; ++i) {
        at.insert(m_keys.at(i).toString(), i - from);
        values << m_keys.at(i);
    }
    QSqlQuery q =
        readAgain(QStringLiteral("select * from (%1) as keyed where %2 in (%3)")
                      .arg(keyedSql(), kRowid,
                           QStringList(to - from, QStringLiteral("?")).join(QLatin1Char(','))),
                  values);
    const QSqlRecord rec = q.record();
    if (fields) {
        fields->clear();
        for (int i = 1; i < rec.count(); ++i)
            *fields << dialectFor(m_path).columnName(rec.fieldName(i));
    }
    QVector<Row> rows(to - from);
    QVector<bool> found(to - from, false);
    const QSqlDatabase db = m_conn->db();
    while (nextRow(db, q)) {
        const auto slot = at.constFind(q.value(0).toString());
        if (slot == at.constEnd())
            continue;
        Row& r = rows[*slot];
        r.rowid = q.value(0);
        r.values.reserve(rec.count() - 1);
        for (int i = 1; i < rec.count(); ++i)
            r.values << q.value(i);
        found[*slot] = true;
    }
    // A row another program deleted since the read is left out.
    QVector<Row> kept;
    kept.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i)
        if (found.at(i))
            kept << rows.at(i);
    return kept;
}

void DataSource::fetchPage(int page) const
{
    if (m_pages.contains(page) || !isOpen())
        return;
    if (m_pages.size() >= kMaxPages)
        m_pages.clear();
    if (m_keyed) {
        m_pages.insert(page, readKeyedPage(page));
        return;
    }
    // A page in the second half of a counted record set is read from its
    // end, in the opposite order: the last page of millions of rows is the
    // first of that order, where an offset from the start would make the
    // server step over all the others.
    const int from = page * kPageSize;
    const QString reversed =
        countKnown() && from * 2 >= m_count && m_count > kPageSize ? reversedKeyedSql() : QString();
    const int rowsWanted = reversed.isEmpty() ? kPageSize : qMin(kPageSize, m_count - from);
    QSqlQuery q = reversed.isEmpty()
                      ? readAgain(keyedSql() + QStringLiteral(" limit ? offset ?"),
                                  m_values + QVariantList{kPageSize, from})
                      : readAgain(reversed + QStringLiteral(" limit ? offset ?"),
                                  m_values + QVariantList{rowsWanted, m_count - from - rowsWanted});
    const int columns = q.record().count();
    QVector<Row> rows;
    const QSqlDatabase db = m_conn->db();
    while (nextRow(db, q)) {
        Row r;
        r.rowid = q.value(0);
        for (int i = 1; i < columns; ++i)
            r.values << q.value(i);
        rows << r;
    }
    if (!reversed.isEmpty())
        std::reverse(rows.begin(), rows.end());
    m_pages.insert(page, rows);
}

int DataSource::knownCount() const
{
    return (countKnown() ? m_count : m_known) + int(m_added.size());
}

int DataSource::recordCount() const
{
    ensureCount();
    return m_count + int(m_added.size());
}

void DataSource::ensureCount() const
{
    if (countKnown() || !isOpen())
        return;
    // Ordering plays no part in a count; dropping it spares a sort.
    static const QRegularExpression orderBy(QStringLiteral("\\s+order\\s+by\\s+.*$"),
                                            QRegularExpression::CaseInsensitiveOption |
                                                QRegularExpression::DotMatchesEverythingOption);
    QString counted = selectSql();
    counted.remove(orderBy);
    QSqlQuery c =
        readAgain(QStringLiteral("select count(*) from (%1) as counted").arg(counted), m_values);
    const int count = nextRow(m_conn->db(), c) ? c.value(0).toInt() : 0;
    c.finish();
    // Views learn of the rows beyond those they were shown so far.
    if (m_model && count > m_known)
        m_model->beginAppendRows(m_known, count - 1);
    m_count = count;
    if (m_model && count > m_known)
        m_model->endAppend();
}

void DataSource::fetchMore()
{
    if (countKnown() || !isOpen())
        return;
    const int page = m_known / kPageSize;
    fetchPage(page);
    const int rows = int(m_pages.value(page).size());
    const int known = page * kPageSize + rows;
    if (known > m_known && m_model)
        m_model->beginAppendRows(m_known, known - 1);
    const int before = m_known;
    m_known = known;
    if (rows < kPageSize)
        m_count = known;
    if (known > before && m_model)
        m_model->endAppend();
}

int DataSource::position() const
{
    resolvePendingLast();
    return m_pos;
}

bool DataSource::hasCurrent() const
{
    const int pos = position();
    return pos >= 0 && pos < knownCount();
}

void DataSource::resolvePendingLast() const
{
    if (!m_pendingLast)
        return;
    m_pendingLast = false;
    // Asked for by whoever reads the position next, or by the event loop:
    // its failure is the source's own to report. The position stays.
    try {
        const_cast<DataSource*>(this)->setPosition(recordCount() - 1);
    } catch (const std::exception&) {
        reportReadFailure(std::current_exception());
    }
}

void DataSource::reportReadFailure(std::exception_ptr error) const
{
    m_viewReadFailed = true;
    Q_EMIT readFailed(error);
}

const DataSource::Row* DataSource::rowAt(int row) const
{
    if (row < 0)
        return nullptr;
    if (row >= knownCount() && row >= recordCount())
        return nullptr;
    if (countKnown() && row >= m_count)
        return &m_added.at(row - m_count);
    const auto edited = m_edited.constFind(row);
    if (edited != m_edited.constEnd())
        return &edited.value();
    const int page = row / kPageSize;
    fetchPage(page);
    const QVector<Row>& rows = m_pages[page];
    const int at = row % kPageSize;
    return at < rows.size() ? &rows.at(at) : nullptr;
}

bool DataSource::isRowRead(int row) const
{
    return isAdded(row) || m_edited.contains(row) || m_pages.contains(row / kPageSize);
}

DataSource::Row* DataSource::mutableRow(int row)
{
    if (row < 0 || (row >= knownCount() && row >= recordCount()))
        return nullptr;
    if (countKnown() && row >= m_count)
        return &m_added[row - m_count];
    auto it = m_edited.find(row);
    if (it == m_edited.end()) {
        const Row* stored = rowAt(row);
        if (!stored)
            return nullptr;
        it = m_edited.insert(row, *stored);
    }
    return &it.value();
}

int DataSource::fieldIndex(const QString& name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant DataSource::value(int row, int column) const
{
    const Row* r = rowAt(row);
    if (!r || column < 0 || column >= r->values.size())
        return {};
    return r->values.at(column);
}

QVariant DataSource::field(const QString& name) const
{
    const int column = currentFieldColumn(*this, name);
    return value(m_pos, column);
}

void DataSource::setPosition(int row)
{
    // Moving within the rows read so far needs no count.
    const int count = row < knownCount() ? knownCount() : recordCount();
    const int pos = count == 0 ? -1 : qBound(0, row, count - 1);
    if (pos == m_pos)
        return;
    m_pos = pos;
    Q_EMIT currentChanged(m_pos);
}

void DataSource::moveFirst()
{
    setPosition(0);
}
void DataSource::moveLast()
{
    if (countKnown()) {
        setPosition(recordCount() - 1);
        return;
    }
    // The last row of a large record set is found when it is first needed, or
    // once the caller has finished; a record set read again before then never
    // pays for counting.
    m_pendingLast = true;
    const int generation = m_generation;
    QTimer::singleShot(0, this, [this, generation] {
        if (generation == m_generation)
            resolvePendingLast();
    });
}
void DataSource::moveNext()
{
    setPosition(position() + 1);
}
void DataSource::movePrevious()
{
    setPosition(position() - 1);
}
void DataSource::moveTo(int row)
{
    setPosition(row);
}

void DataSource::addNew()
{
    const int row = recordCount();
    if (m_model)
        m_model->beginAppend(row);
    Row r;
    r.values = QVector<QVariant>(m_fields.size());
    m_added << r;
    if (m_model)
        m_model->endAppend();
    setPosition(row);
}

void DataSource::setField(const QString& name, const QVariant& value)
{
    const int column = currentFieldColumn(*this, name);
    setValue(m_pos, column, value);
}

void DataSource::setValue(int row, int column, const QVariant& value)
{
    Row* r = mutableRow(row);
    if (!r || column < 0 || column >= r->values.size())
        return;
    r->values[column] = value;
    r->dirty = true;
    if (m_model)
        m_model->rowChanged(row);
}

bool DataSource::isDirty(int row) const
{
    const Row* r = rowAt(row);
    return r && r->dirty;
}

void DataSource::saveRow(int row)
{
    reconnectIfClosed();
    if (!isDirty(row))
        return;
    const QString table = tableName();
    const Dialect& dialect = dialectFor(m_path);
    Row* r = mutableRow(row);
    QStringList names;
    QVariantList values;
    for (int c = 0; c < m_fields.size(); ++c) {
        // The key is assigned by the database and never written.
        if (r->rowid.isNull() && r->values.at(c).isNull())
            continue;
        // A shared store keeps no NUL in a text; its server's own error
        // would quote the whole statement.
        if (dialect.isServer() && r->values.at(c).typeId() == QMetaType::QString &&
            r->values.at(c).toString().contains(QChar(0)))
            throw StoreError(QStringLiteral("%1 holds a NUL character, which cannot be stored. "
                                            "Remove it and try again.")
                                 .arg(m_fields.at(c)));
        names << dialect.identifier(m_fields.at(c));
        values << r->values.at(c);
    }
    const QString quotedTable = dialect.identifier(table);
    RowSavepoint savepoint(m_conn->db(), m_batch);
    if (r->rowid.isNull()) {
        const QString sql =
            names.isEmpty()
                ? QStringLiteral("insert into %1 default values").arg(quotedTable)
                : QStringLiteral("insert into %1 (%2) values (%3)")
                      .arg(quotedTable, names.join(QLatin1Char(',')),
                           QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(',')));
        QSqlQuery q = execBound(m_conn->db(),
                                sql + QStringLiteral(" returning %1").arg(dialect.rowKey(table)),
                                values, kForwardOnly);
        if (nextRow(m_conn->db(), q))
            r->rowid = q.value(0);
    } else {
        QStringList sets;
        for (const QString& n : names)
            sets << n + QStringLiteral("=?");
        QSqlQuery q =
            execBound(m_conn->db(),
                      QStringLiteral("update %1 set %2 where %3%4")
                          .arg(quotedTable, sets.join(QLatin1Char(',')),
                               dialect.rowKeyCondition(table), dialect.keyAfterUpdate(table)),
                      values + QVariantList{r->rowid}, kForwardOnly);
        if (!dialect.keyAfterUpdate(table).isEmpty() && nextRow(m_conn->db(), q))
            r->rowid = q.value(0);
        const int page = row / kPageSize;
        if (m_pages.contains(page) && row % kPageSize < m_pages[page].size())
            m_pages[page][row % kPageSize] = *r;
    }
    savepoint.keep();
    r->dirty = false;
}

void DataSource::cancelUpdate()
{
    discardRow(m_pos);
}

void DataSource::discardRow(int row)
{
    if (countKnown() && row >= m_count && row < recordCount() &&
        m_added.at(row - m_count).rowid.isNull()) {
        // An added row that was never saved goes away again.
        if (m_model)
            m_model->beginRemove(row);
        m_added.removeAt(row - m_count);
        if (m_model)
            m_model->endRemove();
        if (row < m_pos) {
            --m_pos;
            Q_EMIT currentChanged(m_pos);
        } else if (row == m_pos) {
            m_pos = -2;
            setPosition(row - 1);
        }
        return;
    }
    if (const Row* r = rowAt(row); r && r->dirty)
        m_edited.remove(row);
    if (m_model && row >= 0)
        m_model->rowChanged(row);
}

void DataSource::beginBatch()
{
    if (!isOpen())
        throw StoreError(QStringLiteral("Operation is not allowed when the object is closed."));
    if (m_batch)
        return;
    reconnectIfClosed();
    beginTransaction(m_conn->db());
    m_batch = true;
}

void DataSource::endBatch()
{
    if (!m_batch)
        return;
    m_batch = false;
    commitTransaction(m_conn->db());
    // Given back now the batch is over.
    if (dialectFor(m_path).isServer() && !m_releaseQueued)
        m_conn.reset();
}

void DataSource::deleteCurrent()
{
    if (!hasCurrent())
        throw EndOfFileError();
    const int at = m_pos;
    const Row* r = rowAt(at);
    if (r && !r->rowid.isNull()) {
        const Dialect& dialect = dialectFor(m_path);
        reconnectIfClosed();
        execBound(m_conn->db(),
                  QStringLiteral("delete from %1 where %2")
                      .arg(dialect.identifier(tableName()), dialect.rowKeyCondition(tableName())),
                  {r->rowid}, kForwardOnly);
    }
    open();
    setPosition(qMin(at, recordCount() - 1));
}

QVariant DataSource::rowKey(int row) const
{
    const Row* r = rowAt(row);
    return r ? r->rowid : QVariant();
}

void DataSource::deleteKeys(const QVariantList& keys, int stayAt)
{
    if (!isOpen())
        throw EndOfFileError();
    const Dialect& dialect = dialectFor(m_path);
    const QString sql =
        QStringLiteral("delete from %1 where %2")
            .arg(dialect.identifier(tableName()), dialect.rowKeyCondition(tableName()));
    reconnectIfClosed();
    for (const QVariant& key : keys)
        if (!key.isNull())
            execBound(m_conn->db(), sql, {key}, kForwardOnly);
    open();
    setPosition(qMin(stayAt, recordCount() - 1));
}

QHash<int, QString> DataSource::lastWriters(int first, int last) const
{
    QHash<int, QString> writers;
    if (!isOpen() || tableName().compare(QLatin1String("events"), Qt::CaseInsensitive) != 0 ||
        dialectFor(m_path).lastWritersOf(1).isEmpty())
        return writers;
    QHash<qint64, int> rowOf;
    QVariantList keys;
    for (int row = qMax(0, first); row <= last && row < knownCount(); ++row) {
        if (!isRowRead(row))
            continue;
        const QVariant key = rowKey(row);
        if (key.isNull())
            continue;
        rowOf.insert(key.toLongLong(), row);
        keys << key;
    }
    if (keys.isEmpty())
        return writers;
    QSqlQuery q = readAgain(dialectFor(m_path).lastWritersOf(int(keys.size())), keys);
    const QSqlDatabase db = m_conn->db();
    while (nextRow(db, q)) {
        const auto row = rowOf.constFind(q.value(0).toLongLong());
        if (row != rowOf.constEnd())
            writers.insert(*row, q.value(1).toString());
    }
    return writers;
}

QVector<QVariant> DataSource::columnValues(int column) const
{
    QVector<QVariant> values;
    if (!isOpen() || column < 0 || column >= m_fields.size())
        return values;
    ensureConnection();
    const QSqlDatabase db = m_conn->db();
    QSqlQuery q = execBound(db, keyedSql(), m_values, kForwardOnly);
    if (m_keyed) {
        // In the order of the keys the record set was opened with.
        QHash<QString, int> at;
        for (int i = 0; i < m_keys.size(); ++i)
            at.insert(m_keys.at(i).toString(), i);
        values.resize(m_keys.size());
        while (nextRow(db, q)) {
            const auto slot = at.constFind(q.value(0).toString());
            if (slot != at.constEnd())
                values[*slot] = q.value(column + 1);
        }
    } else {
        while (nextRow(db, q))
            values << q.value(column + 1);
    }
    for (auto it = m_edited.constBegin(); it != m_edited.constEnd(); ++it)
        if (it.key() < values.size())
            values[it.key()] = it.value().values.value(column);
    for (const Row& r : m_added)
        values << r.values.value(column);
    return values;
}

QAbstractItemModel* DataSource::model()
{
    if (!m_model)
        m_model = new RecordSetModel(this);
    return m_model;
}

namespace
{

// The store's user names, one for each group that NOCASE takes as one, in
// the user index's order: the least, then each next one, a seek each.
QStringList indexedUserNames(const QSqlDatabase& db)
{
    QSqlQuery names = execBound(
        db,
        QStringLiteral("with recursive names(n) as (select min(UserID collate nocase) from "
                       "events union all select (select min(UserID collate nocase) from events "
                       "where UserID collate nocase > names.n) from names where names.n is not "
                       "null) select n from names where n is not null"),
        {}, true);
    QStringList out;
    while (names.next())
        out << names.value(0).toString();
    if (names.lastError().isValid())
        throwQueryError(db, names.lastError());
    return out;
}

// The names of `names` that are `name` but for case.
QStringList spellingsOf(const QStringList& names, const QString& name)
{
    QStringList found;
    for (const QString& spelling : names)
        if (equalIgnoringCase(spelling, name))
            found << spelling;
    return found;
}

} // namespace

std::optional<QStringList> DataSource::storedSpellings(const QString& name)
{
    if (dialectFor(m_path).isServer())
        return std::nullopt;
    if (!m_conn)
        newConnection();
    // The store's names are read again only when the file changed since:
    // the window asks at every selection.
    const QSqlDatabase& db = m_conn->db();
    const std::optional<FileVersion> version = fileVersion(db);
    if (!version)
        return tv::store::storedSpellings(db, name);
    if (!m_userNames || m_userNames->connection != m_connection || m_userNames->version != *version)
        m_userNames = UserNames{m_connection, *version, indexedUserNames(db)};
    return spellingsOf(m_userNames->names, name);
}

std::optional<QStringList> storedSpellings(const QSqlDatabase& db, const QString& name)
{
    if (db.driverName() != QLatin1String("QSQLITE"))
        return std::nullopt;
    return spellingsOf(indexedUserNames(db), name);
}

bool userIndexInDisplayOrder(const QSqlDatabase& db)
{
    return db.driverName() == QLatin1String("QSQLITE") && inDisplayOrder(indexedUserNames(db));
}

bool userIndexInDisplayOrder(const QString& location)
{
    if (dialectFor(location).isServer())
        return false;
    ScopedConnection conn(location, ScopedConnection::ReadOnly);
    return userIndexInDisplayOrder(conn.db());
}

bool DataSource::userIndexInDisplayOrder()
{
    if (dialectFor(m_path).isServer())
        return false;
    if (!m_conn)
        newConnection();
    return tv::store::userIndexInDisplayOrder(m_conn->db());
}

std::optional<QStringList> storedSpellings(const QString& location, const QString& name)
{
    if (dialectFor(location).isServer())
        return std::nullopt;
    ScopedConnection conn(location, ScopedConnection::ReadOnly);
    return storedSpellings(conn.db(), name);
}

} // namespace tv::store
