#include "store/storeerror.h"

#include "store/serverroundtrip.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QtMath>
#include <sqlite3.h>

namespace tv::store
{

namespace
{

// The error of a statement: one that waited in vain for another program's
// lock, or met a damaged file, names the file.
StoreError errorOf(const QSqlDatabase& db, const QSqlError& error)
{
    const int code = error.nativeErrorCode().toInt() & 0xff;
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        return StoreError(
            QStringLiteral("%1 is in use by another program, which keeps it locked; nothing was "
                           "written. Try again when that program has finished.")
                .arg(QFileInfo(db.databaseName()).fileName()));
    // Some of Qt's paths report SQLite's words without its code.
    const QString text = error.databaseText();
    if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT ||
        text == QLatin1String("file is not a database") ||
        text == QLatin1String("database disk image is malformed"))
        throw DamagedFileError(db.databaseName(), error.databaseText());
    return StoreError(error.databaseText());
}

} // namespace

QString serverWords(const QSqlError& error)
{
    // libpq's "ERROR:  text" (a DETAIL and HINT on lines of their own), the
    // driver's "(SQLSTATE)" after it.
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.driverText().trimmed();
    text = text.section(QLatin1Char('\n'), 0, 0).trimmed();
    static const QRegularExpression severity(
        QStringLiteral("^(ERROR|FATAL|PANIC|WARNING|NOTICE):\\s*"));
    text.remove(severity);
    static const QRegularExpression code(QStringLiteral("\\s*\\([0-9A-Z]{0,5}\\)$"));
    text.remove(code);
    while (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text.simplified();
}

QString serverRefusal(const QSqlError& error)
{
    const QString words = serverWords(error);
    // The row-level security of the README's SQL refused a call of
    // another's user.
    if (words.contains(QLatin1String("row-level security")))
        return QStringLiteral("This call is not yours; your login may add or change only "
                              "calls whose user is your login name.");
    if (error.nativeErrorCode() == QLatin1String("42501"))
        return QStringLiteral("Your login may not do this on the shared store (the server said: "
                              "%1). Ask the administrator for the grants the README lists.")
            .arg(words);
    return QStringLiteral("The shared store refused this: %1.").arg(words);
}

StoreBusyError::StoreBusyError(int waitedMs, bool mayHaveRun)
    : StoreError(
          QStringLiteral("The shared store is busy or unreachable: it did not answer within %1 "
                         "seconds. %2")
              .arg(qCeil(waitedMs / 1000.0))
              .arg(mayHaveRun ? QStringLiteral("This command may not have been saved; check, "
                                               "then try again.")
                              : QStringLiteral("Nothing was written; try again in a moment.")))
{
}

bool isConnectionLost(const QSqlDatabase& db, const QSqlError& error)
{
    if (db.driverName() != QLatin1String("QPSQL"))
        return false;
    if (error.type() == QSqlError::ConnectionError)
        return true;
    // libpq's words for a server that went away; the SQLSTATE classes of
    // a connection failure (08) and an administrator's shutdown (57P).
    const QString code = error.nativeErrorCode();
    if (code.startsWith(QLatin1String("08")) || code.startsWith(QLatin1String("57P")))
        return true;
    const QString text = error.databaseText() + error.driverText();
    // Over TLS libpq reports the same through OpenSSL's words.
    for (const char* words :
         {"server closed the connection", "no connection to the server", "connection to server",
          "terminating connection", "could not send data", "could not receive data",
          "SSL SYSCALL error", "SSL connection has been closed", "SSL error", "EOF detected",
          "unexpected EOF", "connection reset", "broken pipe", "connection timed out"})
        if (text.contains(QLatin1String(words), Qt::CaseInsensitive))
            return true;
    return false;
}

void throwQueryError(const QSqlDatabase& db, const QSqlError& error)
{
    if (isConnectionLost(db, error)) {
        // libpq's text runs over indented lines, and the driver appends the
        // SQLSTATE in brackets, empty when the server sent none.
        QString detail =
            error.databaseText().trimmed().isEmpty() ? error.text() : error.databaseText();
        detail = detail.simplified();
        if (detail.endsWith(QLatin1String(" ()")))
            detail.chop(3);
        // Never kept for another command: the next one connects anew.
        QSqlDatabase(db).close();
        throw ConnectionLostError(detail);
    }
    if (db.driverName() == QLatin1String("QPSQL")) {
        // The server gave up on a statement that waited for a lock
        // (lock_not_available) or ran too long (query_canceled): it was
        // taken back whole.
        const QString code = error.nativeErrorCode();
        if (code == QLatin1String("55P03") || code == QLatin1String("57014"))
            throw StoreBusyError(statementLimitMs(), false);
        throw StoreError(serverRefusal(error));
    }
    throw errorOf(db, error);
}

} // namespace tv::store
