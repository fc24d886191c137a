/*
 * Checks the report's layout as data, mostly without drawing it: writeReport turns a ReportInput
 * into a PageDocument, whose text items carry position, size, alignment and font flags, and the
 * tests compare them with fixed numbers in twips. The helpers make calls as rows of text and pick
 * items out of a page by line, by text or by right edge. Widths are measured with the document's
 * own font. One test goes further, writing a PDF and comparing the ink of its rendered page with
 * the boxes. The tests share no state; each builds its own input.
 */
#include "reports/report/pagepainter.h"
#include "reports/report/reportwriter.h"

#include <QFontMetricsF>
#include <QImage>
#include <QProcess>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

using namespace tv::report;

namespace
{

// The twelve cells stand in the order of the Col constants, which is not the order of printing:
// the note is seventh here and last on the line. Minutes and charge are text in the form the grid
// shows, and the report has to read them back to add them up.
QStringList call(const QString& minutes = QStringLiteral("30"),
                 const QString& charge = QStringLiteral("25"))
{
    return {QStringLiteral("ann"),        QStringLiteral("Printer setup"),
            QStringLiteral("12/01/2026"), QStringLiteral("14:05:00"),
            QStringLiteral("14:35:00"),   minutes,
            QStringLiteral("note"),       QStringLiteral("F1"),
            QStringLiteral("F2"),         QStringLiteral("Bob Chen"),
            QStringLiteral("50"),         charge};
}

// Date and locale are fixed so that the expected texts hold on any machine. With call()'s
// defaults, n calls add up to 30n minutes and 25n in charges; input(0) is the start for tests that
// add their own lines.
ReportInput input(int calls)
{
    ReportInput in;
    in.title = QStringLiteral("Tickvale Report");
    in.userField1Caption = QStringLiteral("User Field 1");
    in.userField2Caption = QStringLiteral("User Field 2");
    in.today = QDate(2026, 12, 15);
    in.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    for (int i = 0; i < calls; ++i)
        in.lines.push_back(call());
    return in;
}

// The items of a page on the line at y, by x.
std::vector<TextItem> line(const PageDocument& doc, int page, int y)
{
    // Returns copies, so a caller may pass a temporary document. The sort lets tests index the
    // items from left to right, whatever order the page holds them in.
    std::vector<TextItem> items;
    for (const TextItem& item : doc.pages.at(page).items)
        if (item.y == y)
            items.push_back(item);
    std::sort(items.begin(), items.end(),
              [](const TextItem& a, const TextItem& b) { return a.x < b.x; });
    return items;
}

// Needs the whole text to match, not a part of it, and gives the first such item or nullptr. The
// pointer leads into the document, which has to outlive it.
const TextItem* find(const PageDocument& doc, int page, const QString& text)
{
    for (const TextItem& item : doc.pages.at(page).items)
        if (item.text == text)
            return &item;
    return nullptr;
}

// The totals line's item of the box whose right edge is at `right`.
const TextItem* totalAt(const PageDocument& doc, int right)
{
    // The right edge is searched for because a wide figure moves the left one. Bold and y > 1000
    // keep out the heading and the call lines: the title is bold too, but stands at y 400.
    const TextItem* found = nullptr;
    for (const TextItem& item : doc.pages.back().items)
        if (item.bold && item.x + item.width == right && item.y > 1000)
            found = &item;
    return found;
}

// Calls at realistic rates: minutes from 5 to 244, rates with cents, each
// charge to the cent as the grid shows it. Returns the sum of the charges in
// cents.
qint64 realisticCalls(ReportInput& in, int count)
{
    static const qint64 rates[] = {4500, 5750, 6225, 8500, 9550, 7333, 12075};
    qint64 sum = 0;
    for (int i = 0; i < count; ++i) {
        // Since 37 and 240 share no factor, the minutes take all 240 values from 5 to 244 before
        // they repeat.
        const qint64 minutes = 5 + (i * 37) % 240;
        const qint64 rate = rates[i % 7];
        // Adding 30 before the division by 60 rounds to the nearest cent, halves upwards: the
        // fifth call has 153 minutes at 95.50, which is 24352.5 cents, and (1461150 + 30) / 60
        // gives 24353.
        const qint64 cents = (minutes * rate + 30) / 60;
        sum += cents;
        // Floating point serves only to write the cell; the sum stays in whole cents, so the
        // expected total has no rounding error of its own.
        QStringList c =
            call(in.locale.toString(minutes), in.locale.toString(cents / 100.0, 'f', 2));
        c[ColHourly] = in.locale.toString(rate / 100.0, 'f', 2);
        in.lines.push_back(c);
    }
    return sum;
}

// A sum of cents as the locale writes it, thousands separators and all, with
// the totals' leading blank.
QString centsText(qint64 cents, const QLocale& locale)
{
    // Whole units and cents are written apart, with the cents padded to two digits, so no floating
    // point is involved: 1205 gives " 12.05" in en_US. The sum must not be negative, as totals
    // below zero carry no blank.
    return QStringLiteral(" %1%2%3")
        .arg(locale.toString(cents / 100))
        .arg(locale.decimalPoint())
        .arg(cents % 100, 2, 10, QLatin1Char('0'));
}

QStringList texts(const std::vector<TextItem>& items)
{
    QStringList t;
    for (const TextItem& item : items)
        t << item.text;
    return t;
}

} // namespace

