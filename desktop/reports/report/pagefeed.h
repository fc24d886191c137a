#pragma once

#include "reports/report/pagedocument.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace tv::report
{

// Pages handed from the thread that lays a document out to the one that
// draws it, so the first page can be drawn while later ones are still being
// laid out. The laying out runs on a thread of the feed's own; an error it
// throws reaches the drawing side, and a feed going away first stops it and
// waits for it.
class PageFeed
{
public:
    // Hands on a page; once the drawing side has given up it throws, which
    // ends the laying out quietly.
    using PageSink = std::function<void(Page&&)>;
    // Lays the pages out into the sink; throws what it cannot do.
    using Producer = std::function<void(const PageSink& sink)>;

    // `ready` is called on the laying-out thread after each page and at the
    // end, so the drawing side can be woken; it may be empty. `maxAhead`,
    // when not 0, is the most pages laid out and not yet taken: the laying
    // out waits for the drawing beyond it, so a report of any length is
    // written in the memory of a few pages. 0 lets it run ahead to the end.
    explicit PageFeed(Producer producer, std::function<void()> ready = {},
                      std::size_t maxAhead = 0);
    ~PageFeed();
    PageFeed(const PageFeed&) = delete;
    PageFeed& operator=(const PageFeed&) = delete;

    // Waits for the next page; none after the last. Throws the producer's
    // error once the pages before it have been taken.
    std::optional<Page> next();
    // The pages laid out so far and not taken, without waiting; `finished`
    // tells whether the last is among them. Throws as next() does.
    std::vector<Page> takeReady(bool* finished);
    // Stops the laying out at its next page and waits for it.
    void cancel();

private:
    void run(const Producer& producer);

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Page> m_pages;
    bool m_finished = false;
    bool m_cancelled = false;
    std::exception_ptr m_error;
    std::function<void()> m_ready;
    std::size_t m_maxAhead = 0;
    std::thread m_thread;
};

} // namespace tv::report
