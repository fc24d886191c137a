/*
 * Reads SQLite rows through the C API on the handle behind a Qt connection, bypassing QSqlQuery.
 * Both row readers share one path: fetch the handle, compile and bind the statement, hand over the
 * column names, then step until SQLite reports the end or an error. They differ in what the row
 * callback gets: one builds an owned list for each row, the other refills a single buffer pointing
 * into SQLite's memory. Failures there become the store's exceptions, while the version query at
 * the end answers with an empty optional.
 */
#include "store/sqliteread.h"

#include "store/connection.h"

#include <QByteArray>
#include <QSqlError>
#include <memory>
#include <sqlite3.h>
#include <vector>

namespace tv::store
{

namespace
{

// Ties the statement's life to a scope, so it is finalized even when a row callback throws halfway
// through a result.
struct Finalize {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

// SQLite's error in the form Qt's driver reports it, so it is told apart
// (a lock, a damaged file) as every other statement's is.
[[noreturn]] void throwSqliteError(const QSqlDatabase& db, sqlite3* handle)
{
    // Message and code belong to the handle's latest failed call, so they must be read before
    // anything else runs on the connection. The statement is finalized only afterwards, as the
    // exception unwinds.
    throwQueryError(db, QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(handle)),
                                  QSqlError::StatementError,
                                  QString::number(sqlite3_extended_errcode(handle))));
}

int bind(sqlite3_stmt* s, int at, const QVariant& v)
{
    // Tested before the type: a null variant of type int would otherwise be bound as 0.
    if (v.isNull())
        return sqlite3_bind_null(s, at);
    switch (v.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(s, at, v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(s, at, v.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        // SQLITE_TRANSIENT makes SQLite take its own copy, needed because the local array is gone
        // before the statement is stepped.
        return sqlite3_bind_blob64(s, at, b.constData(), sqlite3_uint64(b.size()),
                                   SQLITE_TRANSIENT);
    }
    default: {
        // Qt's driver binds every other value as its text.
        const QByteArray text = v.toString().toUtf8();
        return sqlite3_bind_text64(s, at, text.constData(), sqlite3_uint64(text.size()),
                                   SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    }
}

QVariant valueAt(sqlite3_stmt* s, int column, Texts texts)
{
    switch (sqlite3_column_type(s, column)) {
    case SQLITE_INTEGER:
        return QVariant::fromValue<qint64>(sqlite3_column_int64(s, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(s, column);
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(s, column)),
                          sqlite3_column_bytes(s, column));
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    default: {
        // The pointer is fetched before the length, so that the byte count is that of the UTF-8
        // form.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
        if (texts == Texts::Utf8)
            return QByteArray(text, sqlite3_column_bytes(s, column));
        return QString::fromUtf8(text, sqlite3_column_bytes(s, column));
    }
    }
}

} // namespace

namespace
{

// Prepares the statement with its values bound; hands the column names.
Statement prepared(const QSqlDatabase& db, sqlite3* handle, const QString& sql,
                   const QVariantList& values,
                   const std::function<void(const QStringList& columns)>& columns)
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &raw, nullptr) != SQLITE_OK)
        throwSqliteError(db, handle);
    Statement statement(raw);
    // SQLite itself would run with an unbound placeholder read as null: two placeholders and one
    // value would quietly compare against null. The check makes that an error.
    if (sqlite3_bind_parameter_count(raw) != values.size())
        throwQueryError(db, QSqlError(QString(), QStringLiteral("Parameter count mismatch"),
                                      QSqlError::StatementError));
    // SQLite numbers parameters from 1, so values.at(0) goes to parameter 1.
    for (int i = 0; i < values.size(); ++i)
        if (bind(raw, i + 1, values.at(i)) != SQLITE_OK)
            throwSqliteError(db, handle);
    const int count = sqlite3_column_count(raw);
    QStringList names;
    names.reserve(count);
    for (int c = 0; c < count; ++c)
        names << QString::fromUtf8(sqlite3_column_name(raw, c));
    // Called before the first step, so a result without rows still delivers its column names.
    columns(names);
    return statement;
}

} // namespace

bool readSqliteRows(const QSqlDatabase& db, const QString& sql, const QVariantList& values,
                    const std::function<void(const QStringList& columns)>& columns,
                    const std::function<void(QVariantList&& row)>& row, Texts texts)
{
    sqlite3* handle = sqliteHandle(db);
    if (!handle)
        return false;
    const Statement statement = prepared(db, handle, sql, values, columns);
    sqlite3_stmt* raw = statement.get();
    const int count = sqlite3_column_count(raw);
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        QVariantList r;
        r.reserve(count);
        for (int c = 0; c < count; ++c)
            r << valueAt(raw, c, texts);
        row(std::move(r));
    }
    // An error can come after some rows were handed over, so a caller must not take the rows it
    // has for the whole result until this returns true.
    if (rc != SQLITE_DONE)
        throwSqliteError(db, handle);
    return true;
}

bool readSqliteRawRows(const QSqlDatabase& db, const QString& sql, const QVariantList& values,
                       const std::function<void(const QStringList& columns)>& columns,
                       const std::function<void(const RawValue* row, int count)>& row)
{
    sqlite3* handle = sqliteHandle(db);
    if (!handle)
        return false;
    const Statement statement = prepared(db, handle, sql, values, columns);
    sqlite3_stmt* raw = statement.get();
    const int count = sqlite3_column_count(raw);
    // One buffer serves every row, and only the fields of the current kind are set. A column
    // holding 7 and then a text still has integer 7 beside the text, so a callback must look at
    // kind first.
    std::vector<RawValue> r(static_cast<size_t>(count));
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        for (int c = 0; c < count; ++c) {
            RawValue& v = r[size_t(c)];
            switch (sqlite3_column_type(raw, c)) {
            case SQLITE_INTEGER:
                v.kind = RawValue::Integer;
                v.integer = sqlite3_column_int64(raw, c);
                break;
            case SQLITE_FLOAT:
                v.kind = RawValue::Real;
                v.real = sqlite3_column_double(raw, c);
                break;
            case SQLITE_NULL:
                v.kind = RawValue::Null;
                break;
            case SQLITE_BLOB:
                v.kind = RawValue::Blob;
                v.bytes = static_cast<const char*>(sqlite3_column_blob(raw, c));
                v.size = sqlite3_column_bytes(raw, c);
                break;
            default:
                v.kind = RawValue::Text;
                v.bytes = reinterpret_cast<const char*>(sqlite3_column_text(raw, c));
                v.size = sqlite3_column_bytes(raw, c);
            }
        }
        // The text and blob pointers last until the next step; a callback that keeps the bytes
        // must copy them.
        row(r.data(), count);
    }
    if (rc != SQLITE_DONE)
        throwSqliteError(db, handle);
    return true;
}

std::optional<FileVersion> fileVersion(const QSqlDatabase& db)
{
    sqlite3* handle = sqliteHandle(db);
    if (!handle)
        return std::nullopt;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(handle, "pragma data_version", -1, &raw, nullptr) != SQLITE_OK)
        return std::nullopt;
    const Statement statement(raw);
    if (sqlite3_step(raw) != SQLITE_ROW)
        return std::nullopt;
    // Compare only versions taken on the same connection. From {4, 10}, {5, 10} means another
    // connection committed, and {4, 12} that this one changed two rows.
    return FileVersion{sqlite3_column_int64(raw, 0), sqlite3_total_changes64(handle)};
}

} // namespace tv::store
