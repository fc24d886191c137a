/*
 * Packs pages with PackedPage, unpacks them and compares the result with the original, field by
 * field. Small handmade pages cover the edge cases one at a time; then a report of 100 lines goes
 * through writeReport, and each of its pages makes the same round trip. The report also gives the
 * sizes for the last check, that packing saves enough space to be worthwhile.
 */
#include "reports/report/packedpage.h"
#include "reports/report/reportwriter.h"

#include <QGuiApplication>
#include <QTest>

using namespace tv::report;

// Lets a Page be a column of test data. It has to stand outside any namespace and before the first
// use with addColumn or QFETCH.
Q_DECLARE_METATYPE(tv::report::Page)

namespace
{

TextItem item(const QString& text, int x, int y, int width = 0, int height = 0,
              Qt::Alignment align = Qt::AlignLeft, bool bold = false, bool underline = false)
{
    TextItem t;
    t.text = text;
    t.x = x;
    t.y = y;
    t.width = width;
    t.height = height;
    t.align = align;
    t.bold = bold;
    t.underline = underline;
    return t;
}

// Every field of every item, so a page that differs in any of them fails.
void comparePages(const Page& actual, const Page& expected)
{
    // Checked first, because the loop indexes both lists by the expected size. A failed QCOMPARE
    // returns from this helper only: the test is marked as failed, but its caller goes on.
    QCOMPARE(actual.items.size(), expected.items.size());
    for (std::size_t i = 0; i < expected.items.size(); ++i) {
        const TextItem& a = actual.items[i];
        const TextItem& e = expected.items[i];
        QCOMPARE(a.text, e.text);
        QCOMPARE(a.x, e.x);
        QCOMPARE(a.y, e.y);
        QCOMPARE(a.width, e.width);
        QCOMPARE(a.height, e.height);
        QCOMPARE(int(a.align), int(e.align));
        QCOMPARE(a.bold, e.bold);
        QCOMPARE(a.underline, e.underline);
    }
}

} // namespace

// The compact form the preview keeps its pages in gives them back as laid
// out.
class TestPackedPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pageComesBackWhole_data()
    {
        QTest::addColumn<Page>("page");
        QTest::newRow("no items") << Page{};
        // A null and an empty QString compare equal, so either may come back.
        QTest::newRow("an empty text") << Page{{item(QString(), 10, 20)}};
        QTest::newRow("positions above and left of the page")
            << Page{{item(QStringLiteral("x"), -1440, -1), item(QStringLiteral("y"), 0, 0)}};
        // The largest int and its negative, so the packed form may not narrow a number.
        QTest::newRow("large numbers")
            << Page{{item(QStringLiteral("z"), 2147483647, -2147483647, 1 << 30, 99999)}};
        // Three items share one box and differ only in alignment and style, so a mixed-up flag
        // shows.
        QTest::newRow("alignments and styles")
            << Page{{item(QStringLiteral("r"), 1, 2, 300, 200, Qt::AlignRight, true, false),
                     item(QStringLiteral("c"), 1, 2, 300, 200, Qt::AlignHCenter, false, true),
                     item(QStringLiteral("b"), 1, 2, 300, 200, Qt::AlignLeft, true, true)}};
        // The emoji takes two UTF-16 units, and the last character is a single ligature that must
        // not come back as f and i.
        QTest::newRow("scripts beyond one byte")
            << Page{{item(QStringLiteral("山田 العربية Ελένη 😀 ﬁ"), 5, 6),
                     item(QStringLiteral("€"), 7, 8)}};
        // The second "ann" differs in y, alignment and weight, so sharing a repeated text must not
        // share the rest of its item.
        QTest::newRow("a text met again keeps its own box")
            << Page{{item(QStringLiteral("ann"), 100, 1000, 900, 240),
                     item(QStringLiteral("Printer setup"), 1100, 1000),
                     item(QStringLiteral("ann"), 100, 1240, 900, 240, Qt::AlignRight, true),
                     item(QStringLiteral("Printer setup"), 1100, 1240)}};
    }
    void pageComesBackWhole()
    {
        QFETCH(Page, page);
        comparePages(PackedPage(page).unpack(), page);
    }

    // Every page of a laid-out report, with its headings, lines and totals.
    void reportPagesComeBackAsLaidOut()
    {
        ReportInput in;
        in.title = QStringLiteral("Tickvale Report");
        in.userField1Caption = QStringLiteral("Ticket No");
        in.userField2Caption = QStringLiteral("Site");
        // Date and locale are set here, not taken from the machine.
        in.today = QDate(2026, 12, 15);
        in.locale = QLocale(QLocale::English, QLocale::UnitedStates);
        // Only the call text differs from line to line; the other columns repeat, as they would in
        // a real report.
        for (int i = 0; i < 100; ++i)
            in.lines.push_back({QStringLiteral("ann"), QStringLiteral("Printer setup"),
                                QStringLiteral("12/01/2026"), QStringLiteral("14:05:00"),
                                QStringLiteral("14:35:00"), QStringLiteral("30"),
                                QStringLiteral("call %1 über ünïcode").arg(i),
                                QStringLiteral("T-1"), QStringLiteral("HQ"),
                                QStringLiteral("Bob Chen"), QStringLiteral("50"),
                                QStringLiteral("25.50")});
        const PageDocument doc = writeReport(in);
        // More than two pages means at least one that is neither first nor last.
        QVERIFY(doc.pages.size() > 2);
        qsizetype packed = 0;
        for (const Page& page : doc.pages) {
            const PackedPage p(page);
            packed += p.bytes();
            comparePages(p.unpack(), page);
        }
        // What makes it worth keeping: well under half the size of the
        // texts as QStrings alone.
        qsizetype texts = 0;
        // Two bytes for each UTF-16 unit, leaving out positions and the strings' own overhead, so
        // the limit is a strict one. With 60000 bytes of text, the packed pages may take 29999 at
        // most.
        for (const Page& page : doc.pages)
            for (const TextItem& t : page.items)
                texts += t.text.size() * 2;
        QVERIFY2(packed * 2 < texts, qPrintable(QStringLiteral("%1 >= %2").arg(packed).arg(texts)));
    }
};

int main(int argc, char* argv[])
{
    // The application object must exist before the tests run. qExec returns the number of
    // failures, which becomes the exit code, 0 when all pass.
    QGuiApplication app(argc, argv);
    TestPackedPage t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_packedpage.moc"
