#pragma once

#include <QString>

namespace tv::reports
{

// How a chart type draws. Three-dimensional types draw the same kind with depth.
enum class ChartKind { Area, Bar, Combination, Line, Pie, Step, XY };

struct ChartStyle {
    QString entry; // the "Graph Style" list's text
    int typeCode;  // the chart's type code
};

// The twelve entries of the "Graph Style" list, in list order; the type codes
// are the published chart-type numbers, so a code read from elsewhere means
// the same chart.
constexpr int kChartStyleCount = 12;
const ChartStyle& chartStyle(int position);

struct ChartType {
    ChartKind kind = ChartKind::Bar;
    bool threeD = false;
    bool valid = false; // false for a code of no known type
};
ChartType chartType(int typeCode);

// The type the chart draws before a style is picked: two-dimensional bars.
constexpr int kDefaultTypeCode = 1;

} // namespace tv::reports
