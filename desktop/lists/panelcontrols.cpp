/*
 * Creates the settings panel's controls, each owned by its parent widget, and styles them;
 * positions go through the twips helpers.
 */
#include "lists/panelcontrols.h"

#include "ui/controls.h"
#include "ui/twips.h"

#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>

namespace tv::lists
{

QLabel* placeLabel(QWidget* parent, const QString& name, const QString& text, int left, int top)
{
    auto* l = new QLabel(text, parent);
    ui::setControlName(l, name);
    twips::place(l, left, top);
    return l;
}

QRadioButton* placeOption(QWidget* parent, const QString& name, int index, const QString& caption,
                          int left, int top)
{
    auto* o = new QRadioButton(caption, parent);
    ui::setControlName(o, name, index);
    twips::place(o, left, top);
    return o;
}

QPushButton* placeButton(QWidget* parent, const QString& name, const QString& caption, int left,
                         int top, int width, int height)
{
    auto* b = new QPushButton(caption, parent);
    ui::setControlName(b, name);
    twips::place(b, left, top, width, height);
    return b;
}

void makeWhite(QWidget* w)
{
    QPalette p = w->palette();
    // Both roles are set because push buttons draw with Button and plain widgets with Window; the
    // auto-fill below makes a child paint its background at all.
    p.setColor(QPalette::Window, Qt::white);
    p.setColor(QPalette::Button, Qt::white);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

void setArial(QWidget* w, double points, bool bold)
{
    QFont f(QStringLiteral("Arial"));
    // Lets Qt pick another sans-serif face where Arial is not installed.
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(points);
    f.setBold(bold);
    w->setFont(f);
    // The size hint depends on the font, so this comes after setFont. It replaces a size set
    // earlier; the position stays.
    w->adjustSize();
}

} // namespace tv::lists
