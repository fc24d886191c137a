#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

namespace tv::store
{

// A value as a message shows it: between quotes, control characters written
// as escapes (\n, \t, \x1B, \u202E) so that they neither break the message nor
// act on a terminal, and a long value cut after `maxCharacters` characters
// with its length said ("aaaa..." (131072 characters)).
QString quotedValue(const QString& value, QChar quote = u'"', int maxCharacters = 60);

// Bytes that are not UTF-8 (a path, an argument) as quotedValue shows a
// text, each byte above ASCII written as \xNN.
QString quotedBytes(const QByteArray& bytes, QChar quote = u'"');

} // namespace tv::store
