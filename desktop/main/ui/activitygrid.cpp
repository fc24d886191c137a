#include "main/ui/activitygrid.h"

#include "calls/activitycolumns.h"
#include "calls/messages.h"
#include "store/datasource.h"

namespace tv::ui
{

ActivityGridModel::ActivityGridModel(store::DataSource* events, QObject* parent)
    : QSortFilterProxyModel(parent), m_events(events)
{
    // Rows fetched later, or changed, are not sorted in one by one: the grid
    // sorts when asked.
    setDynamicSortFilter(false);
    setSourceModel(events->model());
    connect(events->model(), &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { m_keys.clear(); });
    // A save changes who wrote the call; rows come and go.
    const auto forget = [this] { forgetWriters(); };
    connect(events->model(), &QAbstractItemModel::modelReset, this, forget);
    connect(events->model(), &QAbstractItemModel::rowsInserted, this, forget);
    connect(events->model(), &QAbstractItemModel::rowsRemoved, this, forget);
    connect(events->model(), &QAbstractItemModel::dataChanged, this, forget);
    // A new selection too large to sort shows in its own order.
    connect(events, &store::DataSource::reset, this, [this] {
        if (sortColumn() >= 0 && !m_events->countKnown())
            sort(-1);
    });
}

void ActivityGridModel::setUserFieldCaptions(const QString& field1, const QString& field2)
{
    m_user1 = field1;
    m_user2 = field2;
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, qMax(0, columnCount() - 1));
}

void ActivityGridModel::sortRows(int column, Qt::SortOrder order)
{
    m_keys = column >= 0 ? m_events->columnValues(column) : QVector<QVariant>();
    m_collator = QCollator(QLocale());
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    sort(column, order);
    m_keys.clear();
}

QVariant ActivityGridModel::key(int sourceRow, int column) const
{
    if (sourceRow < m_keys.size())
        return m_keys.at(sourceRow);
    // The proxy sorts again by itself on inserts and changes, with no
    // handler around it: a read that fails goes the grid's one error path.
    if (m_events->viewReadsFailed() && !m_events->isRowRead(sourceRow))
        return {};
    try {
        return m_events->value(sourceRow, column);
    } catch (const std::exception&) {
        m_events->reportReadFailure(std::current_exception());
        return {};
    }
}

void ActivityGridModel::forgetWriters()
{
    m_writers.clear();
    m_writerPages.clear();
}

// Read for the page of rows around the one pointed at, as the grid shows
// them, in one round trip; a failure goes the way of the grid's own reads.
QVariant ActivityGridModel::lastWriterTip(int sourceRow) const
{
    constexpr int kPage = store::DataSource::kPageSize;
    const int page = sourceRow / kPage;
    if (!m_writerPages.contains(page)) {
        if (m_events->viewReadsFailed() || !m_events->isRowRead(sourceRow))
            return {};
        m_writerPages.insert(page);
        try {
            m_writers.insert(m_events->lastWriters(page * kPage, page * kPage + kPage - 1));
        } catch (const std::exception&) {
            m_events->reportReadFailure(std::current_exception());
            return {};
        }
    }
    const auto writer = m_writers.constFind(sourceRow);
    if (writer == m_writers.constEnd())
        return {};
    return logic::kLastWriterTip.arg(*writer);
}

bool ActivityGridModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const QVariant a = key(left.row(), left.column());
    const QVariant b = key(right.row(), right.column());
    // Empty values go first, as they do in the selection's order.
    if (a.isNull() || b.isNull())
        return a.isNull() && !b.isNull();
    const QString column = m_events->fieldNames().value(left.column());
    if (logic::activityColumnIsNumber(column))
        return a.toDouble() < b.toDouble();
    // Stored dates and times compare as texts; names and other texts in the
    // order of the locale's collation, letter case ignored.
    static const QStringList kStoredForms{QStringLiteral("DateComplete"),
                                          QStringLiteral("TimeStart"), QStringLiteral("TimeStop")};
    if (kStoredForms.contains(column, Qt::CaseInsensitive))
        return a.toString() < b.toString();
    // Names equal but for letter case keep the selection's order among them.
    return m_collator.compare(a.toString(), b.toString()) < 0;
}

QVariant ActivityGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const QString column = m_events->fieldNames().value(index.column());
    if (role == Qt::DisplayRole) {
        // As the record set's own model: a row not read yet is read while
        // the grid paints, and a failed read goes the one error path.
        const int row = mapToSource(index).row();
        if (m_events->viewReadsFailed() && !m_events->isRowRead(row))
            return {};
        try {
            return logic::activityCellText(column, m_events->value(row, index.column()));
        } catch (const std::exception&) {
            m_events->reportReadFailure(std::current_exception());
            return {};
        }
    }
    if (role == Qt::ToolTipRole)
        return lastWriterTip(mapToSource(index).row());
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(logic::activityColumnIsNumber(column)
                                       ? Qt::AlignRight | Qt::AlignVCenter
                                       : Qt::AlignLeft | Qt::AlignVCenter);
    return QSortFilterProxyModel::data(index, role);
}

QVariant ActivityGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return logic::activityColumnHead(m_events->fieldNames().value(section), m_user1, m_user2);
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return section + 1;
    return QSortFilterProxyModel::headerData(section, orientation, role);
}

} // namespace tv::ui
