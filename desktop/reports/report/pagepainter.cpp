#include "pagepainter.h"

#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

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
    const QFont fonts[4] = {documentFont(doc), documentFont(doc, true),
                            documentFont(doc, false, true), documentFont(doc, true, true)};
    int current = -1;
    painter.setPen(Qt::black);
    for (const TextItem& item : doc.pages[page].items) {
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
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const qreal sx = qreal(device.logicalDpiX()) / kTwipsPerInch;
    const qreal sy = qreal(device.logicalDpiY()) / kTwipsPerInch;
    const int pages = int(doc.pages.size());
    if (last < 0 || last >= pages)
        last = pages - 1;
    first = qBound(0, first, qMax(0, last));
    // A document without pages still makes a blank page, as a printer would.
    for (int p = first; p <= qMax(first, last); ++p) {
        if (p > first && !device.newPage()) {
            painter.end();
            return false;
        }
        painter.resetTransform();
        painter.scale(sx, sy);
        drawPage(painter, doc, p);
    }
    return painter.end();
}

QString writePdf(const PageDocument& doc, const QString& path, const QString& title)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
    {
        QPdfWriter writer(&file);
        writer.setResolution(kTwipsPerInch);
        writer.setCreator(QStringLiteral("Tickvale"));
        writer.setTitle(title);
        applyPageLayout(writer, doc);
        if (!drawDocument(writer, doc))
            return QStringLiteral("Cannot write %1.").arg(path);
    }
    if (!file.commit())
        return QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
    return QString();
}

} // namespace tv::report
