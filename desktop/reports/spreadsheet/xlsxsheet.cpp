/*
 * Writes a typed .xlsx sheet with libxlsxwriter, one row at a time, into a temporary file that
 * takes the target's name at the end. The constructor opens the workbook and writes the heads,
 * row() types each value by its column's kind and adds to the running sums, and finish() writes
 * those sums, closes the workbook and renames the file. Rows go strictly downwards, and closing
 * frees the worksheet, so neither row() nor finish() may be called after finish().
 */
#include "reports/spreadsheet/xlsxsheet.h"

#include <QDate>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QTime>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <xlsxwriter.h>

namespace tv::reports
{

namespace
{

// Excel's built-in number formats, which each spreadsheet shows in its own
// locale's form: the short date, h:mm:ss, whole numbers and amounts with
// thousands separators.
constexpr uint8_t kShortDateFormat = 14;
constexpr uint8_t kTimeFormat = 21;
constexpr uint8_t kWholeFormat = 3;
constexpr uint8_t kMoneyFormat = 4;

QString failure(const QString& path, lxw_error error)
{
    return QStringLiteral("Cannot write %1: %2.").arg(path, QString::fromUtf8(lxw_strerror(error)));
}

// Goes by the stored type, not the content: the string "12" is no number here, so cell() writes it
// as text and leaves it out of the sum.
bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

} // namespace

class XlsxSheet::Impl
{
public:
    Impl(const QString& path, const QString& sheetName, const QList<SheetColumn>& columns,
         const QString& title)
        : m_path(path), m_columns(columns), m_sums(columns.size(), 0.0)
    {
        // Placed in the target's own directory so that the rename in finish() stays within one
        // file system.
        m_part.setFileTemplate(QFileInfo(path).absoluteFilePath() + QStringLiteral(".XXXXXX"));
        if (!m_part.open())
            throw SpreadsheetError(
                QStringLiteral("Cannot write %1: %2").arg(path, m_part.errorString()));
        // Only the unique name is wanted, as the library opens the file itself by that name.
        // QTemporaryFile still removes it on destruction until finish() turns that off.
        m_part.close();
        const QByteArray name = QFile::encodeName(m_part.fileName());
        lxw_workbook_options options{};
        // Each row is flushed to disk when a later one begins, so memory does not grow with the
        // number of calls. In return, a row cannot be written to once a lower one has been
        // started.
        options.constant_memory = LXW_TRUE;
        // Lets the package and its parts grow beyond the 4 GB of a plain zip.
        options.use_zip64 = LXW_TRUE;
        m_book.book = workbook_new_opt(name.constData(), &options);
        if (!m_book.book)
            throw SpreadsheetError(QStringLiteral("Cannot write %1.").arg(path));
        m_title = title.toUtf8();
        m_props.title = m_title.data();
        m_props.comments = const_cast<char*>("Written by Tickvale");
        workbook_set_properties(m_book.book, &m_props);
        // Excel allows a sheet name at most 31 characters.
        const QByteArray sheet = sheetName.left(31).toUtf8();
        m_sheet = workbook_add_worksheet(m_book.book, sheet.constData());
        m_bold = workbook_add_format(m_book.book);
        format_set_bold(m_bold);
        m_text = workbook_add_format(m_book.book);
        m_date = numberFormat(kShortDateFormat, false);
        m_time = numberFormat(kTimeFormat, false);
        m_whole = numberFormat(kWholeFormat, false);
        m_money = numberFormat(kMoneyFormat, false);
        m_boldWhole = numberFormat(kWholeFormat, true);
        m_boldMoney = numberFormat(kMoneyFormat, true);
        for (int c = 0; c < m_columns.size(); ++c) {
            const CellKind k = m_columns[c].kind;
            const double width = k == CellKind::Text ? 20 : k == CellKind::Money ? 14 : 11;
            check(worksheet_set_column(m_sheet, lxw_col_t(c), lxw_col_t(c), width, nullptr));
            writeText(0, c, m_columns[c].head, m_bold);
        }
        worksheet_freeze_panes(m_sheet, 1, 0);
        m_row = 1;
    }

