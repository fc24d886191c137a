#include "calls/selectedcalls.h"
#include "dialogs/dialogs.h"
#include "main/ui/entryarea.h"
#include "main/ui/frmtickvale.h"
#include "main/ui/reportopener.h"
#include "reports/activeform.h"
#include "reports/picker/placement.h"
#include "reports/printwindow/frmprint.h"
#include "reports/printwindow/pagepreview.h"
#include "reports/report/pagepainter.h"
#include "reports/report/reportwriter.h"
#include "store/clock.h"
#include "store/datasource.h"
#include "store/fieldvalues.h"
#include "store/schema.h"
#include "store/storecommand.h"
#include "tests/reports/pickerdriver.h"
#include "ui/twips.h"

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace tv;

namespace
{

const QDateTime kNow(QDate(2026, 12, 15), QTime(14, 5, 9));

// A fresh data folder with two tasks, two requesters and 43 calls: 40 of
// "Printer setup" for alice, 3 of "Backup" for bob.
struct Fixture {
    QTemporaryDir dir;
    ui::ProgramPaths paths{dir.path()};

    Fixture()
    {
        store::createMissingFiles(dir.path(), {QStringLiteral("alice")});
        run("update UserID set UserField1Desc='Ticket No', UserField2Desc='Site'");
        run("insert into TaskID (task, defaulthourly) values ('Printer setup', 60), ('Backup', "
            "40)");
        run("insert into Requester (requester) values ('Bob Chen'), ('Ann Baker')");
        for (int i = 0; i < 43; ++i) {
            const bool backup = i >= 40;
            const QTime start = QTime(8, 0).addSecs(600 * i);
            store::runStoreCommand(
                paths.storePath(),
                QStringLiteral("insert into events (UserID, Task, DateComplete, TimeStart, "
                               "TimeStop, TotalMinutes, ReqBy, Hourly, Charge, Notes) "
                               "values (?,?,?,?,?,10,?,60,10,?)"),
                {backup ? "bob" : "alice", backup ? "Backup" : "Printer setup",
                 backup ? "2026-11-02" : "2026-12-01", start.toString("HH:mm:ss"),
                 start.addSecs(600).toString("HH:mm:ss"), backup ? "Ann Baker" : "Bob Chen",
                 QStringLiteral("call %1").arg(i + 1)});
        }
    }
    void run(const char* sql) const
    {
        store::runStoreCommand(paths.storePath(), QLatin1String(sql));
    }
};

void clickMenu(QMainWindow* window, QAction* action)
{
    QMenuBar* bar = window->menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(action).center());
}

void click(QWidget* w)
{
    QVERIFY2(w->isVisible(), qPrintable(w->objectName()));
    // The click lands on what is drawn there.
    QWidget* top = w->window();
    const QPoint at = w->mapTo(top, w->rect().center());
    QCOMPARE(top->childAt(at), w);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

void typeInto(QLineEdit* box, const QString& text)
{
    click(box);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
}

// Waits until the report window fills the screen, as it opens maximised.
bool waitMaximised(QWidget* p)
{
    return QTest::qWaitForWindowExposed(p) && QTest::qWaitFor([p] {
               return p->frameGeometry().size() == p->screen()->availableGeometry().size();
           });
}

// The main window shown on the fixture's store and the report window opened
// from it, maximised; null if either did not come up.
reports::frmPrint* openReports(ui::frmTickvale& w)
{
    w.load();
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        return nullptr;
    reports::frmPrint* p = w.reports()->show();
    return waitMaximised(p) ? p : nullptr;
}

QStringList pageTexts(const report::PageDocument& doc, int page)
{
    QStringList t;
    for (const report::TextItem& item : doc.pages.at(page).items)
        t << item.text;
    return t;
}

// Every item of a page alike: text, box, alignment and style.
bool samePage(const report::Page& a, const report::Page& b)
{
    return std::equal(a.items.begin(), a.items.end(), b.items.begin(), b.items.end(),
                      [](const report::TextItem& x, const report::TextItem& y) {
                          return x.text == y.text && x.x == y.x && x.y == y.y &&
                                 x.width == y.width && x.height == y.height && x.align == y.align &&
                                 x.bold == y.bold && x.underline == y.underline;
                      });
}

// A PDF's text as pdftotext reads it; empty when it cannot.
QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The texts of a page as the preview keeps it.
QStringList pageTexts(const reports::PagePreview& preview, int page)
{
    QStringList t;
    for (const report::TextItem& item : preview.page(page).items)
        t << item.text;
    return t;
}

} // namespace

class TestPrintWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        store::pinClock(kNow);
        setDialogs(&m_dialogs);
        m_dialogs.clear();
        reports::strActiveForm().clear();
    }
    void cleanup() { setDialogs(nullptr); }

    void reportFromSelectionToPdfAndPrinter();
    void listsMoveTheFocusOn();
    void badDateIsReportedAndNothingChanges();
    void datePickedGoesIntoTheBoxDoubleClicked();
    void largeSelectionShowsItsFirstPageThenTheRest();
    void previewFollowsTheWindow();
    void pageDrawnBeforeItCameIsShownWhenItComes();
    void enterInTheCriteriaRunsPreview();
    void pdfDialogStartsInTheFolderUsedLast();
    void pdfDialogOpensInAFolderThatExists_data();
    void pdfDialogOpensInAFolderThatExists();

private:
    ScriptedDialogs m_dialogs;
};

void TestPrintWindow::reportFromSelectionToPdfAndPrinter()
{
    Fixture fx;
    ui::frmTickvale w(fx.paths);
    w.load();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    // "&Reports" opens the window maximised, with an empty preview and no criteria.
    clickMenu(&w, w.menus().mnuReports);
    QPointer<reports::frmPrint> p = w.reports()->window();
    QVERIFY(p);
    QVERIFY(p->windowState() & Qt::WindowMaximized);
    QVERIFY(waitMaximised(p));
    QCOMPARE(p->windowTitle(), QStringLiteral("Reports"));
    QCOMPARE(reports::strActiveForm(), QStringLiteral("frmPrint"));
    QCOMPARE(p->pp1()->pageCount(), 0);
    QVERIFY(!p->fraSelectData()->isVisible());
    QCOMPARE(p->txtReportTitle()->text(), QStringLiteral("Tickvale Report"));
    QCOMPARE(p->lblUser1()->text(), QStringLiteral("Ticket No"));
    QCOMPARE(p->lblUser2()->text(), QStringLiteral("Site"));
    QStringList tasks;
    for (int i = 0; i < p->cboAction()->count(); ++i)
        tasks << p->cboAction()->itemText(i);
    QCOMPARE(tasks, (QStringList{"", "Backup", "Printer setup"}));

    // Select Data shows the criteria with the focus in "From".
    clickMenu(p, p->selectDataAction());
    QVERIFY(p->fraSelectData()->isVisible());
    QTRY_COMPARE(QApplication::focusWidget(), p->txtActivityDate(0));
    typeInto(p->txtActivityDate(0), QStringLiteral("12-01-2026"));
    typeInto(p->txtActivityDate(1), QStringLiteral("12-31-2026"));
    typeInto(p->txtAction(), QStringLiteral("printer SETUP"));
    click(p->cmdPreviewButton());

    // 40 calls: two pages; the main window shows the same selection.
    QVERIFY(!p->fraSelectData()->isVisible());
    QCOMPARE(p->pp1()->pageCount(), 2);
    const reports::PagePreview& doc = *p->pp1();
    QCOMPARE(pageTexts(doc, 0).count(QStringLiteral("Printer setup")), 33);
    QVERIFY(pageTexts(doc, 0).contains(QStringLiteral("Ticket No")));
    QVERIFY(pageTexts(doc, 1).contains(QStringLiteral("Page: 2")));
    QVERIFY(pageTexts(doc, 1).contains(QStringLiteral("400")));
    QCOMPARE(w.events()->recordCount(), 40);
    QCOMPARE(w.events()->position(), 0);
    QCOMPARE(w.events()->field(QStringLiteral("Notes")).toString(), QStringLiteral("call 1"));

    // Paging in the preview.
    click(p->pp1()->findChild<QToolButton*>(QStringLiteral("cmdNextPage")));
    QCOMPARE(p->pp1()->currentPage(), 1);

    // Create PDF: cancelled writes nothing; a name without extension gets ".pdf".
    const QDir out(fx.dir.filePath(QStringLiteral("out")));
    QVERIFY(QDir().mkpath(out.path()));
    m_dialogs.pushFile(std::nullopt);
    clickMenu(p, p->createPdfAction());
    QVERIFY(out.isEmpty());
    m_dialogs.pushFile(out.filePath(QStringLiteral("december")));
    clickMenu(p, p->createPdfAction());
    QCOMPARE(m_dialogs.shown().size(), size_t(2));
    QCOMPARE(m_dialogs.shown().back().request.title, QStringLiteral("Save as PDF File"));
    QVERIFY(m_dialogs.shown().back().request.save);
    QVERIFY(m_dialogs.shown().back().request.fileName.isEmpty());
    QFile pdf(out.filePath(QStringLiteral("december.pdf")));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.read(5) == "%PDF-");

    // Printing from the preview goes through the print dialog to the printer.
    const QString printed = out.filePath(QStringLiteral("printed.pdf"));
    int dialogPages = 0;
    reports::PagePreview::setPrintDialogRunner([&](QPrinter& printer, int pages, QWidget*) {
        dialogPages = pages;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        return true;
    });
    click(p->pp1()->printButton());
    reports::PagePreview::setPrintDialogRunner({});
    QCOMPARE(dialogPages, 2);
    QVERIFY(QFileInfo(printed).size() > 1000);

    // Close hides the criteria and keeps the report.
    clickMenu(p, p->selectDataAction());
    click(p->cmdCloseButton());
    QVERIFY(!p->fraSelectData()->isVisible());
    QCOMPARE(p->pp1()->pageCount(), 2);

    // Exit gives the date picker back to the main window.
    clickMenu(p, p->exitAction());
    QTRY_VERIFY(p.isNull());
    QCOMPARE(reports::strActiveForm(), QStringLiteral("frmTickvale"));

    // A report printed from the listing opens the window again, fresh, with
    // the report of the selection in its preview.
    w.reports()->subPrintReport();
    p = w.reports()->window();
    QVERIFY(p && p->isVisible());
    QCOMPARE(p->txtReportTitle()->text(), QStringLiteral("Tickvale Report"));
    QVERIFY(p->txtAction()->text().isEmpty());
    QCOMPARE(p->pp1()->pageCount(), 2);
    QVERIFY(pageTexts(*p->pp1(), 0).contains(QStringLiteral("Tickvale Report")));
    p->close();
}

