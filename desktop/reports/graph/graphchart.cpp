/*
 * Turns rows of label and value into a Qt chart in one of several styles and answers tooltips over
 * it. setData(), setChartType() and clearColumns() change the stored data or type code, then
 * redraw() rebuilds the series from both. For styles with axes, redraw() goes on to fitAxes() and
 * hands one DepthShape to the two DepthItems; the pie has no axes and empties both items. Series
 * live only until the next redraw(), while the axes and the items are made once in the
 * constructor.
 */
#include "reports/graph/graphchart.h"

#include "reports/graph/depthitem.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QScatterSeries>
#include <QToolTip>
#include <QValueAxis>
#include <cmath>

namespace tv::reports
{

namespace
{

// Share of a pie below which a slice carries no label of its own; the legend
// names every slice.
constexpr double kPieLabelShare = 0.04;

// Colours of the slices in turn: neighbours, the last and the first included
// (eleven slices at most), are told apart by hue and lightness.
const QColor kSliceColors[] = {
    QColor(0x4e, 0x79, 0xa7), QColor(0xf2, 0x8e, 0x2b), QColor(0x59, 0xa1, 0x4f),
    QColor(0xe1, 0x57, 0x59), QColor(0x76, 0xb7, 0xb2), QColor(0xed, 0xc9, 0x48),
    QColor(0xb0, 0x7a, 0xa1), QColor(0x8c, 0xd1, 0x7d), QColor(0x9c, 0x75, 0x5f),
    QColor(0xff, 0x9d, 0xa7), QColor(0xba, 0xb0, 0xac)};

} // namespace

GraphChart::GraphChart(QWidget* parent) : QChartView(parent)
{
    setObjectName(QStringLiteral("cht"));
    setRenderHint(QPainter::Antialiasing);
    QChart* c = chart();
    c->setLocalizeNumbers(true);
    c->setLocale(QLocale());
    c->setAnimationOptions(QChart::NoAnimation);
    QFont title = c->titleFont();
    title.setPointSizeF(title.pointSizeF() * 1.4);
    title.setBold(true);
    c->setTitleFont(title);
    // One pair of axes serves every style, so no axis of an earlier style
    // lingers while a new one is laid out.
    m_x = new QBarCategoryAxis(c);
    // fitAxes() shortens the names itself, so the axis must not cut them a second time.
    m_x->setTruncateLabels(false);
    m_y = new QValueAxis(c);
    m_y->setLabelFormat(QStringLiteral("%.0f"));
    m_y->setTitleText(QStringLiteral("Minutes"));
    // Room on the right for the side of the last column in depth.
    c->setMargins(QMargins(10, 10, 30, 10));
    // The axes are added once and stay: removing the series in redraw() leaves them in the chart,
    // so that method only hides, refills and shows them.
    c->addAxis(m_x, Qt::AlignBottom);
    c->addAxis(m_y, Qt::AlignLeft);
    m_depth = new DepthItem(c, DepthItem::Layer::Depth);
    m_values = new DepthItem(c, DepthItem::Layer::Values);
    // The plot area moves on a resize and when titles or labels need other room, so both items
    // have to follow it between redraws too.
    connect(c, &QChart::plotAreaChanged, this, [this] {
        m_depth->refresh();
        m_values->refresh();
    });
    // Must stay last, since redraw() uses both axes and both items.
    redraw();
}

// The double remainder wraps positions on either side of the palette: 11 gives 0, and -1 gives (-1
// + 11) % 11 = 10.
QColor GraphChart::sliceColor(int position)
{
    constexpr int n = int(std::size(kSliceColors));
    // An odd count of slices past the palette's length would put one colour
    // beside itself; the chart has at most eleven.
    return kSliceColors[((position % n) + n) % n];
}

// Splits the plot's width evenly among the columns, as the category axis does. With the plot
// starting at 50, 400 wide and holding 4 columns, x = 260 gives 210 / 400 * 4 = 2.1, so column 2.
// A point exactly on the right edge gives 4 and is turned into -1 by the last check.
int GraphChart::columnAt(const QPoint& viewportPos) const
{
    const QChart* c = chart();
    const QRectF plot = c->plotArea();
    if (m_data.columns.isEmpty() || chartType(m_typeCode).kind == ChartKind::Pie)
        return -1;
    // plotArea() is in the chart's own coordinates, so the point goes from viewport to scene to
    // chart before it is compared.
    const QPointF scenePos = mapToScene(viewportPos);
    const QPointF at = c->mapFromScene(scenePos);
    // Over the plot or the labels below it.
    if (at.x() < plot.left() || at.x() > plot.right() || at.y() < plot.top())
        return -1;
    const int n = int(m_data.columns.size());
    const int column = int(std::floor((at.x() - plot.left()) / plot.width() * n));
    return column >= 0 && column < n ? column : -1;
}

QString GraphChart::toolTipAt(const QPoint& viewportPos) const
{
    const int column = columnAt(viewportPos);
    if (column < 0)
        return {};
    // The label comes from the data, not the axis, so a name shortened on the axis is whole here.
    const ChartColumn& c = m_data.columns.at(column);
    return c.label + QStringLiteral(": ") + valueText(c.value, chart()->locale());
}

bool GraphChart::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = toolTipAt(help->pos());
        // An empty text hides a tip still showing from the column the pointer has left.
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, viewport());
        return true;
    }
    return QChartView::viewportEvent(event);
}

