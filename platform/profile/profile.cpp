#include "profile/profile.h"

#include "profile/profiledocument.h"
#include "profile/profiletext.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace tv::profile
{

using namespace detail;

namespace
{

QString withoutQuotes(const QString& value)
{
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

QString withoutTrailingBlanks(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && isBlank(text[end - 1]))
        --end;
    return text.left(end);
}

// What a buffer of bufferSize characters holds before its terminating NUL.
QString cutToBuffer(const QString& text, int bufferSize)
{
    if (bufferSize <= 0)
        return {};
    if (text.size() < bufferSize)
        return text;
    qsizetype keep = bufferSize - 1;
    if (keep > 0 && text[keep - 1].isHighSurrogate())
        --keep;
    return text.left(keep);
}

bool hasLineBreak(const QString& s)
{
    return s.contains(u'\r') || s.contains(u'\n');
}

bool usableSection(const QString& section)
{
    return !trimmed(section).isEmpty() && !hasLineBreak(section);
}

bool usableKey(const QString& key)
{
    const QStringView t = trimmed(key);
    return !t.isEmpty() && !hasLineBreak(key) && !t.contains(u'=') && !t.startsWith(u';') &&
           !t.startsWith(u'[');
}

} // namespace

QString getPrivateProfileString(const QString& section, const QString& key,
                                const QString& defaultValue, int bufferSize,
                                const QString& filePath)
{
    std::optional<QString> value;
    QFile file(filePath);
    // Only a regular file is opened: a named pipe would block the read.
    if (!section.isNull() && !key.isNull() && QFileInfo(filePath).isFile() &&
        file.open(QIODevice::ReadOnly))
        value = Document::fromBytes(file.readAll()).value(section, key);
    const QString text = value ? withoutQuotes(*value) : withoutTrailingBlanks(defaultValue);
    return cutToBuffer(text, bufferSize);
}

bool writePrivateProfileString(const QString& section, const QString& key, const QString& value,
                               const QString& filePath)
{
    if (!usableSection(section) || (!key.isNull() && !usableKey(key)) || hasLineBreak(value))
        return false;

    Document doc;
    const QFileInfo info(filePath);
    if (info.exists()) {
        // Opened for writing too: a file the user may not write is refused
        // here, though the folder would let a new one be renamed over it.
        QFile file(filePath);
        if (!info.isFile() || !file.open(QIODevice::ReadWrite))
            return false;
        // A file that is not text (a binary put there by mistake, a UTF-16
        // file) is not ours to rewrite: its bytes would be lost.
        const QByteArray bytes = file.readAll();
        if (!readsAsText(bytes))
            return false;
        doc = Document::fromBytes(bytes);
    }

    bool changed = false;
    if (key.isNull())
        changed = doc.removeSection(section);
    else if (value.isNull())
        changed = doc.removeKey(section, key);
    else
        changed = doc.setValue(section, key, value);
    if (!changed)
        return true;

    QSaveFile out(filePath);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = doc.toBytes();
    if (out.write(bytes) != bytes.size()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

} // namespace tv::profile
