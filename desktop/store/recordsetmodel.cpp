/*
 * Shows a data source's rows and fields to Qt views while keeping no rows of its own. Rows are
 * read as views ask for them, either through a cell's value or by fetching more. A failed read is
 * reported to the source, whose failure state then holds back further reads. As the row count
 * comes live from the source, a change to it belongs between the matching begin and end calls.
 */
#include "store/recordsetmodel.h"

#include "store/datasource.h"

namespace tv::store
{

// The source is also the QObject parent, so destroying it destroys the model.
RecordSetModel::RecordSetModel(DataSource* source) : QAbstractTableModel(source), m_source(source)
{
}

int RecordSetModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : m_source->knownCount();
}

int RecordSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_source->fieldNames().size());
}

QVariant RecordSetModel::data(const QModelIndex& index, int role) const
{
    if (index.isValid() && role == RowKeyRole)
        return m_source->rowKey(index.row());
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    // A row not read yet is read now; after a failed read nothing more is
    // asked of the store until the record set is read again.
    if (m_source->viewReadsFailed() && !m_source->isRowRead(index.row()))
        return {};
    QVariant v;
    try {
        v = m_source->value(index.row(), index.column());
    } catch (const std::exception&) {
        // Views call this while painting, and Qt does not support exceptions passing through its
        // event handling, so the error is handed over as an exception_ptr.
        m_source->reportReadFailure(std::current_exception());
        return {};
    }
    // The edit role gets the formatted value too, so an editor starts from the text shown, while
    // setData passes on what it receives unconverted.
    if (m_formatter)
        return m_formatter(index.column(), v);
    return v;
}

bool RecordSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    m_source->setValue(index.row(), index.column(), value);
    return true;
}

Qt::ItemFlags RecordSetModel::flags(const QModelIndex& index) const
{
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

QVariant RecordSetModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (o == Qt::Horizontal)
        return m_source->fieldNames().value(section);
    return section + 1;
}

bool RecordSetModel::canFetchMore(const QModelIndex& parent) const
{
    // False after a failed read, or a view would keep asking for the same rows.
    return !parent.isValid() && !m_source->countKnown() && !m_source->viewReadsFailed();
}

void RecordSetModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid())
        return;
    try {
        m_source->fetchMore();
    } catch (const std::exception&) {
        m_source->reportReadFailure(std::current_exception());
    }
}

void RecordSetModel::resetAll()
{
    beginResetModel();
    // Nothing stands between the two calls because the rows live in the source; views drop their
    // indexes and selection and read afresh.
    endResetModel();
}

void RecordSetModel::rowChanged(int row)
{
    Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

} // namespace tv::store
