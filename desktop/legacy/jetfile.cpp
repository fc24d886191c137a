/*
 * Reads Access database files through mdbtools and hands their tables to the conversion as Qt
 * values. fileKind and hasDatabasePassword judge a file by its raw first page and need no open
 * database. A JetFile opens the database and reads its catalog when constructed, then finds tables
 * by name without regard to case. A table or row that does not read ends in JetReadError. The
 * calls on one JetFile share its mdbtools handle and page buffer, so each field is decoded while
 * its row's page is still there.
 */
#include "legacy/jetfile.h"

#include <QFile>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mdbtools.h>
#include <unistd.h>

// Exported by libmdb but left out of its installed header: the cut of a row
// into its fields, with the null flags that bound values lose (an empty text
// and a missing one both bind as "").
extern "C" int mdb_crack_row(MdbTableDef* table, int row_start, size_t row_size, MdbField* fields);

namespace tv::legacy
{

namespace
{

// Counted from 0x18, so the decoded part ends before 0x98. The password (0x42 to 0x69) and the
// creation date (0x72 to 0x79) both lie within it.
constexpr int kHeaderBytes = 0x80;
// Keeps the low 13 bits of a row's start, offsets 0 to 8191; the bits above are flags of the row,
// not part of its position.
constexpr int kRowOffsetMask = 0x1fff;
// The longest text read, in bytes of UTF-8: mdbtools cuts a Memo at this
// length without a word, so a text that reaches it is refused, not cut.
constexpr std::size_t kTextBudget = 4 * 1024 * 1024;

// Gives an empty array when the file does not open and fewer than 4096 bytes when it is shorter,
// so callers check the size before they index.
QByteArray firstPage(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(4096);
}

// The header past byte 0x18 is kept under RC4 with a fixed key; Jet 4 masks
// the password once more with the file's creation date.
QByteArray decodedHeader(const QByteArray& page)
{
    QByteArray out = page.left(0x18 + kHeaderBytes);
    if (out.size() < 0x18 + kHeaderBytes)
        return {};
    const unsigned char key[4] = {0xc7, 0xda, 0x39, 0x6b};
    unsigned char s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = static_cast<unsigned char>(i);
    // RC4's key setup: the table of 256 values is shuffled by the key, whose four bytes repeat.
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + key[i % 4]) & 0xff;
        std::swap(s[i], s[j]);
    }
    // XOR with the key stream restores the bytes in place. The stream has to start at 0x18 with n
    // = 0, as every byte depends on the steps before it.
    for (int n = 0, i = 0, j = 0; n < kHeaderBytes; ++n) {
        i = (i + 1) & 0xff;
        j = (j + s[i]) & 0xff;
        std::swap(s[i], s[j]);
        out[0x18 + n] = static_cast<char>(out[0x18 + n] ^ s[(s[i] + s[j]) & 0xff]);
    }
    return out;
}

// Has to agree with fieldValue: a type that ends as Other here is one fieldValue returns as a null
// value.
ColumnType typeOf(int jetType)
{
    switch (jetType) {
    case MDB_TEXT:
    case MDB_MEMO:
        return ColumnType::Text;
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT:
    case MDB_BOOL:
        return ColumnType::Integer;
    case MDB_MONEY:
        return ColumnType::Currency;
    case MDB_FLOAT:
    case MDB_DOUBLE:
    case MDB_NUMERIC:
        return ColumnType::Floating;
    case MDB_DATETIME:
        return ColumnType::DateTime;
    default:
        return ColumnType::Other;
    }
}

// Takes ownership of the text and frees it. The result is never a null string, so an empty text
// stays distinct from a missing one, which readRows passes as a null QVariant.
QString takeText(char* text)
{
    const QString s = text ? QString::fromUtf8(text) : QString();
    g_free(text);
    return s.isNull() ? QStringLiteral("") : s;
}

