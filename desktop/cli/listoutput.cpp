/*
 * Turns rows of values into CSV, JSON or iCalendar bytes and writes them to a C stream. A row is
 * built whole in memory and goes out in one write; the flush waits for end(), so a full disk may
 * show only there, as an OutputError that carries the errno. begin() must come first: it supplies
 * the JSON keys and the iCalendar column names, and values are then matched to columns by
 * position. CSV and JSON share the conversions of numbers and texts and differ in quoting and in
 * how a null looks.
 */
#include "cli/listoutput.h"

#include "exchange/callfiles/icalendar.h"

#include <QLocale>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace tv::cli
{

namespace
{

bool isWhole(const QVariant& v)
{
    // These types are written through toLongLong() and not through a double, which would round
    // whole numbers above 2^53.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

void put(std::FILE* out, const QByteArray& bytes)
{
    writeOut(out, bytes);
}

// A text value's UTF-8: bytes read as the store keeps them go out as they
// are; others (and bytes that are not UTF-8) as a QString writes them, so
// the output is the same either way.
QByteArray utf8Of(const QVariant& value)
{
    // The type check is what makes the cast below valid; the reference saves a copy.
    if (value.typeId() == QMetaType::QByteArray) {
        const QByteArray& bytes = *static_cast<const QByteArray*>(value.constData());
        if (bytes.isValidUtf8())
            return bytes;
    }
    return value.toString().toUtf8();
}

} // namespace

OutputError::OutputError(int error, const QString& done)
    : std::runtime_error(std::strerror(error)), m_error(error), m_done(done)
{
}

QString OutputError::message() const
{
    const QString why = QString::fromLocal8Bit(std::strerror(m_error));
    if (m_done.isEmpty())
        return QStringLiteral("Standard output could not be written: %1.").arg(why);
    return QStringLiteral("%1, but standard output could not be written: %2.").arg(m_done, why);
}

void writeOut(std::FILE* out, const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    // Cleared so that a reason left by an earlier call is not reported; where the library sets
    // none, EIO stands in. Success here may only mean that the bytes reached the stream's buffer.
    errno = 0;
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out) != size_t(bytes.size()) ||
        std::ferror(out))
        throw OutputError(errno ? errno : EIO);
}

void flushOut(std::FILE* out)
{
    // Buffered bytes meet the device here, so a full disk often shows first at this call. ferror()
    // also catches an earlier failed write that the flush itself would not repeat.
    errno = 0;
    if (std::fflush(out) != 0 || std::ferror(out))
        throw OutputError(errno ? errno : EIO);
}

void printAll(std::FILE* out, const QByteArray& bytes, const QString& done)
{
    try {
        writeOut(out, bytes);
        flushOut(out);
    } catch (const OutputError& e) {
        throw OutputError(e.error(), done);
    }
}

QByteArray numberText(const QVariant& value)
{
    if (isWhole(value))
        return QByteArray::number(value.toLongLong());
    const double d = value.toDouble();
    // Infinity and NaN give no bytes: an empty CSV field, and null in JSON, which has no such
    // numbers.
    if (!std::isfinite(d))
        return {};
    // The shortest digits that read back as the same double, never in
    // exponent form: as QLocale::c() writes them with FloatingPointShortest,
    // at a fraction of its cost per value.
    char digits[400];
    // Fixed form can be long: the largest double has 309 digits before the point, the smallest
    // over 320 after it, and both fit in the buffer. 0.1 gives 0.1, and 1e21 gives a 1 with 21
    // zeros.
    const std::to_chars_result r =
        std::to_chars(digits, digits + sizeof digits, d, std::chars_format::fixed);
    if (r.ec != std::errc())
        return QLocale::c().toString(d, 'f', QLocale::FloatingPointShortest).toUtf8();
    return QByteArray(digits, int(r.ptr - digits));
}

namespace
{

bool formulaStart(char16_t c)
{
    switch (c) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
        return true;
    default:
        return false;
    }
}

} // namespace

bool readsAsFormula(const QString& text)
{
    return !text.isEmpty() && formulaStart(text.front().unicode());
}

QByteArray CsvOutput::field(const QVariant& value, CsvTexts texts)
{
    if (value.isNull())
        return {};
    // Numbers leave before the guard: the number -5 stays -5, while the text -5 becomes '-5 under
    // Guarded.
    if (isWhole(value) || value.typeId() == QMetaType::Double)
        return numberText(value);
    QByteArray text = utf8Of(value);
    // The characters that make a formula are ASCII: the first byte tells.
    if (texts == CsvTexts::Guarded && !text.isEmpty() &&
        formulaStart(static_cast<unsigned char>(text.front())))
        text.prepend('\'');
    // Quoting follows the guard, so the apostrophe lands inside the quotes: =A1,"x" ends as
    // "'=A1,""x""". The inner quotes are doubled before the outer pair is added, or that pair
    // would be doubled too.
    if (text.contains(',') || text.contains('"') || text.contains('\r') || text.contains('\n')) {
        text.replace("\"", "\"\"");
        text = '"' + text + '"';
    }
    return text;
}

void CsvOutput::begin(const QStringList& columns)
{
    // The header is a row of text fields, quoted by the same rule.
    CsvOutput::row(QVariantList(columns.cbegin(), columns.cend()));
}

void CsvOutput::row(const QVariantList& values)
{
    QByteArray line;
    for (int i = 0; i < values.size(); ++i) {
        if (i)
            line += ',';
        line += field(values.at(i), m_texts);
    }
    put(m_out, line + "\r\n");
}

