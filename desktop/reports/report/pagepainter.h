#pragma once

#include "pagedocument.h"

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

// Gives a printer or PDF writer the document's paper and orientation, with
// coordinates from the paper's corner.
void applyPageLayout(QPagedPaintDevice& device, const PageDocument& doc);

// Draws every page of the document onto a printer or PDF writer whose page
// layout is set. `progress` hears of each page before it is drawn and may
// stop the run by returning false. Returns false when the device could not
// be painted on or the run was stopped.
bool drawDocument(QPagedPaintDevice& device, const PageDocument& doc,
                  const std::function<bool(int page)>& progress = {});

// Writes the document as a PDF file, all its pages; a file already there is
// replaced only when the new one is complete. Returns an empty text on
// success, else what went wrong.
QString writePdf(const PageDocument& doc, const QString& path, const QString& title = {});

} // namespace tv::report
