#pragma once

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QString>
#include <optional>

// A spreadsheet file's first sheet as openpyxl reads it: a row an array, a
// cell an object {"v": value, "t": openpyxl's data type ("s" text, "n"
// number, "d" date or time, "f" formula), "f": its number format}; dates and
// times as ISO texts. No value when Debian's python3-openpyxl is missing.
inline std::optional<QJsonArray> readSheet(const QString& path)
{
    static const char* script = R"(
import json, sys, datetime
import openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
def value(v):
    if isinstance(v, (datetime.datetime, datetime.date, datetime.time)):
        return v.isoformat()
    return v
print(json.dumps([[{"v": value(c.value), "t": c.data_type, "f": c.number_format}
                   for c in row] for row in ws.iter_rows()]))
)";
    if (!QFile::exists(QStringLiteral("/usr/bin/python3")))
        return std::nullopt;
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"), QString::fromUtf8(script), path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        if (p.readAllStandardError().contains("No module named 'openpyxl'"))
            return std::nullopt;
        return QJsonArray();
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
}
