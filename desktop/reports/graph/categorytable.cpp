/*
 * Totals minutes by category, keeping the slots in the order first met and an index from name to
 * slot position.
 */
#include "categorytable.h"

namespace tv::reports
{

void CategoryTable::add(const QVariant& category, const QVariant& minutes)
{
    if (category.isNull())
        return;
    const QString name = category.toString();
    if (name.isEmpty())
        return;
    auto found = m_index.constFind(name);
    int slot;
    if (found != m_index.constEnd()) {
        slot = *found;
    } else {
        // A full table still adds to the categories it has. With capacity 2, the rows A, B, C, A
        // fill two slots and leave one row uncounted; a negative capacity sets no limit.
        if (m_capacity >= 0 && m_slots.size() >= m_capacity) {
            ++m_uncounted;
            return;
        }
        slot = int(m_slots.size());
        m_slots.push_back({name, 0});
        m_index.insert(name, slot);
    }
    // Null minutes still give the category its slot, at 0.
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

CategoryTable categoryTable(const QVector<CategoryRow>& rows, int capacity)
{
    CategoryTable table(capacity);
    for (const CategoryRow& r : rows)
        table.add(r.first, r.second);
    return table;
}

} // namespace tv::reports
