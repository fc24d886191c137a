#pragma once

#include <QCollator>
#include <QHash>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QVector>

namespace tv::store
{
class DataSource;
}

namespace tv::ui
{

// What the activity grid `grdActivity` shows of the selection: its rows in
// the selection's order, or sorted by one column for the grid alone (the
// selection, which the report and the graph read, keeps its order). Heads
// are readable and values read as the user's locale writes them.
class ActivityGridModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    // Sorting reads the whole selection's sort column at once, so it is
    // offered up to this many rows.
    static constexpr int kSortLimit = 10000;

    explicit ActivityGridModel(store::DataSource* events, QObject* parent = nullptr);

    // The profile's captions of the two user fields, for their heads.
    void setUserFieldCaptions(const QString& field1, const QString& field2);

    // Sorts the grid's rows by a column (-1: the selection's order). Throws
    // StoreError when the column cannot be read.
    void sortRows(int column, Qt::SortOrder order);

    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    QVariant key(int sourceRow, int column) const;
    QVariant lastWriterTip(int sourceRow) const;
    void forgetWriters();

    store::DataSource* m_events;
    QString m_user1;
    QString m_user2;
    QVector<QVariant> m_keys; // the sort column of every row, while sorting
    QCollator m_collator;     // the locale's, letter case ignored, while sorting
    // Who last wrote the calls of the pages a tip was asked on, by row, read
    // once a page: the record set itself cannot carry it, as a save writes
    // back every column it holds.
    mutable QHash<int, QString> m_writers;
    mutable QSet<int> m_writerPages;
};

} // namespace tv::ui
