#pragma once

#include <QDir>
#include <QString>
#include <stdexcept>

class QSqlDatabase;
class QSqlError;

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
    // Whether the command may have been written all the same.
    bool mayHaveBeenSaved() const
    {
        return m_description.contains(QLatin1String("may not have been saved"));
    }
    // A sentence more, for the one who knows what the command was.
    void addSentence(const QString& sentence) { m_description += QLatin1Char(' ') + sentence; }

private:
    QString m_description;
};

// A file that is damaged or is not a database at all: named, with what to do,
// wherever it is met (a command, the command line, the exchange).
class DamagedFileError : public StoreError
{
public:
    DamagedFileError(const QString& path, const QString& detail)
        : StoreError(QStringLiteral("The file \"%1\" is damaged or is not a database (%2). "
                                    "Restore it from a backup, or move it out of its folder so "
                                    "that Tickvale creates a new, empty one at its next start.")
                         .arg(QDir::toNativeSeparators(path), detail)),
          m_path(path), m_detail(detail)
    {
    }
    const QString& path() const { return m_path; }
    // The engine's own words.
    const QString& detail() const { return m_detail; }

private:
    QString m_path;
    QString m_detail;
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

// A shared store that did not answer in time: busy (a statement waited for
// a lock or ran longer than allowed) or unreachable (the server stopped
// answering). `mayHaveRun`: the statement reached a server that may still
// run it.
class StoreBusyError : public StoreError
{
public:
    StoreBusyError(int waitedMs, bool mayHaveRun);
};

// Whether a failed statement failed because the connection to a shared
// store is gone (server stopped or restarted, network down).
bool isConnectionLost(const QSqlDatabase& db, const QSqlError& error);
// The server's own words of a failed statement, once, without its severity,
// SQLSTATE or further lines ("permission denied for table events").
QString serverWords(const QSqlError& error);
// A shared store's refusal in a sentence of the program's own.
QString serverRefusal(const QSqlError& error);
// Throws the error of a failed statement: ConnectionLostError for a lost
// connection, else StoreError with the database's text.
[[noreturn]] void throwQueryError(const QSqlDatabase& db, const QSqlError& error);

} // namespace tv::store
