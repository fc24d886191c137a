/*
 * Works out picker positions by plain arithmetic in twips, without touching a window.
 */
#include "reports/picker/placement.h"

namespace tv::reports
{

QPoint pickerBesideBox(const QPoint& boxTopLeft, int boxWidth, int pickerHeight, int screenHeight,
                       bool keepAboveBottom)
{
    QPoint at(boxTopLeft.x() + boxWidth, boxTopLeft.y() + 500);
    // On a screen 12000 high, a picker of 2400 gives 8600; a box top of 9000 would put it at 9500,
    // so it moves up to 8600.
    const int lowest = screenHeight - (pickerHeight + 1000);
    if (keepAboveBottom && at.y() > lowest)
        at.setY(lowest);
    return at;
}

int pickerCentredLeft(int screenWidth, int pickerWidth)
{
    return screenWidth / 2 - pickerWidth / 2;
}

} // namespace tv::reports
