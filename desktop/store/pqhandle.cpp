#include "store/pqhandle.h"

#include <QSqlDriver>
#include <QVariant>
#include <dlfcn.h>

namespace tv::store
{

namespace
{

// A function of libpq. libpq is there only with the PostgreSQL driver,
// which loaded it; it is looked up, not linked, so the program runs
// without it.
void* libpqSymbol(const char* name)
{
    void* lib = dlopen("libpq.so.5", RTLD_NOW | RTLD_NOLOAD);
    return lib ? dlsym(lib, name) : nullptr;
}

using ConnectionFunction = int (*)(const void*);
ConnectionFunction libpqFunction(const char* name)
{
    return reinterpret_cast<ConnectionFunction>(libpqSymbol(name));
}

} // namespace

// libpq's connection behind a connection to a shared store, or null.
void* serverConnection(const QSqlDatabase& db)
{
    if (db.driverName() != QLatin1String("QPSQL") || !db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    // The driver's handle names libpq's connection by its struct.
    if (!v.isValid() ||
        (qstrcmp(v.typeName(), "PGconn*") != 0 && qstrcmp(v.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<void* const*>(v.constData());
}

// The socket of a connection to a shared store, or -1.
int serverSocket(const QSqlDatabase& db)
{
    static const ConnectionFunction socketOf = libpqFunction("PQsocket");
    void* conn = serverConnection(db);
    return conn && socketOf ? socketOf(conn) : -1;
}

// Whether a connection to a shared store is inside a transaction (one that
// failed included): a statement cut short there is taken back with the
// transaction when the connection goes, so nothing of it is written.
bool inServerTransaction(const QSqlDatabase& db)
{
    // PQtransactionStatus: PQTRANS_INTRANS and PQTRANS_INERROR.
    static const ConnectionFunction statusOf = libpqFunction("PQtransactionStatus");
    void* conn = serverConnection(db);
    if (!conn || !statusOf)
        return false;
    const int status = statusOf(conn);
    return status == 2 || status == 3;
}

void silenceNotices(const QSqlDatabase& db)
{
    using NoticeProcessor = void (*)(void*, const char*);
    using SetNoticeProcessor = NoticeProcessor (*)(void*, NoticeProcessor, void*);
    static const auto setProcessor =
        reinterpret_cast<SetNoticeProcessor>(libpqSymbol("PQsetNoticeProcessor"));
    void* conn = serverConnection(db);
    if (conn && setProcessor)
        setProcessor(
            conn, [](void*, const char*) {}, nullptr);
}

} // namespace tv::store