    void row(const QVariantList& values)
    {
        // m_row counts from 0 and the last row is kept for the totals. With LXW_ROW_MAX at
        // 1,048,576, calls fill indexes 1 to 1,048,574 and the total row can still take 1,048,575.
        if (m_row >= LXW_ROW_MAX - 1)
            throw SpreadsheetError(QStringLiteral("%1 has more rows than a spreadsheet holds "
                                                  "(%2 with its header and total row).")
                                       .arg(m_path)
                                       .arg(LXW_ROW_MAX));
        // Values beyond the last column are ignored, and a short row leaves its remaining cells
        // blank.
        for (int c = 0; c < m_columns.size() && c < values.size(); ++c)
            cell(c, values.at(c));
        ++m_row;
    }

    void finish(const QString& totalLabel)
    {
        writeText(m_row, 0, totalLabel, m_bold);
        // Rounding to whole cents drops the binary residue of adding doubles: 0.1 + 0.2 gives
        // 0.30000000000000004, which becomes 30 cents and is written as 0.3.
        for (int c = 0; c < m_columns.size(); ++c) {
            if (!m_columns[c].totalled)
                continue;
            // The sum of the values as stored, which a sum of the column in
            // the spreadsheet gives too, to the cent.
            if (m_columns[c].kind == CellKind::Money)
                writeNumber(m_row, c, double(std::llround(m_sums[c] * 100)) / 100, m_boldMoney);
            else
                writeNumber(m_row, c, m_sums[c], m_boldWhole);
        }
        // workbook_close frees the workbook even when it fails, so the pointer is cleared first;
        // otherwise Book's destructor would close it a second time.
        lxw_workbook* book = m_book.book;
        m_book.book = nullptr;
        const lxw_error closed = workbook_close(book);
        // The package is assembled on closing, so a full disk may show up only here. Throwing
        // before the rename leaves an existing target as it was.
        if (closed != LXW_NO_ERROR)
            throw SpreadsheetError(failure(m_path, closed));
        const QByteArray from = QFile::encodeName(m_part.fileName());
        const QByteArray to = QFile::encodeName(m_path);
        // The file's permissions are those of the one it replaces, else what
        // the umask leaves of a new file's (the name of its own was private).
        struct stat old {
        };
        // A file of mode 0640 is replaced by one of 0640; a new file under a umask of 022 gets
        // 0644.
        mode_t mode = 0;
        if (::stat(to.constData(), &old) == 0) {
            mode = old.st_mode & 07777;
        } else {
            // umask() tells the current mask only by setting another, so it is put back at once.
            const mode_t mask = ::umask(0);
            ::umask(mask);
            mode = 0666 & ~mask;
        }
        ::chmod(from.constData(), mode);
        if (std::rename(from.constData(), to.constData()) != 0)
            throw SpreadsheetError(QStringLiteral("Cannot write %1: %2.")
                                       .arg(m_path, QString::fromLocal8Bit(std::strerror(errno))));
        // Comes after the rename has succeeded: the temporary name is gone by now, while any
        // earlier failure still has the file removed.
        m_part.setAutoRemove(false);
    }

private:
    // The format belongs to the workbook and is freed with it.
    lxw_format* numberFormat(uint8_t index, bool bold)
    {
        lxw_format* f = workbook_add_format(m_book.book);
        format_set_num_format_index(f, index);
        if (bold)
            format_set_bold(f);
        return f;
    }

    void check(lxw_error e) const
    {
        if (e != LXW_NO_ERROR)
            throw SpreadsheetError(failure(m_path, e));
    }

    // `r` counts from 0, while the message names the row as a spreadsheet numbers it, hence r + 1.
    // The length is in UTF-16 units, so a character outside the basic plane counts as two.
    void writeText(lxw_row_t r, int c, const QString& text, lxw_format* format)
    {
        if (text.size() > kMaxCellText)
            throw SpreadsheetError(
                QStringLiteral("A text of %1 characters in row %2 is longer than the %3 a "
                               "spreadsheet cell holds; write CSV or JSON for it.")
                    .arg(text.size())
                    .arg(r + 1)
                    .arg(kMaxCellText));
        const QByteArray utf8 = text.toUtf8();
        check(worksheet_write_string(m_sheet, r, lxw_col_t(c), utf8.constData(), format));
    }

