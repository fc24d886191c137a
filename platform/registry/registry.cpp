/*
 * Reads one key out of a registry export file and answers queries from memory. Key::open joins
 * continued lines, follows the section headers to the wanted key, and turns each value line into a
 * type and its bytes. Both the wanted path and the headers go through the same normalising step,
 * so they can be compared as plain strings. The resulting Key is a snapshot: query never returns
 * to the file, and later changes to it show only after another open.
 */
#include "registry/registry.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QtEndian>

namespace tv::registry
{

namespace
{

struct RootAlias {
    Root root;
    const char* name;
    const char* shortName;
};

const RootAlias kRoots[] = {
    {Root::ClassesRoot, "HKEY_CLASSES_ROOT", "HKCR"},
    {Root::CurrentUser, "HKEY_CURRENT_USER", "HKCU"},
    {Root::LocalMachine, "HKEY_LOCAL_MACHINE", "HKLM"},
    {Root::Users, "HKEY_USERS", "HKU"},
};

// "ROOT\key\path" with the root's short name widened and no separators at
// the ends, folded for comparison.
QString normalKey(QString path)
{
    path.replace(QLatin1Char('/'), QLatin1Char('\\'));
    while (path.startsWith(QLatin1Char('\\')))
        path.remove(0, 1);
    while (path.endsWith(QLatin1Char('\\')))
        path.chop(1);
    // Only the first part can be a root's short name: "HKLM/Software/" ends up as
    // "hkey_local_machine\software".
    const QString head = path.section(QLatin1Char('\\'), 0, 0);
    for (const RootAlias& r : kRoots)
        if (head.compare(QLatin1String(r.shortName), Qt::CaseInsensitive) == 0)
            path.replace(0, head.size(), QLatin1String(r.name));
    return path.toCaseFolded();
}

// The text between quotes starting at `pos`, with \\ and \" undone; `pos`
// ends after the closing quote. No value when the quote is not closed.
std::optional<QString> quoted(const QString& line, int& pos)
{
    if (pos >= line.size() || line.at(pos) != QLatin1Char('"'))
        return std::nullopt;
    QString out;
    for (++pos; pos < line.size(); ++pos) {
        const QChar c = line.at(pos);
        if (c == QLatin1Char('\\') && pos + 1 < line.size()) {
            // Whatever follows a backslash is taken as it stands, so an escaped quote does not end
            // the text, and \n gives the letter n.
            out += line.at(++pos);
        } else if (c == QLatin1Char('"')) {
            ++pos;
            return out;
        } else {
            out += c;
        }
    }
    return std::nullopt;
}

std::optional<QByteArray> hexBytes(const QString& text)
{
    QByteArray out;
    // Empty parts are skipped, so "61,62," gives two bytes and no text at all gives empty data.
    // One bad part, or one above ff, voids the whole value.
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const uint b = part.trimmed().toUInt(&ok, 16);
        if (!ok || b > 0xff)
            return std::nullopt;
        out.append(char(b));
    }
    return out;
}

std::optional<Value> parseData(const QString& text)
{
    if (text.startsWith(QLatin1Char('"'))) {
        int pos = 0;
        const auto s = quoted(text, pos);
        if (!s)
            return std::nullopt;
        // The data is UTF-8 plus a NUL: "ab" is stored as the three bytes 61 62 00, and the NUL
        // counts towards the size query checks.
        QByteArray data = s->toUtf8();
        data.append('\0');
        return Value{TypeString, data};
    }
    if (text.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
        bool ok = false;
        // The digits are hexadecimal: "dword:0000000a" is 10, stored as 0a 00 00 00. A number
        // beyond 32 bits fails to convert and gives no value.
        const quint32 n = text.mid(6).trimmed().toUInt(&ok, 16);
        if (!ok)
            return std::nullopt;
        QByteArray data(4, '\0');
        qToLittleEndian(n, data.data());
        return Value{TypeDword, data};
    }
    if (text.startsWith(QLatin1String("hex"), Qt::CaseInsensitive)) {
        quint32 type = TypeBinary;
        int colon = text.indexOf(QLatin1Char(':'));
        if (colon < 0)
            return std::nullopt;
        const QString kind = text.left(colon);
        // Plain "hex" keeps the binary type. In "hex(7)" the text from position 4, without the
        // closing bracket, is "7"; the type is itself hexadecimal, so "hex(b)" means 11.
        if (kind.size() > 3) {
            bool ok = false;
            if (!kind.startsWith(QLatin1String("hex("), Qt::CaseInsensitive) ||
                !kind.endsWith(QLatin1Char(')')))
                return std::nullopt;
            type = kind.mid(4, kind.size() - 5).toUInt(&ok, 16);
            if (!ok)
                return std::nullopt;
        }
        const auto data = hexBytes(text.mid(colon + 1));
        if (!data)
            return std::nullopt;
        return Value{type, *data};
    }
    return std::nullopt;
}

// The file's lines with continuations ("\" at the end) joined.
QStringList logicalLines(const QString& text)
{
    QStringList out;
    QString pending;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Trimming drops the indentation of the continued line: "hex:61,\" followed by "  62"
        // becomes "hex:61,62".
        if (!pending.isEmpty())
            line = pending + line.trimmed();
        // A section header is exempt, or one ending in a backslash would swallow the line after
        // it.
        if (line.endsWith(QLatin1Char('\\')) && !line.trimmed().startsWith(QLatin1Char('['))) {
            line.chop(1);
            pending = line;
            continue;
        }
        pending.clear();
        out << line;
    }
    return out;
}

} // namespace

