#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

namespace tv::legacy
{

// What the first page of a file says it is.
enum class FileKind {
    NotAccess, // anything else: a SQLite store, an empty file, text
    Jet3,      // Access 97
    Jet4,      // Access 2000, 2002 and 2003
    Ace        // Access 2007 and later (.accdb), whatever it is named
};

// Reads the first page only. A file that cannot be read is NotAccess.
FileKind fileKind(const QString& path);

// Whether a Jet 4 file carries a database password, kept masked in its
// first page (false for any other file).
bool hasDatabasePassword(const QString& path);

// The source type of a column, as far as the mapping needs it.
enum class ColumnType { Text, Integer, Currency, Floating, DateTime, Other };

// One column of a Jet table as read: values arrive as
//   Text      QString (Memo whole),
//   Integer   qlonglong,
//   Currency  qlonglong, in ten-thousandths (the file's own fixed point),
//   Floating  double,
//   DateTime  double, days since 1899-12-30 with the time as the fraction,
// and a missing value as a null QVariant.
struct JetColumn {
    QString name;
    ColumnType type = ColumnType::Other;
};

class JetTable;

// A Jet file opened read-only through mdbtools, for the object's life. The
// one place that knows mdbtools. Throws JetReadError when the file does not
// open or its catalogue does not read.
class JetFile
{
public:
    explicit JetFile(const QString& path);
    ~JetFile();
    JetFile(const JetFile&) = delete;
    JetFile& operator=(const JetFile&) = delete;

    const QString& path() const { return m_path; }

    // The names of the user tables.
    QStringList tables() const;

    // Reads every row of the table named `table` (any letter case) in the
    // file's order, handing the values of the columns named `columns` (any
    // letter case; an empty name or one the table lacks reads as null) to
    // `row`. Returns the number of rows read. Throws JetReadError when the
    // table is missing or fewer rows read than the table says it holds.
    qint64 readRows(const QString& table, const QStringList& columns,
                    const std::function<void(const QVariantList&)>& row) const;

    // The last value the table's auto-number column gave (0 when it has
    // none): calls deleted at the end of the table took keys beyond the
    // largest left.
    qint64 lastAutoNumber(const QString& table) const;

    // The columns of a table, in the file's order. Throws when it is missing.
    QList<JetColumn> columns(const QString& table) const;

private:
    // mdbtools prints its own warnings on standard error, page by page of a
    // damaged file; the refusal says what matters. Quiet for the object's
    // life (the conversion runs before the program's other work starts).
    class QuietLibrary
    {
    public:
        QuietLibrary();
        ~QuietLibrary();
        QuietLibrary(const QuietLibrary&) = delete;
        QuietLibrary& operator=(const QuietLibrary&) = delete;

    private:
        int m_saved = -1;
    };
    QuietLibrary m_quiet;
    struct Handle;
    std::unique_ptr<Handle> m_handle;
    QString m_path;
};

// The file could not be read as a Jet database; `what()` says why in a few
// words.
class JetReadError : public std::runtime_error
{
public:
    explicit JetReadError(const QString& detail)
        : std::runtime_error(detail.toStdString()), m_detail(detail)
    {
    }
    const QString& detail() const { return m_detail; }

private:
    QString m_detail;
};

} // namespace tv::legacy
