#pragma once

#include <QLocale>
#include <QString>
#include <QVariant>

namespace tv::logic
{

// The text shown for a stored value of a column of `events`, as the activity
// grid and the entry fields show it and the report prints it: dates in the
// user's short form, rates and charges as the user writes numbers, anything
// else as stored. An empty value shows as an empty text.
QString displayText(const QString& field, const QVariant& value, const QLocale& locale = QLocale());

} // namespace tv::logic
