#pragma once

#include <QString>
#include <QVector>
#include <Qt>

namespace tv::widgets
{

// One column of a grid header format such as " |<Tasks|>Default Hourly":
// captions separated by "|", each optionally led by "<" (left), ">" (right)
// or "^" (centre). The first column is the fixed one.
struct HeaderColumn {
    QString caption;
    Qt::Alignment alignment; // empty: the column keeps its own alignment
};

QVector<HeaderColumn> parseHeaderFormat(const QString& format);

// Rounds to the nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
int roundHalfEven(double value);

// A column width as a share of the grid's width, in the grid's unit.
int columnWidth(int gridWidth, double factor);

} // namespace tv::widgets
