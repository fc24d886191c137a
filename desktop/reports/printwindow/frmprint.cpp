#include "reports/printwindow/frmprint.h"

#include "calls/messages.h"
#include "dialogs/dialogs.h"
#include "reports/activeform.h"
#include "reports/picker/frmcalendar.h"
#include "reports/picker/placement.h"
#include "reports/printwindow/pagepreview.h"
#include "reports/report/pagefeed.h"
#include "reports/report/pagepainter.h"
#include "reports/report/reportwriter.h"
#include "store/clock.h"
#include "store/storeerror.h"
#include "ui/accessnames.h"
#include "ui/controls.h"
#include "ui/formbuild.h"
#include "ui/twips.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCollator>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <utility>

namespace tv::reports
{

namespace
{

const QString kDefaultTitle = QStringLiteral("Tickvale Report");

// Criteria boxes of the frame, in twips inside it.
constexpr int kLabelX = 120;
constexpr int kBoxX = 1800;
constexpr int kBoxWidth = 2600;
constexpr int kBoxHeight = 315;
constexpr int kListButton = 285; // the part of a list left showing beside its box
// The most pages laid out and not yet packed into the preview: the laying
// out waits for the window beyond it, so a report of any length never holds
// more than these unpacked.
constexpr std::size_t kPagesAhead = 64;

// The folder a PDF was last saved in, while the program runs: the next save
// starts there, as people save a month's reports side by side.
QString& lastPdfFolder()
{
    static QString folder;
    return folder;
}

} // namespace

QString pdfDialogFolder(const QString& last, const QString& documents, const QString& home)
{
    return existingFolder({last, documents, home});
}

frmPrint::frmPrint(ReportHost host, QWidget* parent) : QMainWindow(parent), m_host(std::move(host))
{
    setObjectName(kPrintForm);
    setWindowTitle(QStringLiteral("Reports"));
    setWindowFlag(Qt::Window);
    auto* surface = new QWidget(this);
    setCentralWidget(surface);

    // Load: the preview, the default title, the lists and captions of the
    // main window, and this window named as the one the date picker fills.
    m_preview = new PagePreview(surface);
    m_preview->setObjectName(QStringLiteral("pp1"));
    m_preview->setAccessibleName(QStringLiteral("Report preview"));
    buildMenus();
    buildFrame();
    m_title->setText(kDefaultTitle);
    fillLists();
    strActiveForm() = kPrintForm;
    // The preview fills the window at any size, 50 twips in from its left
    // and 100 below the menu; the criteria frame lies over it, placed apart.
    auto* fill = new QVBoxLayout(surface);
    fill->setContentsMargins(twips::toPixels(50, this), twips::toPixels(100, this),
                             twips::toPixels(50, this), twips::toPixels(50, this));
    fill->addWidget(m_preview);
    // Screen readers name each control after the label beside it.
    ui::tieLabels(this);
}

frmPrint::~frmPrint()
{
    m_feed.reset(); // stops the laying out before the window goes
}

void frmPrint::buildMenus()
{
    m_exit = menuBar()->addAction(QStringLiteral("E&xit"));
    m_exit->setObjectName(QStringLiteral("menuExit"));
    m_selectData = menuBar()->addAction(QStringLiteral("&Select Data"));
    m_selectData->setObjectName(QStringLiteral("mnuSelectData"));
    m_createPdf = menuBar()->addAction(QStringLiteral("&Create PDF"));
    m_createPdf->setObjectName(QStringLiteral("mnuCreatePDF"));
    m_createSpreadsheet = menuBar()->addAction(QStringLiteral("Create Sprea&dsheet"));
    m_createSpreadsheet->setObjectName(QStringLiteral("mnuCreateSpreadsheet"));
    connect(m_exit, &QAction::triggered, this, &frmPrint::menuExit);
    connect(m_selectData, &QAction::triggered, this, &frmPrint::mnuSelectData);
    connect(m_createPdf, &QAction::triggered, this, &frmPrint::mnuCreatePDF);
    connect(m_createSpreadsheet, &QAction::triggered, this, &frmPrint::mnuCreateSpreadsheet);
}

void frmPrint::buildFrame()
{
    using namespace tv::ui;
    m_frame = new QGroupBox(QStringLiteral("Print Selection"), centralWidget());
    setControlName(m_frame, QStringLiteral("fraSelectData"));
    m_frame->setAutoFillBackground(true);
    QWidget* f = m_frame;

    addLabel(f, QStringLiteral("lblDates"), -1, QStringLiteral("Dates:"), kLabelX, 600);
    addLabel(f, QStringLiteral("lblFrom"), -1, QStringLiteral("From"), kBoxX, 300);
    addLabel(f, QStringLiteral("lblTo"), -1, QStringLiteral("To"), kBoxX + 1500, 300);
    for (int i = 0; i < 2; ++i) {
        m_dates[i] = addTextBox(f, QStringLiteral("txtActivityDate"), i, kBoxX + 1500 * i, 560,
                                1335, kBoxHeight);
        m_dates[i]->setAccessibleName(i == 0 ? QStringLiteral("From") : QStringLiteral("To"));
        m_dates[i]->installEventFilter(this);
    }
    QLabel* hint = addLabel(f, QStringLiteral("lblCalendarHint"), -1,
                            QStringLiteral("Double-click date to show calendar"), kBoxX, 900);
    setArialFont(hint, 8.25);

    int y = 1260;
    const auto row = [&](const QString& labelName, const QString& text, const QString& boxName) {
        QLabel* l = addLabel(f, labelName, -1, text, kLabelX, y + 40);
        QLineEdit* box = addTextBox(f, boxName, -1, kBoxX, y, kBoxWidth, kBoxHeight);
        box->setAccessibleName(text);
        l->setBuddy(box);
        y += 420;
        return std::make_pair(l, box);
    };
    m_user = row(QStringLiteral("lblUserName"), QStringLiteral("For this user:"),
                 QStringLiteral("txtUserName"))
                 .second;
    m_reqBy = row(QStringLiteral("lblReqBy"), QStringLiteral("Req By:"), QStringLiteral("txtReqBy"))
                  .second;
    m_reqByList = addListUnderBox(m_reqBy, QStringLiteral("cboReqBy"), kBoxX, y - 420, kBoxWidth);
    m_task = row(QStringLiteral("lblAction"), QStringLiteral("Task:"), QStringLiteral("txtAction"))
                 .second;
    m_taskList = addListUnderBox(m_task, QStringLiteral("cboAction"), kBoxX, y - 420, kBoxWidth);
    std::tie(m_lblUser1, m_user1) =
        row(QStringLiteral("lblUser1"), QStringLiteral("User Field 1"), QStringLiteral("txtUser1"));
    std::tie(m_lblUser2, m_user2) =
        row(QStringLiteral("lblUser2"), QStringLiteral("User Field 2"), QStringLiteral("txtUser2"));
    QLabel* blank = addLabel(f, QStringLiteral("lblBlank"), -1,
                             QStringLiteral("Leave fields blank to include all"), kLabelX, y);
    QFont bold = blank->font();
    bold.setBold(true);
    blank->setFont(bold);
    blank->adjustSize();
    y += 420;
    m_title = row(QStringLiteral("lblReportTitle"), QStringLiteral("Report Title:"),
                  QStringLiteral("txtReportTitle"))
                  .second;
    twips::setWidth(m_title, 3600);
    m_previewButton = addButton(f, QStringLiteral("cmdPreview"), -1, QStringLiteral("Preview"),
                                kBoxX, y + 60, 1200, 375);
    m_closeButton = addButton(f, QStringLiteral("cmdClose"), -1, QStringLiteral("Close"),
                              kBoxX + 1400, y + 60, 1200, 375);
    // Enter anywhere in the criteria runs Preview, the default button; on a
    // button it presses that button. Escape closes the criteria.
    m_previewButton->setDefault(true);
    m_previewButton->setAutoDefault(true);
    m_closeButton->setAutoDefault(true);
    m_frame->installEventFilter(this);
    connect(m_previewButton, &QPushButton::clicked, this, &frmPrint::cmdPreview);
    connect(m_closeButton, &QPushButton::clicked, this, &frmPrint::cmdClose);

    // The "All" switches the selection reads: never shown here, always clear,
    // so a blank box means every value.
    for (const char* name : {"chkAllDates", "chkAllUsers", "chkReqByAll", "chkTaskAll",
                             "chkUserField1All", "chkUserField2All"}) {
        QCheckBox* c = addCheckBox(f, QLatin1String(name), QString(), 0, 0);
        c->hide();
    }

    twips::place(m_frame, 500, 2000, 5900, y + 700);
    m_frame->hide();
    // The tab order follows the frame top to bottom, each list after its box.
    setTabOrder(m_dates[0], m_dates[1]);
    setTabOrder(m_dates[1], m_user);
    setTabOrder(m_user, m_reqBy);
    setTabOrder(m_reqBy, m_reqByList);
    setTabOrder(m_reqByList, m_task);
    setTabOrder(m_task, m_taskList);
    setTabOrder(m_taskList, m_user1);
    setTabOrder(m_user1, m_user2);
    setTabOrder(m_user2, m_title);
    setTabOrder(m_title, m_previewButton);
    setTabOrder(m_previewButton, m_closeButton);
}

// A drop-down list laid under a criteria box: the box covers the list's own
// text, so only its button shows at the box's right end. Picking an entry
// copies it into the box; leaving the list copies it once more.
QComboBox* frmPrint::addListUnderBox(QLineEdit* box, const QString& name, int left, int top,
                                     int width)
{
    auto* list = new QComboBox(box->parentWidget());
    ui::setControlName(list, name);
    list->setAccessibleName(box->accessibleName() + QStringLiteral(" list"));
    twips::place(list, left, top, width, kBoxHeight);
    twips::setWidth(box, width - kListButton);
    box->raise();
    const auto copy = [box, list] { box->setText(list->currentText()); };
    connect(list, &QComboBox::textActivated, box, copy);
    list->installEventFilter(this);
    return list;
}

void frmPrint::fillLists()
{
    QCollator byReading;
    byReading.setCaseSensitivity(Qt::CaseInsensitive);
    const auto fill = [&](QComboBox* list, QStringList entries) {
        std::sort(entries.begin(), entries.end(), byReading);
        const QSignalBlocker block(list);
        list->clear();
        // A blank entry blanks the criterion: every value.
        list->addItem(QString());
        list->addItems(entries);
    };
    fill(m_taskList, m_host.tasks ? m_host.tasks() : QStringList());
    fill(m_reqByList, m_host.requesters ? m_host.requesters() : QStringList());
    connect(m_reqByList, &QComboBox::currentTextChanged, m_reqBy, &QLineEdit::setText);
    connect(m_taskList, &QComboBox::currentTextChanged, m_task, &QLineEdit::setText);
    m_lblUser1->setText(m_host.userField1Caption ? m_host.userField1Caption() : QString());
    m_lblUser2->setText(m_host.userField2Caption ? m_host.userField2Caption() : QString());
    m_lblUser1->adjustSize();
    m_lblUser2->adjustSize();
    m_user1->setAccessibleName(m_lblUser1->text());
    m_user2->setAccessibleName(m_lblUser2->text());
}

void frmPrint::subPrintReport(std::optional<std::vector<QStringList>> lines)
{
    WaitCursor wait;
    m_feed.reset();
    report::ReportInput in;
    in.userField1Caption = m_host.userField1Caption ? m_host.userField1Caption() : QString();
    in.userField2Caption = m_host.userField2Caption ? m_host.userField2Caption() : QString();
    in.title = m_title->text();
    in.today = store::now().date();
    in.locale = QLocale();
    if (lines) {
        in.lines = std::move(*lines);
        m_preview->setDocument(report::writeReport(in));
        return;
    }
    const LineReader read = m_host.selectedLines ? m_host.selectedLines() : LineReader();
    if (!m_host.largeSelection || !m_host.largeSelection()) {
        if (read)
            read([&in](QStringList&& line) { in.lines.push_back(std::move(line)); });
        m_preview->setDocument(report::writeReport(in));
        return;
    }
    // The calls are read and laid out on a thread of their own; the first
    // page is shown as soon as it is full, the others join as they come.
    m_feed = std::make_unique<report::PageFeed>(
        [in, read](const report::PageFeed::PageSink& sink) {
            report::ReportWriter writer(in, sink);
            if (read)
                read([&writer](QStringList&& line) { writer.addLine(line); });
            writer.finish();
        },
        [this] {
            QMetaObject::invokeMethod(this, &frmPrint::takeLaidOutPages, Qt::QueuedConnection);
        },
        kPagesAhead);
    report::PageDocument doc = report::format(in);
    try {
        if (std::optional<report::Page> first = m_feed->next())
            doc.pages.push_back(std::move(*first));
    } catch (...) {
        m_feed.reset();
        throw;
    }
    m_preview->setDocument(std::move(doc), false);
    takeLaidOutPages();
}

void frmPrint::takeLaidOutPages()
{
    if (!m_feed)
        return;
    try {
        bool finished = false;
        std::vector<report::Page> pages = m_feed->takeReady(&finished);
        m_preview->appendPages(std::move(pages), finished);
        if (finished)
            m_feed.reset();
    } catch (const store::StoreError& e) {
        layoutFailed(e.description());
    } catch (const std::exception& e) {
        layoutFailed(QString::fromUtf8(e.what()));
    }
}

void frmPrint::finishLayout()
{
    if (!m_feed)
        return;
    WaitCursor wait;
    try {
        // Packed into the preview as they come, a few at a time.
        std::vector<report::Page> pages;
        while (std::optional<report::Page> page = m_feed->next()) {
            pages.push_back(std::move(*page));
            if (pages.size() == kPagesAhead)
                m_preview->appendPages(std::exchange(pages, {}), false);
        }
        m_feed.reset();
        m_preview->appendPages(std::move(pages), true);
    } catch (const store::StoreError& e) {
        layoutFailed(e.description());
    } catch (const std::exception& e) {
        layoutFailed(QString::fromUtf8(e.what()));
    }
}

// A report cut short would print without its last calls and totals: the
// preview is emptied and the reason shown, once.
void frmPrint::layoutFailed(const QString& problem)
{
    m_feed.reset();
    m_preview->clear();
    dialogs().inform(logic::kDataErrorPrefix + problem, logic::kDataErrorTitle);
}

void frmPrint::mnuSelectData()
{
    m_frame->raise();
    m_frame->show();
    m_dates[0]->setFocus(Qt::OtherFocusReason);
}

void frmPrint::cmdPreview()
{
    try {
        if (m_host.applyCriteria)
            m_host.applyCriteria(this);
        subPrintReport();
        m_frame->hide();
        m_preview->setFocus(Qt::OtherFocusReason);
    } catch (const store::StoreError& e) {
        dialogs().inform(logic::kDataErrorPrefix + e.description(), logic::kDataErrorTitle);
    } catch (const std::exception& e) {
        dialogs().inform(logic::kDataErrorPrefix + QString::fromUtf8(e.what()),
                         logic::kDataErrorTitle);
    }
}

void frmPrint::cmdClose()
{
    m_frame->hide();
    m_preview->setFocus(Qt::OtherFocusReason);
}

void frmPrint::mnuCreatePDF()
{
    finishLayout();
    if (!m_preview->hasDocument()) {
        dialogs().inform(
            QStringLiteral("There is no report to save yet. Choose Select Data, then Preview."));
        return;
    }
    Dialogs::FileRequest request;
    request.title = QStringLiteral("Save as PDF File");
    request.filter = QStringLiteral("PDF Files (*.pdf)");
    request.save = true;
    // Not the working folder, which is wherever the program was started from.
    request.folder = pdfDialogFolder(
        lastPdfFolder(), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
        QDir::homePath());
    const std::optional<QString> chosen = dialogs().file(request);
    if (!chosen || chosen->isEmpty())
        return;
    QString path = *chosen;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    lastPdfFolder() = QFileInfo(path).absolutePath();
    WaitCursor wait;
    report::PdfInfo info;
    info.title = m_title->text();
    info.author = m_host.currentUser ? m_host.currentUser() : QString();
    info.subject = QStringLiteral("Activity report");
    info.language = report::languageTag(QLocale());
    const QString problem = m_preview->writePdf(path, info);
    if (!problem.isEmpty())
        dialogs().inform(problem, logic::kDataErrorTitle, Dialogs::Icon::Warning);
}

// The calls of the report as a spreadsheet: the program's selection, which
// Preview set, with typed cells.
void frmPrint::mnuCreateSpreadsheet()
{
    if (m_host.saveSpreadsheet)
        m_host.saveSpreadsheet();
}

void frmPrint::menuExit()
{
    close();
}

void frmPrint::closeEvent(QCloseEvent* event)
{
    strActiveForm() = kMainForm;
    QMainWindow::closeEvent(event);
}

// The picker opens centred across the screen, at the height where a dialog
// of this window opens (its middle).
void frmPrint::openDatePicker(QLineEdit* box)
{
    strActiveForm() = kPrintForm;
    box->setFocus(Qt::MouseFocusReason);
    const int left = pickerCentredLeft(twips::screenSize(this).width(), frmCalendar::kWidthTwips);
    const int top =
        twips::fromPixels(frameGeometry().center().y(), this) - frmCalendar::kHeightTwips / 2;
    pickDate(box, QPoint(left, qMax(0, top)));
}

bool frmPrint::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_frame && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_previewButton->click();
            return true;
        }
        // Escape is Close, the criteria's cancel button.
        if (key == Qt::Key_Escape) {
            m_closeButton->click();
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (QLineEdit* box : m_dates)
            if (watched == box) {
                openDatePicker(box);
                return true;
            }
    }
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // The list's own popup and another window taking the focus are not
        // the person leaving the list. Leaving backwards (Shift+Tab) goes
        // where the person asked: sent on, they could never get back to the
        // box before the list.
        const bool leaving =
            reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
        const bool onwards = leaving && reason != Qt::BacktabFocusReason;
        if (leaving && watched == m_reqByList) {
            m_reqBy->setText(m_reqByList->currentText());
            if (onwards)
                m_task->setFocus(Qt::OtherFocusReason);
        } else if (leaving && watched == m_taskList) {
            m_task->setText(m_taskList->currentText());
            if (onwards)
                m_user1->setFocus(Qt::OtherFocusReason);
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace tv::reports
