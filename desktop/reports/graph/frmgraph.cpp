#include "reports/graph/frmgraph.h"

#include "calls/messages.h"
#include "calls/valueerror.h"
#include "dialogs/dialogs.h"
#include "reports/activeform.h"
#include "reports/graph/graphchart.h"
#include "reports/graphdata/chartdata.h"
#include "reports/graphdata/chartstyles.h"
#include "reports/graphdata/graphquery.h"
#include "reports/picker/frmcalendar.h"
#include "reports/picker/placement.h"
#include "store/clock.h"
#include "store/datasource.h"
#include "store/fieldvalues.h"
#include "store/storeerror.h"
#include "ui/accessnames.h"
#include "ui/controls.h"
#include "ui/twips.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>

namespace tv::reports
{

namespace
{

const QString kNoRecordsText =
    QStringLiteral("No records meet that criteria.  Please enter different dates or user name.");
const QString kNoRecordsTitle = QStringLiteral("No records");
const QString kNothingToPrint =
    QStringLiteral("There is no graph to print yet.  Press Get Data first.");
const QString kNoPrinter = QStringLiteral("No printer is set up.  Add a printer and try again.");
const QString kPrinterFailed = QStringLiteral("The printer could not be started.");

// The chart's place in twips, as the window was designed.
constexpr int kChartLeft = 100;
constexpr int kChartTop = 1000;
constexpr int kChartRightRoom = 3000;
constexpr int kChartBottomRoom = 2000;

template <typename T>
T* placed(T* w, QWidget* parent, const QString& name, int left, int top, int width = -1,
          int height = -1)
{
    w->setParent(parent);
    ui::setControlName(w, name);
    twips::place(w, left, top, width, height);
    return w;
}

QLabel* label(QWidget* parent, const QString& text, int left, int top)
{
    auto* l = placed(new QLabel(text), parent, QString(), left, top);
    l->adjustSize();
    return l;
}

// Shows the main window's activity grid again on every path out of Get Data.
class GridHidden
{
public:
    explicit GridHidden(const GraphHost& host) : m_host(host)
    {
        if (m_host.showActivityGrid)
            m_host.showActivityGrid(false);
    }
    ~GridHidden()
    {
        if (m_host.showActivityGrid)
            m_host.showActivityGrid(true);
    }
    GridHidden(const GridHidden&) = delete;
    GridHidden& operator=(const GridHidden&) = delete;

private:
    const GraphHost& m_host;
};

std::unique_ptr<QPrinter> defaultPrinter()
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return nullptr;
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

} // namespace

frmGraph::frmGraph(GraphHost host, QWidget* parent)
    : QMainWindow(parent, Qt::Window), m_host(std::move(host)), m_printerFactory(&defaultPrinter)
{
    setObjectName(QStringLiteral("frmGraph"));
    setWindowTitle(QStringLiteral("Graph of your time"));
    setAttribute(Qt::WA_DeleteOnClose);

    m_exit = menuBar()->addAction(QStringLiteral("E&xit"));
    m_exit->setObjectName(QStringLiteral("mnuExit"));
    m_print = menuBar()->addAction(QStringLiteral("&Print Graph"));
    m_print->setObjectName(QStringLiteral("mnuPrintGraph"));

    auto* surface = new QWidget(this);
    surface->setObjectName(QStringLiteral("frmGraphSurface"));
    setCentralWidget(surface);
    buildControls(surface);

    connect(m_exit, &QAction::triggered, this, &frmGraph::exitGraph);
    connect(m_print, &QAction::triggered, this, &frmGraph::printGraph);
    connect(m_getData, &QPushButton::clicked, this, &frmGraph::getData);
    connect(m_chartType, &QComboBox::currentIndexChanged, this, &frmGraph::styleChosen);
    for (QLineEdit* box : {m_start, m_stop, m_user})
        connect(box, &QLineEdit::returnPressed, this, &frmGraph::getData);
    load();
    // Screen readers name each control after the label beside it.
    ui::tieLabels(this);
}

void frmGraph::buildControls(QWidget* surface)
{
    label(surface, QStringLiteral("Start Date:"), 240, 120);
    m_start = placed(new QLineEdit, surface, QStringLiteral("txtStart"), 240, 360, 1335, 315);
    label(surface, QStringLiteral("End Date:"), 1680, 120);
    m_stop = placed(new QLineEdit, surface, QStringLiteral("txtStop"), 1680, 360, 1335, 315);
    QLabel* hint =
        label(surface, QStringLiteral("Double-click any date to show calendar"), 240, 700);
    QFont small = hint->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    hint->setFont(small);
    hint->adjustSize();
    label(surface, QStringLiteral("User Name:"), 3240, 120);
    m_user = placed(new QLineEdit, surface, QStringLiteral("txtUserName"), 3240, 360, 1575, 315);
    label(surface, QStringLiteral("Graph By:"), 5040, 120);
    m_graphBy = placed(new QComboBox, surface, QStringLiteral("cboGraphBy"), 5040, 360, 2295, 315);
    label(surface, QStringLiteral("Graph Style:"), 7560, 120);
    m_chartType =
        placed(new QComboBox, surface, QStringLiteral("cboChartType"), 7560, 360, 2295, 315);
    m_getData = placed(new QPushButton(QStringLiteral("Get Data")), surface,
                       QStringLiteral("cmdGetData"), 10080, 330, 1215, 375);
    m_chart = new GraphChart(surface);
    for (QLineEdit* box : {m_start, m_stop})
        box->installEventFilter(this);
}

void frmGraph::load()
{
    strActiveForm() = kGraphForm;
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    // Its labels are drawn on that white: a dark colour scheme's
    // light text would not read there.
    white.setColor(QPalette::WindowText, Qt::black);
    setPalette(white);
    // The menu bar's items are drawn in the button text colour, on white too.
    QPalette bar = menuBar()->palette();
    bar.setColor(QPalette::ButtonText, Qt::black);
    menuBar()->setPalette(bar);
    setAutoFillBackground(true);
    if (m_host.paintWallpaper)
        m_host.paintWallpaper(this);

    m_chart->hide();
    placeChart();
    const QString today = store::programDate(store::now().date());
    m_start->setText(today);
    m_stop->setText(today);
    m_user->setText(m_host.currentUser);

    m_typeCodes.clear();
    for (int i = 0; i < kChartStyleCount; ++i) {
        m_chartType->addItem(chartStyle(i).entry);
        m_typeCodes << chartStyle(i).typeCode;
    }
    m_chartType->setCurrentIndex(-1);

    const QStringList entries = graphByEntries(m_host.userField1Caption, m_host.userField2Caption);
    m_graphBy->addItems(entries);
    m_graphBy->setCurrentIndex(0);
}

void frmGraph::placeChart()
{
    // Below the controls, the design's room on the right and at the bottom
    // kept; the window follows the screen when it is maximised.
    const int width = twips::fromPixels(this->width(), this) - kChartRightRoom;
    const int height = twips::screenSize(this).height() - kChartTop - kChartBottomRoom;
    const int fits = twips::fromPixels(centralWidget()->height(), this) - kChartTop - 120;
    twips::place(m_chart, kChartLeft, kChartTop, qMax(width, 3000), qMax(qMin(height, fits), 2000));
}

void frmGraph::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    placeChart();
}

