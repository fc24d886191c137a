/*
 * Turns the table's slots into chart columns in the table's own order; of 14 categories the last
 * three are left out.
 */
#include "chartdata.h"

namespace tv::reports
{

ChartData chartData(const CategoryTable& table, const QString& title,
                    const QString& categoryCaption)
{
    ChartData data;
    data.title = title;
    data.categoryCaption = categoryCaption;
    for (const CategorySlot& s : table.categories()) {
        if (data.columns.size() == kChartColumns)
            break;
        data.columns.push_back({s.name, s.minutes});
    }
    return data;
}

} // namespace tv::reports