void TestPrintWindow::listsMoveTheFocusOn()
{
    Fixture fx;
    ui::frmTickvale w(fx.paths);
    reports::frmPrint* p = openReports(w);
    QVERIFY(p);
    clickMenu(p, p->selectDataAction());

    // The box covers the list's text; the list's button shows at its right end.
    QComboBox* reqBy = p->cboReqBy();
    QVERIFY(p->txtReqBy()->geometry().right() < reqBy->geometry().right());
    const QPoint button(reqBy->width() - 4, reqBy->height() / 2);
    QCOMPARE(p->childAt(reqBy->mapTo(p, button)), reqBy);

    // Picking a requester copies it; leaving the list goes to the task box.
    reqBy->setFocus(Qt::TabFocusReason);
    QTest::keyClick(reqBy, Qt::Key_Down); // "Ann Baker", the first after the blank
    QCOMPARE(p->txtReqBy()->text(), QStringLiteral("Ann Baker"));
    QTest::keyClick(reqBy, Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), p->txtAction());

    // Leaving the task list goes to the first user-defined field.
    p->cboAction()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(p->cboAction(), Qt::Key_Down); // "Backup"
    QCOMPARE(p->txtAction()->text(), QStringLiteral("Backup"));
    QTest::keyClick(p->cboAction(), Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), p->txtUser1());

    typeInto(p->txtReportTitle(), QStringLiteral("Backups for Ann"));
    click(p->cmdPreviewButton());
    QCOMPARE(p->pp1()->pageCount(), 1);
    const QStringList texts = pageTexts(*p->pp1(), 0);
    QCOMPARE(texts.count(QStringLiteral("Backup")), 3);
    QVERIFY(texts.contains(QStringLiteral("Backups for Ann")));
    QCOMPARE(w.events()->recordCount(), 3);
    p->close();
}

