/*
 * Shows a laid-out report one page at a time, with paging, zoom, PDF output and printing. Pages
 * stay packed in m_pages, and shownPage unpacks the current one into a one-page cache that both
 * the painting and the accessible description read. setDocument starts a report and appendPages
 * may extend it; until a batch arrives marked complete, the print button stays disabled.
 * updateControls sets the bar from the current state, with the page box's signals blocked so that
 * it does not feed back into paging. applyZoom turns a fit into a zoom number and resizes the page
 * widget, whose painter then works in twips.
 */
#include "reports/printwindow/pagepreview.h"

#include "reports/report/pagepainter.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace tv::reports
{

namespace
{

// The runner is a function-local static handed out by reference, so setPrintDialogRunner can
// assign to it and every preview uses the same one.
PagePreview::PrintDialogRunner& printDialogRunner()
{
    static PagePreview::PrintDialogRunner runner = [](QPrinter& printer, int pages,
                                                      QWidget* parent) {
        QPrintDialog dialog(&printer, parent);
        dialog.setWindowTitle(QStringLiteral("Print Report"));
        dialog.setMinMax(1, pages);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange);
        return dialog.exec() == QDialog::Accepted;
    };
    return runner;
}

// The gap lies on each side of the page, which is why sizes add or subtract 2 * kGap.
constexpr int kGap = 12; // pixels of grey around the page

// Zoom steps of the zoom box, after the two fits.
const double kZoomSteps[] = {0.5, 0.75, 1.0, 1.5, 2.0};

} // namespace

// The page itself: white paper drawn at the zoom, the document's page on it.
class PageView : public QWidget
{
public:
    explicit PageView(PagePreview* preview) : QWidget(nullptr), m_preview(preview)
    {
        setObjectName(QStringLiteral("pageView"));
        // Qt does not erase the background for this widget, so paintEvent has to fill the whole
        // exposed rectangle itself.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    // Pixels per twip at the preview's zoom.
    double scale() const { return m_preview->zoom() * logicalDpiX() / 1440.0; }

    // Without a document the paper is taken as 15840 by 12240 twips, 11 by 8.5 inches. At 96 dpi
    // and zoom 1.0 a twip is 96 / 1440 = 1/15 pixel, so that paper measures 1056 by 816 pixels.
    QSize pagePixels() const
    {
        const report::PageDocument* doc = m_preview->format();
        const QSize twips = doc ? doc->pageTwips() : QSize(15840, 12240);
        return QSize(qRound(twips.width() * scale()), qRound(twips.height() * scale()));
    }

    // The scroll area takes its scroll range from this size, so this has to run after the zoom or
    // the document's paper changes.
    void relayout() { resize(pagePixels() + QSize(2 * kGap, 2 * kGap)); }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter p(this);
        p.fillRect(event->rect(), palette().color(QPalette::Dark));
        const QRect paper(QPoint(kGap, kGap), pagePixels());
        // The shadow goes down before the paper, which then covers all of it but a strip of 3
        // pixels at the right and bottom.
        p.fillRect(paper.translated(3, 3), QColor(0, 0, 0, 60));
        p.fillRect(paper, Qt::white);
        const report::PageDocument* doc = m_preview->format();
        if (!doc)
            return;
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // The clip is set while the painter still counts in widget pixels. After the translate and
        // scale below, one unit is one twip from the paper's top left corner.
        p.setClipRect(paper);
        p.translate(paper.topLeft());
        p.scale(scale(), scale());
        report::drawPage(p, *doc, m_preview->shownPage());
    }

private:
    PagePreview* m_preview;
};

