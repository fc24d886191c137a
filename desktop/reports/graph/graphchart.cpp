#include "graphchart.h"

#include "depthitem.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QFontMetricsF>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QScatterSeries>
#include <QValueAxis>
#include <cmath>

namespace tv::reports
{

namespace
{

// Category labels longer than this are shortened on the axis (the value and
// the whole name stay in the data).
constexpr int kLabelChars = 24;
// Share of a pie below which a slice carries no label of its own; the legend
// names every slice.
constexpr double kPieLabelShare = 0.04;

double niceTop(double max)
{
    if (max <= 0)
        return 10;
    // Room above the highest column for its value and a three-dimensional top.
    const double wanted = max * 1.18;
    const double step = std::pow(10.0, std::floor(std::log10(wanted)));
    for (double m : {1.0, 1.2, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 8.0, 10.0})
        if (m * step >= wanted)
            return m * step;
    return 10 * step;
}

// Axis labels must differ from one another; shortened names might not.
QStringList axisLabels(const QVector<ChartColumn>& columns)
{
    QStringList labels;
    for (const ChartColumn& c : columns) {
        QString label = c.label.size() > kLabelChars
                            ? c.label.left(kLabelChars - 1).trimmed() + QChar(0x2026)
                            : c.label;
        while (labels.contains(label))
            label += QChar(0x200B); // zero-width space: unseen, but unique
        labels << label;
    }
    return labels;
}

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
    m_x->setTruncateLabels(false);
    m_y = new QValueAxis(c);
    m_y->setTickCount(6);
    m_y->setLabelFormat(QStringLiteral("%.0f"));
    m_y->setTitleText(QStringLiteral("Minutes"));
    // Room on the right for the side of the last column in depth.
    c->setMargins(QMargins(10, 10, 30, 10));
    c->addAxis(m_x, Qt::AlignBottom);
    c->addAxis(m_y, Qt::AlignLeft);
    m_depth = new DepthItem(c, DepthItem::Layer::Depth);
    m_values = new DepthItem(c, DepthItem::Layer::Values);
    connect(c, &QChart::plotAreaChanged, this, [this] {
        m_depth->refresh();
        m_values->refresh();
    });
    redraw();
}

QString GraphChart::valueText(double value, const QLocale& locale)
{
    if (std::abs(value - std::round(value)) < 1e-9)
        return locale.toString(qint64(std::llround(value)));
    return locale.toString(value, 'f', 2);
}

void GraphChart::setChartType(int typeCode)
{
    if (!chartType(typeCode).valid)
        return;
    m_typeCode = typeCode;
    redraw();
}

void GraphChart::setData(const ChartData& data)
{
    m_data = data;
    redraw();
}

void GraphChart::clearColumns()
{
    m_data.columns.clear();
    redraw();
}

void GraphChart::fitAxes(double top)
{
    m_x->setCategories(axisLabels(m_data.columns));
    m_x->setTitleText(m_data.categoryCaption);
    // Names wider than their column are slanted, so neighbours never overlap.
    const QFontMetricsF fm(m_x->labelsFont());
    qreal widest = 0;
    for (const QString& label : m_x->categories())
        widest = qMax(widest, fm.horizontalAdvance(label));
    const qreal column = (width() * 0.85) / qMax(1, int(m_data.columns.size()));
    m_x->setLabelsAngle(widest > column * 0.9 ? -40 : 0);
    m_y->setRange(0, top);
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
            slice->setLabelVisible(total > 0 && shape.values[i] / total >= kPieLabelShare);
            slice->setLabelArmLengthFactor(0.12);
        }
        c->addSeries(pie);
        c->legend()->setAlignment(Qt::AlignRight);
        c->legend()->show();
        m_depth->setShape({});
        m_values->setShape({});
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
        line->setPointsVisible(type.kind == ChartKind::Line);
        c->addSeries(line); // takes the theme's colour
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
    fitAxes(niceTop(max));
    shape.anchor = anchor;
    m_depth->setShape(shape);
    m_values->setShape(shape);
}

void GraphChart::paintOn(QPainter* painter, const QRectF& target)
{
    render(painter, target, viewport()->rect());
}

} // namespace tv::reports
