#pragma once

#include "reports/report/pagedocument.h"
#include "reports/report/pdftext.h"

#include <QString>
#include <functional>

class QPagedPaintDevice;
class QPainter;

namespace tv::report
{

// Draws one page of the document. The painter's coordinates are twips from
// the page's top-left corner; the preview, the printer and the PDF writer each
// scale it so.
void drawPage(QPainter& painter, const PageDocument& doc, int page);
// The same for a page of its own, in the document's font.
void drawPage(QPainter& painter, const PageDocument& format, const Page& page);

// Gives a printer or PDF writer the document's paper and orientation, with
// coordinates from the paper's corner.
void applyPageLayout(QPagedPaintDevice& device, const PageDocument& doc);

// Draws the pages first to last (from 0; -1: to the end) of the document
// onto a printer or PDF writer whose page layout is set, one device page
// each. Returns false when the device could not be painted on.
bool drawDocument(QPagedPaintDevice& device, const PageDocument& doc, int first = 0, int last = -1);
// The same for pages as `next` gives them (nullptr after the last), in the
// font of `format`.
bool drawPages(QPagedPaintDevice& device, const PageDocument& format,
               const std::function<const Page*()>& next);

// Writes the document as a PDF file, all its pages, with its title, author,
// subject and language; its text reads back as drawn (withReadableText). A
// file already there is replaced only when the new one is complete. Returns
// an empty text on success, else what went wrong.
QString writePdf(const PageDocument& doc, const QString& path, const PdfInfo& info = {});
// The same for pages as `next` gives them, drawn as they come; the file
// is drawn and mended on disk, so memory does not grow with the pages.
QString writePdf(const PageDocument& format, const std::function<const Page*()>& next,
                 const QString& path, const PdfInfo& info = {});

} // namespace tv::report
