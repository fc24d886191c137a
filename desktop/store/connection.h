#pragma once

#include "store/collation.h"
#include "store/serverroundtrip.h"
#include "store/storeerror.h"

#include <QSqlDatabase>
#include <QString>

namespace tv::store
{

// One open connection to one database file or shared store, for the object's
// life. A file's connection is closed and unregistered when the object goes
// away; a shared store's is kept open for the thread's next connection to the
// same address (checked to still answer first), unless the object goes away
// by an exception or the connection was lost. No two objects share a
// connection at once.
class ScopedConnection
{
public:
    // ReadWrite and ReadOnly need the file to exist; Create makes a new one.
    enum Mode { ReadWrite, ReadOnly, Create };

    // Connection time-out of a data source.
    static constexpr int kConnectTimeoutMs = 15000;
    // Time-out of a store command: on a file, how long it waits for another
    // program's lock; on a shared store, how long any statement may run.
    static constexpr int kCommandTimeoutMs = 600000;

    // Opens the file, or connects to the shared store at a server address
    // (where the mode plays no part). Throws StoreError when it cannot be
    // opened, ConnectionLostError when the server cannot be reached.
    explicit ScopedConnection(const QString& path, Mode mode = ReadWrite,
                              int busyTimeoutMs = kConnectTimeoutMs);
    ~ScopedConnection();
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;

    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    const QString& name() const { return m_name; }
    const QString& path() const { return m_path; }

private:
    QString m_name;
    QString m_path;
    bool m_server = false;
    int m_exceptions = 0; // exceptions in flight when it was made
};

} // namespace tv::store
