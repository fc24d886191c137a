/*
 * Converts between twips and pixels and lays out widgets by twip values. Each conversion goes
 * through dpi(), which asks the widget, else the primary screen, else takes 96. Both directions
 * round, so a round trip may shift a value: at 96 DPI 100 twips become 7 pixels, and those become
 * 105 twips.
 */
#include "ui/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace tv::twips
{

namespace
{

double dpi(const QWidget* w)
{
    if (w)
        return w->logicalDpiX();
    if (const QScreen* s = QGuiApplication::primaryScreen())
        return s->logicalDotsPerInchX();
    return 96.0;
}

} // namespace

int perPixel(const QWidget* w)
{
    // Rounded to a whole number, 10 at 144 DPI, and never below 1.
    return qMax(1, qRound(1440.0 / dpi(w)));
}

int toPixels(int twips, const QWidget* w)
{
    return qRound(twips * dpi(w) / 1440.0);
}

int fromPixels(int pixels, const QWidget* w)
{
    return qRound(pixels * 1440.0 / dpi(w));
}

void place(QWidget* w, int left, int top, int width, int height)
{
    const QSize hint = w->sizeHint();
    // A negative width or height is taken from the size hint, each on its own; 0 stays 0.
    const int pw = width < 0 ? hint.width() : toPixels(width, w);
    const int ph = height < 0 ? hint.height() : toPixels(height, w);
    w->setGeometry(toPixels(left, w), toPixels(top, w), qMax(0, pw), qMax(0, ph));
    // A control placed without a size follows its contents (a label whose font changes).
    w->setProperty("tvAutoSize", width < 0 && height < 0);
}

void setWidth(QWidget* w, int width)
{
    w->resize(qMax(0, toPixels(width, w)), w->height());
}

void setHeight(QWidget* w, int height)
{
    w->resize(w->width(), qMax(0, toPixels(height, w)));
}

void setTop(QWidget* w, int top)
{
    w->move(w->x(), toPixels(top, w));
}

void setLeft(QWidget* w, int left)
{
    w->move(toPixels(left, w), w->y());
}

QSize screenSize(const QWidget* w)
{
    const QScreen* s = w && w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    // With no screen at all, 1024 by 768 pixels at 96 DPI come out as 15360 by 11520 twips.
    const QSize px = s ? s->geometry().size() : QSize(1024, 768);
    return {fromPixels(px.width(), w), fromPixels(px.height(), w)};
}

} // namespace tv::twips
