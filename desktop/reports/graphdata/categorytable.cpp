/*
 * Adds up minutes by category name in slots, with a hash from name to slot position for quick
 * finding. Whatever moves the slots must rebuild that hash, or add() would credit the wrong
 * category.
 */
#include "reports/graphdata/categorytable.h"

#include <QCollator>
#include <algorithm>

namespace tv::reports
{

void CategoryTable::add(const QVariant& category, const QVariant& minutes)
{
    const QString name = category.isNull() ? QString() : category.toString();
    if (name.isEmpty()) {
        ++m_uncategorisedCalls;
        if (!minutes.isNull())
            m_uncategorisedMinutes += minutes.toDouble();
        return;
    }
    auto found = m_index.constFind(name);
    int slot;
    if (found != m_index.constEnd()) {
        slot = *found;
    } else {
        // Only a new name needs a free slot. With a capacity of 2, the calls a, b, c, a leave c
        // uncounted, yet the second a is still added. A negative capacity sets no limit.
        if (m_capacity >= 0 && m_slots.size() >= m_capacity) {
            ++m_uncounted;
            return;
        }
        slot = int(m_slots.size());
        m_slots.push_back({name, 0});
        m_index.insert(name, slot);
    }
    if (!minutes.isNull())
        m_slots[slot].minutes += minutes.toDouble();
}

double CategoryTable::totalMinutes() const
{
    double total = 0;
    for (const CategorySlot& s : m_slots)
        total += s.minutes;
    return total;
}

void CategoryTable::sortForReading(const QLocale& locale)
{
    QCollator byReading(locale);
    byReading.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(m_slots.begin(), m_slots.end(),
                     [&byReading](const CategorySlot& a, const CategorySlot& b) {
                         // Names equal but for case fall back to plain comparison, so "ABC" comes
                         // before "abc" whatever order they were met in.
                         const int order = byReading.compare(a.name, b.name);
                         return order != 0 ? order < 0 : a.name < b.name;
                     });
    // The sort has moved the slots, so the old positions no longer hold.
    m_index.clear();
    for (int i = 0; i < m_slots.size(); ++i)
        m_index.insert(m_slots.at(i).name, i);
}

CategoryTable categoryTable(const QVector<CategoryRow>& rows, int capacity)
{
    CategoryTable table(capacity);
    for (const CategoryRow& r : rows)
        table.add(r.first, r.second);
    return table;
}

} // namespace tv::reports
