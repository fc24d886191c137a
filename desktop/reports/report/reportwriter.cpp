#include "reports/report/reportwriter.h"

#include "store/fieldvalues.h"

#include <QAbstractItemModel>
#include <QFontMetricsF>
#include <QHash>
#include <algorithm>
#include <cmath>

namespace tv::report
{

namespace layout
{

const ColumnLayout& column(int c)
{
    static const ColumnLayout columns[ColumnCount] = {
        {400, 400, 1000, false},     // UserID
        {1500, 1500, 1650, false},   // Task
        {3200, 3200, 1200, false},   // DateComplete
        {4200, 4200, 950, false},    // TimeStart
        {5000, 5000, 950, false},    // TimeStop
        {5800, 5800, 500, true},     // TotalMinutes
        {12500, 12500, 2000, false}, // Notes
        {6600, 6600, 950, false},    // UserField1
        {8000, 8000, 950, false},    // UserField2
        {9400, 9400, 950, false},    // ReqBy
        {10500, 10100, 1000, true},  // Hourly
        {11500, 11100, 1000, true},  // Charge
    };
    return columns[c];
}

} // namespace layout

namespace
{

using namespace layout;

constexpr int kDateX = 450;
constexpr int kPageX = 12000;
constexpr int kTitleX = 2000;
constexpr int kPageRight = 14500; // the layout's right edge
constexpr int kTotalsLabelX = 3500;
constexpr int kTotalsLabelWidth = 1000;
constexpr int kMinutesTotalX = 6500;
constexpr int kMinutesTotalWidth = 500;
constexpr int kTotalsPad = 10; // a little air so a total that just fits is not measured short
constexpr int kFigureGap = 60; // between a grown figure and the text beside it

// A cell is one line: the lines of a text that holds line breaks (a note
// typed over several lines) are joined with blanks, so that it never prints
// over the next call's line.
QString oneLine(const QString& text)
{
    const auto isBreak = [](QChar c) {
        return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x2028) ||
               c == QChar(0x2029) || c == QLatin1Char('\v') || c == QLatin1Char('\f') ||
               c == QChar(0x85);
    };
    if (std::none_of(text.cbegin(), text.cend(), isBreak))
        return text;
    QString joined;
    joined.reserve(text.size());
    QString line;
    const auto endLine = [&] {
        if (!line.trimmed().isEmpty()) {
            if (!joined.isEmpty())
                joined += QLatin1Char(' ');
            joined += line;
        }
        line.clear();
    };
    for (QChar c : text) {
        if (isBreak(c))
            endLine();
        else
            line += c;
    }
    endLine();
    return joined;
}

// Cuts texts that are wider than their box, with an ellipsis. What each text
// became in a box of its width is remembered, since the same names, tasks and
// dates come back line after line; a text met once is measured once (the
// elision measures it and gives it back whole when it fits). Notes are
// mostly met once, so the memory is forgotten now and then: a report of a
// million calls would otherwise keep every note it printed.
class Fitter
{
public:
    explicit Fitter(const QFont& font) : m_metrics(font) {}

    QString fit(const QString& text, int width)
    {
        if (text.isEmpty())
            return text;
        const auto key = std::make_pair(width, text);
        auto it = m_fitted.constFind(key);
        if (it == m_fitted.cend()) {
            if (m_fitted.size() >= kRemembered)
                m_fitted.clear();
            it = m_fitted.insert(key, measured(oneLine(text), width));
        }
        return *it;
    }

    // The room a text takes, in twips, rounded up.
    int width(const QString& text) const
    {
        return int(std::ceil(m_metrics.horizontalAdvance(text)));
    }

private:
    // Far more than the names, tasks, dates and times a report repeats.
    static constexpr qsizetype kRemembered = 8192;

