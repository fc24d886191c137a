#pragma once

#include <QSqlDatabase>
#include <QtGlobal>

namespace tv::store
{

// One statement (or round trip) on a shared store, watched while a wait
// limit is set; nothing on a file. A thread of its own shuts the socket of a
// statement that gets no answer by its deadline, so the read that waits for
// a stopped server returns at once instead of never.
class ServerWatch
{
public:
    ServerWatch(const QSqlDatabase& db, int ms);
    ~ServerWatch();
    ServerWatch(const ServerWatch&) = delete;
    ServerWatch& operator=(const ServerWatch&) = delete;

    // Ends the watch; whether the server left the statement unanswered.
    bool fired();

private:
    quint64 m_id = 0;
    bool m_fired = false;
};

} // namespace tv::store
