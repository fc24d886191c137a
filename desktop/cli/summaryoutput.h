#pragma once

#include "categorytable.h"

#include <QString>
#include <cstdio>

namespace tv::cli
{

// What a summary is of, for its heading.
struct SummaryHeading {
    QString title;   // "Time spent by Task"
    QString caption; // the category column's name: "Task", "Request by", ...
    QString user;
    QString from; // the dates as the user gave them
    QString to;
};

// A table people read: the heading, one line per category with its minutes and
// hours:minutes, and the total.
void writeSummaryText(std::FILE* out, const SummaryHeading& heading,
                      const tv::reports::CategoryTable& table);
// "category,minutes" rows after a header of the caption and "Minutes".
void writeSummaryCsv(std::FILE* out, const SummaryHeading& heading,
                     const tv::reports::CategoryTable& table);
// An array of {"category": ..., "minutes": ...} objects.
void writeSummaryJson(std::FILE* out, const tv::reports::CategoryTable& table);

} // namespace tv::cli