class TestReportWriter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pageTextReadsInLines();
    void callLineColumns();
    void headerLine();
    void pageBreaks_data();
    void pageBreaks();
    void emptySelectionIsOnePage();
    void everyReportNumbersFromOne();
    void timesOnTheTwentyFourHourClock_data();
    void timesOnTheTwentyFourHourClock();
    void totals_data();
    void totals();
    void renamedUserFieldHeads();
    void overlongTextIsCutAtItsCell();
    void manyDistinctNotesAreCutAlike();
    void chargesAddUpInCents_data();
    void chargesAddUpInCents();
    void totalsArePrintedWhole_data();
    void totalsArePrintedWhole();
    void figuresOnTheLineArePrintedWhole_data();
    void figuresOnTheLineArePrintedWhole();
    void lineBreaksAreJoined_data();
    void lineBreaksAreJoined();
    void lastPageDrawsEveryTextInItsCell();
    void leadingNumber_data();
    void leadingNumber();
    void linesFromModelSkipTheKey();
};

// The first call stands at y 1000. Its boxes may reach past the start of the next: the date's runs
// from 3200 to 4400 while the start time begins at 4200. The seconds of 14:05:00 are dropped in
// print.
void TestReportWriter::callLineColumns()
{
    const PageDocument doc = writeReport(input(1));
    QVERIFY(doc.landscape);
    const auto items = line(doc, 0, 1000);
    struct Expected {
        int x, width;
        Qt::Alignment align;
        QString text;
    };
    // In x order: Hourly and Charge cells begin 400 left of their heads.
    const QList<Expected> expected = {
        {400, 1000, Qt::AlignLeft, "ann"},         {1500, 1650, Qt::AlignLeft, "Printer setup"},
        {3200, 1200, Qt::AlignLeft, "12/01/2026"}, {4200, 950, Qt::AlignLeft, "14:05"},
        {5000, 950, Qt::AlignLeft, "14:35"},       {5800, 500, Qt::AlignRight, "30"},
        {6600, 950, Qt::AlignLeft, "F1"},          {8000, 950, Qt::AlignLeft, "F2"},
        {9400, 950, Qt::AlignLeft, "Bob Chen"},    {10100, 1000, Qt::AlignRight, "50"},
        {11100, 1000, Qt::AlignRight, "25"},       {12500, 2000, Qt::AlignLeft, "note"},
    };
    // Checked before the loop, which indexes the items by the expected list and would run past the
    // end if one were missing.
    QCOMPARE(int(items.size()), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(items[i].text, expected[i].text);
        QCOMPARE(items[i].x, expected[i].x);
        QCOMPARE(items[i].width, expected[i].width);
        // Boxes are 275 high but lines only 250 apart, so the boxes of neighbouring lines overlap
        // by 25.
        QCOMPARE(items[i].height, 275);
        QCOMPARE(items[i].align, expected[i].align);
        QVERIFY(!items[i].bold && !items[i].underline);
    }
}

// The page head is two lines: date, title and page number at y 400, the column heads at y 700. Of
// these the title alone is bold, and the column heads are underlined instead.
void TestReportWriter::headerLine()
{
    const PageDocument doc = writeReport(input(1));
    const auto header = line(doc, 0, 400);
    QCOMPARE(texts(header), (QStringList{"12-15-2026", "Tickvale Report", "Page: 1"}));
    QCOMPARE(header[0].x, 450);
    QCOMPARE(header[1].x, 2000);
    QVERIFY(header[1].bold);
    QCOMPARE(header[2].x, 12000);
    QVERIFY(!header[0].bold && !header[2].bold);

    const auto heads = line(doc, 0, 700);
    QCOMPARE(texts(heads),
             (QStringList{"UserName", "Task Performed", "Date", "Start", "End", "Min",
                          "User Field 1", "User Field 2", "ReqBy", "Hourly", "Charge", "Notes"}));
    const QList<int> xs = {400,  1500, 3200, 4200,  5000,  5800,
                           6600, 8000, 9400, 10500, 11500, 12500};
    for (int i = 0; i < xs.size(); ++i) {
        QCOMPARE(heads[i].x, xs[i]);
        QVERIFY(heads[i].underline);
        QVERIFY(!heads[i].bold);
        // The heads of Min, Hourly and Charge are aligned left as well, though the figures under
        // them are aligned right.
        QCOMPARE(heads[i].align, Qt::AlignLeft);
    }
}

