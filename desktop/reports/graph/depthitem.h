#pragma once

#include "reports/graphdata/chartstyles.h"

#include <QColor>
#include <QGraphicsItem>
#include <QPointer>
#include <QVector>

class QAbstractSeries;
class QChart;

namespace tv::reports
{

// What the chart shows, as the drawing over its series needs it: the kind,
// the values by category position, and the series whose axes place them.
struct DepthShape {
    ChartKind kind = ChartKind::Bar;
    bool threeD = false;
    QVector<double> values;
    QVector<QString> valueTexts; // the values in the user's locale
    double barWidth = 0.6;       // in categories
    QColor barColor;
    QColor lineColor;
    QAbstractSeries* anchor = nullptr;
};

// Draws on a chart what Qt Charts does not: the depth of the
// three-dimensional styles (faces offset up and to the right, shaded, behind
// the series) or, as a second item above the series, the value of each
// category where it can be read.
class DepthItem : public QGraphicsItem
{
public:
    enum class Layer { Depth, Values };

    DepthItem(QChart* chart, Layer layer);

    void setShape(const DepthShape& shape);
    // Follows a change of the plot area.
    void refresh();
    // The depth in pixels for the current plot area (0 for a flat style).
    qreal depth() const;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QPointF at(double x, double y) const;
    QVector<QPointF> outline() const;
    void paintDepth(QPainter* p) const;
    void paintRibbon(QPainter* p, const QPointF& off, qreal base) const;
    void paintValues(QPainter* p) const;

    QChart* m_chart;
    Layer m_layer;
    DepthShape m_shape;
};

} // namespace tv::reports