    void writeNumber(lxw_row_t r, int c, double value, lxw_format* format)
    {
        check(worksheet_write_number(m_sheet, r, lxw_col_t(c), value, format));
    }

    // Writes a value in its column's kind when it fits. One that does not leaves the switch and is
    // written as text, so odd stored data stays visible instead of being lost; null and empty
    // values leave the cell blank.
    void cell(int c, const QVariant& value)
    {
        if (value.isNull())
            return;
        const SheetColumn& col = m_columns[c];
        const QString text = value.toString();
        if (!isNumber(value) && text.isEmpty())
            return;
        switch (col.kind) {
        case CellKind::Date: {
            const QDate d = QDate::fromString(text, Qt::ISODate);
            // Spreadsheet dates start in 1900, so an earlier one such as 1899-12-31 stays text.
            if (d.isValid() && d.year() >= 1900) {
                lxw_datetime dt{d.year(), d.month(), d.day(), 0, 0, 0};
                check(worksheet_write_datetime(m_sheet, m_row, lxw_col_t(c), &dt, m_date));
                return;
            }
            break;
        }
        case CellKind::Time: {
            const QTime t = QTime::fromString(text, Qt::ISODate);
            if (t.isValid()) {
                // A time of day is stored as a fraction of a day: 06:00 is 21,600,000 of
                // 86,400,000 ms, or 0.25.
                writeNumber(m_row, c, t.msecsSinceStartOfDay() / 86400000.0, m_time);
                return;
            }
            break;
        }
        case CellKind::Whole:
        case CellKind::Money: {
            bool ok = isNumber(value);
            const double n = ok ? value.toDouble() : 0;
            // NaN and infinity have no cell form as numbers; they end up as text and stay out of
            // the sum, which they would spoil.
            if (ok && std::isfinite(n)) {
                writeNumber(m_row, c, n, col.kind == CellKind::Money ? m_money : m_whole);
                if (col.totalled)
                    m_sums[c] += n;
                return;
            }
            break;
        }
        case CellKind::Text:
            break;
        }
        writeText(m_row, c, text, m_text);
    }

    QString m_path;
    QList<SheetColumn> m_columns;
    // One sum for each column, by index; those of columns not totalled stay 0.
    QList<double> m_sums;
    // The workbook is written under a name of its own beside the file and
    // renamed once complete; one left unfinished is closed and removed.
    QTemporaryFile m_part;
    // Kept as a member because m_props.title points into its bytes.
    QByteArray m_title;
    lxw_doc_properties m_props{};
    // Closes a workbook that finish() never reached, also when the constructor throws. Declared
    // after m_part so that it is destroyed first: closing writes the file, and only then does
    // m_part remove it.
    struct Book {
        lxw_workbook* book = nullptr;
        ~Book()
        {
            if (book)
                workbook_close(book);
        }
    } m_book;
    lxw_worksheet* m_sheet = nullptr;
    lxw_format* m_bold = nullptr;
    lxw_format* m_text = nullptr;
    lxw_format* m_date = nullptr;
    lxw_format* m_time = nullptr;
    lxw_format* m_whole = nullptr;
    lxw_format* m_money = nullptr;
    lxw_format* m_boldWhole = nullptr;
    lxw_format* m_boldMoney = nullptr;
    // The next row to write, counted from 0; the heads take row 0.
    lxw_row_t m_row = 0;
};

XlsxSheet::XlsxSheet(const QString& path, const QString& sheetName,
                     const QList<SheetColumn>& columns, const QString& title)
    : m_impl(std::make_unique<Impl>(path, sheetName, columns, title))
{
}

// Defined here, where Impl is complete, as unique_ptr needs that to delete it.
XlsxSheet::~XlsxSheet() = default;

void XlsxSheet::row(const QVariantList& values)
{
    m_impl->row(values);
}

void XlsxSheet::finish(const QString& totalLabel)
{
    m_impl->finish(totalLabel);
}

} // namespace tv::reports
