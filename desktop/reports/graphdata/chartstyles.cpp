/*
 * Two fixed tables link a row of the style list to a way of drawing. A list position gives a
 * ChartStyle, and chartType turns that style's type code into a kind and a depth flag. Each code
 * in the style table also has a row in kCodes, so a listed style resolves to a valid type; keep
 * that true when adding one.
 */
#include "reports/graphdata/chartstyles.h"

namespace tv::reports
{

namespace
{

struct CodeType {
    int code;
    ChartKind kind;
    bool threeD;
};

const CodeType kCodes[] = {
    {0, ChartKind::Bar, true},         {1, ChartKind::Bar, false},
    {2, ChartKind::Line, true},        {3, ChartKind::Line, false},
    {4, ChartKind::Area, true},        {5, ChartKind::Area, false},
    {6, ChartKind::Step, true},        {7, ChartKind::Step, false},
    {8, ChartKind::Combination, true}, {9, ChartKind::Combination, false},
    {14, ChartKind::Pie, false},       {16, ChartKind::XY, false},
};

} // namespace

const ChartStyle& chartStyle(int position)
{
    static const ChartStyle styles[kChartStyleCount] = {
        {QStringLiteral("Area 2-D"), 5},        {QStringLiteral("Bar 2-D"), 1},
        {QStringLiteral("Combination 2-D"), 9}, {QStringLiteral("Line 2-D"), 3},
        {QStringLiteral("Pie 2-D"), 14},        {QStringLiteral("Step 2-D"), 7},
        {QStringLiteral("XY 2-D"), 16},         {QStringLiteral("Area 3-D"), 4},
        {QStringLiteral("Bar 3-D"), 0},         {QStringLiteral("Combination 3-D"), 8},
        {QStringLiteral("Line 3-D"), 2},        {QStringLiteral("Step 3-D"), 6},
    };
    // Positions outside 0 to 11 are clamped: -1 gives "Area 2-D" and 12 gives "Step 3-D".
    return styles[qBound(0, position, kChartStyleCount - 1)];
}

ChartType chartType(int typeCode)
{
    for (const CodeType& c : kCodes)
        if (c.code == typeCode)
            return {c.kind, c.threeD, true};
    // A code without a row, such as 10, gives the defaults: flat bars with `valid` false, so the
    // kind alone does not show that the lookup failed.
    return {};
}

} // namespace tv::reports
