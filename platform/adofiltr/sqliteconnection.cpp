/*
 * Registers a Qt SQL connection under a name of its own, opens it on one file, and unregisters it
 * on destruction.
 */
#include "adofiltr/sqliteconnection.h"

#include <QAtomicInt>
#include <QSqlError>

namespace tv::adofiltr
{

SqliteConnection::SqliteConnection(const QString& file)
{
    static QAtomicInt counter;
    m_name = QStringLiteral("tv-adofiltr-%1").arg(counter.fetchAndAddRelaxed(1));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(file);
    m_open = db.open();
    if (!m_open)
        m_error = db.lastError().text();
}

SqliteConnection::~SqliteConnection()
{
    {
        // The block ends this handle's life before removeDatabase, which expects no handle to be
        // in use.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

} // namespace tv::adofiltr
