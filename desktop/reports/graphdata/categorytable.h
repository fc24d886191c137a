#pragma once

#include <QHash>
#include <QLocale>
#include <QString>
#include <QVariant>
#include <QVector>
#include <utility>

namespace tv::reports
{

// One category: its name and the minutes of its calls.
struct CategorySlot {
    QString name;
    double minutes = 0;
};

// The minutes of calls added up by category. Slots are taken in the order the
// categories are met; names compare case-sensitively, so "abc" and "ABC" are
// two categories. A call whose category is empty or null counts nowhere; a
// call without minutes still makes its category appear.
//
// The graph's table holds 101 slots: a category met when all are taken is
// counted in no slot (its calls show in uncountedCalls()). The chart shows
// only the first eleven, so nothing drawn depends on that limit; a table
// made with no limit (kUnlimited) keeps every category.
class CategoryTable
{
public:
    static constexpr int kGraphSlots = 101;
    static constexpr int kUnlimited = -1;

    explicit CategoryTable(int capacity = kGraphSlots) : m_capacity(capacity) {}

    void add(const QVariant& category, const QVariant& minutes);

    const QVector<CategorySlot>& categories() const { return m_slots; }
    int capacity() const { return m_capacity; }
    // The minutes of the categories' slots.
    double totalMinutes() const;
    // Calls whose category is empty or null, and their minutes: in no slot,
    // but part of the user's time.
    qint64 uncategorisedCalls() const { return m_uncategorisedCalls; }
    double uncategorisedMinutes() const { return m_uncategorisedMinutes; }

    // Puts the slots in the order people read names in `locale`, letter case
    // ignored, as the lists are; names equal but for case keep a fixed order.
    void sortForReading(const QLocale& locale = QLocale());
    // Calls of categories that found no free slot.
    qint64 uncountedCalls() const { return m_uncounted; }

private:
    int m_capacity;
    QVector<CategorySlot> m_slots;
    QHash<QString, int> m_index; // name to slot, so a long run stays linear
    qint64 m_uncounted = 0;
    qint64 m_uncategorisedCalls = 0;
    double m_uncategorisedMinutes = 0;
};

// A call's category and minutes, as read from `events`.
using CategoryRow = std::pair<QVariant, QVariant>;

// The table of a run of calls, in the order given.
CategoryTable categoryTable(const QVector<CategoryRow>& rows,
                            int capacity = CategoryTable::kGraphSlots);

} // namespace tv::reports
