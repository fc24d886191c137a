/*
 * Draws laid-out pages in twip coordinates and writes them as PDF files. Page ranges, streamed
 * pages and PDF output all come down to drawPages, which scales the device to twips and asks a
 * callback for one page after another. For a PDF the pages go to a temporary file first; its text
 * maps and document entries are then mended on the way into a save file, which takes the target's
 * place on commit.
 */
#include "reports/report/pagepainter.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTemporaryFile>

namespace tv::report
{

namespace
{

constexpr int kTwipsPerInch = 1440;
constexpr int kUnboxedWidth = 20000; // wider than any page

} // namespace

void drawPage(QPainter& painter, const PageDocument& doc, int page)
{
    if (page < 0 || page >= int(doc.pages.size()))
        return;
    drawPage(painter, doc, doc.pages[page]);
}

void drawPage(QPainter& painter, const PageDocument& format, const Page& page)
{
    const PageDocument& doc = format;
    // Indexed by style, 1 for bold plus 2 for underline, so entry 3 is both. Built once a page
    // instead of once an item.
    const QFont fonts[4] = {documentFont(doc), documentFont(doc, true),
                            documentFont(doc, false, true), documentFont(doc, true, true)};
    // Matches no style, so the first item with text sets the font whatever the painter held
    // before.
    int current = -1;
    painter.setPen(Qt::black);
    for (const TextItem& item : page.items) {
        if (item.text.isEmpty())
            continue;
        const int style = (item.bold ? 1 : 0) | (item.underline ? 2 : 0);
        if (style != current) {
            painter.setFont(fonts[style]);
            current = style;
        }
        // Text was cut to its box when the report was laid out; drawing
        // without clipping spares each cell a clip region of its own.
        const QRect box(item.x, item.y, item.boxed() ? item.width : kUnboxedWidth,
                        item.height > 0 ? item.height : doc.fontTwips * 2);
        // An item without a height gets twice the font size, 320 twips for the default 160. Text
        // sits at the top, so the spare height does not move it.
        painter.drawText(box, int(item.align | Qt::AlignTop | Qt::TextDontClip), item.text);
    }
}

void applyPageLayout(QPagedPaintDevice& device, const PageDocument& doc)
{
    device.setPageLayout(QPageLayout(doc.pageSize,
                                     doc.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0)));
}

bool drawDocument(QPagedPaintDevice& device, const PageDocument& doc, int first, int last)
{
    const int pages = int(doc.pages.size());
    if (last < 0 || last >= pages)
        last = pages - 1;
    // A first page past the end falls back to the last: with 5 pages, 7 and -1 become 4 and 4.
    // Without pages, last is -1 and p starts beyond it, so no page is handed on.
    first = qBound(0, first, qMax(0, last));
    int p = first;
    return drawPages(device, doc,
                     [&]() -> const Page* { return p <= last ? &doc.pages[p++] : nullptr; });
}

bool drawPages(QPagedPaintDevice& device, const PageDocument& format,
               const std::function<const Page*()>& next)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // At 600 dpi the factor is 600 / 1440, so an inch of 1440 twips covers 600 device dots.
    const qreal sx = qreal(device.logicalDpiX()) / kTwipsPerInch;
    const qreal sy = qreal(device.logicalDpiY()) / kTwipsPerInch;
    // A document without pages still makes a blank page, as a printer would.
    bool first = true;
    // A page is used only until the next call, so the callback may reuse its storage.
    while (const Page* page = next()) {
        // begin() has already opened the first page; asking for one here too would leave a blank
        // sheet in front.
        if (!first && !device.newPage()) {
            painter.end();
            return false;
        }
        first = false;
        // Without the reset each page's scale would multiply the one before.
        painter.resetTransform();
        painter.scale(sx, sy);
        drawPage(painter, format, *page);
    }
    if (first) {
        painter.resetTransform();
        painter.scale(sx, sy);
    }
    return painter.end();
}

QString writePdf(const PageDocument& doc, const QString& path, const PdfInfo& info)
{
    int p = 0;
    return writePdf(
        doc, [&]() -> const Page* { return p < int(doc.pages.size()) ? &doc.pages[p++] : nullptr; },
        path, info);
}

QString writePdf(const PageDocument& format, const std::function<const Page*()>& next,
                 const QString& path, const PdfInfo& info)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
    // Drawn to a file of its own beside the target first: the character maps
    // are mended once every page is drawn, and a report of any length is
    // then copied through a piece at a time, never held whole in memory.
    const QFileInfo target(path);
    QTemporaryFile drawn(
        target.absoluteDir().filePath(target.fileName() + QStringLiteral(".XXXXXX")));
    if (!drawn.open())
        return QStringLiteral("Cannot write %1: %2").arg(path, drawn.errorString());
    {
        QPdfWriter writer(&drawn);
        // One device unit is then one twip, and drawPages scales by 1.
        writer.setResolution(kTwipsPerInch);
        writer.setCreator(QStringLiteral("Tickvale"));
        writer.setTitle(info.title);
        writer.setDocumentXmpMetadata(xmpMetadata(info));
        applyPageLayout(writer, format);
        if (!drawPages(writer, format, next))
            return QStringLiteral("Cannot write %1.").arg(path);
    }
    if (!drawn.flush() || drawn.error() != QFileDevice::NoError)
        return QStringLiteral("Cannot write %1: %2").arg(path, drawn.errorString());
    // commit() runs only after a full copy. On an earlier return the save file is discarded and
    // the target keeps its old content.
    if (!writeReadableText(drawn, file, info) || !file.commit())
        return QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
    return QString();
}

} // namespace tv::report
