#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QVariantList>

// Calls as an iCalendar file (RFC 5545) a calendar program opens: one
// VEVENT per call.
namespace tv::callfiles
{

// The calendar's head, with the product and the time zone its events name.
QByteArray calendarBegin();
QByteArray calendarEnd();

// One VEVENT from a listed row (the columns of the events table, UniqueID
// first, as `columns` names them): SUMMARY the task, DTSTART and DTEND the
// day's start and stop in `zone` (a stop before the start on the next day),
// DESCRIPTION the requester, notes and charge, UID "call-<key>-<store>@tickvale"
// so a calendar that reads the file again updates the same events. `store`
// names the store the keys belong to; `stamp` is DTSTAMP. Lines folded at 75
// octets, texts escaped.
QByteArray calendarEvent(const QStringList& columns, const QVariantList& values,
                         const QString& store, const QDateTime& stamp,
                         const QTimeZone& zone = QTimeZone::systemTimeZone());

// A text value as iCalendar writes it: backslash, semicolon, comma escaped,
// line breaks as \n.
QByteArray calendarText(const QString& text);

} // namespace tv::callfiles
