#pragma once

#include "calls/criteria.h"
#include "store/sqliteread.h"

#include <QLocale>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <vector>

namespace tv::logic
{

// Runs a selection on the store read-only and forward only: hands the column
// names once, then each row as it comes, so a large selection is never held
// whole. Throws StoreError. With `store::Texts::Utf8` a file store's texts
// may come as QByteArrays of their UTF-8 bytes (a server's stay QStrings).
void forEachSelected(const QString& storePath, const SelectionQuery& query,
                     const std::function<void(const QStringList& columns)>& begin,
                     const std::function<void(const QVariantList& values)>& row,
                     store::Texts texts = store::Texts::Unicode);

// As forEachSelected, but on a file store each row comes to `raw` as
// SQLite's own values, without a QVariant made of each; on a server to `row`.
void forEachSelectedRaw(const QString& storePath, const SelectionQuery& query,
                        const std::function<void(const QStringList& columns)>& begin,
                        const std::function<void(const store::RawValue* values, int count)>& raw,
                        const std::function<void(const QVariantList& values)>& row);

// The selected calls as the activity grid shows them: for each row, the
// display texts of the columns after the key, in table order.
void forEachSelectedLine(const QString& storePath, const SelectionQuery& query,
                         const QLocale& locale, const std::function<void(QStringList&&)>& line);
std::vector<QStringList> selectedLines(const QString& storePath, const SelectionQuery& query,
                                       const QLocale& locale = QLocale());

} // namespace tv::logic
