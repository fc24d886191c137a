#pragma once

#include <QColor>
#include <initializer_list>

class QCalendarWidget;
class QWidget;

namespace tv::ui
{

// The contrast ratio of two colours as WCAG measures it, 1 to 21.
double contrastRatio(const QColor& a, const QColor& b);

// `wanted`, mixed toward white over dark backgrounds or toward black over
// light ones just far enough to read at `ratio`:1 on each of them; `wanted`
// itself where it already does.
QColor readableOn(const QColor& wanted, std::initializer_list<QColor> backgrounds,
                  double ratio = 4.5);

// The calendar draws its weekend days and heads in pure red, which reads
// at about 2:1 on a dark palette's grey: there they are lightened until they
// read on the days and the heads behind them. Run again when the palette
// changes.
void keepWeekendsReadable(QCalendarWidget* calendar);

// Labels and check boxes laid straight over a wallpaper: under a dark colour
// scheme their light text does not read on the picture, so they fill their
// box with the window colour; under a light one they stay clear. Run again
// when the palette changes.
void keepLabelsReadable(QWidget* surface);

} // namespace tv::ui
