/*
 * Turns tables read from the handheld into aligned text for people or JSON for programs. JSON is
 * built from single values into rows and then into the object for Defaults; the text side formats
 * values through cell, measures each column over the header and the rows, then pads. Nothing here
 * opens a file or keeps state, so the output depends on the arguments alone.
 */
#include "tools/handheld/report.h"

#include <QMetaType>
#include <algorithm>

namespace tv::handheld
{

QJsonValue toJson(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QJsonValue::Null;
    // The type the variant carries decides, so digits stored as text stay a JSON string, while
    // stored numbers stay numbers.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QJsonValue(value.toLongLong());
    case QMetaType::Double:
        return QJsonValue(value.toDouble());
    default:
        return QJsonValue(value.toString());
    }
}

namespace
{

// NULL becomes an empty cell. Doubles show two decimals, so 37.5 prints as "37.50", while
// whole-number types print without any.
QString cell(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'f', 2);
    // One line per row: line breaks in notes print as spaces.
    QString text = value.toString();
    // Dropping the carriage return as well makes "\r\n" a single space.
    text.replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r'));
    return text;
}

} // namespace

QJsonArray toJson(const Table& table)
{
    QJsonArray rows;
    for (const QVariantList& row : table.rows) {
        QJsonObject object;
        // Stops at the shorter of the two lists, so a row without a value for a column simply
        // lacks that key.
        for (int i = 0; i < table.columns.size() && i < row.size(); ++i)
            object.insert(table.columns[i], toJson(row[i]));
        rows.append(object);
    }
    return rows;
}

QJsonObject toJson(const Defaults& defaults)
{
    const QJsonArray profile = toJson(defaults.profile);
    // The profile is given as a single object, not as an array of one, and as null when there is
    // no profile row.
    return {{QStringLiteral("profile"), profile.isEmpty() ? QJsonValue() : profile.first()},
            {QStringLiteral("tasks"), toJson(defaults.tasks)},
            {QStringLiteral("requesters"), toJson(defaults.requesters)},
            {QStringLiteral("quickNotes"), toJson(defaults.quickNotes)}};
}

QString toText(const Table& table, const QString& empty)
{
    if (table.rows.empty())
        return empty + QLatin1Char('\n');
    // The header is the first line, so it takes part in the width measurement like a row.
    std::vector<QStringList> lines{table.columns};
    for (const QVariantList& row : table.rows) {
        QStringList cells;
        for (const QVariant& value : row)
            cells << cell(value);
        lines.push_back(cells);
    }
    std::vector<qsizetype> widths(table.columns.size(), 0);
    for (const QStringList& line : lines)
        for (qsizetype i = 0; i < line.size() && i < qsizetype(widths.size()); ++i)
            widths[i] = std::max(widths[i], line[i].size());
    QString out;
    for (const QStringList& line : lines) {
        QString text;
        // Every cell but the last is padded to its column's width plus two: in a column 16 wide, a
        // cell takes 18.
        for (qsizetype i = 0; i < line.size(); ++i)
            text += i + 1 < line.size() ? line[i].leftJustified(widths[i] + 2) : line[i];
        // Empty cells at the end of a row would otherwise leave their neighbours' padding as
        // trailing spaces.
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        out += text + QLatin1Char('\n');
    }
    return out;
}

QString toText(const Defaults& defaults)
{
    QString out = QStringLiteral("Profile\n");
    if (defaults.profile.rows.empty()) {
        out += QStringLiteral("  (no profile row)\n");
    } else {
        const QVariantList& row = defaults.profile.rows.front();
        // The labels are matched to the profile's columns by position, not by name, so they depend
        // on the column order of the table that the query returns.
        const QStringList labels{QStringLiteral("User Name:"),
                                 QStringLiteral("User Field1 Description:"),
                                 QStringLiteral("User Field2 Description:")};
        // The longest label has 24 characters, so a width of 25 lines up the values with at least
        // one space before the separator.
        for (int i = 0; i < labels.size() && i < row.size(); ++i)
            out += QStringLiteral("  %1 %2\n").arg(labels[i].leftJustified(25), cell(row[i]));
    }
    out += QStringLiteral("\nTasks\n") + toText(defaults.tasks, QStringLiteral("(none)"));
    out += QStringLiteral("\nRequesters\n") + toText(defaults.requesters, QStringLiteral("(none)"));
    out +=
        QStringLiteral("\nQuick Notes\n") + toText(defaults.quickNotes, QStringLiteral("(none)"));
    return out;
}

} // namespace tv::handheld
