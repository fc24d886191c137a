#pragma once

#include "cli/listoutput.h"
#include "reports/graphdata/categorytable.h"

#include <QString>
#include <cstdio>

namespace tv::cli
{

// What a summary is of, for its heading.
struct SummaryHeading {
    QString title;   // "Time spent by Task"
    QString caption; // the category column's name: "Task", "Request by", ...
    QString user;
    QString from; // the dates as read, yyyy-mm-dd
    QString to;
};

// A table people read: the heading, one line per category with its minutes and
// hours:minutes, a "(none)" line for the calls of no category, and the total
// of all the user's calls in the range.
void writeSummaryText(std::FILE* out, const SummaryHeading& heading,
                      const tv::reports::CategoryTable& table);
// "category,minutes" rows after a header of the caption and "Minutes"; the
// calls of no category last, with an empty name.
void writeSummaryCsv(std::FILE* out, const SummaryHeading& heading,
                     const tv::reports::CategoryTable& table, CsvTexts texts = CsvTexts::Guarded);
// An array of {"category": ..., "minutes": ...} objects; the calls of no
// category last, with a null category.
void writeSummaryJson(std::FILE* out, const tv::reports::CategoryTable& table);

} // namespace tv::cli