QString GraphChart::valueText(double value, const QLocale& locale)
{
    // Sums of real numbers can miss a whole number by a hair; within 1e-9 they are shown without
    // decimals. 90 is shown as 90, and 7.5 with two decimals.
    if (std::abs(value - std::round(value)) < 1e-9)
        return locale.toString(qint64(std::llround(value)));
    return locale.toString(value, 'f', 2);
}

void GraphChart::setChartType(int typeCode)
{
    // An invalid code leaves the current style and picture as they are.
    if (!chartType(typeCode).valid)
        return;
    m_typeCode = typeCode;
    redraw();
}

void GraphChart::setData(const ChartData& data)
{
    m_data = data;
    redraw();
    describe();
}

void GraphChart::clearColumns()
{
    m_data.columns.clear();
    redraw();
    describe();
}

// The chart is a picture to a screen reader: its name is the title, its
// description every value.
void GraphChart::describe()
{
    setAccessibleName(m_data.title.isEmpty() ? QStringLiteral("Graph") : m_data.title);
    setAccessibleDescription(chartSummary(m_data, locale()));
}

void GraphChart::fitAxes(double highest)
{
    QStringList names;
    for (const ChartColumn& c : m_data.columns)
        names << c.label;
    const QFontMetricsF fm(m_x->labelsFont());
    // This lambda hides the widget's own width(), which is why the estimate below says
    // this->width().
    const auto width = [&fm](const QString& text) { return fm.horizontalAdvance(text); };
    qreal widest = 0;
    for (const QString& name : names)
        widest = qMax(widest, width(name));
    // Names wider than their column are slanted, so neighbours never overlap;
    // slanted, a name may take about a quarter of the chart's height. Only
    // names longer than that are shortened.
    const qreal column = (this->width() * 0.85) / qMax(1, int(names.size()));
    // A chart 800 wide with 8 names allows about 85 a column, so one name wider than 76.5 slants
    // them all. At 40 degrees a height of 600 then gives 150 / 0.643, about 233, as room; a low
    // chart still gets 120.
    const bool slanted = widest > column * 0.9;
    const qreal room =
        slanted ? qMax<qreal>(120, height() * 0.25 / std::sin(M_PI * 40 / 180)) : column * 0.9;
    // The axis does not take a category it already holds, and one left out would shift the later
    // names off their columns. axisLabels() therefore widens names that were shortened alike.
    m_x->setCategories(axisLabels(names, room, width));
    m_x->setTitleText(m_data.categoryCaption);
    m_x->setLabelsAngle(slanted ? -40 : 0);
    const ValueSteps steps = valueSteps(highest);
    m_y->setRange(0, steps.top);
    m_y->setTickCount(steps.ticks());
    // A series can be attached only once it is in the chart, so redraw() adds its series before
    // calling fitAxes().
    for (QAbstractSeries* s : chart()->series()) {
        s->attachAxis(m_x);
        s->attachAxis(m_y);
    }
    m_x->setVisible(true);
    m_y->setVisible(true);
}

