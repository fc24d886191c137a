#pragma once

#include "store/sqliteread.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace tv::cli
{

// Output that could not be written (a full disk, a closed standard output):
// the command fails rather than end as if all was printed. `done` says what
// the command did all the same ("The call was stored as id 42"), else empty.
class OutputError : public std::runtime_error
{
public:
    explicit OutputError(int error, const QString& done = {});
    int error() const { return m_error; }
    // The message for standard error.
    QString message() const;

private:
    int m_error;
    QString m_done;
};

// Writes to the stream, or throws OutputError with the reason.
void writeOut(std::FILE* out, const QByteArray& bytes);
// Flushes the stream, or throws OutputError with the reason.
void flushOut(std::FILE* out);
// Writes a command's whole output and flushes it; throws OutputError that
// says what the command had `done`.
void printAll(std::FILE* out, const QByteArray& bytes, const QString& done = {});

// Writes the rows of a listing to a stream as they come, so a large
// selection is never held in memory.
class ListOutput
{
public:
    virtual ~ListOutput() = default;
    virtual void begin(const QStringList& columns) = 0;
    virtual void row(const QVariantList& values) = 0;
    virtual void end() = 0;
};

// How the texts of a CSV file are written. A spreadsheet reads a cell that
// begins with "=", "+", "-", "@", a tab or a carriage return as a formula (a
// live link, a sum), so by default such a text is written after an
// apostrophe, which spreadsheets take for "this is text"; scripts that want
// the stored texts as they are ask for them exactly.
enum class CsvTexts { Guarded, Exact };

// Whether a spreadsheet would read the text as a formula.
bool readsAsFormula(const QString& text);

// RFC 4180: a header row, fields quoted when they hold a comma, a quote or a
// line break (quotes doubled), lines ended by CRLF. UTF-8.
class CsvOutput : public ListOutput
{
public:
    explicit CsvOutput(std::FILE* out, CsvTexts texts = CsvTexts::Guarded)
        : m_out(out), m_texts(texts)
    {
    }
    void begin(const QStringList& columns) override;
    void row(const QVariantList& values) override;
    void end() override;

    static QByteArray field(const QVariant& value, CsvTexts texts = CsvTexts::Guarded);

private:
    std::FILE* m_out;
    CsvTexts m_texts;
};

// A JSON array of objects, one per call, keys in column order; numbers as
// numbers, empty columns as null.
class JsonOutput : public ListOutput
{
public:
    explicit JsonOutput(std::FILE* out) : m_out(out) {}
    void begin(const QStringList& columns) override;
    void row(const QVariantList& values) override;
    // The same row from SQLite's own values: the same bytes as row().
    void rawRow(const tv::store::RawValue* values, int count);
    void end() override;

    static QByteArray value(const QVariant& value);
    static QByteArray string(const QString& text);

private:
    std::FILE* m_out;
    QList<QByteArray> m_keys; // each name with its colon
    std::string m_line;       // standard string: appends cost less than QByteArray's
    bool m_first = true;
};

// An iCalendar file: one VEVENT per call, stamped `stamp`, its UID made of
// the call's key and `store`, the store's name for itself.
class IcsOutput : public ListOutput
{
public:
    IcsOutput(std::FILE* out, const QString& store, const QDateTime& stamp)
        : m_out(out), m_store(store), m_stamp(stamp)
    {
    }
    void begin(const QStringList& columns) override;
    void row(const QVariantList& values) override;
    void end() override;

private:
    std::FILE* m_out;
    QString m_store;
    QDateTime m_stamp;
    QStringList m_columns;
};

// A stored number as the shortest text that reads back as the same value.
QByteArray numberText(const QVariant& value);

} // namespace tv::cli