PagePreview::PagePreview(QWidget* parent) : QWidget(parent)
{
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 2, 4, 2);
    m_first = addButton(QStringLiteral("cmdFirstPage"), QStringLiteral("|<"),
                        QStringLiteral("First page (Home)"));
    m_previous = addButton(QStringLiteral("cmdPreviousPage"), QStringLiteral("<"),
                           QStringLiteral("Previous page (Page Up)"));
    m_pageBox = new QSpinBox(this);
    m_pageBox->setObjectName(QStringLiteral("txtPage"));
    m_pageBox->setToolTip(QStringLiteral("Page shown"));
    m_pageBox->setAccessibleName(QStringLiteral("Page"));
    // A typed number takes effect only on Enter or when the box loses focus; otherwise typing 12
    // would show page 1 on the way.
    m_pageBox->setKeyboardTracking(false);
    m_pageCount = new QLabel(this);
    m_next = addButton(QStringLiteral("cmdNextPage"), QStringLiteral(">"),
                       QStringLiteral("Next page (Page Down)"));
    m_last = addButton(QStringLiteral("cmdLastPage"), QStringLiteral(">|"),
                       QStringLiteral("Last page (End)"));
    m_zoomBox = new QComboBox(this);
    m_zoomBox->setObjectName(QStringLiteral("cboZoom"));
    m_zoomBox->setToolTip(QStringLiteral("Zoom (Ctrl++ and Ctrl+-)"));
    m_zoomBox->setAccessibleName(QStringLiteral("Zoom"));
    m_zoomBox->addItem(QStringLiteral("Page Width"));
    m_zoomBox->addItem(QStringLiteral("Whole Page"));
    for (double z : kZoomSteps)
        m_zoomBox->addItem(QStringLiteral("%1%").arg(qRound(z * 100)));
    m_zoomText = new QLabel(this);
    m_zoomText->setObjectName(QStringLiteral("lblZoom"));
    m_print = addButton(QStringLiteral("cmdPrint"), QStringLiteral("&Print..."),
                        QStringLiteral("Print the report (Ctrl+P)"));
    // This must come after addButton has set the text: setText derives a shortcut from the "&P"
    // and would replace this one.
    m_print->setShortcut(QKeySequence::Print);

    bar->addWidget(m_first);
    bar->addWidget(m_previous);
    bar->addWidget(new QLabel(QStringLiteral("Page"), this));
    bar->addWidget(m_pageBox);
    bar->addWidget(m_pageCount);
    bar->addWidget(m_next);
    bar->addWidget(m_last);
    bar->addSpacing(16);
    bar->addWidget(m_zoomBox);
    bar->addWidget(m_zoomText);
    bar->addSpacing(16);
    bar->addWidget(m_print);
    bar->addStretch();

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("pageArea"));
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_view = new PageView(this);
    // The view was made without a parent; the scroll area takes ownership of it here.
    m_scroll->setWidget(m_view);
    // With no focus of its own, the scroll area leaves Page Up, Page Down, Home and End to
    // keyPressEvent, which turns pages instead of scrolling.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    // A fit follows the room the page has: the viewport gets its size only
    // once the window is laid out and shown, and again at every resize.
    m_scroll->viewport()->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bar);
    layout->addWidget(m_scroll, 1);
    setFocusPolicy(Qt::StrongFocus);

    connect(m_first, &QToolButton::clicked, this, [this] { setCurrentPage(0); });
    // Stepping past either end needs no check here, because setCurrentPage clamps the index.
    connect(m_previous, &QToolButton::clicked, this, [this] { setCurrentPage(m_page - 1); });
    connect(m_next, &QToolButton::clicked, this, [this] { setCurrentPage(m_page + 1); });
    connect(m_last, &QToolButton::clicked, this, [this] { setCurrentPage(pageCount() - 1); });
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int v) { setCurrentPage(v - 1); });
    // activated fires only when the user picks an entry, so updateControls can set the index
    // without changing the zoom. The two fits come first, so entry 2 is kZoomSteps[0], 50%.
    connect(m_zoomBox, &QComboBox::activated, this, [this](int i) {
        if (i == 0)
            setFit(Fit::Width);
        else if (i == 1)
            setFit(Fit::Page);
        else
            setZoom(kZoomSteps[i - 2]);
    });
    connect(m_print, &QToolButton::clicked, this, &PagePreview::print);
    applyZoom();
    updateControls();
}

PagePreview::~PagePreview() = default;

// The tip doubles as the accessible name, since a text such as "|<" tells a screen reader nothing.
// The caller still has to place the button in the bar.
QToolButton* PagePreview::addButton(const QString& name, const QString& text, const QString& tip)
{
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    return b;
}

void PagePreview::setDocument(report::PageDocument doc, bool complete)
{
    // Each page is packed and the unpacked originals are then released, so m_doc keeps only the
    // paper, orientation and font. Code that needs the pages must go through m_pages.
    m_pages.clear();
    m_pages.reserve(doc.pages.size());
    for (const report::Page& p : doc.pages)
        m_pages.emplace_back(p);
    doc.pages.clear();
    doc.pages.shrink_to_fit();
    m_doc = std::make_unique<report::PageDocument>(std::move(doc));
    // Without this reset, page 0 of the new document would match the cached index and show the old
    // document's page.
    m_shownIndex = -1;
    m_complete = complete;
    m_page = 0;
    // The new paper may have another size, so a fit has to be worked out again and the view
    // resized.
    applyZoom();
    updateControls();
    m_view->update();
    Q_EMIT pageChanged(m_page);
}

