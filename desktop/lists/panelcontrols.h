#pragma once

#include <QString>

class QLabel;
class QPushButton;
class QRadioButton;
class QWidget;

namespace tv::lists
{

// Controls placed in twips on the settings panel, named (and indexed) as the
// panel addresses them.
QLabel* placeLabel(QWidget* parent, const QString& name, const QString& text, int left, int top);
QRadioButton* placeOption(QWidget* parent, const QString& name, int index, const QString& caption,
                          int left, int top);
QPushButton* placeButton(QWidget* parent, const QString& name, const QString& caption, int left,
                         int top, int width, int height);

// Paints the widget's background white (the panel's white option buttons,
// frame and buttons).
void makeWhite(QWidget* w);

void setArial(QWidget* w, double points, bool bold);

} // namespace tv::lists
