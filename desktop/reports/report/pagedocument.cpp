/*
 * Gives a page as plain text, and the paper size and font of a document in twips, 1440 to the
 * inch.
 */
#include "reports/report/pagedocument.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>

namespace tv::report
{

QString pageText(const Page& page)
{
    std::vector<const TextItem*> items;
    for (const TextItem& item : page.items)
        if (!item.text.trimmed().isEmpty())
            items.push_back(&item);
    // Items are ordered top to bottom, then left to right; those with the same y share a line,
    // joined by tabs. Pointers are sorted, so the page itself stays as it is.
    std::stable_sort(items.begin(), items.end(), [](const TextItem* a, const TextItem* b) {
        return a->y != b->y ? a->y < b->y : a->x < b->x;
    });
    QStringList lines;
    int y = -1;
    for (const TextItem* item : items) {
        if (lines.isEmpty() || item->y != y)
            lines << item->text;
        else
            lines.last() += QLatin1Char('\t') + item->text;
        y = item->y;
    }
    return lines.join(QLatin1Char('\n'));
}

QSize PageDocument::pageTwips() const
{
    const QSizeF inches = pageSize.size(QPageSize::Inch);
    // Letter gives 12240 by 15840 twips, and landscape swaps the two.
    const QSize portrait(qRound(inches.width() * 1440), qRound(inches.height() * 1440));
    return landscape ? portrait.transposed() : portrait;
}

QFont documentFont(const PageDocument& doc, bool bold, bool underline)
{
    QFont f(doc.fontFamily);
    f.setStyleHint(QFont::SansSerif);
    // The size in twips is set as pixels because the page is drawn with one painter unit to the
    // twip.
    f.setPixelSize(doc.fontTwips);
    // Unhinted, so that text measured when the report is laid out takes the
    // same room on the screen, on paper and in a PDF.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setBold(bold);
    f.setUnderline(underline);
    return f;
}

QPageSize defaultPageSize()
{
    return QLocale().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize(QPageSize::Letter)
                                                                      : QPageSize(QPageSize::A4);
}

} // namespace tv::report