// Lines are 250 apart from y 1000 on, so the 33rd stands at 1000 + 32 × 250 = 9000, and the totals
// 500 below the last call. A page takes 33 calls; the rows lie on both sides of the first two
// breaks.
void TestReportWriter::pageBreaks_data()
{
    QTest::addColumn<int>("calls");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("lastLineY");
    QTest::addColumn<int>("totalsY");
    QTest::newRow("33 calls fill page 1, totals below them") << 33 << 1 << 9000 << 9500;
    QTest::newRow("a 34th call begins page 2") << 34 << 2 << 1000 << 1500;
    QTest::newRow("66 calls fill page 2") << 66 << 2 << 9000 << 9500;
    QTest::newRow("67 calls need page 3") << 67 << 3 << 1000 << 1500;
}

void TestReportWriter::pageBreaks()
{
    QFETCH(int, calls);
    QFETCH(int, pages);
    QFETCH(int, lastLineY);
    QFETCH(int, totalsY);
    const PageDocument doc = writeReport(input(calls));
    QCOMPARE(int(doc.pages.size()), pages);
    const int last = pages - 1;
    QCOMPARE(int(line(doc, last, lastLineY).size()), int(ColumnCount));
    QCOMPARE(int(line(doc, last, lastLineY + 250).size()), 0);
    const auto totals = line(doc, last, totalsY);
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    QCOMPARE(texts(totals), (QStringList{"Totals:", us.toString(30 * calls),
                                         QStringLiteral(" %1.00").arg(us.toString(25 * calls))}));
    for (const TextItem& t : totals) {
        QVERIFY(t.bold);
        QCOMPARE(t.align, Qt::AlignRight);
        QCOMPARE(t.height, 300);
    }
    QCOMPARE(totals[0].x, 3500);
    QCOMPARE(totals[0].width, 1000);
    QCOMPARE(totals[1].x, 6500);
    QCOMPARE(totals[1].width, 500);
    QCOMPARE(totals[2].x, 11100);
    QCOMPARE(totals[2].width, 1000);
    // Heads and page number come again on each page. A page before the last has 3 items at the
    // top, 12 heads and 33 × 12 = 396 cells, 411 in all, so the count also shows that no totals
    // stand there.
    for (int p = 0; p < pages; ++p) {
        QVERIFY(find(doc, p, QStringLiteral("Page: %1").arg(p + 1)));
        QVERIFY(find(doc, p, QStringLiteral("Task Performed")));
        // Every page but the last holds 33 whole lines.
        if (p < last)
            QCOMPARE(int(doc.pages[p].items.size()), 3 + 12 + 33 * 12);
    }
}

void TestReportWriter::emptySelectionIsOnePage()
{
    const PageDocument doc = writeReport(input(0));
    QCOMPARE(int(doc.pages.size()), 1);
    QVERIFY(find(doc, 0, "Page: 1"));
    QCOMPARE(int(line(doc, 0, 700).size()), 12);
    // With no calls the totals stand at y 1250, where the rule 1000 + 250 × (calls + 1) puts them.
    QCOMPARE(texts(line(doc, 0, 1250)), (QStringList{"Totals:", "0", " 0.00"}));
}

// A page counter that lived on between two reports would number the second from 3, as the first
// has two pages.
void TestReportWriter::everyReportNumbersFromOne()
{
    const PageDocument first = writeReport(input(40));
    const PageDocument second = writeReport(input(40));
    QCOMPARE(int(second.pages.size()), 2);
    QVERIFY(find(first, 0, "Page: 1") && find(second, 0, "Page: 1"));
    QVERIFY(find(second, 1, "Page: 2"));
}

// The cell arrives as the grid shows it, in the locale's form or as stored, and comes out as
// HH:mm: 2:05 PM becomes 14:05.
void TestReportWriter::timesOnTheTwentyFourHourClock_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("printed");
    QTest::newRow("stored form") << "en_US"
                                 << "14:05:00"
                                 << "14:05";
    QTest::newRow("12-hour clock of en_US") << "en_US"
                                            << "2:05 PM"
                                            << "14:05";
    QTest::newRow("morning keeps two digits") << "en_GB"
                                              << "09:05:00"
                                              << "09:05";
    QTest::newRow("de_DE") << "de_DE"
                           << "14:05:00"
                           << "14:05";
    QTest::newRow("empty stays empty") << "en_US"
                                       << ""
                                       << "";
}

