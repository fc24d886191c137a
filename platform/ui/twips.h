#pragma once

#include <QRect>
#include <QSize>

class QWidget;

namespace tv::twips
{

// Window geometry of the program is designed in twips (1/1440 inch). These
// convert with the logical DPI of the widget's screen (15 twips a pixel at 96).
int perPixel(const QWidget* w = nullptr);
int toPixels(int twips, const QWidget* w = nullptr);
int fromPixels(int pixels, const QWidget* w = nullptr);

// Places a widget at a position and size given in twips. Negative sizes are
// clamped at 0.
void place(QWidget* w, int left, int top, int width = -1, int height = -1);
void setWidth(QWidget* w, int width);
void setHeight(QWidget* w, int height);
void setTop(QWidget* w, int top);
void setLeft(QWidget* w, int left);

// The screen's size in twips.
QSize screenSize(const QWidget* w = nullptr);

} // namespace tv::twips
