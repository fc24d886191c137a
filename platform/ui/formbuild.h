#pragma once

#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace tv::ui
{

// Small builders for controls placed in twips on a form or panel, named as
// the windows address them (name plus optional control-array index).
QLabel* addLabel(QWidget* parent, const QString& name, int index, const QString& text, int left,
                 int top, int width = -1, int height = -1);
QLineEdit* addTextBox(QWidget* parent, const QString& name, int index, int left, int top, int width,
                      int height);
QPushButton* addButton(QWidget* parent, const QString& name, int index, const QString& caption,
                       int left, int top, int width, int height);
QCheckBox* addCheckBox(QWidget* parent, const QString& name, const QString& caption, int left,
                       int top);

// Fonts of the designed forms.
void setArialFont(QWidget* w, double points, bool bold = false, bool underline = false);

} // namespace tv::ui