void TestReportWriter::timesOnTheTwentyFourHourClock()
{
    QFETCH(QString, locale);
    QFETCH(QString, shown);
    QFETCH(QString, printed);
    ReportInput in = input(0);
    in.locale = QLocale(locale);
    QStringList c = call();
    c[ColTimeStart] = shown;
    c[ColTimeStop] = shown;
    in.lines.push_back(c);
    const auto items = line(writeReport(in), 0, 1000);
    // Looks a cell up by its left edge. The fallback text tells a missing item from one that is
    // there but empty, which the last data row needs.
    const auto at = [&](int x) {
        for (const TextItem& i : items)
            if (i.x == x)
                return i.text;
        return QStringLiteral("<none>");
    };
    // An empty cell draws nothing, but its item is kept.
    QCOMPARE(at(4200), printed);
    QCOMPARE(at(5000), printed);
}

void TestReportWriter::totals_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("minutes");
    QTest::addColumn<QStringList>("charges");
    QTest::addColumn<QString>("minutesTotal");
    QTest::addColumn<QString>("chargesTotal");
    QTest::newRow("empty minutes and charges add nothing")
        << "en_US" << QStringList{"30", "", "95"} << QStringList{"25", "", "20.5"} << "125"
        << " 45.50";
    // "30 min" counts 30, "abc" nothing and "1.5" one and a half, hence 31.5: minutes may have a
    // fraction, and text that is no number is not an error.
    QTest::newRow("minutes read as the number they begin with")
        << "en_US" << QStringList{"30 min", "abc", "1.5"} << QStringList{"1", "2", "3"} << "31.5"
        << " 6.00";
    QTest::newRow("minutes with the locale's thousands separator")
        << "en_US" << QStringList{"1,500", "30"} << QStringList{"1", "2"} << "1,530"
        << " 3.00";
    QTest::newRow("minutes with de_DE's thousands separator")
        << "de_DE" << QStringList{"1.500", "30"} << QStringList{"1", "2"} << "1.530"
        << " 3,00";
    QTest::newRow("charges read by en_GB")
        << "en_GB" << QStringList{"10", "10"} << QStringList{"1,500.25", "0.5"} << "20"
        << " 1,500.75";
    // The charges are 12,5 + 1.000,25 = 1.012,75. For minutes the dot has two readings under
    // de_DE: 1.500 above is fifteen hundred, while 1.5 here is one and a half, so 1.5 + 10 gives
    // 11,5.
    QTest::newRow("charges read and written by de_DE, minutes written by it")
        << "de_DE" << QStringList{"1.5", "10"} << QStringList{"12,5", "1.000,25"} << "11,5"
        << " 1.012,75";
    // 0.1 + 0.2 in binary floating point is a little over 0.3; the total must not show it.
    QTest::newRow("no binary noise")
        << "en_US" << QStringList{"0", "0", "0"} << QStringList{"0.1", "0.2", "0"} << "0"
        << " 0.30";
    // The minus sign takes the place that the blank has in front of other totals.
    QTest::newRow("a negative total has no blank")
        << "en_US" << QStringList{"10"} << QStringList{"-5"} << "10"
        << "-5.00";
    QTest::newRow("a negative total under de_DE")
        << "de_DE" << QStringList{"10", "10"} << QStringList{"-5,25", "1,20"} << "20"
        << "-4,05";
    QTest::newRow("thousands separators as on the lines")
        << "en_US" << QStringList{"6000", "6000"} << QStringList{"2500", "2500"} << "12,000"
        << " 5,000.00";
    QTest::newRow("thousands separators of de_DE")
        << "de_DE" << QStringList{"6.000", "6.000"} << QStringList{"2.500,10", "2.500"} << "12.000"
        << " 5.000,10";
}

void TestReportWriter::totals()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, minutes);
    QFETCH(QStringList, charges);
    QFETCH(QString, minutesTotal);
    QFETCH(QString, chargesTotal);
    ReportInput in = input(0);
    in.locale = QLocale(locale);
    for (int i = 0; i < minutes.size(); ++i) {
        QStringList c = call(minutes[i], charges[i]);
        c[ColHourly] = QStringLiteral("1000"); // never totalled
        in.lines.push_back(c);
    }
    const PageDocument doc = writeReport(in);
    // Three calls end at y 1500, so their totals stand at 1000 + 250 × 4 = 2000. Comparing the
    // full list of texts on that line also shows that there is no further total, for the hourly
    // rates.
    const int y = 1000 + 250 * (minutes.size() + 1);
    QCOMPARE(texts(line(doc, 0, y)), (QStringList{"Totals:", minutesTotal, chargesTotal}));
}

