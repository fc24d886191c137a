/*
 * Prepares what the chart shows: the columns taken from a category table, a spoken summary of
 * them, the steps of the value axis and names short enough for the category axis. The functions
 * keep no state; text widths come from a function the caller passes in, so no font is needed here.
 */
#include "reports/graphdata/chartdata.h"

#include <QSet>
#include <cmath>

namespace tv::reports
{

QString chartSummary(const ChartData& data, const QLocale& locale)
{
    QStringList parts;
    for (const ChartColumn& c : data.columns) {
        const bool whole = std::abs(c.value - std::round(c.value)) < 1e-9;
        const QString value = whole ? locale.toString(qint64(std::llround(c.value)))
                                    : locale.toString(c.value, 'f', 2);
        // The three texts go in with one arg() call, so a "%1" inside a label is not taken for a
        // placeholder.
        parts << QStringLiteral("%1 %2 %3")
                     .arg(c.label, value,
                          whole && std::llround(c.value) == 1 ? QStringLiteral("minute")
                                                              : QStringLiteral("minutes"));
    }
    const QString values =
        parts.isEmpty() ? QStringLiteral("no calls") : parts.join(QStringLiteral(", "));
    return data.title.isEmpty() ? values + QLatin1Char('.')
                                : data.title + QStringLiteral(": ") + values + QLatin1Char('.');
}

ChartData chartData(const CategoryTable& table, const QString& title,
                    const QString& categoryCaption)
{
    ChartData data;
    data.title = title;
    data.categoryCaption = categoryCaption;
    for (const CategorySlot& s : table.categories()) {
        // The first slots win in the table's present order, so any sorting has to be done before
        // this call.
        if (data.columns.size() == kChartColumns)
            break;
        data.columns.push_back({s.name, s.minutes});
    }
    return data;
}

ValueSteps valueSteps(double highest)
{
    // Written this way round, the test also catches a value that is not a number.
    if (!(highest > 0))
        return {};
    // Room above the highest column for its value and a three-dimensional top.
    const double wanted = highest * 1.18;
    constexpr int kMostSteps = 6;
    for (double scale = 1;; scale *= 10) {
        for (double m : {1.0, 2.0, 2.5, 5.0}) {
            const double step = m * scale;
            if (m == 2.5 && scale < 10)
                continue; // whole minutes on the axis
            // Takes the first round step that needs six steps or fewer. A highest value of 100
            // wants 118: steps of 10 would need 12, steps of 20 need 6, so the axis ends at 120.
            // The 1e-9 keeps a rounding error from adding a step.
            const double steps = std::ceil(wanted / step - 1e-9);
            if (steps <= kMostSteps)
                return {steps * step, step};
        }
    }
}

namespace
{

// `name` with characters taken out of its middle for "…" until it is no wider
// than `room`; at least one character is kept at each end.
QString shortened(const QString& name, double room,
                  const std::function<double(const QString&)>& width)
{
    if (width(name) <= room)
        return name;
    const QChar ellipsis(0x2026);
    // Drops one character at a time, the front keeping the odd one: "abcdefgh" cut to 5 becomes
    // "abc…gh".
    for (qsizetype keep = name.size() - 1; keep >= 2; --keep) {
        const qsizetype head = (keep + 1) / 2;
        const QString label =
            name.left(head).trimmed() + ellipsis + name.right(keep - head).trimmed();
        if (width(label) <= room)
            return label;
    }
    // Returned even when it is wider than the room.
    return name.left(1) + ellipsis + name.right(1);
}

} // namespace

QStringList axisLabels(const QStringList& names, double room,
                       const std::function<double(const QString&)>& width)
{
    QStringList labels;
    for (const QString& name : names)
        labels << shortened(name, room, width);
    // Two names shortened alike: both get more room until they differ.
    for (int round = 0; round < 64; ++round) {
        QHash<QString, int> seen;
        QSet<int> clashing;
        for (int i = 0; i < labels.size(); ++i) {
            const auto it = seen.constFind(labels.at(i));
            // Names that are really the same do not clash, since no amount of room could tell them
            // apart.
            if (it != seen.constEnd() && names.at(*it) != names.at(i)) {
                clashing << *it << i;
            } else {
                seen.insert(labels.at(i), i);
            }
        }
        if (clashing.isEmpty())
            break;
        // The room grows from round to round, 120 to 138 to 158.7, but only the clashing names are
        // shortened anew; the others keep their labels. The limit on rounds ends the loop in any
        // case.
        room *= 1.15;
        for (int i : clashing)
            labels[i] = shortened(names.at(i), room, width);
    }
    return labels;
}

} // namespace tv::reports
