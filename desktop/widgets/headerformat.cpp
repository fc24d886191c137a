/*
 * Turns a header text into columns split at '|', and scales column widths from the grid's width.
 */
#include "widgets/headerformat.h"

#include <QStringList>
#include <cfenv>
#include <cmath>

namespace tv::widgets
{

QVector<HeaderColumn> parseHeaderFormat(const QString& format)
{
    QVector<HeaderColumn> columns;
    if (format.isEmpty())
        return columns;
    const QStringList parts = format.split(QLatin1Char('|'));
    for (const QString& part : parts) {
        HeaderColumn c;
        c.caption = part;
        // Only the first character counts as a marker: ">Price" gives a right-aligned "Price",
        // "<<A" the caption "<A". An empty part still yields a column, so "A||B" gives three.
        if (!part.isEmpty()) {
            const QChar lead = part.front();
            if (lead == QLatin1Char('<'))
                c.alignment = Qt::AlignLeft | Qt::AlignVCenter;
            else if (lead == QLatin1Char('>'))
                c.alignment = Qt::AlignRight | Qt::AlignVCenter;
            else if (lead == QLatin1Char('^'))
                c.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
            if (c.alignment)
                c.caption = part.mid(1);
        }
        columns << c;
    }
    return columns;
}

int roundHalfEven(double value)
{
    // The default floating-point rounding mode rounds halves to even; make
    // sure nobody changed it.
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(value);
    // nearbyint follows the mode set above; the caller's mode is put back afterwards.
    std::fesetround(mode);
    return static_cast<int>(r);
}

// With factor 0.5, width 101 gives 50.5 and so 50, while 103 gives 51.5 and so 52.
int columnWidth(int gridWidth, double factor)
{
    return roundHalfEven(gridWidth * factor);
}

} // namespace tv::widgets