void TestReportWriter::renamedUserFieldHeads()
{
    ReportInput in = input(34);
    in.userField1Caption = QStringLiteral("Ticket");
    in.userField2Caption = QStringLiteral("Site");
    in.title = QStringLiteral("December calls");
    const PageDocument doc = writeReport(in);
    for (int p = 0; p < 2; ++p) {
        QCOMPARE(find(doc, p, "Ticket")->x, 6600);
        QCOMPARE(find(doc, p, "Site")->x, 8000);
        QVERIFY(find(doc, p, "December calls"));
        QVERIFY(!find(doc, p, "User Field 1"));
    }
}

void TestReportWriter::overlongTextIsCutAtItsCell()
{
    ReportInput in = input(0);
    QStringList c = call();
    const QString note = QStringLiteral("The customer called about the printer on the third floor "
                                        "again; replaced the toner and cleaned the rollers.");
    c[ColNotes] = note;
    c[ColReqBy] = QStringLiteral("Bartholomew Featherstonehaugh-Smythe");
    in.lines.push_back(c);
    in.userField1Caption = QStringLiteral("A caption far longer than its column");
    const PageDocument doc = writeReport(in);
    const QFontMetricsF plain(documentFont(doc));
    for (const TextItem& item : line(doc, 0, 1000)) {
        QVERIFY2(plain.horizontalAdvance(item.text) <= item.width, qPrintable(item.text));
        // These are the cells of the note and of the requester; both texts are too long for their
        // boxes of 2000 and 950, so they end in an ellipsis.
        if (item.x == 12500 || item.x == 9400)
            QVERIFY2(item.text.endsWith(QChar(0x2026)), qPrintable(item.text));
    }
    QVERIFY(find(doc, 0, "note") == nullptr);
    // The line pitch stays: the totals line is where it always is.
    QCOMPARE(texts(line(doc, 0, 1500)).first(), QStringLiteral("Totals:"));
    // A long caption stops short of the next head.
    const QFontMetricsF heads(documentFont(doc, false, true));
    for (const TextItem& item : line(doc, 0, 700))
        if (item.x == 6600)
            QVERIFY(heads.horizontalAdvance(item.text) <= 8000 - 6600);
}

// More notes than the report remembers the cut of: those after it forgets
// are cut as those before, and the repeated names still come out whole.
void TestReportWriter::manyDistinctNotesAreCutAlike()
{
    ReportInput in = input(0);
    const int calls = 10000;
    for (int i = 0; i < calls; ++i) {
        QStringList c = call();
        // The number is padded to five digits, so the notes differ in those digits alone and have
        // the same length.
        c[ColNotes] = QStringLiteral("Call %1 about the printer on the third floor again; replaced "
                                     "the toner and cleaned the rollers.")
                          .arg(i, 5, 10, QLatin1Char('0'));
        in.lines.push_back(c);
    }
    const PageDocument doc = writeReport(in);
    const QFontMetricsF plain(documentFont(doc));
    QStringList cuts;
    for (const Page& page : doc.pages)
        for (const TextItem& item : page.items) {
            if (!item.text.startsWith(QStringLiteral("Call ")))
                continue;
            QVERIFY2(plain.horizontalAdvance(item.text) <= item.width, qPrintable(item.text));
            QVERIFY2(item.text.endsWith(QChar(0x2026)), qPrintable(item.text));
            cuts << item.text.mid(10); // past "Call 01234"
        }
    QCOMPARE(cuts.size(), calls);
    // Cut alike means that what follows the number is the same in all 10,000 notes, however early
    // or late the note came.
    QCOMPARE(cuts.count(cuts.first()), calls);
    // 303 full pages take 9,999 calls, so the last page holds a single one, printed long after the
    // name was first met.
    QVERIFY(find(doc, int(doc.pages.size()) - 1, "Bob Chen") != nullptr);
}

// Makes a row per locale, named like "63 calls, en_US". The value travels as a QVariant, so the
// test's second column has to be declared as QVariant and converted there.
static void addLocaleRows(const char* rule, const QVariant& value)
{
    for (const char* locale : {"en_US", "en_GB", "de_DE"})
        QTest::addRow("%s, %s", rule, locale) << QString::fromLatin1(locale) << value;
}

void TestReportWriter::chargesAddUpInCents_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QVariant>("calls");
    addLocaleRows("63 calls", 63);
    addLocaleRows("315 calls", 315);
    addLocaleRows("10,063 calls", 10063);
}

