#pragma once

// What the emulator prints: a table as aligned text or as JSON.

#include "tools/handheld/handheld.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>

namespace tv::handheld
{

// One value: NULL as null, numbers as numbers, anything else as text.
QJsonValue toJson(const QVariant& value);
// Rows as objects keyed by column name, each value as above.
QJsonArray toJson(const Table& table);
QJsonObject toJson(const Defaults& defaults);

// The columns as a header line and one aligned line per row; `empty` when
// there are no rows.
QString toText(const Table& table, const QString& empty);
QString toText(const Defaults& defaults);

} // namespace tv::handheld