void CsvOutput::end()
{
    flushOut(m_out);
}

namespace
{

bool needsEscape(unsigned char c)
{
    // Bytes from 0x80 up belong to UTF-8 sequences and pass unescaped; as signed values they would
    // be negative and count as below 0x20.
    return c < 0x20 || c == '"' || c == '\\';
}

void appendJsonUtf8(std::string& out, const char* const begin, const qsizetype size)
{
    out += '"';
    // Most texts need no escape: they go in whole.
    const char* const end = begin + size;
    // Start of the bytes not yet copied. At a byte that needs an escape, the run before it is
    // appended, then the escape: a"b gives a, then \", and the append after the loop adds b.
    const char* plain = begin;
    for (const char* p = begin; p != end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (!needsEscape(c))
            continue;
        out.append(plain, size_t(p - plain));
        plain = p + 1;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += "\\u00";
            out += "0123456789abcdef"[c >> 4];
            out += "0123456789abcdef"[c & 15];
        }
    }
    out.append(plain, size_t(end - plain));
    out += '"';
}

void appendJsonUtf8(std::string& out, const QByteArray& utf8)
{
    appendJsonUtf8(out, utf8.constData(), utf8.size());
}

void appendJsonString(std::string& out, const QString& text)
{
    appendJsonUtf8(out, text.toUtf8());
}

void appendJsonNumber(std::string& out, const QVariant& number)
{
    const QByteArray n = numberText(number);
    if (n.isEmpty())
        out += "null";
    else
        out.append(n.constData(), size_t(n.size()));
}

void appendJsonValue(std::string& out, const QVariant& value)
{
    // Tested first because a null value may still carry a numeric type, and would then come out as
    // 0.
    if (value.isNull()) {
        out += "null";
    } else if (isWhole(value) || value.typeId() == QMetaType::Double) {
        appendJsonNumber(out, value);
    } else {
        appendJsonUtf8(out, utf8Of(value));
    }
}

} // namespace

QByteArray JsonOutput::string(const QString& text)
{
    std::string out;
    appendJsonString(out, text);
    return QByteArray(out.data(), qsizetype(out.size()));
}

QByteArray JsonOutput::value(const QVariant& value)
{
    std::string out;
    appendJsonValue(out, value);
    return QByteArray(out.data(), qsizetype(out.size()));
}

void JsonOutput::begin(const QStringList& columns)
{
    // Keys are escaped once here and copied into each row. Without this call a row would have no
    // keys and come out as {}.
    m_keys.clear();
    for (const QString& c : columns)
        m_keys << string(c) + ": ";
    m_first = true;
    put(m_out, "[");
}

void JsonOutput::row(const QVariantList& values)
{
    // One buffer for every row: a month's thousands of rows allocate once.
    m_line.clear();
    // The comma goes in front of each object but the first, since a row cannot know whether
    // another follows.
    m_line += m_first ? "\n  {" : ",\n  {";
    m_first = false;
    for (int i = 0; i < values.size() && i < m_keys.size(); ++i) {
        if (i)
            m_line += ", ";
        m_line.append(m_keys.at(i).constData(), size_t(m_keys.at(i).size()));
        appendJsonValue(m_line, values.at(i));
    }
    m_line += '}';
    // fromRawData() wraps m_line without a copy, which holds because the write is over before the
    // next row clears the buffer.
    put(m_out, QByteArray::fromRawData(m_line.data(), qsizetype(m_line.size())));
}

void JsonOutput::rawRow(const tv::store::RawValue* values, int count)
{
    using tv::store::RawValue;
    m_line.clear();
    m_line += m_first ? "\n  {" : ",\n  {";
    m_first = false;
    for (int i = 0; i < count && i < m_keys.size(); ++i) {
        if (i)
            m_line += ", ";
        m_line.append(m_keys.at(i).constData(), size_t(m_keys.at(i).size()));
        const RawValue& v = values[i];
        switch (v.kind) {
        case RawValue::Null:
            m_line += "null";
            break;
        case RawValue::Integer: {
            // The longest 64-bit integer, -9223372036854775808, takes 20 characters, so the result
            // needs no error check.
            char digits[24];
            const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, v.integer);
            m_line.append(digits, size_t(r.ptr - digits));
            break;
        }
        case RawValue::Real:
            appendJsonNumber(m_line, v.real);
            break;
        case RawValue::Text:
        case RawValue::Blob:
            // Bytes that are not UTF-8 are written as a QString of them is.
            if (QByteArrayView(v.bytes, v.size).isValidUtf8())
                appendJsonUtf8(m_line, v.bytes, v.size);
            else
                appendJsonString(m_line, QString::fromUtf8(v.bytes, v.size));
        }
    }
    m_line += '}';
    put(m_out, QByteArray::fromRawData(m_line.data(), qsizetype(m_line.size())));
}

void JsonOutput::end()
{
    // With no rows m_first is still true and the output is [] on one line; otherwise the bracket
    // closes on its own line.
    put(m_out, m_first ? "]\n" : "\n]\n");
    flushOut(m_out);
}

void IcsOutput::begin(const QStringList& columns)
{
    m_columns = columns;
    put(m_out, tv::callfiles::calendarBegin());
}

void IcsOutput::row(const QVariantList& values)
{
    put(m_out, tv::callfiles::calendarEvent(m_columns, values, m_store, m_stamp));
}

void IcsOutput::end()
{
    put(m_out, tv::callfiles::calendarEnd());
    flushOut(m_out);
}

} // namespace tv::cli
