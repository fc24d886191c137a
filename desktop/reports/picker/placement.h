#pragma once

#include <QPoint>
#include <QSize>

namespace tv::reports
{

// Where the date picker opens beside a date box, all in twips on the screen:
// its left edge at the box's right edge, its top 500 below the box's top.
// With `keepAboveBottom` (the main window's criteria boxes, which lie near the
// bottom of the window) a picker that would end less than 1000 above the
// screen's bottom is moved up to end exactly there.
QPoint pickerBesideBox(const QPoint& boxTopLeft, int boxWidth, int pickerHeight, int screenHeight,
                       bool keepAboveBottom);

// Left edge of a picker centred across the screen (its top stays the default).
int pickerCentredLeft(int screenWidth, int pickerWidth);

} // namespace tv::reports