    QString measured(const QString& text, int width) const
    {
        // Elision reads U+009C as a break between variants of a text, while
        // a text that fits is printed as it is.
        if (!text.contains(QChar(0x9c)))
            return m_metrics.elidedText(text, Qt::ElideRight, width);
        if (m_metrics.horizontalAdvance(text) <= width)
            return text;
        return m_metrics.elidedText(text, Qt::ElideRight, width);
    }

    QFontMetricsF m_metrics;
    QHash<std::pair<int, QString>, QString> m_fitted;
};

// Rounds to the 15 significant digits a double holds reliably, so that sums
// such as 0.1 + 0.2 print as 0.3.
double significant(double v)
{
    if (v == 0 || !std::isfinite(v))
        return 0;
    return QString::number(v, 'g', 15).toDouble();
}

// A time as "HH:MM" on the 24-hour clock; empty stays empty, and a text that is
// not a time is printed as it is.
QString hoursMinutes(const QString& text, const QLocale& locale)
{
    if (text.trimmed().isEmpty())
        return QString();
    const auto t = store::readTime(text, locale);
    return t ? t->toString(QStringLiteral("HH:mm")) : text;
}

ReportInput headerOf(const ReportInput& in)
{
    ReportInput h;
    h.userField1Caption = in.userField1Caption;
    h.userField2Caption = in.userField2Caption;
    h.title = in.title;
    h.today = in.today;
    h.locale = in.locale;
    h.pageSize = in.pageSize;
    return h;
}

} // namespace

class ReportWriter::Impl
{
public:
    Impl(const ReportInput& in, std::function<void(Page&&)> pageDone)
        : m_in(headerOf(in)), m_pageDone(std::move(pageDone)), m_plain(documentFont(format(in))),
          m_bold(documentFont(format(in), true)), m_heads(documentFont(format(in), false, true))
    {
        pageHeader();
    }

    void addLine(const QStringList& line)
    {
        if (m_y > kBreakAfterY) {
            handOn();
            pageHeader();
        }
        callLine(line);
        m_y += kPitch;
    }

    void finish()
    {
        m_y += kPitch;
        totals();
        handOn();
    }

private:
    void handOn()
    {
        m_pageDone(std::move(m_current));
        m_current = Page();
    }

    void add(Fitter& fitter, const QString& text, int x, int width, int height, Qt::Alignment align,
             bool bold = false, bool underline = false)
    {
        TextItem item;
        item.text = fitter.fit(text, width);
        item.x = x;
        item.y = m_y;
        item.width = width;
        item.height = height;
        item.align = align;
        item.bold = bold;
        item.underline = underline;
        m_current.items.push_back(std::move(item));
    }

    void pageHeader()
    {
        m_current.items.reserve(16 + kLinesPerPage * ColumnCount + 3);
        ++m_page;
        m_y = kHeaderY;
        add(m_plain, store::programDate(m_in.today, m_in.locale), kDateX, kTitleX - kDateX,
            kCellHeight, Qt::AlignLeft);
        add(m_plain, QStringLiteral("Page: %1").arg(m_page), kPageX, kPageRight - kPageX,
            kCellHeight, Qt::AlignLeft);
        add(m_bold, m_in.title, kTitleX, kPageX - kTitleX - 100, kCellHeight, Qt::AlignLeft, true);
        m_y = kHeadsY;
        static const QString fixedHeads[ColumnCount] = {QStringLiteral("UserName"),
                                                        QStringLiteral("Task Performed"),
                                                        QStringLiteral("Date"),
                                                        QStringLiteral("Start"),
                                                        QStringLiteral("End"),
                                                        QStringLiteral("Min"),
                                                        QStringLiteral("Notes"),
                                                        QString(),
                                                        QString(),
                                                        QStringLiteral("ReqBy"),
                                                        QStringLiteral("Hourly"),
                                                        QStringLiteral("Charge")};
        for (int c = 0; c < ColumnCount; ++c) {
            QString head = fixedHeads[c];
            if (c == ColUserField1)
                head = m_in.userField1Caption;
            else if (c == ColUserField2)
                head = m_in.userField2Caption;
            // A head is written from its x; a long caption stops short of the
            // next head instead of running into it.
            add(m_heads, head, column(c).headX, headRoom(c), kCellHeight, Qt::AlignLeft, false,
                true);
        }
        m_y = kFirstLineY;
    }

