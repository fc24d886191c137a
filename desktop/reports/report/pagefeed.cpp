/*
 * Runs a producer on its own thread and passes its pages through a queue to the side that draws
 * them. One mutex guards the queue and the finished, cancelled and error state, and one condition
 * variable serves both directions: a producer waiting for room and a consumer waiting for a page.
 * An error from the producer is kept until it has ended, then rethrown on the drawing side.
 */
#include "reports/report/pagefeed.h"

namespace tv::report
{

namespace
{

// Thrown through the producer when the drawing side has given up.
struct Cancelled {
};

} // namespace

PageFeed::PageFeed(Producer producer, std::function<void()> ready, std::size_t maxAhead)
    : m_ready(std::move(ready)), m_maxAhead(maxAhead)
{
    // Started in the body, once the members run() uses are set up.
    m_thread = std::thread([this, producer = std::move(producer)] { run(producer); });
}

PageFeed::~PageFeed()
{
    cancel();
}

void PageFeed::run(const Producer& producer)
{
    const PageSink sink = [this](Page&& page) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [this] {
                return m_cancelled || m_maxAhead == 0 || m_pages.size() < m_maxAhead;
            });
            // Tested after the wait, since a cancel ends it too. With m_maxAhead at 2, a third
            // page waits until one is taken.
            if (m_cancelled)
                throw Cancelled();
            m_pages.push_back(std::move(page));
        }
        m_changed.notify_all();
        // Called with the mutex released, so the callback may itself take pages.
        if (m_ready)
            m_ready();
    };
    std::exception_ptr error;
    try {
        producer(sink);
    } catch (const Cancelled&) {
    } catch (...) {
        error = std::current_exception();
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_finished = true;
        m_error = error;
    }
    m_changed.notify_all();
    if (m_ready)
        m_ready();
}

std::optional<Page> PageFeed::next()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_pages.empty() || m_finished; });
    if (!m_pages.empty()) {
        Page page = std::move(m_pages.front());
        m_pages.pop_front();
        lock.unlock();
        // Room for the laying out again.
        m_changed.notify_all();
        return page;
    }
    // The exchange clears the error, so it is thrown once and a further call reports the end.
    if (m_error)
        std::rethrow_exception(std::exchange(m_error, nullptr));
    return std::nullopt;
}

std::vector<Page> PageFeed::takeReady(bool* finished)
{
    std::vector<Page> out;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        out.assign(std::make_move_iterator(m_pages.begin()),
                   std::make_move_iterator(m_pages.end()));
        m_pages.clear();
        if (finished)
            *finished = m_finished;
        if (m_finished && m_error)
            std::rethrow_exception(std::exchange(m_error, nullptr));
    }
    m_changed.notify_all();
    return out;
}

void PageFeed::cancel()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_cancelled = true;
    }
    // A laying out waiting for room stops at once.
    m_changed.notify_all();
    // Skipped once joined, so the destructor may follow an explicit cancel.
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace tv::report