void TestPrintWindow::badDateIsReportedAndNothingChanges()
{
    Fixture fx;
    ui::frmTickvale w(fx.paths);
    reports::frmPrint* p = openReports(w);
    QVERIFY(p);
    clickMenu(p, p->selectDataAction());
    typeInto(p->txtActivityDate(0), QStringLiteral("someday"));
    typeInto(p->txtActivityDate(1), QStringLiteral("12-31-2026"));
    click(p->cmdPreviewButton());
    QCOMPARE(m_dialogs.shown().size(), size_t(1));
    QVERIFY(m_dialogs.shown()[0].message.text.startsWith(QStringLiteral("Data error ")));
    QVERIFY(p->fraSelectData()->isVisible());
    QCOMPARE(p->pp1()->pageCount(), 0);

    // Create PDF before any report says so and asks for no file.
    m_dialogs.clear();
    clickMenu(p, p->createPdfAction());
    QCOMPARE(m_dialogs.shown().size(), size_t(1));
    QCOMPARE(m_dialogs.shown()[0].kind, ScriptedDialogs::Shown::Kind::Message);
    p->close();
}

void TestPrintWindow::datePickedGoesIntoTheBoxDoubleClicked()
{
    Fixture fx;
    ui::frmTickvale w(fx.paths);
    reports::frmPrint* p = openReports(w);
    QVERIFY(p);
    clickMenu(p, p->selectDataAction());
    typeInto(p->txtActivityDate(0), QStringLiteral("12-01-2026"));
    reports::strActiveForm() = QStringLiteral("txtActivityDate(2)"); // the main window's last

    // The picker opens centred across the screen, on today, and the day
    // clicked goes into "To" only.
    QPoint at;
    QDate shown;
    tv::test::whenPickerOpens([&](reports::frmCalendar* picker) {
        at = picker->pos();
        shown = picker->calendar()->selectedDate();
        QCOMPARE(reports::strActiveForm(), QStringLiteral("frmPrint"));
        tv::test::clickDay(picker, 20);
    });
    QTest::mouseDClick(p->txtActivityDate(1), Qt::LeftButton, {},
                       p->txtActivityDate(1)->rect().center());
    QCOMPARE(shown, kNow.date());
    QCOMPARE(p->txtActivityDate(1)->text(), store::shownDate(QDate(2026, 12, 20)));
    QCOMPARE(p->txtActivityDate(0)->text(), QStringLiteral("12-01-2026"));
    const int centredLeft =
        reports::pickerCentredLeft(twips::screenSize(p).width(), reports::frmCalendar::kWidthTwips);
    QVERIFY(qAbs(at.x() - twips::toPixels(centredLeft, p)) <= 1);

    // Closed without a click, the picker writes nothing.
    tv::test::whenPickerOpens([](reports::frmCalendar*) {});
    QTest::mouseDClick(p->txtActivityDate(0), Qt::LeftButton, {},
                       p->txtActivityDate(0)->rect().center());
    QCOMPARE(p->txtActivityDate(0)->text(), QStringLiteral("12-01-2026"));
    p->close();
}