void GraphChart::redraw()
{
    QChart* c = chart();
    // This deletes the old series, one of which may be the items' anchor; each way out of this
    // method must therefore give both items a new shape.
    c->removeAllSeries();
    m_x->clear();
    m_x->setVisible(false);
    m_y->setVisible(false);
    c->setTitle(m_data.title);
    c->legend()->hide();

    const ChartType type = chartType(m_typeCode);
    DepthShape shape;
    shape.kind = type.kind;
    shape.threeD = type.threeD;
    double max = 0;
    for (const ChartColumn& col : m_data.columns) {
        shape.values << col.value;
        shape.valueTexts << valueText(col.value, c->locale());
        max = qMax(max, col.value);
    }

    if (m_data.columns.isEmpty()) {
        m_depth->setShape({});
        m_values->setShape({});
        return;
    }

    // Column i is centred on x = i and reaches half a unit to each side. A step gets two points
    // per column: 30 then 45 gives (-0.5, 30), (0.5, 30), (0.5, 45), (1.5, 45), a flat top for
    // each and an upright between them.
    const auto linePoints = [&](QXYSeries* s) {
        for (int i = 0; i < shape.values.size(); ++i) {
            if (type.kind == ChartKind::Step)
                s->append({QPointF(i - 0.5, shape.values[i]), QPointF(i + 0.5, shape.values[i])});
            else
                s->append(i, shape.values[i]);
        }
    };

    QAbstractSeries* anchor = nullptr;
    switch (type.kind) {
    case ChartKind::Pie: {
        auto* pie = new QPieSeries(c);
        pie->setPieSize(0.7);
        double total = 0;
        for (double v : shape.values)
            total += v;
        for (int i = 0; i < m_data.columns.size(); ++i) {
            QPieSlice* slice =
                pie->append(m_data.columns[i].label + QStringLiteral(": ") + shape.valueTexts[i],
                            shape.values[i]);
            // The test on the total avoids dividing by zero when no column has minutes. Of 300
            // minutes, a slice of 10 (3.3%) goes without a label and one of 15 (5%) has it.
            slice->setLabelVisible(total > 0 && shape.values[i] / total >= kPieLabelShare);
            slice->setColor(sliceColor(i));
            slice->setBorderColor(Qt::white);
            slice->setLabelArmLengthFactor(0.12);
        }
        c->addSeries(pie);
        c->legend()->setAlignment(Qt::AlignRight);
        c->legend()->show();
        m_depth->setShape({});
        m_values->setShape({});
        // Leaving before fitAxes() keeps the axes hidden.
        return;
    }
    case ChartKind::Bar:
    case ChartKind::Combination: {
        auto* bars = new QBarSeries(c);
        auto* set = new QBarSet(QStringLiteral("Minutes"));
        for (double v : shape.values)
            *set << v;
        bars->append(set);
        bars->setBarWidth(shape.barWidth);
        c->addSeries(bars);
        // Read after addSeries(), because the theme gives the set its colour only then.
        shape.barColor = set->color();
        anchor = bars;
        if (type.kind == ChartKind::Combination) {
            auto* line = new QLineSeries(c);
            linePoints(line);
            line->setPointsVisible(true);
            QPen pen(QColor(0xd0, 0x50, 0x20), 2.5);
            line->setPen(pen);
            c->addSeries(line);
            shape.lineColor = pen.color();
        }
        break;
    }
    case ChartKind::Line:
    case ChartKind::Step: {
        auto* line = new QLineSeries(c);
        linePoints(line);
        // A step has two points per column, at its edges, so marks there would not stand for
        // values.
        line->setPointsVisible(type.kind == ChartKind::Line);
        c->addSeries(line); // takes the theme's colour
        // Changing the width on a copy of the pen keeps the theme's colour.
        QPen pen = line->pen();
        pen.setWidthF(2.5);
        line->setPen(pen);
        shape.barColor = line->color();
        anchor = line;
        break;
    }
    case ChartKind::Area: {
        auto* upper = new QLineSeries(c);
        linePoints(upper);
        auto* area = new QAreaSeries(upper);
        c->addSeries(area);
        QColor fill = area->color();
        // A flat area lets what lies behind it show through a little; one in depth is opaque.
        fill.setAlpha(type.threeD ? 255 : 200);
        area->setColor(fill);
        shape.barColor = area->color();
        anchor = area;
        break;
    }
    case ChartKind::XY: {
        auto* points = new QScatterSeries(c);
        linePoints(points);
        points->setMarkerSize(12);
        c->addSeries(points);
        anchor = points;
        break;
    }
    }
    // The axes get their final range before the items get the shape that is drawn against them.
    fitAxes(max);
    shape.anchor = anchor;
    m_depth->setShape(shape);
    m_values->setShape(shape);
}

void GraphChart::paintOn(QPainter* painter, const QRectF& target)
{
    // render() keeps the proportions of the viewport, so a target of another shape is not filled
    // completely.
    render(painter, target, viewport()->rect());
}

} // namespace tv::reports
