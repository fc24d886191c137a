#include "reports/graph/depthitem.h"

#include <QAbstractSeries>
#include <QChart>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>

namespace tv::reports
{

namespace
{

// Z values relative to the chart's own items: grid and axes lie below 4, the
// series from 4 up, the legend at 11.
constexpr qreal kDepthZ = 3.5;
constexpr qreal kValuesZ = 10.5;

void face(QPainter* p, const QVector<QPointF>& corners, const QColor& fill)
{
    p->setBrush(fill);
    p->setPen(QPen(fill.darker(125), 1));
    p->drawPolygon(QPolygonF(corners));
}

} // namespace

DepthItem::DepthItem(QChart* chart, Layer layer)
    : QGraphicsItem(chart), m_chart(chart), m_layer(layer)
{
    setZValue(layer == Layer::Depth ? kDepthZ : kValuesZ);
    setAcceptedMouseButtons(Qt::NoButton);
}

void DepthItem::setShape(const DepthShape& shape)
{
    prepareGeometryChange();
    m_shape = shape;
    update();
}

void DepthItem::refresh()
{
    prepareGeometryChange();
    update();
}

QPointF DepthItem::at(double x, double y) const
{
    return m_chart->mapToPosition(QPointF(x, y), m_shape.anchor);
}

qreal DepthItem::depth() const
{
    if (!m_shape.threeD || !m_shape.anchor || m_shape.values.isEmpty())
        return 0;
    const qreal category = at(1, 0).x() - at(0, 0).x();
    return qBound<qreal>(6, category * 0.22, 24);
}

QRectF DepthItem::boundingRect() const
{
    // The plot area and room for what stands out of it: depth to the right
    // and above, value texts above the highest point.
    return m_chart->plotArea().adjusted(-40, -60, 60, 10);
}

// The points of the line of a line, step or area style, in chart positions.
QVector<QPointF> DepthItem::outline() const
{
    QVector<QPointF> points;
    const auto& v = m_shape.values;
    for (int i = 0; i < v.size(); ++i) {
        if (m_shape.kind == ChartKind::Step) {
            points << at(i - 0.5, v[i]) << at(i + 0.5, v[i]);
        } else {
            points << at(i, v[i]);
        }
    }
    return points;
}

void DepthItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (!m_shape.anchor || m_shape.values.isEmpty() || m_shape.kind == ChartKind::Pie)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (m_layer == Layer::Depth)
        paintDepth(painter);
    else
        paintValues(painter);
    painter->restore();
}

void DepthItem::paintDepth(QPainter* p) const
{
    const qreal d = depth();
    if (d <= 0)
        return;
    const QPointF off(d, -d);
    const QRectF plot = m_chart->plotArea();
    const qreal base = at(0, 0).y();

    // The floor the columns stand on, running back from the axis.
    face(p,
         {QPointF(plot.left(), base), QPointF(plot.right(), base),
          QPointF(plot.right(), base) + off, QPointF(plot.left(), base) + off},
         QColor(0xdd, 0xdd, 0xdd));

    // The line's ribbon first, so that columns in front of it hide it.
    if (m_shape.kind != ChartKind::Bar)
        paintRibbon(p, off, base);
    const bool bars = m_shape.kind == ChartKind::Bar || m_shape.kind == ChartKind::Combination;
    if (bars) {
        const QColor c = m_shape.barColor;
        const double half = m_shape.barWidth / 2;
        for (int i = 0; i < m_shape.values.size(); ++i) {
            const QPointF tl = at(i - half, m_shape.values[i]);
            const QPointF br = at(i + half, 0);
            const QPointF tr(br.x(), tl.y());
            face(p, {tl, tr, tr + off, tl + off}, c.lighter(135));
            face(p, {tr, br, br + off, tr + off}, c.darker(145));
        }
    }
}

void DepthItem::paintRibbon(QPainter* p, const QPointF& off, qreal base) const
{
    // A ribbon along the line: each stretch shaded by the way it slopes.
    const QColor c = m_shape.kind == ChartKind::Combination ? m_shape.lineColor : m_shape.barColor;
    const QVector<QPointF> line = outline();
    for (int i = 0; i + 1 < line.size(); ++i) {
        const QPointF a = line[i], b = line[i + 1];
        const QColor shade = b.y() < a.y() - 0.5   ? c.darker(150)
                             : b.y() > a.y() + 0.5 ? c.lighter(140)
                                                   : c.lighter(115);
        face(p, {a, b, b + off, a + off}, shade);
    }
    if (line.size() == 1)
        face(p,
             {line[0] - QPointF(3, 0), line[0] + QPointF(3, 0), line[0] + QPointF(3, 0) + off,
              line[0] - QPointF(3, 0) + off},
             c.lighter(115));
    if (m_shape.kind == ChartKind::Area && !line.isEmpty()) {
        // The end of the area seen from the right.
        const QPointF top = line.last();
        const QPointF bottom(top.x(), base);
        face(p, {top, bottom, bottom + off, top + off}, c.darker(145));
    }
}

void DepthItem::paintValues(QPainter* p) const
{
    const qreal d = depth();
    QFont f = m_chart->font();
    f.setPointSizeF(qMax<qreal>(7.5, f.pointSizeF()));
    // In pixels of the chart: a size in points would be taken at the
    // device's resolution (a printer's 1200 dpi) on top of the scale from
    // the chart to the page, and the values would come out many times too
    // large, over their neighbours.
    f.setPixelSize(qMax(1, QFontInfo(f).pixelSize()));
    p->setFont(f);
    p->setPen(QColor(0x20, 0x20, 0x20));
    const QFontMetricsF fm(f);
    const bool bars = m_shape.kind == ChartKind::Bar || m_shape.kind == ChartKind::Combination;
    // Texts wider than their column take turns between two heights, so that
    // neighbours never overlap.
    qreal lastRight[2] = {-1e9, -1e9};
    for (int i = 0; i < m_shape.values.size(); ++i) {
        QPointF anchor = at(i, m_shape.values[i]);
        // Above the top face of a column or the near edge of a line's ribbon.
        // A point's marker is left clear.
        anchor += QPointF(d / 2, -(bars ? d : d / 2 + 6));
        const QString text = m_shape.valueTexts.value(i);
        const qreal w = fm.horizontalAdvance(text);
        QRectF box(anchor.x() - w / 2, anchor.y() - fm.height() - 4, w, fm.height());
        const int row = box.left() < lastRight[0] + 3 ? 1 : 0;
        box.translate(0, -row * fm.height());
        lastRight[row] = box.right();
        p->fillRect(box.adjusted(-2, 0, 2, 0), QColor(255, 255, 255, 200));
        p->drawText(box, Qt::AlignCenter, text);
    }
}

} // namespace tv::reports
