/*
 * Keeps text legible by measuring the contrast of two colours and changing one side when it is too
 * low. readableOn shifts a text colour step by step and asks contrastRatio at each step;
 * keepWeekendsReadable applies it to a calendar. keepLabelsReadable leaves the text alone and
 * fills the background instead. Both widget functions judge the scheme dark when the palette's
 * text is lighter than what lies behind it.
 */
#include "ui/readablecolour.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QLabel>
#include <QTextCharFormat>
#include <algorithm>
#include <cmath>

namespace tv::ui
{

namespace
{

// Undoes the sRGB curve of each channel before weighting them. The weights add up to 1, so black
// gives 0 and white gives 1.
double luminance(const QColor& c)
{
    const auto channel = [](double s) {
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

QColor mixed(const QColor& from, const QColor& to, double share)
{
    const auto mix = [share](int a, int b) { return int(std::lround(a + (b - a) * share)); };
    return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()),
                  mix(from.blue(), to.blue()));
}

} // namespace

// The order of the two colours does not matter. The 0.05 also keeps the divisor above zero: white
// on black gives 1.05 / 0.05 = 21.
double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor& wanted, std::initializer_list<QColor> backgrounds, double ratio)
{
    if (backgrounds.size() == 0)
        return wanted;
    const auto reads = [&](const QColor& c) {
        return std::all_of(backgrounds.begin(), backgrounds.end(),
                           [&](const QColor& b) { return contrastRatio(c, b) >= ratio; });
    };
    double darkest = 1.0;
    for (const QColor& b : backgrounds)
        darkest = std::min(darkest, luminance(b));
    // Near luminance 0.18 white and black contrast about equally: 1.05 / 0.23 is 4.57 and 0.23 /
    // 0.05 is 4.6. The darkest background alone picks the direction.
    const QColor toward = darkest < 0.18 ? QColor(Qt::white) : QColor(Qt::black);
    // Steps of 5 percent, from the wanted colour itself at 0 to pure white or black at 20; the
    // first that reads is taken.
    for (int step = 0; step <= 20; ++step) {
        const QColor c = mixed(wanted, toward, step / 20.0);
        if (reads(c))
            return c;
    }
    // Reached when even pure white or black misses the ratio on one of the backgrounds.
    return toward;
}

void keepWeekendsReadable(QCalendarWidget* calendar)
{
    const QPalette& p = calendar->palette();
    const bool dark = p.color(QPalette::Text).lightness() > p.color(QPalette::Base).lightness();
    // Qt's own weekend red; the heads lie on AlternateBase, the days on Base.
    const QColor red = dark ? readableOn(QColor(Qt::red), {p.color(QPalette::Base),
                                                           p.color(QPalette::AlternateBase)})
                            : QColor(Qt::red);
    for (int d = Qt::Monday; d <= Qt::Sunday; ++d) {
        const auto day = Qt::DayOfWeek(d);
        QTextCharFormat format = calendar->weekdayTextFormat(day);
        // The weekend is the days the calendar gave a colour of their own.
        if (!format.hasProperty(QTextFormat::ForegroundBrush))
            continue;
        // The property stays set, so a later run finds the same days and can put plain red back
        // under a light palette.
        format.setForeground(red);
        calendar->setWeekdayTextFormat(day, format);
    }
}

void keepLabelsReadable(QWidget* surface)
{
    const QPalette& p = surface->palette();
    const bool dark =
        p.color(QPalette::WindowText).lightness() > p.color(QPalette::Window).lightness();
    for (QWidget* child : surface->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (qobject_cast<QLabel*>(child) || qobject_cast<QCheckBox*>(child)) {
            child->setBackgroundRole(QPalette::Window);
            child->setAutoFillBackground(dark);
        }
}

} // namespace tv::ui
