#pragma once

#include <QFont>
#include <QPageSize>
#include <QSize>
#include <QString>
#include <vector>

namespace tv::report
{

// A piece of text on a page. Positions and sizes are twips (1/1440 inch) from
// the page's top-left corner. Text with a width of 0 is written from (x, y)
// to the right; otherwise it sits in the box x, y, width, height, at the top
// of the box, aligned within it, and never reaches past the box's right edge.
struct TextItem {
    QString text;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    Qt::Alignment align = Qt::AlignLeft;
    bool bold = false;
    bool underline = false;

    bool boxed() const { return width > 0; }
};

struct Page {
    std::vector<TextItem> items;
};

// A page's words in reading order, for a screen reader: one line of text per
// line of the page (items at one height, left to right, a tab between), top
// to bottom.
QString pageText(const Page& page);

// A paged document, drawn alike on the preview, a printer and a PDF file.
struct PageDocument {
    QString fontFamily = QStringLiteral("Arial");
    int fontTwips = 160; // 8 points
    bool landscape = true;
    QPageSize pageSize = QPageSize(QPageSize::Letter);
    std::vector<Page> pages;

    // The page in twips, turned as the orientation says.
    QSize pageTwips() const;
};

// The document's font in a style, sized in twips: draw it with a painter
// whose coordinates are twips.
QFont documentFont(const PageDocument& doc, bool bold = false, bool underline = false);

// The paper people use where the locale is: US Letter in the Americas that use
// it, A4 elsewhere. Both hold the report's layout.
QPageSize defaultPageSize();

} // namespace tv::report
