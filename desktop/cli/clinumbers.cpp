/*
 * Reads an amount by the shape of its text and writes it back in the user's locale. The trimmed
 * text is matched against fixed patterns, and what fits one is parsed with the C locale. A text
 * with two readings, or with a point before its comma, ends in a UsageError. The locale passed in
 * decides how the result is written, not how the text is read.
 */
#include "cli/clinumbers.h"

#include "cli/clicommands.h"
#include "store/quotedvalue.h"

#include <QRegularExpression>
#include <optional>

namespace tv::cli
{

namespace
{

std::optional<double> cNumber(const QString& text)
{
    bool ok = false;
    const double d = QLocale::c().toDouble(text, &ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

QString plain(double d)
{
    return QLocale::c().toString(d, 'f', QLocale::FloatingPointShortest);
}

} // namespace

QString commandLineNumber(const QString& option, const QString& given, const QLocale& locale)
{
    static const QRegularExpression point(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    static const QRegularExpression comma(QStringLiteral("^[+-]?\\d+,\\d+$"));
    static const QRegularExpression thousands(
        QStringLiteral("^[+-]?\\d{1,3}(,\\d{3})+(\\.\\d*)?$"));
    static const QRegularExpression pointThenComma(QStringLiteral("^[+-]?[\\d.]+,\\d*$"));
    const QString text = given.trimmed();
    std::optional<double> value;
    if (point.match(text).hasMatch()) {
        value = cNumber(text);
    } else {
        // Both patterns can fit: 1,234 and 0,125 do, and are refused below. 12,50 and 1234,567 are
        // decimals only, since their digits do not group in threes; 1,234,567 is thousands only,
        // having two commas.
        const bool asDecimal = comma.match(text).hasMatch();
        const bool asThousands = thousands.match(text).hasMatch();
        const auto decimalReading = [&] { return cNumber(QString(text).replace(u',', u'.')); };
        const auto thousandsReading = [&] { return cNumber(QString(text).remove(u',')); };
        if (asDecimal && asThousands) {
            const double t = *thousandsReading();
            const double d = *decimalReading();
            throw UsageError(
                QStringLiteral("%1 %2 reads as %3 where \",\" separates thousands (en_US) and as "
                               "%4 where it is the decimal point (de_DE). Write %3 or %4: a "
                               "\".\" is always the decimal point.")
                    .arg(option, tv::store::quotedValue(given), plain(t), plain(d)));
        }
        if (asDecimal)
            value = decimalReading();
        else if (asThousands)
            value = thousandsReading();
        else if (pointThenComma.match(text).hasMatch() && text.contains(u'.'))
            throw UsageError(
                QStringLiteral("%1 %2 is not a number here: a \".\" is always the "
                               "decimal point. Write it as %3.")
                    .arg(option, tv::store::quotedValue(given),
                         plain(*cNumber(QString(text).remove(u'.').replace(u',', u'.')))));
    }
    // The text goes back untrimmed. 1e5 ends here too, as no pattern takes an exponent.
    if (!value)
        return given;
    // For de_DE 1234.5 becomes 1234,5, with no group separator.
    QLocale l = locale;
    l.setNumberOptions(l.numberOptions() | QLocale::OmitGroupSeparator);
    return l.toString(*value, 'f', QLocale::FloatingPointShortest);
}

} // namespace tv::cli
