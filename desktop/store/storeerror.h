#pragma once

#include <QString>
#include <stdexcept>

namespace tv::store
{

// A failure of the database engine or of a value that does not read as its
// kind. `description()` is what the user is shown after "Data error ".
class StoreError : public std::runtime_error
{
public:
    explicit StoreError(const QString& description)
        : std::runtime_error(description.toStdString()), m_description(description)
    {
    }
    const QString& description() const { return m_description; }

private:
    QString m_description;
};

// Reading the current row of a record set that has none.
class EndOfFileError : public StoreError
{
public:
    EndOfFileError()
        : StoreError(
              QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."))
    {
    }
};

} // namespace tv::store
