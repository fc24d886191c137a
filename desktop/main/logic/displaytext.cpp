/*
 * Picks the text form of a stored value by its column name, compared without regard to letter
 * case; a column matching no test shows its plain string.
 */
#include "displaytext.h"

#include "fieldvalues.h"

#include <QDate>

namespace tv::logic
{

QString displayText(const QString& field, const QVariant& value, const QLocale& locale)
{
    if (value.isNull())
        return QString();
    if (field.compare(QLatin1String("DateComplete"), Qt::CaseInsensitive) == 0) {
        // A text that is no valid ISO date is shown as stored.
        const QDate d = QDate::fromString(value.toString(), Qt::ISODate);
        return d.isValid() ? store::shownDate(d, locale) : value.toString();
    }
    if (field.compare(QLatin1String("Hourly"), Qt::CaseInsensitive) == 0 ||
        field.compare(QLatin1String("Charge"), Qt::CaseInsensitive) == 0)
        return locale.toString(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    return value.toString();
}

} // namespace tv::logic
