#pragma once

#include "reports/graphdata/chartdata.h"
#include "reports/graphdata/chartstyles.h"

#include <QChartView>
#include <QLocale>

class QBarCategoryAxis;
class QValueAxis;

namespace tv::reports
{

class DepthItem;

// The chart `cht`: one row of values, one column per category, drawn in the
// style of a chart-type code. Changing the type redraws the same data.
class GraphChart : public QChartView
{
    Q_OBJECT

public:
    explicit GraphChart(QWidget* parent = nullptr);

    void setChartType(int typeCode);
    int chartTypeCode() const { return m_typeCode; }

    // Replaces the title and the columns and redraws.
    void setData(const ChartData& data);
    const ChartData& data() const { return m_data; }
    // No columns; the title stays.
    void clearColumns();

    // The value of a column as shown, in the user's locale.
    static QString valueText(double value, const QLocale& locale = QLocale());

    // The colour of the pie's slice at a position.
    static QColor sliceColor(int position);

    // The column whose place on the chart (the plot or its label) holds a
    // point of the viewport; -1 for none and for the pie. Its whole name and
    // value are the tooltip there.
    int columnAt(const QPoint& viewportPos) const;
    QString toolTipAt(const QPoint& viewportPos) const;

    // Draws the chart as it stands into `target` of a painter (printing,
    // pictures), whatever device the painter is on.
    void paintOn(QPainter* painter, const QRectF& target);

protected:
    bool viewportEvent(QEvent* event) override;

private:
    void redraw();
    void describe();
    void fitAxes(double highest);

    ChartData m_data;
    int m_typeCode = kDefaultTypeCode;
    QBarCategoryAxis* m_x;
    QValueAxis* m_y;
    DepthItem* m_depth;
    DepthItem* m_values;
};

} // namespace tv::reports