// More calls than the main window reads ahead: the preview shows page 1 at
// once and the pages laid out later join it; the whole is what the report
// writer makes of the same lines, and printing waits for it.
void TestPrintWindow::largeSelectionShowsItsFirstPageThenTheRest()
{
    Fixture fx;
    store::runStoreCommand(
        fx.paths.storePath(),
        QStringLiteral("with recursive n(i) as (select 0 union all select i + 1 from n where i < "
                       "1099) insert into events (UserID, Task, DateComplete, TimeStart, "
                       "TotalMinutes, Charge, Notes) select 'carol', 'Backup', '2026-12-02', "
                       "time(i * 60, 'unixepoch'), 1, 0.5, 'n' || i from n"));
    ui::frmTickvale w(fx.paths);
    reports::frmPrint* p = openReports(w);
    QVERIFY(p);
    clickMenu(p, p->selectDataAction());
    typeInto(p->txtActivityDate(0), QStringLiteral("12-02-2026"));
    typeInto(p->txtActivityDate(1), QStringLiteral("12-02-2026"));
    typeInto(p->txtUserName(), QStringLiteral("carol"));
    p->cmdPreview();
    QVERIFY(p->pp1()->pageCount() >= 1);
    QVERIFY(pageTexts(*p->pp1(), 0).contains(QStringLiteral("n0")));
    QVERIFY(p->pp1()->isComplete() || !p->pp1()->printButton()->isEnabled());

    p->finishLayout();
    QVERIFY(m_dialogs.shown().empty());
    QVERIFY(p->pp1()->isComplete());
    QVERIFY(p->pp1()->printButton()->isEnabled());
    report::ReportInput in;
    in.userField1Caption = QStringLiteral("Ticket No");
    in.userField2Caption = QStringLiteral("Site");
    in.title = p->txtReportTitle()->text();
    in.today = kNow.date();
    in.locale = QLocale();
    in.lines = logic::selectedLines(w.events()->databasePath(),
                                    {w.events()->recordSource(), w.events()->recordSourceValues()});
    const report::PageDocument whole = report::writeReport(in);
    QCOMPARE(p->pp1()->pageCount(), 34);
    QCOMPARE(int(whole.pages.size()), 34);
    for (int page : {0, 1, 20, 33})
        QCOMPARE(pageTexts(*p->pp1(), page), pageTexts(whole, page));
    for (int page = 0; page < 34; ++page)
        QVERIFY2(samePage(p->pp1()->page(page), whole.pages[page]),
                 qPrintable(QString::number(page)));
    QVERIFY(pageTexts(whole, 33).contains(QStringLiteral("1,100")));
    QVERIFY(pageTexts(whole, 33).contains(QStringLiteral(" 550.00")));

    // The PDF and the print of the kept pages read as those of the pages
    // laid out whole.
    if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
        const QString windowPdf = fx.dir.filePath(QStringLiteral("window.pdf"));
        const QString wholePdf = fx.dir.filePath(QStringLiteral("whole.pdf"));
        m_dialogs.pushFile(windowPdf);
        clickMenu(p, p->createPdfAction());
        QCOMPARE(report::writePdf(whole, wholePdf), QString());
        const QString text = pdfText(windowPdf);
        QCOMPARE(text.count(QLatin1Char('\f')), 34);
        QCOMPARE(text, pdfText(wholePdf));

        const QString printed = fx.dir.filePath(QStringLiteral("printed.pdf"));
        reports::PagePreview::setPrintDialogRunner([&](QPrinter& printer, int, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(printed);
            return true;
        });
        click(p->pp1()->printButton());
        reports::PagePreview::setPrintDialogRunner({});
        const QString printedWhole = fx.dir.filePath(QStringLiteral("printed-whole.pdf"));
        {
            QPrinter printer(QPrinter::HighResolution);
            printer.setFullPage(true);
            report::applyPageLayout(printer, whole);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(printedWhole);
            QVERIFY(report::drawDocument(printer, whole));
        }
        QCOMPARE(pdfText(printed), pdfText(printedWhole));
        QCOMPARE(pdfText(printed).count(QLatin1Char('\f')), 34);
    }

    // A second Preview while pages are still coming replaces the report whole.
    p->cmdPreview();
    p->finishLayout();
    QCOMPARE(p->pp1()->pageCount(), 34);
    QCOMPARE(pageTexts(*p->pp1(), 33), pageTexts(whole, 33));
}

