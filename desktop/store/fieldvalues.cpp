#include "fieldvalues.h"

#include <QRegularExpression>
#include <QStringList>

namespace tv::store
{

namespace
{

QDate withCentury(QDate d, bool twoDigitYear)
{
    if (twoDigitYear && d.isValid() && d.year() < 1930)
        d = d.addYears(100);
    return d;
}

} // namespace

QString shortDateFormat(const QLocale& locale)
{
    QString f = locale.dateFormat(QLocale::ShortFormat);
    if (!f.contains(QLatin1String("yyyy")))
        f.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return f;
}

std::optional<QDate> readDate(const QString& text, const QLocale& locale)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    const QString shortForm = locale.dateFormat(QLocale::ShortFormat);
    struct Form {
        QString format;
        bool twoDigitYear;
    };
    const QList<Form> forms{{shortDateFormat(locale), false},
                            {shortForm, !shortForm.contains(QLatin1String("yyyy"))},
                            {QStringLiteral("MM-dd-yyyy"), false},
                            {QStringLiteral("M-d-yyyy"), false},
                            {QStringLiteral("yyyy-MM-dd"), false},
                            {QStringLiteral("yyyy-M-d"), false},
                            {QStringLiteral("M/d/yyyy"), false},
                            {QStringLiteral("M-d-yy"), true},
                            {QStringLiteral("M/d/yy"), true}};
    for (const Form& f : forms) {
        const QDate d = withCentury(locale.toDate(t, f.format), f.twoDigitYear);
        if (d.isValid())
            return d;
        const QDate c = withCentury(QDate::fromString(t, f.format), f.twoDigitYear);
        if (c.isValid())
            return c;
    }
    return std::nullopt;
}

std::optional<QTime> readTime(const QString& text, const QLocale& locale)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    const QStringList forms{QStringLiteral("H:mm:ss"),
                            QStringLiteral("H:mm"),
                            locale.timeFormat(QLocale::ShortFormat),
                            locale.timeFormat(QLocale::LongFormat),
                            QStringLiteral("h:mm:ss AP"),
                            QStringLiteral("h:mm AP"),
                            QStringLiteral("h:mm:ss ap"),
                            QStringLiteral("h:mm ap")};
    for (const QString& f : forms) {
        QTime v = locale.toTime(t, f);
        if (!v.isValid())
            v = QTime::fromString(t, f);
        if (v.isValid())
            return v;
    }
    return std::nullopt;
}

std::optional<qint64> readWhole(const QString& text, const QLocale& locale)
{
    const QString t = text.trimmed();
    bool ok = false;
    qint64 v = locale.toLongLong(t, &ok);
    if (!ok)
        v = t.toLongLong(&ok);
    if (ok)
        return v;
    // A whole number typed with a fraction rounds, as the original engine did.
    if (const auto d = readNumber(t, locale); d && qAbs(*d) < 9.2e18)
        return qRound64(*d);
    return std::nullopt;
}

std::optional<double> readNumber(const QString& text, const QLocale& locale)
{
    const QString t = text.trimmed();
    bool ok = false;
    double v = locale.toDouble(t, &ok);
    if (!ok)
        v = QLocale::c().toDouble(t, &ok);
    if (ok && qIsFinite(v))
        return v;
    return std::nullopt;
}

QString storedDate(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

QString storedTime(const QTime& t)
{
    return t.toString(QStringLiteral("HH:mm:ss"));
}

QString programDate(const QDate& d)
{
    return d.toString(QStringLiteral("MM-dd-yyyy"));
}

QString programTime(const QTime& t)
{
    return t.toString(QStringLiteral("HH:mm:ss"));
}

QString typeMismatch(const QString& what, const QString& text)
{
    return QStringLiteral("%1 \"%2\" is not a valid value. Data type mismatch in criteria "
                          "expression.")
        .arg(what, text);
}

} // namespace tv::store
