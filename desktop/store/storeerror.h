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

// The shared store's server could not be reached, or the connection to it
// was lost during a command. The next command connects again.
class ConnectionLostError : public StoreError
{
public:
    enum When { NotReached, Lost };
    explicit ConnectionLostError(const QString& detail, When when = Lost)
        : StoreError(when == NotReached
                         ? QStringLiteral("Cannot reach the shared store: %1").arg(detail)
                         : QStringLiteral("The connection to the shared store was lost (%1). "
                                          "This command may not have been saved; check, then "
                                          "try again: the next command connects anew.")
                               .arg(detail))
    {
    }
};

} // namespace tv::store