// The page shown fits the preview's width, and the zoom box says so.
static void checkFitsWidth(reports::frmPrint* p)
{
    auto* area = p->pp1()->findChild<QScrollArea*>(QStringLiteral("pageArea"));
    QVERIFY(area);
    QTRY_VERIFY2(qAbs(area->widget()->width() - area->viewport()->width()) <= 2,
                 qPrintable(QStringLiteral("page %1 px, room %2 px")
                                .arg(area->widget()->width())
                                .arg(area->viewport()->width())));
    const auto* zoom = p->pp1()->findChild<QLabel*>(QStringLiteral("lblZoom"));
    QCOMPARE(zoom->text(), QStringLiteral("%1%").arg(qRound(p->pp1()->zoom() * 100)));
    QVERIFY(p->pp1()->zoom() > 0.2);
}

// Whether a widget lies whole inside its window.
static bool insideWindow(QWidget* w)
{
    const QRect r(w->mapTo(w->window(), QPoint(0, 0)), w->size());
    return w->window()->rect().contains(r);
}

// A preview painted while its first page is still being laid out shows that
// page once it comes, not the blank it painted before.
void TestPrintWindow::pageDrawnBeforeItCameIsShownWhenItComes()
{
    reports::PagePreview preview;
    preview.resize(800, 600);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    preview.setDocument(report::PageDocument(), false);
    QWidget* view = preview.findChild<QWidget*>(QStringLiteral("pageView"));
    QVERIFY(view);
    view->repaint();
    QVERIFY(preview.shownPage().items.empty());
    report::Page page;
    report::TextItem item;
    item.text = QStringLiteral("first call");
    page.items.push_back(item);
    preview.appendPages({page}, true);
    QCOMPARE(preview.pageCount(), 1);
    QCOMPARE(preview.shownPage().items.size(), size_t(1));
    QCOMPARE(preview.shownPage().items.front().text, QStringLiteral("first call"));
    QVERIFY(preview.accessibleDescription().contains(QStringLiteral("first call")));
}

void TestPrintWindow::previewFollowsTheWindow()
{
    Fixture fx;
    ui::frmTickvale w(fx.paths);
    w.load();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Opened from the menu before any preview, the page fits at once.
    clickMenu(&w, w.menus().mnuReports);
    QPointer<reports::frmPrint> p = w.reports()->window();
    QVERIFY(p && waitMaximised(p));
    checkFitsWidth(p);

    clickMenu(p, p->selectDataAction());
    typeInto(p->txtActivityDate(0), QStringLiteral("12-01-2026"));
    typeInto(p->txtActivityDate(1), QStringLiteral("12-31-2026"));
    click(p->cmdPreviewButton());
    QCOMPARE(p->pp1()->pageCount(), 2);

    // Un-maximised and made small, the preview, its scroll bars and the
    // page's right-hand columns stay in the window.
    p->showNormal();
    p->resize(640, 420);
    QTRY_COMPARE(p->size(), QSize(640, 420));
    auto* area = p->pp1()->findChild<QScrollArea*>(QStringLiteral("pageArea"));
    QTRY_VERIFY(insideWindow(p->pp1()));
    QVERIFY(insideWindow(area));
    checkFitsWidth(p);
    // The page is taller than the room: it scrolls, with its bar in the window.
    QVERIFY(area->widget()->height() > area->viewport()->height());
    QTRY_VERIFY(area->verticalScrollBar()->isVisible());
    QVERIFY(insideWindow(area->verticalScrollBar()));
    // And made large again, it grows with the window.
    p->resize(1000, 700);
    QTRY_COMPARE(p->size(), QSize(1000, 700));
    QTRY_VERIFY(p->pp1()->width() > 900);
    checkFitsWidth(p);
    p->close();
}