void frmGraph::styleChosen(int position)
{
    // Only an entry of the list changes the style.
    if (position < 0 || position >= m_typeCodes.size())
        return;
    m_chart->setChartType(m_typeCodes.at(position));
}

void frmGraph::getData()
{
    try {
        m_chart->clearColumns();
        GridHidden hidden(m_host);
        WaitCursor wait;
        GraphCriteria criteria;
        criteria.startDate = m_start->text();
        criteria.endDate = m_stop->text();
        criteria.userName = m_user->text();
        const int position = qMax(0, m_graphBy->currentIndex());
        criteria.by = GraphBy(position);
        const GraphQuery query =
            buildGraphQuery(criteria, QLocale(), store::dialectFor(m_host.events->databasePath()));
        const QString entry = m_graphBy->itemText(position);
        ChartData data;
        data.title = graphTitle(criteria.by, entry);
        data.categoryCaption = entry;
        m_chart->setData(data);

        // The shared selection and the totals from one read of the calls.
        // Every category is kept, so that the chart's first eleven are the
        // first as people read them, not as the store orders bytes.
        CategoryTable table(CategoryTable::kUnlimited);
        m_host.events->setRecordSource(query.recordSource, query.values);
        m_host.events->openScanning(
            query.tallySql, [&table](const QVariantList& row) { table.add(row.at(0), row.at(1)); });
        if (m_host.events->isEmpty()) {
            dialogs().inform(kNoRecordsText, kNoRecordsTitle);
            return;
        }
        table.sortForReading(QLocale());
        m_chart->setData(chartData(table, data.title, entry));
        m_chart->show();
    } catch (const logic::ValueError& e) {
        dialogs().inform(e.description(), windowTitle(), Dialogs::Icon::Warning);
    } catch (const store::StoreError& e) {
        dialogs().inform(logic::kDataErrorPrefix + e.description(), logic::kDataErrorTitle);
    }
}

