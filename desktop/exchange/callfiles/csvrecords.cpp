/*
 * Walks the bytes of a CSV text once, gathering a field, then a record, then the list. The two
 * lambdas in csvRecords close a field and a record and share their buffers with the loop. Bytes
 * are decoded only when a field ends, so no UTF-8 sequence is cut in half.
 */
#include "exchange/callfiles/csvrecords.h"

namespace tv::callfiles
{

std::vector<CsvRecord> csvRecords(const QByteArray& text, int* openQuoteLine)
{
    std::vector<CsvRecord> records;
    if (openQuoteLine)
        *openQuoteLine = 0;
    qsizetype i = text.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    const qsizetype n = text.size();
    int line = 1;
    QByteArray field;
    CsvRecord record;
    record.line = line;
    bool anything = false; // the record holds a field or a separator
    const auto endField = [&] {
        record.fields << QString::fromUtf8(field);
        field.clear();
    };
    // The reset runs even when nothing was stored, which drops a blank line; it also zeroes the
    // record's line, so the loop sets that again.
    const auto endRecord = [&] {
        if (anything) {
            endField();
            records.push_back(std::move(record));
        }
        field.clear();
        record = CsvRecord();
        anything = false;
    };
    while (i < n) {
        const char c = text.at(i);
        if (c == '"' && field.isEmpty()) {
            // A quoted field runs to the quote not doubled.
            const int opened = line;
            anything = true;
            ++i;
            bool closed = false;
            while (i < n) {
                const char q = text.at(i);
                if (q == '"') {
                    // A doubled quote stands for one: "a ""b""" reads as a "b".
                    if (i + 1 < n && text.at(i + 1) == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                if (q == '\n')
                    ++line;
                field += q;
                ++i;
            }
            if (!closed) {
                if (openQuoteLine)
                    *openQuoteLine = opened;
                // Records finished before the open quote are still returned, so a caller has to
                // look at openQuoteLine to notice the fault.
                return records;
            }
            continue;
        }
        if (c == ',') {
            anything = true;
            endField();
            ++i;
            continue;
        }
        if (c == '\r' && i + 1 < n && text.at(i + 1) == '\n') {
            ++i;
            continue;
        }
        if (c == '\n') {
            endRecord();
            ++line;
            record.line = line;
            ++i;
            continue;
        }
        anything = true;
        field += c;
        ++i;
    }
    // Takes in a last line that has no line break; after a final line break nothing is pending and
    // no record is added.
    endRecord();
    return records;
}

} // namespace tv::callfiles