    static int headRoom(int c)
    {
        const int x = column(c).headX;
        int next = kPageRight;
        for (int o = 0; o < ColumnCount; ++o)
            if (column(o).headX > x && column(o).headX < next)
                next = column(o).headX;
        return next - x;
    }

    void callLine(const QStringList& line)
    {
        m_lineStart = m_current.items.size();
        const int n = std::min<int>(line.size(), ColumnCount);
        for (int c = 0; c < n; ++c) {
            QString text = line.at(c);
            switch (c) {
            case ColTimeStart:
            case ColTimeStop: {
                auto it = m_times.constFind(text);
                if (it == m_times.cend())
                    it = m_times.insert(text, hoursMinutes(text, m_in.locale));
                text = *it;
                break;
            }
            case ColTotalMinutes:
                // The grid writes minutes as the locale does (1,500 or 1.500);
                // anything else counts the number it begins with.
                m_minutes += store::readNumber(text, m_in.locale).value_or(leadingNumber(text));
                break;
            case ColCharge:
                // Added in whole cents, as each line prints it, so that the
                // total is what the lines above it add up to.
                if (!text.isEmpty())
                    m_cents += std::llround(store::readNumber(text, m_in.locale).value_or(0) * 100);
                break;
            default:
                break;
            }
            const ColumnLayout& l = column(c);
            if (l.right)
                addFigure(text, c);
            else
                add(m_plain, text, l.cellX, l.cellWidth, kCellHeight, Qt::AlignLeft);
        }
    }

    void totals()
    {
        add(m_bold, QStringLiteral("Totals:"), kTotalsLabelX, kTotalsLabelWidth, kTotalsHeight,
            Qt::AlignRight, true);
        addWhole(m_bold, minutesTotalText(m_minutes, m_in.locale), kMinutesTotalX,
                 kMinutesTotalWidth, kTotalsHeight, true);
        addWhole(m_bold, chargesTotalText(m_cents, m_in.locale), column(ColCharge).cellX,
                 column(ColCharge).cellWidth, kTotalsHeight, true);
    }

    // A figure is printed whole, never cut: one wider than its box (the
    // minutes, rate and charge of a line, a total) widens the box leftwards,
    // its right edge staying where the column's is. A cut figure would read
    // as another amount.
    void addWhole(const Fitter& fitter, const QString& shown, int x, int width, int height,
                  bool bold)
    {
        const QString text = oneLine(shown);
        const int needed = text.isEmpty() ? 0 : fitter.width(text) + kTotalsPad;
        if (needed > width) {
            x -= needed - width;
            width = needed;
        }
        TextItem item;
        item.text = text;
        item.x = x;
        item.y = m_y;
        item.width = width;
        item.height = height;
        item.align = Qt::AlignRight;
        item.bold = bold;
        m_current.items.push_back(std::move(item));
    }

    // A figure of a call line wider than its cell grows leftwards as far as
    // the text before it on the line leaves room, then rightwards up to the
    // next column, so that it stays whole and apart from its neighbours
    // (a charge of eight figures beside its rate); only a figure wider than
    // all that room reaches further left.
    void addFigure(const QString& shown, int c)
    {
        const ColumnLayout& l = column(c);
        const QString text = oneLine(shown);
        const int needed = text.isEmpty() ? 0 : m_plain.width(text) + kTotalsPad;
        if (needed <= l.cellWidth) {
            addWhole(m_plain, text, l.cellX, l.cellWidth, kCellHeight, false);
            return;
        }
        int leftLimit = 0;
        for (std::size_t i = m_lineStart; i < m_current.items.size(); ++i) {
            const TextItem& item = m_current.items[i];
            if (item.text.isEmpty() || item.x >= l.cellX)
                continue;
            const int ink = item.align & Qt::AlignRight ? item.x + item.width
                                                        : item.x + m_plain.width(item.text);
            leftLimit = std::max(leftLimit, ink + kFigureGap);
        }
        int rightLimit = kPageRight;
        for (int o = 0; o < ColumnCount; ++o)
            if (column(o).cellX > l.cellX)
                rightLimit = std::min(rightLimit, column(o).cellX - kFigureGap);
        int right = l.cellX + l.cellWidth;
        int left = right - needed;
        if (left < leftLimit) {
            left = leftLimit;
            right = std::max(l.cellX + l.cellWidth, std::min(rightLimit, left + needed));
            left = right - needed;
        }
        addWhole(m_plain, text, left, right - left, kCellHeight, false);
    }

