#pragma once

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

// Opens a menu of the bar and clicks one of its items with the mouse, as a
// person does.
inline bool clickMenuItem(QMenuBar* bar, QMenu* menu, QAction* item)
{
    const QRect onBar = bar->actionGeometry(menu->menuAction());
    if (onBar.isEmpty())
        return false;
    QTest::mouseClick(bar, Qt::LeftButton, {}, onBar.center());
    if (!QTest::qWaitForWindowExposed(menu) || !menu->isVisible())
        return false;
    const QRect where = menu->actionGeometry(item);
    if (where.isEmpty())
        return false;
    QTest::mouseClick(menu, Qt::LeftButton, {}, where.center());
    return true;
}