// The total of charges is the sum of the charges printed above it, to the
// cent, in the number form of those lines.
void TestReportWriter::chargesAddUpInCents()
{
    QFETCH(QString, locale);
    QFETCH(QVariant, calls);
    ReportInput in = input(0);
    in.locale = QLocale(locale);
    const qint64 cents = realisticCalls(in, calls.toInt());
    const PageDocument doc = writeReport(in);
    const TextItem* total = totalAt(doc, 11100 + 1000);
    QVERIFY(total);
    QCOMPARE(total->text, centsText(cents, in.locale));
}

void TestReportWriter::totalsArePrintedWhole_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QVariant>("minutes");
    addLocaleRows("99,999 minutes", 99999);
    addLocaleRows("100,000 minutes", 100000);
    addLocaleRows("602,145 minutes", 602145);
}

// Neither total is ever cut: a figure wider than its box widens the box
// leftwards, short of the "Totals:" box, and keeps its right edge.
void TestReportWriter::totalsArePrintedWhole()
{
    QFETCH(QString, locale);
    QFETCH(QVariant, minutes);
    ReportInput in = input(0);
    in.locale = QLocale(locale);
    // The minutes are dealt out in calls of at most 480: 100,000 gives 208 calls of 480 and one of
    // 160. The charges then come to 208 × 1.25 + 98,765,432.10 = 98,765,692.10.
    qint64 left = minutes.toLongLong();
    for (int i = 0; left > 0; ++i) {
        const qint64 m = qMin<qint64>(left, 480);
        left -= m;
        // The last call bills a large sum, so the charges total is wide too.
        const QString charge =
            left > 0 ? in.locale.toString(1.25, 'f', 2) : in.locale.toString(98765432.10, 'f', 2);
        in.lines.push_back(call(in.locale.toString(m), charge));
    }
    const PageDocument doc = writeReport(in);
    const QFontMetricsF bold(documentFont(doc, true));
    // Both are looked up by their right edges, 7000 and 12100, so finding them at all shows that
    // those edges did not move.
    const TextItem* minutesTotal = totalAt(doc, 6500 + 500);
    const TextItem* chargesTotal = totalAt(doc, 11100 + 1000);
    QVERIFY(minutesTotal && chargesTotal);
    QCOMPARE(minutesTotal->text, in.locale.toString(minutes.toLongLong()));
    const qint64 lines = qint64(in.lines.size());
    QCOMPARE(chargesTotal->text, centsText(9876543210 + (lines - 1) * 125, in.locale));
    for (const TextItem* total : {minutesTotal, chargesTotal}) {
        QVERIFY2(bold.horizontalAdvance(total->text) <= total->width, qPrintable(total->text));
        QCOMPARE(total->align, Qt::AlignRight);
    }
    // 4500 is where the box of "Totals:" ends. The charges box in its turn may not grow into the
    // minutes box.
    QVERIFY(minutesTotal->x >= 3500 + 1000);
    QVERIFY(chargesTotal->x >= minutesTotal->x + minutesTotal->width);
}

void TestReportWriter::figuresOnTheLineArePrintedWhole_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QVariant>("cents");
    QTest::addColumn<bool>("apart"); // room enough to keep it off its neighbours
    for (const char* locale : {"en_US", "en_GB", "de_DE"}) {
        QTest::addRow("a charge of 12,345,678.90, %s", locale)
            << QString::fromLatin1(locale) << QVariant(1234567890LL) << true;
        // 14 digits still fit a double, which keeps at least 15, so dividing the cents by 100.0
        // writes the exact figure. With a charge this wide the gaps between neighbours are not
        // checked.
        QTest::addRow("a charge of 123,456,789,012.34, %s", locale)
            << QString::fromLatin1(locale) << QVariant(12345678901234LL) << false;
    }
}