void frmGraph::printGraph()
{
    if (m_chart->isHidden()) {
        dialogs().inform(kNothingToPrint, windowTitle());
        return;
    }
    std::unique_ptr<QPrinter> printer = m_printerFactory ? m_printerFactory() : nullptr;
    if (!printer) {
        dialogs().inform(kNoPrinter, windowTitle(), Dialogs::Icon::Warning);
        return;
    }
    // Drawn straight onto the page: what the user has copied stays on the
    // clipboard.
    printer->setPageOrientation(QPageLayout::Landscape);
    // The job's name in the printer's queue, as the report names its own.
    printer->setDocName(QStringLiteral("Tickvale Graph - ") + m_chart->data().title);
    QPainter painter;
    if (!painter.begin(printer.get())) {
        dialogs().inform(kPrinterFailed, windowTitle(), Dialogs::Icon::Warning);
        return;
    }
    // At its own size from the page's top-left corner, made smaller only
    // where it would not fit on the page.
    const double scale = double(printer->resolution()) / m_chart->logicalDpiX();
    QSizeF size = QSizeF(m_chart->size()) * scale;
    const QRectF page = printer->pageLayout().paintRectPixels(printer->resolution());
    const QPointF corner(printer->resolution() / 1440.0, printer->resolution() / 1440.0);
    const QSizeF room(page.width() - corner.x(), page.height() - corner.y());
    if (size.width() > room.width() || size.height() > room.height())
        size.scale(room, Qt::KeepAspectRatio);
    m_chart->paintOn(&painter, QRectF(corner, size));
    painter.end();
}

void frmGraph::exitGraph()
{
    // The main window reads its selection again before this window closes:
    // the reading lets events through, and a window already closed would be
    // deleted there, under the menu bar still handling the key that chose Exit.
    QString problem;
    try {
        if (m_host.applyMainCriteria)
            m_host.applyMainCriteria();
    } catch (const store::StoreError& e) {
        problem = logic::kDataErrorPrefix + e.description();
    }
    close();
    strActiveForm() = kMainForm;
    if (!problem.isEmpty())
        dialogs().inform(problem, logic::kDataErrorTitle);
}

void frmGraph::closeEvent(QCloseEvent* event)
{
    strActiveForm() = kMainForm;
    QMainWindow::closeEvent(event);
}

bool frmGraph::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick && (watched == m_start || watched == m_stop)) {
        openDatePicker(static_cast<QLineEdit*>(watched));
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmGraph::openDatePicker(QLineEdit* box)
{
    strActiveForm() = kGraphForm;
    box->setFocus(Qt::OtherFocusReason);
    // Beside the box: its left edge at the box's right, its top 500 below
    // the box's top, on the screen where the box is drawn.
    const QPoint at = box->mapToGlobal(QPoint(0, 0));
    pickDate(box,
             pickerBesideBox(QPoint(twips::fromPixels(at.x(), box), twips::fromPixels(at.y(), box)),
                             twips::fromPixels(box->width(), box), frmCalendar::kHeightTwips,
                             twips::screenSize(box).height(), false));
}

} // namespace tv::reports
