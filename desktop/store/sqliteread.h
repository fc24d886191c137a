#pragma once

#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

namespace tv::store
{

// Runs a reading statement on a file store's connection straight through
// SQLite and hands over its column names, then each row. The values are
// those Qt's driver gives (integers as qint64, reals as double, texts as
// QString, a null as a null QString), without the driver's copy of every
// text in UTF-16 first, which costs more than SQLite's own read. Errors are
// those of execBound. Returns false, reading nothing, when the connection is
// not a file store's. With `Texts::Utf8` a text comes as the QByteArray of
// its stored UTF-8 bytes, for writers that put the bytes out as they are.
enum class Texts { Unicode, Utf8 };
bool readSqliteRows(const QSqlDatabase& db, const QString& sql, const QVariantList& values,
                    const std::function<void(const QStringList& columns)>& columns,
                    const std::function<void(QVariantList&& row)>& row,
                    Texts texts = Texts::Unicode);

// One value of a row as SQLite holds it: valid only while the row is
// handed over. A text or blob is `bytes` of `size` (a text's UTF-8).
struct RawValue {
    enum Kind { Null, Integer, Real, Text, Blob };
    Kind kind = Null;
    qint64 integer = 0;
    double real = 0;
    const char* bytes = nullptr;
    qsizetype size = 0;
};

// As readSqliteRows, each row handed as SQLite's own values without a copy,
// for writers that turn them straight into bytes.
bool readSqliteRawRows(const QSqlDatabase& db, const QString& sql, const QVariantList& values,
                       const std::function<void(const QStringList& columns)>& columns,
                       const std::function<void(const RawValue* row, int count)>& row);

// What tells whether a file store changed since a connection last looked:
// others' commits (data_version) and the connection's own (total changes).
struct FileVersion {
    qint64 others = 0;
    qint64 own = 0;
    bool operator!=(const FileVersion& o) const { return others != o.others || own != o.own; }
};

// The version of the file behind a file store's connection; none for a
// server or when it cannot be read.
std::optional<FileVersion> fileVersion(const QSqlDatabase& db);

} // namespace tv::store