// One field's value as the column's type reads it; `buf` is the row's page.
QVariant fieldValue(MdbHandle* mdb, const MdbColumn* col, const MdbField& f)
{
    auto* buf = mdb->pg_buf;
    switch (col->col_type) {
    case MDB_BOOL:
        // The null flag holds a Yes/No column's value.
        return qlonglong(f.is_null ? 0 : -1);
    case MDB_BYTE:
        return qlonglong(buf[f.start]);
    case MDB_INT:
        // The cast restores the sign: the bytes FF FF give -1, not 65535.
        return qlonglong(std::int16_t(mdb_get_int16(buf, f.start)));
    case MDB_LONGINT:
        return qlonglong(std::int32_t(mdb_get_int32(buf, f.start)));
    // Currency is a 64-bit count of ten-thousandths, passed on unscaled: 12.50 arrives as 125000.
    // It is copied out because a field may start at an address not aligned for such a number.
    case MDB_MONEY: {
        std::int64_t v;
        std::memcpy(&v, buf + f.start, sizeof v);
        return qlonglong(v);
    }
    case MDB_FLOAT:
        return double(mdb_get_single(buf, f.start));
    case MDB_DOUBLE:
    case MDB_DATETIME:
        // A date leaves here as Access stores it, a count of days whose fraction is the time of
        // day.
        return mdb_get_double(buf, f.start);
    case MDB_NUMERIC:
        return takeText(mdb_numeric_to_string(mdb, f.start, col->col_scale, col->col_prec))
            .toDouble();
    case MDB_TEXT:
    case MDB_MEMO: {
        char* text = mdb_col_to_string(mdb, buf, f.start, col->col_type, f.siz);
        // The 1 counts the closing zero byte: 4194302 bytes is the longest text accepted, and
        // 4194303 is refused. The text is freed here because the throw bypasses takeText.
        if (text && std::strlen(text) + 1 >= kTextBudget) {
            g_free(text);
            throw JetReadError(QStringLiteral("a text of \"%1\" is longer than %2 MB")
                                   .arg(QString::fromUtf8(col->name))
                                   .arg(kTextBudget / (1024 * 1024)));
        }
        return takeText(text);
    }
    default:
        return {};
    }
}

} // namespace

// Asks for 0x18 bytes because the version ends at 0x17. A missing, unreadable or shorter file
// counts as NotAccess, and a Jet signature with a version other than 3 or 4 counts as Ace.
FileKind fileKind(const QString& path)
{
    const QByteArray page = firstPage(path);
    if (page.size() < 0x18 || page.mid(4, 15) != "Standard Jet DB") {
        if (page.size() >= 0x18 && page.mid(4, 15) == "Standard ACE DB")
            return FileKind::Ace;
        return FileKind::NotAccess;
    }
    // The version is stored lowest byte first and put together byte by byte, so the result does
    // not depend on the machine's byte order.
    const quint32 version = quint8(page[0x14]) | quint8(page[0x15]) << 8 |
                            quint8(page[0x16]) << 16 | quint32(quint8(page[0x17])) << 24;
    if (version == MDB_VER_JET3)
        return FileKind::Jet3;
    if (version == MDB_VER_JET4)
        return FileKind::Jet4;
    return FileKind::Ace;
}

bool hasDatabasePassword(const QString& path)
{
    // Jet 4 only: the files of the earlier program. Access 97's header is
    // laid out otherwise, and a file wrongly refused is worse than one
    // whose password goes unnoticed (it guards nothing outside Access).
    if (fileKind(path) != FileKind::Jet4)
        return false;
    const QByteArray header = decodedHeader(firstPage(path));
    if (header.isEmpty())
        return false;
    double created;
    std::memcpy(&created, header.constData() + 0x72, sizeof created);
    // Only whole days enter the mask: 38000.75 gives 38000, or 0x9470, and so the mask bytes 70 94
    // 00 00. The limit keeps the conversion to 32 bits defined; a date beyond it, or one that is
    // no number, masks with zeros.
    const auto days = std::isfinite(created) && std::fabs(created) < 2.0e9
                          ? std::uint32_t(std::int32_t(created))
                          : 0u;
    unsigned char mask[4];
    for (int i = 0; i < 4; ++i)
        mask[i] = static_cast<unsigned char>(days >> (8 * i));
    // 20 characters of UTF-16, all zero without a password.
    for (int i = 0; i < 40; ++i)
        if ((static_cast<unsigned char>(header[0x42 + i]) ^ mask[i % 4]) != 0)
            return true;
    return false;
}

