/*
 * Splits a profile file into lines, finds sections and keys by scanning them, edits single lines
 * and joins them again. No index is kept: every lookup takes findSection first, then searches from
 * that header up to sectionEnd, so comments and unknown lines survive untouched. Line numbers from
 * these searches hold only until the next insert or erase.
 */
#include "profile/profiledocument.h"

#include "profile/profiletext.h"

namespace tv::profile::detail
{

namespace
{
const QByteArray kUtf8Bom("\xEF\xBB\xBF");
}

Document Document::fromBytes(const QByteArray& bytes)
{
    Document doc;
    doc.m_bom = bytes.startsWith(kUtf8Bom);
    const QString text = decode(bytes);
    bool eolSeen = false;
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype nl = text.indexOf(u'\n', start);
        const qsizetype end = nl < 0 ? text.size() : nl;
        // The test nl > start keeps the look-back inside this line and is false when no line feed
        // was found. For "a=1\r\nb=2" the first line has nl = 4 and keeps 3 characters; the second
        // has no ending.
        const bool crlf = nl > start && text[nl - 1] == u'\r';
        Line line;
        line.text = text.mid(start, end - start - (crlf ? 1 : 0));
        if (nl >= 0)
            line.eol = crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
        // The first line ending found becomes the one for inserted lines; a text without any keeps
        // the CRLF default.
        if (!eolSeen && nl >= 0) {
            doc.m_eol = line.eol;
            eolSeen = true;
        }
        doc.m_lines.push_back(std::move(line));
        start = nl < 0 ? text.size() : nl + 1;
    }
    return doc;
}

QByteArray Document::toBytes() const
{
    QString text;
    for (const Line& line : m_lines)
        text += line.text + line.eol;
    return (m_bom ? kUtf8Bom : QByteArray()) + text.toUtf8();
}

std::optional<QString> Document::value(const QString& section, const QString& key) const
{
    const int header = findSection(section);
    if (header < 0)
        return std::nullopt;
    const int at = findKey(header, key);
    if (at < 0)
        return std::nullopt;
    return valueOf(m_lines[at].text);
}

bool Document::setValue(const QString& section, const QString& key, const QString& value)
{
    const QString text = trimmed(key).toString() + u'=' + value;
    int header = findSection(section);
    if (header < 0) {
        // A blank line goes in only when the last line has text, so an empty document starts
        // directly with the header.
        if (!m_lines.empty() && !trimmed(m_lines.back().text).isEmpty())
            insertLine(int(m_lines.size()), QString());
        header = int(m_lines.size());
        insertLine(header, u'[' + trimmed(section).toString() + u']');
        insertLine(header + 1, text);
        return true;
    }
    const int at = findKey(header, key);
    if (at >= 0) {
        // keyOf has a value here, because findKey returns only lines where it does. The whole line
        // is compared, so k="1" set to 1 still counts as a change and becomes k=1.
        const QString replaced = *keyOf(m_lines[at].text) + u'=' + value;
        if (m_lines[at].text == replaced)
            return false;
        m_lines[at].text = replaced;
        return true;
    }
    // After the section's last non-blank line, so a blank line that
    // separates it from the next section stays where it is.
    int last = header;
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        if (!trimmed(m_lines[i].text).isEmpty())
            last = i;
    }
    // With the header at 0, a key at 1, a blank at 2 and the next header at 3, last is 1: the new
    // key lands at 2 and the blank moves to 3. An empty section gets it right under its header.
    insertLine(last + 1, text);
    return true;
}

bool Document::removeKey(const QString& section, const QString& key)
{
    const int header = findSection(section);
    const int at = header < 0 ? -1 : findKey(header, key);
    if (at < 0)
        return false;
    m_lines.erase(m_lines.begin() + at);
    return true;
}

bool Document::removeSection(const QString& section)
{
    const int header = findSection(section);
    if (header < 0)
        return false;
    // Comments and blank lines up to the next header go too. A later section of the same name
    // stays and is the one found from then on.
    m_lines.erase(m_lines.begin() + header, m_lines.begin() + sectionEnd(header));
    return true;
}

int Document::findSection(const QString& name) const
{
    for (int i = 0; i < int(m_lines.size()); ++i) {
        const auto found = sectionOf(m_lines[i].text);
        if (found && sameName(*found, name))
            return i;
    }
    return -1;
}

// Returns the index one past the section's last line: the next header of any name, or the line
// count for the last section.
int Document::sectionEnd(int header) const
{
    int i = header + 1;
    while (i < int(m_lines.size()) && !sectionOf(m_lines[i].text))
        ++i;
    return i;
}

int Document::findKey(int header, const QString& key) const
{
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        const auto found = keyOf(m_lines[i].text);
        if (found && sameName(*found, key))
            return i;
    }
    return -1;
}

void Document::insertLine(int at, const QString& text)
{
    // The line before a new one may be a last line without an ending.
    if (at > 0 && m_lines[at - 1].eol.isEmpty())
        m_lines[at - 1].eol = m_eol;
    m_lines.insert(m_lines.begin() + at, Line{text, m_eol});
}

} // namespace tv::profile::detail