void TestPrintWindow::enterInTheCriteriaRunsPreview()
{
    Fixture fx;
    ui::frmTickvale w(fx.paths);
    reports::frmPrint* p = openReports(w);
    QVERIFY(p);
    clickMenu(p, p->selectDataAction());
    typeInto(p->txtActivityDate(0), QStringLiteral("11-01-2026"));
    typeInto(p->txtActivityDate(1), QStringLiteral("12-31-2026"));
    typeInto(p->txtAction(), QStringLiteral("Backup"));
    QVERIFY(p->cmdPreviewButton()->isDefault());
    QTest::keyClick(p->txtAction(), Qt::Key_Return);
    QTRY_VERIFY(!p->fraSelectData()->isVisible());
    QCOMPARE(p->pp1()->pageCount(), 1);
    QCOMPARE(pageTexts(*p->pp1(), 0).count(QStringLiteral("Backup")), 3);
    // Enter on the Close button closes, as on any button.
    clickMenu(p, p->selectDataAction());
    p->cmdCloseButton()->setFocus();
    QTest::keyClick(p->cmdCloseButton(), Qt::Key_Enter);
    QVERIFY(!p->fraSelectData()->isVisible());
    p->close();
}

void TestPrintWindow::pdfDialogStartsInTheFolderUsedLast()
{
    Fixture fx;
    ui::frmTickvale w(fx.paths);
    reports::frmPrint* p = openReports(w);
    QVERIFY(p);
    clickMenu(p, p->selectDataAction());
    typeInto(p->txtActivityDate(0), QStringLiteral("12-01-2026"));
    typeInto(p->txtActivityDate(1), QStringLiteral("12-31-2026"));
    click(p->cmdPreviewButton());
    QCOMPARE(p->pp1()->pageCount(), 2);
    // The documents folder when there is one, else the home folder: never a
    // folder that is not there, whose name the dialog would offer as the
    // file's.
    const QString documents =
        QFileInfo(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).isDir()
            ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
            : QDir::homePath();
    QVERIFY(QDir::currentPath() != documents);
    // Cancelled, the next dialog still starts in the documents folder.
    m_dialogs.pushFile(std::nullopt);
    clickMenu(p, p->createPdfAction());
    QCOMPARE(m_dialogs.shown().back().request.folder, documents);
    const QString out = fx.dir.filePath(QStringLiteral("reports"));
    QVERIFY(QDir().mkpath(out));
    m_dialogs.pushFile(out + QStringLiteral("/december.pdf"));
    clickMenu(p, p->createPdfAction());
    QVERIFY(QFile::exists(out + QStringLiteral("/december.pdf")));
    m_dialogs.pushFile(std::nullopt);
    clickMenu(p, p->createPdfAction());
    QCOMPARE(QDir(m_dialogs.shown().back().request.folder), QDir(out));
    p->close();
}

void TestPrintWindow::pdfDialogOpensInAFolderThatExists_data()
{
    QTest::addColumn<bool>("lastExists");
    QTest::addColumn<bool>("documentsExist");
    QTest::addColumn<QString>("opens");
    QTest::newRow("the last PDF's folder first") << true << true << "last";
    QTest::newRow("a last folder since removed gives the documents folder")
        << false << true << "documents";
    QTest::newRow("no documents folder gives the home folder") << false << false << "home";
    QTest::newRow("the last folder without a documents folder") << true << false << "last";
}

void TestPrintWindow::pdfDialogOpensInAFolderThatExists()
{
    QFETCH(bool, lastExists);
    QFETCH(bool, documentsExist);
    QFETCH(QString, opens);
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("home"));
    const QString last = home + QStringLiteral("/reports");
    const QString documents = home + QStringLiteral("/Documents");
    QVERIFY(QDir().mkpath(home));
    if (lastExists)
        QVERIFY(QDir().mkpath(last));
    if (documentsExist)
        QVERIFY(QDir().mkpath(documents));
    const QString expected = opens == QLatin1String("last")        ? last
                             : opens == QLatin1String("documents") ? documents
                                                                   : home;
    QCOMPARE(reports::pdfDialogFolder(last, documents, home), expected);
    QCOMPARE(reports::pdfDialogFolder(QString(), documents, home),
             documentsExist ? documents : home);
}

QTEST_MAIN(TestPrintWindow)
#include "tst_printwindow.moc"