void PagePreview::appendPages(std::vector<report::Page> pages, bool complete)
{
    // Pages that arrive after clear() are dropped, as there is no format to draw them with. An
    // empty batch marked complete is valid: it only ends the report.
    if (!m_doc)
        return;
    for (const report::Page& p : pages)
        m_pages.emplace_back(p);
    m_complete = complete;
    updateControls();
}

void PagePreview::clear()
{
    // With m_doc gone, pageCount() is 0 and shownPage() returns its blank page, so the repaint
    // below draws no text.
    m_doc.reset();
    m_pages.clear();
    m_pages.shrink_to_fit();
    m_shownIndex = -1;
    m_shown = {};
    m_complete = true;
    m_page = 0;
    updateControls();
    m_view->update();
    Q_EMIT pageChanged(m_page);
}

int PagePreview::pageCount() const
{
    return m_doc ? int(m_pages.size()) : 0;
}

// The cached page is copied when it is the one asked for; any other page is unpacked anew and does
// not disturb the cache.
report::Page PagePreview::page(int index) const
{
    if (index < 0 || index >= pageCount())
        return {};
    return index == m_shownIndex ? m_shown : m_pages[index].unpack();
}

const report::Page& PagePreview::shownPage() const
{
    // A page still to be laid out is blank until it comes, and not kept so.
    static const report::Page blank;
    if (m_page >= pageCount())
        return blank;
    // m_shownIndex still names the old page while page() runs, so page() unpacks rather than
    // returning the stale copy. The reference returned stays good only until another page is shown
    // or the document is cleared.
    if (m_shownIndex != m_page) {
        m_shown = page(m_page);
        m_shownIndex = m_page;
    }
    return m_shown;
}

bool PagePreview::drawPages(QPagedPaintDevice& device, int first, int last) const
{
    const int pages = pageCount();
    if (last < 0 || last >= pages)
        last = pages - 1;
    // An empty preview gives last = -1 and first = 0, so the source below ends at once without
    // touching m_pages. A first beyond last is pulled back: 7 to 3 draws index 3 alone.
    first = qBound(0, first, qMax(0, last));
    int p = first;
    report::Page current;
    const report::PageDocument format = m_doc ? *m_doc : report::PageDocument();
    // Pages are unpacked one at a time as they are asked for. The pointer refers to current, so
    // each call overwrites the page handed out before.
    return report::drawPages(device, format, [&]() -> const report::Page* {
        if (p > last)
            return nullptr;
        current = m_pages[p++].unpack();
        return &current;
    });
}

QString PagePreview::writePdf(const QString& path, const report::PdfInfo& info) const
{
    const report::PageDocument format = m_doc ? *m_doc : report::PageDocument();
    int p = 0;
    report::Page current;
    // As in drawPages, one page is unpacked at a time and a null pointer ends the document, so a
    // long report is never held unpacked as a whole.
    return report::writePdf(
        format,
        [&]() -> const report::Page* {
            if (p >= pageCount())
                return nullptr;
            current = m_pages[p++].unpack();
            return &current;
        },
        path, info);
}

void PagePreview::setCurrentPage(int page)
{
    // With no pages the upper bound is 0, so the index is never negative, even when the Last
    // button's pageCount() - 1 gives -1.
    page = qBound(0, page, qMax(0, pageCount() - 1));
    // Asking for the page already shown leaves the scroll position alone and emits no signal.
    if (page == m_page)
        return;
    m_page = page;
    m_scroll->verticalScrollBar()->setValue(0);
    updateControls();
    m_view->update();
    Q_EMIT pageChanged(m_page);
}

void PagePreview::setZoom(double zoom)
{
    // Dropping the fit makes the zoom stay put when the window is resized.
    m_fit = Fit::None;
    m_zoom = qBound(0.1, zoom, 8.0);
    applyZoom();
    updateControls();
}

void PagePreview::setFit(Fit fit)
{
    m_fit = fit;
    applyZoom();
    updateControls();
}

void PagePreview::applyZoom()
{
    // Resizing the view can show or hide a scroll bar, which resizes the viewport and comes back
    // here through eventFilter. The guard ends that loop after one pass.
    if (m_zooming)
        return;
    const QScopedValueRollback<bool> zooming(m_zooming, true);
    if (m_fit != Fit::None) {
        const QSize twips = m_doc ? m_doc->pageTwips() : QSize(15840, 12240);
        const QSize room = m_scroll->viewport()->size() - QSize(2 * kGap, 2 * kGap);
        // Pixels per twip at zoom 1.0, so dividing the room by the paper's size gives the zoom. At
        // 96 dpi, paper 15840 twips wide takes 1056 pixels; a viewport of 816 leaves 792 after the
        // gaps, a zoom of 0.75.
        const double perTwip = m_view->logicalDpiX() / 1440.0;
        const double byWidth = room.width() / (twips.width() * perTwip);
        const double byHeight = room.height() / (twips.height() * perTwip);
        const double z = m_fit == Fit::Width ? byWidth : std::min(byWidth, byHeight);
        // Before the window is laid out the room can be zero or negative; the lower bound keeps
        // the zoom positive.
        m_zoom = qBound(0.1, z, 8.0);
    }
    m_view->relayout();
    m_view->update();
    m_zoomText->setText(QStringLiteral("%1%").arg(qRound(m_zoom * 100)));
}