// A charge and minutes of any size print whole on their line: the cell grows
// into the room beside it, and the total under it is the same figure in the
// same form. A charge of eight figures keeps clear of the rate beside it.
void TestReportWriter::figuresOnTheLineArePrintedWhole()
{
    QFETCH(QString, locale);
    QFETCH(QVariant, cents);
    QFETCH(bool, apart);
    ReportInput in = input(0);
    in.locale = QLocale(locale);
    const qint64 amount = cents.toLongLong();
    const QString charge = in.locale.toString(amount / 100.0, 'f', 2);
    const QString minutes = in.locale.toString(123456789);
    in.lines.push_back(call(minutes, charge));
    const PageDocument doc = writeReport(in);
    const QFontMetricsF plain(documentFont(doc));
    const std::vector<TextItem> items = line(doc, 0, 1000);
    // Where each text is inked: a right-aligned one ends at its box's right.
    const auto ink = [&](const TextItem& i) {
        const double w = plain.horizontalAdvance(i.text);
        return i.align == Qt::AlignRight ? std::make_pair(i.x + i.width - w, double(i.x + i.width))
                                         : std::make_pair(double(i.x), i.x + w);
    };
    std::vector<TextItem> figures;
    // Chosen by their complete text, so a figure that was cut would be missing from the two
    // expected below.
    for (const TextItem& i : items)
        if (i.text == charge || i.text == minutes)
            figures.push_back(i);
    QCOMPARE(int(figures.size()), 2); // minutes, charge
    for (const TextItem& f : figures) {
        QVERIFY2(plain.horizontalAdvance(f.text) <= f.width, qPrintable(f.text));
        QCOMPARE(f.align, Qt::AlignRight);
        // It reaches at least the column's right edge.
        QVERIFY(f.x + f.width >= 6300);
    }
    QVERIFY(!texts(items).join(QString()).contains(QChar(0x2026)));
    if (apart) {
        // Inked left to right, no two texts of the line touch.
        std::vector<std::pair<double, double>> inks;
        for (const TextItem& i : items)
            if (!i.text.isEmpty())
                inks.push_back(ink(i));
        std::sort(inks.begin(), inks.end());
        for (std::size_t k = 1; k < inks.size(); ++k)
            QVERIFY2(inks[k - 1].second < inks[k].first,
                     qPrintable(QStringLiteral("%1 to %2, then %3")
                                    .arg(inks[k - 1].first)
                                    .arg(inks[k - 1].second)
                                    .arg(inks[k].first)));
    }
    QCOMPARE(totalAt(doc, 11100 + 1000)->text, QLatin1Char(' ') + charge);
    QCOMPARE(totalAt(doc, 6500 + 500)->text, minutes);
}

// A run of breaks becomes one blank, and a break at the end becomes nothing. The rows cover line
// feed, carriage return, the two together and the Unicode separators, in the note and in two other
// text cells.
void TestReportWriter::lineBreaksAreJoined_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("printed");
    QTest::newRow("a note's lines joined with a blank") << int(ColNotes) << "Toner out\nreplaced"
                                                        << "Toner out replaced";
    QTest::newRow("Windows line ends") << int(ColNotes) << "Toner out\r\nreplaced"
                                       << "Toner out replaced";
    QTest::newRow("old Mac line ends") << int(ColNotes) << "Toner\rout"
                                       << "Toner out";
    QTest::newRow("blank lines leave no gap") << int(ColNotes) << "Toner\n\n\r\nout"
                                              << "Toner out";
    QTest::newRow("a break at the end") << int(ColNotes) << "Toner\n"
                                        << "Toner";
    QTest::newRow("Unicode line and paragraph separators")
        << int(ColNotes) << QStringLiteral("a\u2028b\u2029c") << "a b c";
    QTest::newRow("any text cell") << int(ColReqBy) << "Bob\nChen"
                                   << "Bob Chen";
    QTest::newRow("a task too") << int(ColTask) << "Printer\nsetup"
                                << "Printer setup";
}

void TestReportWriter::lineBreaksAreJoined()
{
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(QString, printed);
    ReportInput in = input(0);
    QStringList c = call();
    c[column] = text;
    in.lines.push_back(c);
    in.lines.push_back(call());
    const PageDocument doc = writeReport(in);
    // The line's items are a copy: keep the cell's text, not a pointer into it.
    std::optional<QString> cell;
    // The cell is found by the place its column has on the printed line, which layout gives for a
    // column number. An optional left empty means that no item stood there, which differs from an
    // empty text.
    for (const TextItem& item : line(doc, 0, 1000))
        if (item.x == layout::column(column).cellX)
            cell = item.text;
    QVERIFY(cell);
    QCOMPARE(*cell, printed);
}

