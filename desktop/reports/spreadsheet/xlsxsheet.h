#pragma once

#include <QList>
#include <QString>
#include <QVariantList>
#include <memory>
#include <stdexcept>

namespace tv::reports
{

// What a column holds, so that a spreadsheet gets typed cells: dates as
// dates, times as times, whole numbers, amounts in a money format, texts as
// text (a text beginning with "=" is text, never a formula).
enum class CellKind { Text, Date, Time, Whole, Money };

struct SheetColumn {
    QString head;
    CellKind kind = CellKind::Text;
    bool totalled = false; // added up on the total row
};

// A spreadsheet file that could not be written, or a value it cannot hold;
// no file is left behind.
class SpreadsheetError : public std::runtime_error
{
public:
    explicit SpreadsheetError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// Writes one sheet of an .xlsx workbook row by row (libxlsxwriter, in its
// constant-memory mode, so a large selection is never held whole): a bold
// header row, frozen, then the rows, then a bold total row whose sums are
// values, not formulas. The file appears under its name only once complete;
// one already there is replaced then.
class XlsxSheet
{
public:
    XlsxSheet(const QString& path, const QString& sheetName, const QList<SheetColumn>& columns,
              const QString& title = {});
    ~XlsxSheet();
    XlsxSheet(const XlsxSheet&) = delete;
    XlsxSheet& operator=(const XlsxSheet&) = delete;

    // Stored values: a date as yyyy-mm-dd, a time as HH:mm:ss, numbers as
    // numbers; an empty or null value leaves the cell blank, and a value
    // that does not read as its column's kind is written as text.
    void row(const QVariantList& values);
    // The total row, labelled in the first column, and the file.
    void finish(const QString& totalLabel = QStringLiteral("Total"));

    // The most characters a cell holds.
    static constexpr int kMaxCellText = 32767;

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace tv::reports
