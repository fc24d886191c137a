/*
 * Joins fixed prompt text with the caller's values to form two error messages.
 */
#include "lists/rules/listmessages.h"

namespace tv::lists
{

QString editErrorText(int number, const QString& description)
{
    // Both values go in through one arg() call, so a "%1" inside the description stays as it is.
    return QStringLiteral("Error  %1 - %2.  Please retry operation")
        .arg(QString::number(number), description);
}

QString insertErrorText(const QString& name, const QString& description)
{
    return QStringLiteral("Error inserting ") + name +
           QStringLiteral(" - Yes = Continue to display errors, No = Continue do not display "
                          "errors, Cancel to Abort -  ") +
           description;
}

} // namespace tv::lists