void PagePreview::updateControls()
{
    const int pages = pageCount();
    // A screen reader reads the page shown as the preview's description.
    setAccessibleDescription(m_page < pages
                                 ? QStringLiteral("Page %1 of %2.\n").arg(m_page + 1).arg(pages) +
                                       report::pageText(shownPage())
                                 : QStringLiteral("No report."));
    {
        // setRange and setValue would otherwise emit valueChanged and call setCurrentPage in the
        // middle of this update.
        const QSignalBlocker block(m_pageBox);
        m_pageBox->setRange(pages > 0 ? 1 : 0, pages);
        m_pageBox->setValue(pages > 0 ? m_page + 1 : 0);
    }
    m_pageBox->setEnabled(pages > 1);
    // While the report is still laid out, the count so far.
    m_pageCount->setText(m_complete ? QStringLiteral("of %1").arg(pages)
                                    : QStringLiteral("of %1...").arg(pages));
    m_zoomText->setText(QStringLiteral("%1%").arg(qRound(m_zoom * 100)));
    m_first->setEnabled(m_page > 0);
    m_previous->setEnabled(m_page > 0);
    m_next->setEnabled(m_page + 1 < pages);
    m_last->setEnabled(m_page + 1 < pages);
    // Printing waits for the whole report, though paging already works on the pages that have
    // come.
    m_print->setEnabled(pages > 0 && m_complete);
    // Any zoom that is not a fit leaves the box without a selection, even when it equals a listed
    // step; the label beside it gives the percentage.
    const QSignalBlocker block(m_zoomBox);
    if (m_fit == Fit::Width)
        m_zoomBox->setCurrentIndex(0);
    else if (m_fit == Fit::Page)
        m_zoomBox->setCurrentIndex(1);
    else
        m_zoomBox->setCurrentIndex(-1);
}

void PagePreview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyZoom();
}

bool PagePreview::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        applyZoom();
    // The filter only watches: the event is passed on, so the viewport still handles its own
    // resize.
    return QWidget::eventFilter(watched, event);
}

void PagePreview::keyPressEvent(QKeyEvent* event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_PageUp:
        setCurrentPage(m_page - 1);
        return;
    case Qt::Key_PageDown:
        setCurrentPage(m_page + 1);
        return;
    case Qt::Key_Home:
        setCurrentPage(0);
        return;
    case Qt::Key_End:
        setCurrentPage(pageCount() - 1);
        return;
    case Qt::Key_Plus:
    // On many keyboards plus is Shift and the equals key, so Ctrl with the unshifted key zooms in
    // too.
    case Qt::Key_Equal:
        if (ctrl) {
            // m_zoom also holds the value a fit arrived at, so the step starts from what is on
            // screen: a fit at 0.8 goes to 1.0.
            setZoom(m_zoom * 1.25);
            return;
        }
        break;
    case Qt::Key_Minus:
        if (ctrl) {
            setZoom(m_zoom / 1.25);
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

bool PagePreview::print()
{
    if (!m_doc)
        return false;
    QPrinter printer(QPrinter::HighResolution);
    // Coordinates then start at the paper's edge instead of the printable area's, as they do in
    // the preview.
    printer.setFullPage(true);
    // Set before the dialog runs, so that it opens with the report's paper and orientation.
    report::applyPageLayout(printer, *m_doc);
    printer.setDocName(QStringLiteral("Tickvale Report"));
    if (!printDialogRunner()(printer, pageCount(), this))
        return false;
    // A range chosen in the print dialog prints those pages only.
    int first = 0;
    int last = pageCount() - 1;
    // fromPage() is 0 when no range was set. The dialog counts from 1 and drawPages from 0, so
    // pages 3 to 5 become indexes 2 to 4.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = printer.fromPage() - 1;
        last = qMin(last, printer.toPage() - 1);
    }
    return drawPages(printer, first, last);
}

void PagePreview::setPrintDialogRunner(PrintDialogRunner runner)
{
    // This replaces the runner for all previews at once. It must not be empty, because print()
    // calls it unchecked.
    printDialogRunner() = std::move(runner);
}

} // namespace tv::reports
