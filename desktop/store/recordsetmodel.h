#pragma once

#include <QAbstractTableModel>
#include <functional>

namespace tv::store
{

class DataSource;

// The record set of a data source as a table model, for grids and for the
// widget mapper that binds text boxes to the current row.
class RecordSetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // Turns a stored value into the text shown for it (dates in the user's
    // form, say). The default shows the value as stored.
    using Formatter = std::function<QVariant(int column, const QVariant& value)>;

    // The row's key in its table (DataSource::rowKey), for views that must
    // name rows by what they are rather than where they are shown.
    static constexpr int RowKeyRole = Qt::UserRole + 1;

    explicit RecordSetModel(DataSource* source);

    void setFormatter(Formatter f) { m_formatter = std::move(f); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

    void resetAll();
    void beginAppend(int row) { beginInsertRows({}, row, row); }
    void beginAppendRows(int first, int last) { beginInsertRows({}, first, last); }
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    void endAppend() { endInsertRows(); }
    void beginRemove(int row) { beginRemoveRows({}, row, row); }
    void endRemove() { endRemoveRows(); }
    void rowChanged(int row);

private:
    DataSource* m_source;
    Formatter m_formatter;
};

} // namespace tv::store