// Owns the open database. As a finished member it is destroyed even when JetFile's constructor
// throws, so a file whose catalog does not read is closed too.
struct JetFile::Handle {
    MdbHandle* mdb = nullptr;
    ~Handle()
    {
        if (mdb)
            mdb_close(mdb);
    }

    // The entry belongs to the catalog: callers must not free it, nor use it after the handle is
    // closed. Null means no user table has this name.
    MdbCatalogEntry* entry(const QString& name) const
    {
        for (guint i = 0; i < mdb->num_catalog; ++i) {
            auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
            if (e->object_type == MDB_TABLE && mdb_is_user_table(e) &&
                QString::fromUtf8(e->object_name).compare(name, Qt::CaseInsensitive) == 0)
                return e;
        }
        return nullptr;
    }
};

namespace
{

// Frees the definition on every way out, including an exception thrown by readRows' callback.
struct TableDef {
    MdbTableDef* def = nullptr;
    ~TableDef()
    {
        if (def)
            mdb_free_tabledef(def);
    }
};

} // namespace

// Points the whole process's stderr at /dev/null for the object's lifetime and keeps a duplicate
// to restore. The flush comes first so that text already buffered still reaches the real stderr.
JetFile::QuietLibrary::QuietLibrary()
{
    std::fflush(stderr);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0)
        return;
    m_saved = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (m_saved >= 0)
        ::dup2(null, STDERR_FILENO);
    ::close(null);
}

JetFile::QuietLibrary::~QuietLibrary()
{
    if (m_saved < 0)
        return;
    // Flushed while /dev/null is still in place; otherwise the library's buffered messages would
    // appear once stderr is back.
    std::fflush(stderr);
    ::dup2(m_saved, STDERR_FILENO);
    ::close(m_saved);
}

JetFile::JetFile(const QString& path) : m_handle(std::make_unique<Handle>()), m_path(path)
{
    m_handle->mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    if (!m_handle->mdb)
        throw JetReadError(QStringLiteral("its first page does not read"));
    // Must be the same budget fieldValue tests against, since that test recognises a cut text by
    // its length.
    mdb_set_bind_size(m_handle->mdb, kTextBudget);
    if (!mdb_read_catalog(m_handle->mdb, MDB_ANY))
        throw JetReadError(QStringLiteral("its list of tables does not read"));
}

// Defined here because unique_ptr can delete a Handle only where the type is complete.
JetFile::~JetFile() = default;

QStringList JetFile::tables() const
{
    QStringList names;
    MdbHandle* mdb = m_handle->mdb;
    for (guint i = 0; i < mdb->num_catalog; ++i) {
        auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (e->object_type == MDB_TABLE && mdb_is_user_table(e))
            names << QString::fromUtf8(e->object_name);
    }
    return names;
}

QList<JetColumn> JetFile::columns(const QString& table) const
{
    MdbCatalogEntry* entry = m_handle->entry(table);
    if (!entry)
        throw JetReadError(QStringLiteral("it has no table \"%1\"").arg(table));
    TableDef t{mdb_read_table(entry)};
    if (!t.def || !mdb_read_columns(t.def))
        throw JetReadError(QStringLiteral("the table \"%1\" does not read").arg(table));
    QList<JetColumn> out;
    for (guint i = 0; i < t.def->num_cols; ++i) {
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(t.def->columns, i));
        out.append({QString::fromUtf8(col->name), typeOf(col->col_type)});
    }
    return out;
}

