#pragma once

#include "reports/graphdata/categorytable.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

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

// What a screen reader says of the chart, each column's whole name and its
// minutes in `locale`: "Time spent by Task: Advice 50 minutes, Billing 20
// minutes." An empty chart says so.
QString chartSummary(const ChartData& data, const QLocale& locale);

// The value axis: from 0 to `top` in steps of `step`, a round number (1, 2,
// 5, 10, 20, 25, 50, 100, ...), with room above the highest value for its
// label.
struct ValueSteps {
    double top = 10;
    double step = 2;
    int ticks() const { return int(top / step + 0.5) + 1; }
};
ValueSteps valueSteps(double highest);

// The category names as axis labels no wider than `room` as `width` measures
// them: a name that fits stays whole; a longer one keeps its start and its end
// around "…", so that names alike at the start stay apart. Labels of different
// names always differ (a label grows beyond the room only for that).
QStringList axisLabels(const QStringList& names, double room,
                       const std::function<double(const QString&)>& width);

} // namespace tv::reports
