#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace tv::profile::detail
{

// A profile file as its lines, each with its own line ending, so that lines
// nobody changes are written back exactly as they were read.
class Document
{
public:
    static Document fromBytes(const QByteArray& bytes);
    QByteArray toBytes() const;

    // None when the section or the key is missing, or the key has no '='.
    std::optional<QString> value(const QString& section, const QString& key) const;

    // Each returns whether the document changed.
    bool setValue(const QString& section, const QString& key, const QString& value);
    bool removeKey(const QString& section, const QString& key);
    bool removeSection(const QString& section);

private:
    struct Line {
        QString text;
        QString eol; // "\r\n", "\n", or empty on a last line without one
    };

    int findSection(const QString& name) const;
    int sectionEnd(int header) const;
    int findKey(int header, const QString& key) const;
    void insertLine(int at, const QString& text);

    std::vector<Line> m_lines;
    QString m_eol = QStringLiteral("\r\n");
    bool m_bom = false;
};

} // namespace tv::profile::detail
