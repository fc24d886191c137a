#include "reportwriter.h"

#include <QFontMetricsF>
#include <QStandardItemModel>
#include <QTest>

using namespace tv::report;

namespace
{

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
    std::vector<TextItem> items;
    for (const TextItem& item : doc.pages.at(page).items)
        if (item.y == y)
            items.push_back(item);
    std::sort(items.begin(), items.end(),
              [](const TextItem& a, const TextItem& b) { return a.x < b.x; });
    return items;
}

const TextItem* find(const PageDocument& doc, int page, const QString& text)
{
    for (const TextItem& item : doc.pages.at(page).items)
        if (item.text == text)
            return &item;
    return nullptr;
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
    void leadingNumber_data();
    void leadingNumber();
    void linesFromModelSkipTheKey();
};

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
    QCOMPARE(int(items.size()), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(items[i].text, expected[i].text);
        QCOMPARE(items[i].x, expected[i].x);
        QCOMPARE(items[i].width, expected[i].width);
        QCOMPARE(items[i].height, 275);
        QCOMPARE(items[i].align, expected[i].align);
        QVERIFY(!items[i].bold && !items[i].underline);
    }
}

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
        QCOMPARE(heads[i].align, Qt::AlignLeft);
    }
}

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
    QCOMPARE(texts(totals), (QStringList{"Totals:", QString::number(30 * calls),
                                         QStringLiteral(" %1").arg(25 * calls)}));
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
    QCOMPARE(texts(line(doc, 0, 1250)), (QStringList{"Totals:", "0", " 0"}));
}

void TestReportWriter::everyReportNumbersFromOne()
{
    const PageDocument first = writeReport(input(40));
    const PageDocument second = writeReport(input(40));
    QCOMPARE(int(second.pages.size()), 2);
    QVERIFY(find(first, 0, "Page: 1") && find(second, 0, "Page: 1"));
    QVERIFY(find(second, 1, "Page: 2"));
}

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
        << " 45.5";
    QTest::newRow("minutes read as the number they begin with")
        << "en_US" << QStringList{"30 min", "abc", "1.5"} << QStringList{"1", "2", "3"} << "31.5"
        << " 6";
    QTest::newRow("minutes with the locale's thousands separator")
        << "en_US" << QStringList{"1,500", "30"} << QStringList{"1", "2"} << "1530"
        << " 3";
    QTest::newRow("minutes with de_DE's thousands separator")
        << "de_DE" << QStringList{"1.500", "30"} << QStringList{"1", "2"} << "1530"
        << " 3";
    QTest::newRow("charges read by en_GB")
        << "en_GB" << QStringList{"10", "10"} << QStringList{"1,500.25", "0.5"} << "20"
        << " 1500.75";
    QTest::newRow("charges read by de_DE, minutes written by it")
        << "de_DE" << QStringList{"1.5", "10"} << QStringList{"12,5", "1.000,25"} << "11,5"
        << " 1012.75";
    QTest::newRow("no binary noise")
        << "en_US" << QStringList{"0", "0", "0"} << QStringList{"0.1", "0.2", "0"} << "0"
        << " 0.3";
    QTest::newRow("a negative total has no blank")
        << "en_US" << QStringList{"10"} << QStringList{"-5"} << "10"
        << "-5";
    QTest::newRow("no thousands separators")
        << "en_US" << QStringList{"6000", "6000"} << QStringList{"2500", "2500"} << "12000"
        << " 5000";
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
    c[ColCharge] = QStringLiteral("123456789012345678");
    in.lines.push_back(c);
    in.userField1Caption = QStringLiteral("A caption far longer than its column");
    const PageDocument doc = writeReport(in);
    const QFontMetricsF plain(documentFont(doc));
    for (const TextItem& item : line(doc, 0, 1000)) {
        QVERIFY2(plain.horizontalAdvance(item.text) <= item.width, qPrintable(item.text));
        if (item.x == 12500 || item.x == 9400 || item.x == 11100)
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
    QCOMPARE(tv::report::leadingNumber(text), value);
}

void TestReportWriter::linesFromModelSkipTheKey()
{
    QStandardItemModel model(2, 4);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c)
            model.setItem(r, c, new QStandardItem(QStringLiteral("%1.%2").arg(r).arg(c)));
    const auto lines = linesFromModel(&model);
    QCOMPARE(int(lines.size()), 2);
    QCOMPARE(lines[1], (QStringList{"1.1", "1.2", "1.3"}));
}

QTEST_MAIN(TestReportWriter)
#include "tst_reportwriter.moc"
