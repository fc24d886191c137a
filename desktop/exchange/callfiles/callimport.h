#pragma once

#include "store/storeerror.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QVariantList>
#include <optional>
#include <vector>

// Calls read from the files other trackers write, and from Tickvale's own
// listings: text in, calls or the first fault out. Nothing here opens a file
// or the store.
namespace tv::callfiles
{

enum class CallFormat {
    Tickvale,    // what list writes, CSV or JSON: the columns of the events table
    Timewarrior, // timew export: a JSON array of intervals
    Csv,         // a CSV file with a header row, its columns named by the rules
};

// A call as it will be stored, with where it came from.
struct FileCall {
    int line = 0;        // the file's line its record starts on
    QVariantList values; // the twelve values, UserID .. Charge, as callValues gives them
    QString key;         // what the store remembers it by, so it comes in once
};

// How a file's records become calls.
struct ImportRules {
    QString user; // the user of a call whose record names none (the profile's)
    // Timewarrior: the tag that starts with a prefix gives its field the rest
    // of the tag; without a task prefix, the first tag no other prefix takes.
    QString taskTag;
    QString requesterTag;
    QString userTag;
    // Csv: the header of each field's column, by the events column it fills
    // (Task -> Project), and the pseudo-field StopDate.
    QMap<QString, QString> columns;
    std::optional<double> rate;      // the hourly rate of a call the file gives none
    QHash<QString, double> taskRate; // else the task's default rate, by lower-case name
    QTimeZone zone = QTimeZone::systemTimeZone(); // the local time the store holds
    QLocale locale;                               // dates that are not yyyy-mm-dd
};

// What a file holds.
struct FileCalls {
    std::vector<FileCall> calls;
    int openIntervals = 0; // Timewarrior intervals not yet stopped, left out
};

// A record that does not read: the file's line and the field, and why.
class FileFault : public tv::store::StoreError
{
public:
    FileFault(int line, const QString& field, const QString& why);
    int line() const { return m_line; }
    const QString& field() const { return m_field; }

private:
    int m_line;
    QString m_field;
};

// The form of a file by its first bytes: a JSON array of objects with a
// "start" is Timewarrior's, one with "DateComplete" Tickvale's; a CSV whose
// header holds DateComplete and TimeStart Tickvale's; any other CSV the
// generic form.
CallFormat detectFormat(const QByteArray& text);

// Every call of the file, or FileFault for the first record that does not
// read (nothing else is returned then). Rules, in the help's words:
// - Times of Timewarrior are UTC and become the local time of `zone`; an
//   interval over midnight is split at each local midnight into one call per
//   day, the first ending at 00:00:00; one of 24 hours or more is refused.
// - Minutes follow start and stop by the call's timing rules (minute
//   boundaries; a stop before the start is on the next day) unless the
//   record gives them; the rate is the record's, else `rate`, else the task's
//   default, else 0; the charge the record's, else minutes x rate / 60.
// - A CSV text cell guarded against spreadsheets ('=...) reads as the text.
// - Each call's key is its values and how many identical calls came before
//   it in the file, so a second import of the same file adds nothing.
FileCalls readCalls(const QByteArray& text, CallFormat format, const ImportRules& rules);

// The fields a --column names: the events columns after the key, and StopDate.
QStringList columnFields();

} // namespace tv::callfiles
