/*
 * Turns a "Graph By" choice into the column to select by, the list's texts and the chart's title.
 * The list's order must stay that of the GraphBy values, since a position in one stands for the
 * other.
 */
#include "reports/graphdata/graphby.h"

namespace tv::reports
{

QString categoryColumn(GraphBy by)
{
    switch (by) {
    case GraphBy::Task:
        return QStringLiteral("Task");
    case GraphBy::ReqBy:
        return QStringLiteral("ReqBy");
    case GraphBy::UserField1:
        return QStringLiteral("UserField1");
    case GraphBy::UserField2:
        return QStringLiteral("UserField2");
    }
    // Reached only by a number cast to GraphBy that matches no enumerator.
    return QStringLiteral("Task");
}

QStringList graphByEntries(const QString& userField1Caption, const QString& userField2Caption)
{
    return {QStringLiteral("Task"), QStringLiteral("Request by"), userField1Caption,
            userField2Caption};
}

QString graphTitle(GraphBy by, const QString& entryText)
{
    switch (by) {
    case GraphBy::Task:
        return QStringLiteral("Time spent by Task");
    case GraphBy::ReqBy:
        return QStringLiteral("Time spent by Requested By");
    case GraphBy::UserField1:
    case GraphBy::UserField2:
        break;
    }
    // A user field is titled by its caption: "Client" gives "Time spent by Client".
    return QStringLiteral("Time spent by ") + entryText;
}

} // namespace tv::reports
