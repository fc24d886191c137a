#include "lists/rules/contactsfile.h"

#include "profile/profiletext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace tv::lists
{

namespace
{

// Bytes at the end that start a UTF-8 sequence without finishing it.
qsizetype incompleteUtf8Tail(const QByteArray& bytes)
{
    const qsizetype n = bytes.size();
    for (qsizetype back = 1; back <= 3 && back <= n; ++back) {
        const auto b = static_cast<unsigned char>(bytes[n - back]);
        if ((b & 0xC0) == 0x80)
            continue; // continuation byte: look further back for the lead
        const int length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        return length > back ? back : 0;
    }
    return 0;
}

bool isUtf8(const QByteArray& bytes)
{
    return profile::detail::fromUtf8(bytes).has_value();
}

// Text after a UTF-16 byte-order mark (FF FE little-endian, FE FF big-endian);
// none for a file without one. A code unit or a pair cut by the read limit is
// dropped.
std::optional<QString> fromUtf16(const QByteArray& bytes, bool cutAtLimit)
{
    QStringConverter::Encoding encoding;
    if (bytes.startsWith("\xFF\xFE"))
        encoding = QStringConverter::Utf16LE;
    else if (bytes.startsWith("\xFE\xFF"))
        encoding = QStringConverter::Utf16BE;
    else
        return std::nullopt;
    QByteArray body = bytes.mid(2);
    if (cutAtLimit && body.size() % 2)
        body.chop(1);
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    QString text = decoder(body);
    if (cutAtLimit && !text.isEmpty() && text.back().isHighSurrogate())
        text.chop(1);
    return text;
}

} // namespace

QString decodeContacts(const QByteArray& bytes, bool cutAtLimit)
{
    if (auto text = fromUtf16(bytes, cutAtLimit))
        return *text;
    if (cutAtLimit) {
        const qsizetype tail = incompleteUtf8Tail(bytes);
        if (tail > 0 && isUtf8(bytes.left(bytes.size() - tail)))
            return profile::detail::decode(bytes.left(bytes.size() - tail));
    }
    return profile::detail::decode(bytes);
}

QStringList splitContacts(const QString& text)
{
    QStringList entries = text.split(QStringLiteral("\r\n"), Qt::KeepEmptyParts);
    // An empty entry is an empty name, never a missing one.
    for (QString& e : entries)
        if (e.isNull())
            e = QStringLiteral("");
    return entries;
}

QStringList contactsFromBytes(const QByteArray& contents)
{
    const bool cut = contents.size() > kContactsReadLimit;
    return splitContacts(decodeContacts(contents.left(kContactsReadLimit), cut));
}

QStringList readContactsFile(const QString& path)
{
    // A named pipe would block the read until something writes to it.
    if (QFileInfo::exists(path) && !QFileInfo(path).isFile())
        throw ContactsFileError(QStringLiteral("Could not open %1: it is not a regular file")
                                    .arg(QDir::toNativeSeparators(path))
                                    .toStdString());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ContactsFileError(QStringLiteral("Could not open %1: %2")
                                    .arg(QDir::toNativeSeparators(path), file.errorString())
                                    .toStdString());
    // One byte past the limit tells whether the file goes on beyond it.
    const QByteArray head = file.read(kContactsReadLimit + 1);
    if (file.error() != QFileDevice::NoError)
        throw ContactsFileError(QStringLiteral("Could not read %1: %2")
                                    .arg(QDir::toNativeSeparators(path), file.errorString())
                                    .toStdString());
    return contactsFromBytes(head);
}

} // namespace tv::lists
