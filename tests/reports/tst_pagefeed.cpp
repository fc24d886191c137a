#include "reports/report/pagefeed.h"

#include <QtTest>
#include <atomic>

using tv::report::Page;
using tv::report::PageFeed;

namespace
{

// Page `i` carries i items, so the order it arrives in can be read back.
Page numbered(int i)
{
    Page p;
    p.items.resize(std::size_t(i));
    return p;
}

} // namespace

class TestPageFeed : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void boundedFeedLaysOutAFewPagesAhead_data();
    void boundedFeedLaysOutAFewPagesAhead();
    void feedGoingAwayStopsALayingOutThatWaits();
    void unboundedFeedRunsToTheEndUntaken();
};

void TestPageFeed::boundedFeedLaysOutAFewPagesAhead_data()
{
    QTest::addColumn<int>("ahead");
    QTest::newRow("one page ahead") << 1;
    QTest::newRow("eight pages ahead, as the command line") << 8;
}

// The drawing side is slower than the laying out: every page arrives, in
// order, and no more than `ahead` wait at any time (one more while the page
// just taken is being counted).
void TestPageFeed::boundedFeedLaysOutAFewPagesAhead()
{
    QFETCH(int, ahead);
    constexpr int kPages = 300;
    std::atomic<int> made{0}, taken{0}, mostWaiting{0};
    PageFeed feed(
        [&](const PageFeed::PageSink& sink) {
            for (int i = 0; i < kPages; ++i) {
                const int waiting = made - taken;
                if (waiting > mostWaiting)
                    mostWaiting = waiting;
                ++made;
                sink(numbered(i));
            }
        },
        {}, std::size_t(ahead));
    for (int i = 0; i < kPages; ++i) {
        if (i % 50 == 0)
            QTRY_VERIFY(made - taken >= std::min(ahead, kPages - i)); // it has run ahead
        const std::optional<Page> page = feed.next();
        QVERIFY(page);
        QCOMPARE(int(page->items.size()), i);
        ++taken;
    }
    QVERIFY(!feed.next());
    QVERIFY2(mostWaiting <= ahead + 1, qPrintable(QString::number(mostWaiting)));
}

// The report is abandoned after its first page while the laying out waits for
// room: the feed goes away at once and the laying out stops where it was.
void TestPageFeed::feedGoingAwayStopsALayingOutThatWaits()
{
    std::atomic<int> made{0};
    {
        PageFeed feed(
            [&](const PageFeed::PageSink& sink) {
                for (int i = 0; i < 100000; ++i) {
                    sink(numbered(0));
                    ++made;
                }
            },
            {}, 2);
        QVERIFY(feed.next());
        QTRY_VERIFY(made >= 2);
    }
    QVERIFY2(made <= 4, qPrintable(QString::number(made)));
}

// A preview takes its pages when it can and keeps them: without a bound the
// laying out never waits for it.
void TestPageFeed::unboundedFeedRunsToTheEndUntaken()
{
    std::atomic<bool> done{false};
    PageFeed feed([&](const PageFeed::PageSink& sink) {
        for (int i = 0; i < 500; ++i)
            sink(numbered(i));
        done = true;
    });
    QTRY_VERIFY(done);
    bool finished = false;
    const std::vector<Page> pages = feed.takeReady(&finished);
    QVERIFY(finished);
    QCOMPARE(int(pages.size()), 500);
    QCOMPARE(int(pages.back().items.size()), 499);
}

QTEST_GUILESS_MAIN(TestPageFeed)
#include "tst_pagefeed.moc"
