#pragma once

#include "cli/clioptions.h"

#include <QDate>
#include <QLocale>
#include <QSqlRecord>
#include <cstdio>
#include <optional>
#include <stdexcept>

namespace tv::cli
{

// Where a command runs: the desktop store (a file or a shared store), the data
// folder's store file holding the profile, the user's locale, and the streams
// it writes to.
struct Context {
    QString storePath;
    QString profilePath;
    QLocale locale;
    std::FILE* out = stdout;
};

// The data folder: --data-dir as given, else $TICKVALE_HOME, else the XDG
// data folder. A folder named by bytes that are not UTF-8 is made and entered,
// and "." returned. Throws StoreError when it cannot be.
QString dataFolder(const Invocation& inv);

// An output file that cannot be written.
class FileError : public std::runtime_error
{
public:
    explicit FileError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// Input the command line refuses before anything is read or written: shown
// as "tickvale-cli: ..." with a pointer to --help, exit code 2.
class UsageError : public std::runtime_error
{
public:
    explicit UsageError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// A date given on the command line: yyyy-mm-dd always reads, the same on every
// machine; any other form is read as the locale writes dates (month first in
// en_US, day first in en_GB and de_DE). Throws UsageError naming the option
// when the text is no date.
QDate commandLineDate(const QString& option, const QString& text, const QLocale& locale);

// The days of list, report and summary: --from and --to as the command line
// reads dates, today for one left out. Throws UsageError for a date that does
// not read and for --from after --to.
struct DateRange {
    QDate from;
    QDate to;
};
DateRange dateRange(const Context& c, const Invocation& inv);

// Converts the files of the earlier program in a data folder, saying so on
// standard error. Throws StoreError naming a file it refuses.
void convertEarlierFiles(const QString& folder);

// Makes the data folder and its files on first use, as the program does
// (converting the earlier program's files first), and checks the store
// file, which holds the profile on a shared store too. Sets the context's
// store: the shared store chosen by --store (`storeOption`),
// $TICKVALE_STORE or the settings file, else the store file's path; and its
// profile. Throws StoreError.
void prepareStore(Context& c, const QString& folder, const QString& storeOption = {});

// The profile row (UserID, UserField1Desc, UserField2Desc) of the context's
// profile; no value when the table has no row. Throws StoreError.
std::optional<QSqlRecord> profileRow(const Context& c);

// Each command throws ValueError for input that does not read and StoreError
// for a failure of the store; nothing is written then.
void runAdd(const Context& c, const Invocation& inv);
void runUpdate(const Context& c, const Invocation& inv);
void runDelete(const Context& c, const Invocation& inv);
void runList(const Context& c, const Invocation& inv);
// Copies every call of --from into --to, all or nothing; prints how many.
void runCopyStore(const Context& c, const Invocation& inv);
// Writes the activity report of the selection as a PDF file; throws FileError
// when the file cannot be written.
void runReport(const Context& c, const Invocation& inv);
// Prints one user's minutes in a date range added up by category.
void runSummary(const Context& c, const Invocation& inv);

} // namespace tv::cli