QString rootName(Root root)
{
    for (const RootAlias& r : kRoots)
        if (r.root == root)
            return QLatin1String(r.name);
    return {};
}

QString Key::defaultPath()
{
    const QString set = qEnvironmentVariable("TICKVALE_REGISTRY");
    if (!set.isEmpty())
        return set;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("Tickvale/registry.reg"));
}

std::optional<Key> Key::open(Root root, const QString& keyPath, const QString& file)
{
    QFile f(file);
    // A file that cannot be opened looks to the caller just like a key that is not there.
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString wanted = normalKey(rootName(root) + QLatin1Char('\\') + keyPath);
    // Stays empty until the wanted header is met, so a key without values still opens, while an
    // absent one gives no value.
    std::optional<Key> key;
    bool inKey = false;
    for (const QString& raw : logicalLines(QString::fromUtf8(f.readAll()))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            const int end = line.lastIndexOf(QLatin1Char(']'));
            const QString name = line.mid(1, end > 0 ? end - 1 : -1);
            // A header starting with '-' marks a key to delete in an export, so it never matches
            // and the lines below it are skipped.
            inKey = !name.startsWith(QLatin1Char('-')) && normalKey(name) == wanted;
            // The key may appear in several sections; later ones add to the same object instead of
            // starting afresh.
            if (inKey && !key)
                key.emplace();
            continue;
        }
        if (!inKey || line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        int pos = 0;
        QString name;
        if (line.startsWith(QLatin1Char('@'))) {
            // The default value keeps an empty name, and querying an empty name finds it.
            pos = 1;
        } else if (const auto n = quoted(line, pos)) {
            name = *n;
        } else {
            continue;
        }
        // The search starts behind the quoted name, so an equals sign inside the name, as in
        // "a=b"="c", does not split the line.
        const int eq = line.indexOf(QLatin1Char('='), pos);
        if (eq < 0)
            continue;
        const QString data = line.mid(eq + 1).trimmed();
        // "name"=- removes a value in an export; here it just is not there.
        if (data == QLatin1String("-"))
            continue;
        if (const auto value = parseData(data)) {
            // A later line for the same name wins, as importing the file would.
            for (qsizetype i = 0; i < key->m_values.size(); ++i)
                if (key->m_values.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
                    key->m_values.removeAt(i--);
            // Older entries of this name are gone by now; the step back after each removal lets
            // the loop also test the entry that moved into the gap. Names thus stay unique without
            // regard to case, and query may stop at its first match.
            key->m_values.append({name, *value});
        }
    }
    return key;
}

std::optional<Value> Key::query(const QString& name, int bufferSize) const
{
    for (const Named& n : m_values) {
        if (n.name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // The size must fit whole, closing NUL included: "/usr/bin/tool" needs 14 bytes, and 13
        // give no value. The caller cannot tell this from a missing name.
        if (n.value.data.size() > bufferSize)
            return std::nullopt;
        return n.value;
    }
    return std::nullopt;
}

} // namespace tv::registry