// Returns 0 when the table or its page does not read; the conversion takes the larger of this and
// its own sequence, so 0 changes nothing. The cast keeps numbers above 2147483647 from turning
// negative.
qint64 JetFile::lastAutoNumber(const QString& table) const
{
    MdbHandle* mdb = m_handle->mdb;
    MdbCatalogEntry* entry = m_handle->entry(table);
    if (!entry || mdb_read_pg(mdb, entry->table_pg) != mdb->fmt->pg_size)
        return 0;
    // The table definition keeps it after the row count.
    return std::uint32_t(mdb_get_int32(mdb->pg_buf, mdb->fmt->tab_num_rows_offset + 4));
}

// Passes one value per wanted name, in the order of the names, and null for a name the table
// lacks. Rows go out before the final count is checked, so the caller must be able to discard
// them, as the conversion does with its transaction and build file.
qint64 JetFile::readRows(const QString& table, const QStringList& columns,
                         const std::function<void(const QVariantList&)>& row) const
{
    MdbHandle* mdb = m_handle->mdb;
    MdbCatalogEntry* entry = m_handle->entry(table);
    if (!entry)
        throw JetReadError(QStringLiteral("it has no table \"%1\"").arg(table));
    TableDef t{mdb_read_table(entry)};
    if (!t.def || !mdb_read_columns(t.def))
        throw JetReadError(QStringLiteral("the table \"%1\" does not read").arg(table));
    MdbTableDef* def = t.def;

    // Where each wanted column stands in the table (-1: not there).
    std::vector<int> wanted;
    for (const QString& name : columns) {
        int found = -1;
        for (guint i = 0; i < def->num_cols && !name.isEmpty(); ++i) {
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(def->columns, i));
            if (QString::fromUtf8(col->name).compare(name, Qt::CaseInsensitive) == 0) {
                found = int(i);
                break;
            }
        }
        wanted.push_back(found);
    }

    std::vector<MdbField> fields(def->num_cols);
    std::vector<int> fieldOf(def->num_cols);
    QVariantList values;
    values.reserve(columns.size());
    qint64 read = 0;
    mdb_rewind_table(def);
    while (mdb_fetch_row(def)) {
        // The row fetched stands on the page now in the buffer.
        int start = 0;
        size_t size = 0;
        // The fetch has already moved cur_row past the row it delivered, hence the 1 taken off:
        // after row 0 of a page it stands at 1.
        if (mdb_find_row(mdb, int(def->cur_row) - 1, &start, &size) != 0 ||
            mdb_crack_row(def, start & kRowOffsetMask, size, fields.data()) < 0)
            throw JetReadError(QStringLiteral("a row of \"%1\" does not read").arg(table));
        // Turns the cut's order into the table's: if fields[0] has colnum 2, fieldOf[2] becomes 0.
        // The reset stops a position of the previous row from being used again, and the range
        // check stops a bad colnum from writing outside the vector.
        std::fill(fieldOf.begin(), fieldOf.end(), -1);
        for (guint i = 0; i < def->num_cols; ++i)
            if (fields[i].colnum >= 0 && guint(fields[i].colnum) < def->num_cols)
                fieldOf[std::size_t(fields[i].colnum)] = int(i);
        values.clear();
        for (const int c : wanted) {
            const int f = c < 0 ? -1 : fieldOf[std::size_t(c)];
            if (f < 0) {
                values.append(QVariant());
                continue;
            }
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(def->columns, guint(c)));
            const MdbField& field = fields[std::size_t(f)];
            // Yes/No columns are exempt from the null test because the flag is their value;
            // without this every No would arrive as missing.
            values.append(field.is_null && col->col_type != MDB_BOOL ? QVariant()
                                                                     : fieldValue(mdb, col, field));
        }
        // The list is reused for the next row, so a receiver that keeps values has to copy them.
        row(values);
        ++read;
    }
    // A page cut off or overwritten ends the scan early without a word: the
    // table's own count tells.
    if (read != qint64(def->num_rows))
        throw JetReadError(QStringLiteral("%1 of the %2 rows of \"%3\" read")
                               .arg(read)
                               .arg(def->num_rows)
                               .arg(table));
    return read;
}

} // namespace tv::legacy
