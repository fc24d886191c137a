#pragma once

#include <QString>
#include <QStringList>

namespace tv::reports
{

// What the minutes are divided by: the "Graph By" list, in list order.
enum class GraphBy { Task = 0, ReqBy = 1, UserField1 = 2, UserField2 = 3 };

// The column of `events` that names a call's category.
QString categoryColumn(GraphBy by);

// The list's entries: "Task", "Request by" and the two captions the main
// window gives the user-defined fields.
QStringList graphByEntries(const QString& userField1Caption, const QString& userField2Caption);

// The chart's title for an entry of that list.
QString graphTitle(GraphBy by, const QString& entryText);

} // namespace tv::reports
