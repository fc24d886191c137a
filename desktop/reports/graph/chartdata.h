#pragma once

#include "categorytable.h"

#include <QString>
#include <QVector>

namespace tv::reports
{

// The chart shows at most this many categories, the first met.
constexpr int kChartColumns = 11;

// One column of the chart's single row: a category's total and its label.
struct ChartColumn {
    QString label;
    double value = 0;
};

struct ChartData {
    QString title;
    QString categoryCaption; // what the columns are: "Task", "Request by", ...
    QVector<ChartColumn> columns;
};

// The first eleven slots of the table as the chart's columns.
ChartData chartData(const CategoryTable& table, const QString& title,
                    const QString& categoryCaption);

} // namespace tv::reports