// The last page as it comes out of the PDF writer, rendered by poppler: no
// ink lies outside the boxes of the page's texts, however long a note, with
// line breaks, or a total.
void TestReportWriter::lastPageDrawsEveryTextInItsCell()
{
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdftoppm.isEmpty())
        QSKIP("pdftoppm (poppler-utils) is not installed");
    ReportInput in = input(0);
    for (int i = 0; i < 40; ++i) {
        // 40 × 2,500 gives the 100,000 minutes checked at the end, and 40 calls put the last 7
        // with the totals on page 2.
        QStringList c = call(QStringLiteral("2,500"), QStringLiteral("12,345,678.91"));
        c[ColNotes] = i % 2 ? QStringLiteral("Called back twice;\nreplaced the toner\r\nand "
                                             "cleaned the rollers on the third floor.")
                            : QStringLiteral("Line one\nLine two\nLine three");
        c[ColReqBy] = QStringLiteral("Bartholomew\nFeatherstonehaugh");
        in.lines.push_back(c);
    }
    const PageDocument doc = writeReport(in);
    // Pages are counted from 1 by pdftoppm, so the number of pages is also the number of the last
    // page.
    const int last = int(doc.pages.size());
    QCOMPARE(last, 2);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    QCOMPARE(writePdf(doc, pdf), QString());
    constexpr int kDpi = 144; // 10 twips a pixel
    QProcess p;
    // -singlefile keeps the name as page.png; otherwise pdftoppm would add the page number to it.
    p.start(pdftoppm, {QStringLiteral("-r"), QString::number(kDpi), QStringLiteral("-f"),
                       QString::number(last), QStringLiteral("-l"), QString::number(last),
                       QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf,
                       dir.filePath(QStringLiteral("page"))});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    const QImage page(dir.filePath(QStringLiteral("page.png")));
    QVERIFY(!page.isNull());
    const double twipsPerPixel = 1440.0 / kDpi;
    std::vector<QRect> cells;
    for (const TextItem& item : doc.pages.back().items)
        if (!item.text.isEmpty())
            cells.emplace_back(item.x, item.y, item.width, item.height);
    constexpr int kSlack = 15; // twips: antialiasing at the edge of a glyph
    int outside = 0;
    QString first;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            // Light pixels are passed over: paper and the faint rim of antialiased glyphs.
            if (qGray(page.pixel(x, y)) > 128)
                continue;
            // The middle of the pixel is taken: pixel 120, 100 lies at 1205, 1005 twips.
            const QPoint at(qRound((x + 0.5) * twipsPerPixel), qRound((y + 0.5) * twipsPerPixel));
            const bool inCell = std::any_of(cells.cbegin(), cells.cend(), [&](const QRect& r) {
                return r.adjusted(-kSlack, -kSlack, kSlack, kSlack).contains(at);
            });
            // The counter goes up for each dark pixel outside the boxes, and the position is noted
            // just for the first.
            if (!inCell && outside++ == 0)
                first = QStringLiteral("%1, %2 twips").arg(at.x()).arg(at.y());
        }
    QVERIFY2(outside == 0, qPrintable(QStringLiteral("%1 dark pixels outside the cells, the "
                                                     "first at %2")
                                          .arg(outside)
                                          .arg(first)));
    // The totals are there, whole.
    const TextItem* minutesTotal = totalAt(doc, 7000);
    QVERIFY(minutesTotal);
    QCOMPARE(minutesTotal->text, QStringLiteral("100,000"));
}

// Takes no locale: a dot is the decimal mark and a comma ends the number, so "1,5" is 1. Text
// after the number is ignored, and text without a number gives 0.
void TestReportWriter::leadingNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("plain") << "45" << 45.0;
    QTest::newRow("period decimal") << "1.5" << 1.5;
    QTest::newRow("comma ends the number") << "1,5" << 1.0;
    QTest::newRow("leading blanks and sign") << "  -12 min" << -12.0;
    QTest::newRow("no number") << "abc" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
}

void TestReportWriter::leadingNumber()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    // The namespace is spelled out because the test slot of the same name hides the function.
    QCOMPARE(tv::report::leadingNumber(text), value);
}

void TestReportWriter::linesFromModelSkipTheKey()
{
    // Each cell holds its row and column as text, so a shift by one column would show. Column 0 is
    // the key and is left out: row 1 has 1.1 to 1.3 but not 1.0.
    QStandardItemModel model(2, 4);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c)
            model.setItem(r, c, new QStandardItem(QStringLiteral("%1.%2").arg(r).arg(c)));
    const auto lines = linesFromModel(&model);
    QCOMPARE(int(lines.size()), 2);
    QCOMPARE(lines[1], (QStringList{"1.1", "1.2", "1.3"}));
}

// A screen reader gets the page as it reads: top to bottom, each line left
// to right, blanks left out; and a written report's page holds its title and
// its calls.
void TestReportWriter::pageTextReadsInLines()
{
    tv::report::Page page;
    const auto item = [](const char* text, int x, int y) {
        tv::report::TextItem i;
        i.text = QString::fromUtf8(text);
        i.x = x;
        i.y = y;
        return i;
    };
    // The items are not in reading order: A comes after B, and the title after both. The item of
    // blanks must leave no trailing tab, and the gap between y 100 and 200 no empty line.
    page.items = {item("B", 500, 100), item("A", 0, 100), item("  ", 900, 100),
                  item("Title", 0, 50), item("C", 0, 200)};
    QCOMPARE(tv::report::pageText(page), QStringLiteral("Title\nA\tB\nC"));
}

QTEST_MAIN(TestReportWriter)
#include "tst_reportwriter.moc"
