#pragma once

#include <QByteArray>
#include <QStringList>
#include <vector>

namespace tv::callfiles
{

// One record of a CSV file and the line it starts on (1 for the header).
struct CsvRecord {
    int line = 0;
    QStringList fields;
};

// The records of an RFC 4180 file: fields split by commas, quoted fields
// holding commas, doubled quotes and line breaks; lines ended by CRLF or LF;
// a UTF-8 byte order mark skipped; blank lines left out. A quote left open
// at the end is a fault: `openQuoteLine` gets the line it was opened on,
// else 0.
std::vector<CsvRecord> csvRecords(const QByteArray& text, int* openQuoteLine = nullptr);

} // namespace tv::callfiles
