#pragma once

#include "reports/report/packedpage.h"
#include "reports/report/pagedocument.h"
#include "reports/report/pdftext.h"

#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class QPagedPaintDevice;
class QLabel;
class QPrinter;
class QScrollArea;
class QSpinBox;
class QToolButton;

namespace tv::reports
{

class PageView;

// The page preview: one page of a document at a time, with paging, zoom and
// printing. Only the page shown is drawn, so a report of hundreds of pages
// shows its first page at once. Pages are kept packed (PackedPage) and the
// one shown unpacked, so a report of tens of thousands of pages stays in a
// few hundred megabytes.
class PagePreview : public QWidget
{
    Q_OBJECT

public:
    enum class Fit { None, Width, Page };

    explicit PagePreview(QWidget* parent = nullptr);
    ~PagePreview() override;

    // The new document replaces what the preview held; page 1 is shown. A
    // document still being laid out is not complete: its later pages come
    // through appendPages, and it cannot be printed until the last has come.
    void setDocument(report::PageDocument doc, bool complete = true);
    void appendPages(std::vector<report::Page> pages, bool complete);
    bool isComplete() const { return m_complete; }
    // Shows no document.
    void clear();
    bool hasDocument() const { return m_doc != nullptr; }
    // The document's paper, orientation and font; its pages are not in it.
    const report::PageDocument* format() const { return m_doc.get(); }
    // A page of the document (from 0), unpacked; none out of range.
    report::Page page(int index) const;
    // The page shown, unpacked once for every paint of it.
    const report::Page& shownPage() const;

    // Draws pages first to last (from 0; -1: to the end) onto a printer or
    // PDF writer whose page layout is set, as drawDocument does.
    bool drawPages(QPagedPaintDevice& device, int first = 0, int last = -1) const;
    // Writes the whole document as a PDF file, as writePdf does.
    QString writePdf(const QString& path, const report::PdfInfo& info) const;

    int pageCount() const;
    int currentPage() const { return m_page; } // from 0
    void setCurrentPage(int page);

    // Zoom as a share of the page's real size (1.0 shows it as large as on
    // paper); the fits follow the preview's size.
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    void setFit(Fit fit);
    Fit fit() const { return m_fit; }

    // Asks for a printer with the platform's print dialog and prints the pages
    // chosen there (every page unless a range is given). Returns false when the dialog was
    // cancelled or nothing was printed.
    bool print();

    // Shows the print dialog for the printer; tests replace it. Returns false
    // on cancel.
    using PrintDialogRunner =
        std::function<bool(QPrinter& printer, int pageCount, QWidget* parent)>;
    static void setPrintDialogRunner(PrintDialogRunner runner);

    QToolButton* printButton() const { return m_print; }

Q_SIGNALS:
    void pageChanged(int page);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QToolButton* addButton(const QString& name, const QString& text, const QString& tip);
    void applyZoom();
    void updateControls();

    std::unique_ptr<report::PageDocument> m_doc; // without its pages
    std::vector<report::PackedPage> m_pages;
    // The page last unpacked, drawn again on each paint.
    mutable int m_shownIndex = -1;
    mutable report::Page m_shown;
    bool m_complete = true;
    int m_page = 0;
    double m_zoom = 1.0;
    Fit m_fit = Fit::Width;
    bool m_zooming = false; // a fit resizing the page shows or hides a scroll bar
    QScrollArea* m_scroll;
    PageView* m_view;
    QToolButton* m_first;
    QToolButton* m_previous;
    QSpinBox* m_pageBox;
    QLabel* m_pageCount;
    QToolButton* m_next;
    QToolButton* m_last;
    QComboBox* m_zoomBox;
    QLabel* m_zoomText;
    QToolButton* m_print;
};

} // namespace tv::reports
