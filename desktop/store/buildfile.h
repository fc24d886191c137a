#pragma once

#include <QString>

namespace tv::store
{

// A file under construction beside its final path ("<final>.<random><suffix>"),
// removed with its journal unless it was moved in. Made empty and exclusively
// (Reserve::Create) so that concurrent runs never build in each other's file,
// or only named (Reserve::NameOnly) for a builder that creates it itself and
// refuses a file already there.
class BuildFile
{
public:
    enum class Reserve { Create, NameOnly };
    explicit BuildFile(const QString& finalPath, const QString& suffix = QStringLiteral(".new"),
                       Reserve reserve = Reserve::Create);
    ~BuildFile();
    BuildFile(const BuildFile&) = delete;
    BuildFile& operator=(const BuildFile&) = delete;

    const QString& path() const { return m_path; }
    void setMoved() { m_moved = true; }

private:
    QString m_path;
    bool m_moved = false;
};

} // namespace tv::store
