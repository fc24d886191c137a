#include "store/watchdog.h"

#include "store/pqhandle.h"

#include <QtGlobal>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <sys/socket.h>
#include <thread>

namespace tv::store
{

namespace
{

// Watches statements on shared stores from a thread of its own: a statement
// that gets no answer by its deadline has its connection's socket shut, so
// the read that waits for a stopped server returns at once instead of never.
class Watchdog
{
public:
    using Clock = std::chrono::steady_clock;

    // Never destroyed: its thread may outlive the program's static objects.
    static Watchdog& instance()
    {
        static Watchdog* const dog = new Watchdog;
        return *dog;
    }

    quint64 arm(int socket, Clock::time_point deadline)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_started) {
            m_started = true;
            std::thread([this] { run(); }).detach();
        }
        const quint64 id = ++m_next;
        m_entries.emplace(id, Entry{socket, deadline, false});
        // Watches come and go with every statement and row; the thread is
        // woken only when it would otherwise sleep past the new deadline.
        if (deadline < m_wakeAt) {
            m_wakeAt = deadline;
            m_wake.notify_one();
        }
        return id;
    }

    // Forgets a statement; whether its socket was shut.
    bool disarm(quint64 id)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_entries.find(id);
        if (it == m_entries.end())
            return false;
        const bool fired = it->second.fired;
        m_entries.erase(it);
        return fired;
    }

private:
    struct Entry {
        int socket;
        Clock::time_point deadline;
        bool fired;
    };

    Watchdog() = default;

    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            auto next = Clock::time_point::max();
            const auto now = Clock::now();
            for (auto& [id, e] : m_entries) {
                if (e.fired)
                    continue;
                if (e.deadline <= now) {
                    // The entry is still armed, so its connection (and its
                    // socket number) is still the one being waited on.
                    ::shutdown(e.socket, SHUT_RDWR);
                    e.fired = true;
                } else {
                    next = qMin(next, e.deadline);
                }
            }
            m_wakeAt = next;
            if (next == Clock::time_point::max())
                m_wake.wait(lock);
            else
                m_wake.wait_until(lock, next);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::map<quint64, Entry> m_entries;
    quint64 m_next = 0;
    bool m_started = false;
    // When the thread wakes next by itself (max: only when woken).
    Clock::time_point m_wakeAt = Clock::time_point::max();
};

} // namespace

ServerWatch::ServerWatch(const QSqlDatabase& db, int ms)
{
    const int socket = ms > 0 ? serverSocket(db) : -1;
    if (socket >= 0)
        m_id = Watchdog::instance().arm(socket,
                                        Watchdog::Clock::now() + std::chrono::milliseconds(ms));
}

ServerWatch::~ServerWatch()
{
    fired();
}

bool ServerWatch::fired()
{
    if (m_id == 0)
        return m_fired;
    m_fired = Watchdog::instance().disarm(m_id);
    m_id = 0;
    return m_fired;
}

} // namespace tv::store
