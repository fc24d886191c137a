/*
 * Builds labels, text boxes, buttons and check boxes as children of the given parent, which then
 * owns them. Each builder creates the widget with its text, gives it the name that findControl
 * looks up, and places it in twips. The text has to be there before the placing, because a size
 * left at -1 is taken from the size hint.
 */
#include "ui/formbuild.h"

#include "ui/controls.h"
#include "ui/twips.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tv::ui
{

QLabel* addLabel(QWidget* parent, const QString& name, int index, const QString& text, int left,
                 int top, int width, int height)
{
    auto* l = new QLabel(text, parent);
    setControlName(l, name, index);
    twips::place(l, left, top, width, height);
    return l;
}

QLineEdit* addTextBox(QWidget* parent, const QString& name, int index, int left, int top, int width,
                      int height)
{
    auto* t = new QLineEdit(parent);
    setControlName(t, name, index);
    twips::place(t, left, top, width, height);
    return t;
}

QPushButton* addButton(QWidget* parent, const QString& name, int index, const QString& caption,
                       int left, int top, int width, int height)
{
    auto* b = new QPushButton(caption, parent);
    setControlName(b, name, index);
    twips::place(b, left, top, width, height);
    return b;
}

QCheckBox* addCheckBox(QWidget* parent, const QString& name, const QString& caption, int left,
                       int top)
{
    auto* c = new QCheckBox(caption, parent);
    setControlName(c, name);
    twips::place(c, left, top);
    return c;
}

void setArialFont(QWidget* w, double points, bool bold, bool underline)
{
    QFont f(QStringLiteral("Arial"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setUnderline(underline);
    w->setFont(f);
    // place() sets this property to true only when width and height were both left out, so a
    // control given a size keeps it under the new font.
    if (w->property("tvAutoSize").toBool())
        w->adjustSize();
}

} // namespace tv::ui
