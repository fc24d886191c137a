#pragma once

#include <QByteArray>
#include <QStringList>
#include <QVariantList>
#include <cstdio>

namespace tv::cli
{

// Writes the rows of a listing to a stream as they come, so a large
// selection is never held in memory.
class ListOutput
{
public:
    virtual ~ListOutput() = default;
    virtual void begin(const QStringList& columns) = 0;
    virtual void row(const QVariantList& values) = 0;
    virtual void end() = 0;
};

// RFC 4180: a header row, fields quoted when they hold a comma, a quote or a
// line break (quotes doubled), lines ended by CRLF. UTF-8.
class CsvOutput : public ListOutput
{
public:
    explicit CsvOutput(std::FILE* out) : m_out(out) {}
    void begin(const QStringList& columns) override;
    void row(const QVariantList& values) override;
    void end() override;

    static QByteArray field(const QVariant& value);

private:
    std::FILE* m_out;
};

// A JSON array of objects, one per call, keys in column order; numbers as
// numbers, empty columns as null.
class JsonOutput : public ListOutput
{
public:
    explicit JsonOutput(std::FILE* out) : m_out(out) {}
    void begin(const QStringList& columns) override;
    void row(const QVariantList& values) override;
    void end() override;

    static QByteArray value(const QVariant& value);
    static QByteArray string(const QString& text);

private:
    std::FILE* m_out;
    QList<QByteArray> m_keys;
    bool m_first = true;
};

// A stored number as the shortest text that reads back as the same value.
QByteArray numberText(const QVariant& value);

} // namespace tv::cli