    ReportInput m_in; // all but its lines
    std::function<void(Page&&)> m_pageDone;
    Page m_current;
    Fitter m_plain;
    Fitter m_bold;
    Fitter m_heads;
    QHash<QString, QString> m_times; // as shown to as printed
    std::size_t m_lineStart = 0;     // the first item of the call line being laid out
    int m_page = 0;
    int m_y = 0;
    double m_minutes = 0;
    qint64 m_cents = 0;
};

ReportWriter::ReportWriter(const ReportInput& header, std::function<void(Page&&)> pageDone)
    : m_impl(std::make_unique<Impl>(header, std::move(pageDone)))
{
}

ReportWriter::~ReportWriter() = default;

void ReportWriter::addLine(const QStringList& line)
{
    m_impl->addLine(line);
}

void ReportWriter::finish()
{
    m_impl->finish();
}

PageDocument format(const ReportInput& in)
{
    PageDocument doc;
    doc.pageSize = in.pageSize;
    return doc;
}

PageDocument writeReport(const ReportInput& input)
{
    PageDocument doc = format(input);
    ReportWriter writer(input, [&doc](Page&& page) { doc.pages.push_back(std::move(page)); });
    for (const QStringList& line : input.lines)
        writer.addLine(line);
    writer.finish();
    return doc;
}

QString minutesTotalText(double total, const QLocale& locale)
{
    return locale.toString(significant(total), 'f', QLocale::FloatingPointShortest);
}

QString chargesTotalText(qint64 cents, const QLocale& locale)
{
    const QLocale& l = locale;
    // Built from whole numbers, so no figure goes through a binary fraction.
    const quint64 magnitude = cents < 0 ? 0 - quint64(cents) : quint64(cents);
    QString text = cents < 0 ? l.negativeSign() : QStringLiteral(" ");
    text += l.toString(qulonglong(magnitude / 100));
    text += l.decimalPoint();
    const int fraction = int(magnitude % 100);
    if (fraction < 10)
        text += l.zeroDigit();
    text += l.toString(fraction);
    return text;
}

double leadingNumber(const QString& text)
{
    int i = 0;
    const int n = text.size();
    while (i < n && text.at(i).isSpace())
        ++i;
    const int start = i;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
        ++i;
    int digits = 0;
    while (i < n && text.at(i).isDigit() && text.at(i).unicode() < 128) {
        ++i;
        ++digits;
    }
    if (i < n && text.at(i) == QLatin1Char('.')) {
        ++i;
        while (i < n && text.at(i).isDigit() && text.at(i).unicode() < 128) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0;
    return text.mid(start, i - start).toDouble();
}

std::vector<QStringList> linesFromModel(QAbstractItemModel* model)
{
    while (model->canFetchMore({}))
        model->fetchMore({});
    const int rows = model->rowCount();
    const int columns = model->columnCount();
    std::vector<QStringList> lines;
    lines.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        QStringList line;
        line.reserve(columns - 1);
        for (int c = 1; c < columns; ++c)
            line << model->data(model->index(r, c), Qt::DisplayRole).toString();
        lines.push_back(std::move(line));
    }
    return lines;
}

} // namespace tv::report
