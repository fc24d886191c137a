/*
 * Writes calls as iCalendar text, ready to be put between calendarBegin and calendarEnd.
 * calendarEvent looks its values up by column name, works out the start and stop in the given zone
 * and builds the event line by line. Free text passes through calendarText first and folded
 * second, because the escapes add octets that the folding has to count. The functions keep no
 * state between calls.
 */
#include "exchange/callfiles/icalendar.h"

#include "calls/timing.h"

#include <QCryptographicHash>

namespace tv::callfiles
{

namespace
{

// Content lines are folded so none is longer than 75 octets, never inside
// a UTF-8 sequence.
QByteArray folded(const QByteArray& line)
{
    // The first piece holds up to 75 octets and later ones 74 after their space: 200 ASCII octets
    // become pieces of 75, 74 and 51.
    QByteArray out;
    qsizetype taken = 0;
    qsizetype width = 75;
    while (line.size() - taken > width) {
        qsizetype cut = taken + width;
        // The octet at the cut would start the next piece, so the cut moves back while that octet
        // continues a UTF-8 sequence. With a three-octet character at offsets 74 to 76, the cut
        // goes from 75 to 74 and the whole character moves to the next line.
        while (cut > taken && (uchar(line.at(cut)) & 0xC0) == 0x80)
            --cut;
        out += line.mid(taken, cut - taken) + "\r\n ";
        taken = cut;
        width = 74; // the space that starts a continued line counts
    }
    return out + line.mid(taken) + "\r\n";
}

// Prints the clock reading the time already carries, without converting it; a caller that adds Z
// has to pass a UTC time.
QByteArray localStamp(const QDateTime& t)
{
    return t.toString(QStringLiteral("yyyyMMdd'T'HHmmss")).toLatin1();
}

QByteArray zoneName(const QTimeZone& zone)
{
    return zone.id();
}

// A time as DTSTART writes it: with the zone's name, or in UTC when the
// zone has no name a calendar knows.
QByteArray timeProperty(const char* name, const QDateTime& local, const QTimeZone& zone)
{
    const QByteArray id = zoneName(zone);
    if (id.isEmpty() || id == "UTC" || id == "Etc/UTC" || id == "Etc/Universal")
        return folded(QByteArray(name) + ':' + localStamp(local.toUTC()) + 'Z');
    return folded(QByteArray(name) + ";TZID=" + id + ':' + localStamp(local));
}

} // namespace

QByteArray calendarText(const QString& text)
{
    QByteArray out;
    const QByteArray utf8 = text.toUtf8();
    // Going octet by octet is sound here because the octets of a multi-byte UTF-8 character are
    // all 0x80 or above and match none of the ASCII cases.
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8.at(i);
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case ';':
            out += "\\;";
            break;
        case ',':
            out += "\\,";
            break;
        case '\r':
            // The CR of a CRLF is dropped and the LF after it writes the \n, so the pair gives one
            // line break; a CR alone gives one too.
            if (i + 1 < utf8.size() && utf8.at(i + 1) == '\n')
                break;
            out += "\\n";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            // Other control characters are not allowed in a text value.
            if (uchar(c) < 0x20 && c != '\t')
                break;
            out += c;
        }
    }
    return out;
}

QByteArray calendarBegin()
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Tickvale//Call log//EN\r\n"
           "CALSCALE:GREGORIAN\r\n";
}

QByteArray calendarEnd()
{
    return "END:VCALENDAR\r\n";
}

QByteArray calendarEvent(const QStringList& columns, const QVariantList& values,
                         const QString& store, const QDateTime& stamp, const QTimeZone& zone)
{
    // A column that is not listed, or has no value in the row, gives a null value, so a shorter
    // listing still makes an event.
    const auto value = [&](const char* column) {
        const qsizetype at = columns.indexOf(QLatin1String(column));
        return at < 0 || at >= values.size() ? QVariant() : values.at(at);
    };
    const QDate day = value("DateComplete").toDate().isValid()
                          ? value("DateComplete").toDate()
                          : QDate::fromString(value("DateComplete").toString(), Qt::ISODate);
    // Takes a time value or ISO text; what reads as neither counts as midnight.
    const auto time = [&](const char* column) {
        const QVariant v = value(column);
        QTime t = v.toTime();
        if (!t.isValid())
            t = QTime::fromString(v.toString(), Qt::ISODate);
        return t.isValid() ? t : QTime(0, 0);
    };
    const QTime start = time("TimeStart");
    const QTime stop = time("TimeStop");
    // A call from 23:50 to 00:10 ends on the next day; equal start and stop stay on the same day.
    const QDateTime from(day, start, zone);
    // A stop earlier in the day than the start is on the next day.
    const QDateTime to(stop < start ? day.addDays(1) : day, stop, zone);

    // The hash is taken from the store's text as passed, so the same store has to be spelled the
    // same way each time for its events to keep their UIDs.
    const QByteArray storeHash =
        QCryptographicHash::hash(store.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    QByteArray event = "BEGIN:VEVENT\r\n";
    event +=
        folded("UID:call-" + value("UniqueID").toString().toUtf8() + '-' + storeHash + "@tickvale");
    event += folded("DTSTAMP:" + localStamp(stamp.toUTC()) + 'Z');
    event += timeProperty("DTSTART", from, zone);
    event += timeProperty("DTEND", to, zone);
    event += folded("SUMMARY:" + calendarText(value("Task").toString()));
    QStringList description;
    if (const QString reqBy = value("ReqBy").toString(); !reqBy.isEmpty())
        description << QStringLiteral("Requested by: %1").arg(reqBy);
    if (const QString notes = value("Notes").toString(); !notes.isEmpty())
        description << notes;
    // Tests for null and not for zero, so a charge of 0 is still written.
    if (!value("Charge").isNull())
        description << QStringLiteral("Charge: %1")
                           .arg(tv::logic::formatCharge(value("Charge").toDouble()));
    // The parts are joined with real line breaks before escaping, so calendarText turns each into
    // \n within one property.
    if (!description.isEmpty())
        event += folded("DESCRIPTION:" + calendarText(description.join(QLatin1Char('\n'))));
    if (const QString user = value("UserID").toString(); !user.isEmpty())
        event += folded("X-TICKVALE-USER:" + calendarText(user));
    event += "END:VEVENT\r\n";
    return event;
}

} // namespace tv::callfiles
