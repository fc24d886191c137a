// A person who uses no mouse records a call, saves a report as PDF and draws
// a graph with keys alone, from a fresh data folder, each key going to the
// control that has the focus.
#include "dialogs/dialogs.h"
#include "main/ui/criteriapanel.h"
#include "main/ui/entryarea.h"
#include "main/ui/frmtickvale.h"
#include "main/ui/program.h"
#include "main/ui/reportopener.h"
#include "reports/graph/frmgraph.h"
#include "reports/graph/graphchart.h"
#include "reports/graphdata/chartstyles.h"
#include "reports/printwindow/frmprint.h"
#include "reports/printwindow/pagepreview.h"
#include "store/clock.h"
#include "store/storecommand.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace tv;
using namespace tv::ui;

namespace
{

const QDateTime kNow(QDate(2026, 12, 15), QTime(14, 5, 9));

// Fails the test on any mouse event reaching a widget.
class NoMouse : public QObject
{
public:
    NoMouse() { qApp->installEventFilter(this); }
    ~NoMouse() override { qApp->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            ++count;
            break;
        default:
            break;
        }
        return false;
    }
};

QWidget* focused()
{
    QWidget* w = QApplication::focusWidget();
    return w ? w : QApplication::activeWindow();
}

void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    QTest::keyClick(focused(), k, m);
}

void type(const QString& text)
{
    QTest::keyClicks(focused(), text);
}

// Presses Tab (or Shift+Tab) until the focus is on the wanted control, at most
// a window's worth of presses.
bool tabTo(QWidget* target, bool backwards = false)
{
    for (int i = 0; i < 60 && QApplication::focusWidget() != target; ++i)
        key(backwards ? Qt::Key_Backtab : Qt::Key_Tab,
            backwards ? Qt::ShiftModifier : Qt::NoModifier);
    return QApplication::focusWidget() == target;
}

// What a window manager does when a window is shown: it becomes the active
// window, so the keys go to it. The offscreen platform leaves that to the test.
bool activated(QWidget* window)
{
    if (!window || !QTest::qWaitForWindowExposed(window))
        return false;
    window->activateWindow();
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

// The program's own file dialog, typed into; message boxes are answered from
// the script and recorded, as none is expected.
class KeyboardDialogs : public ScriptedDialogs
{
public:
    std::optional<QString> file(const FileRequest& r) override
    {
        ScriptedDialogs::file(r);
        return QtDialogs(QApplication::activeWindow()).file(r);
    }
};

struct Fixture {
    QTemporaryDir dir;
    ProgramPaths paths{dir.filePath(QStringLiteral("data"))};
    Fixture() { QVERIFY2(prepareDataFolder(paths).isEmpty(), "data folder"); }

    // The task list holds the calls' tasks.
    void addLists()
    {
        store::runStoreCommand(paths.storePath(),
                               QStringLiteral("insert into TaskID (task, defaulthourly) values "
                                              "('Printer setup', 60), ('Backup', 60)"));
    }
    void addCall(const QString& reqBy, const QString& task, const QString& date, int minutes)
    {
        store::runStoreCommand(
            paths.storePath(),
            QStringLiteral("insert into events (UserID, ReqBy, Task, "
                           "DateComplete, TimeStart, TimeStop, TotalMinutes) "
                           "values ('alice', ?, ?, ?, '09:00:00', '10:00:00', ?)"),
            {reqBy, task, date, minutes});
    }

    QList<QStringList> calls() const
    {
        QList<QStringList> rows;
        const QString name = QStringLiteral("keyboard-read");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(paths.storePath());
            if (db.open()) {
                QSqlQuery q(QStringLiteral("select UserID, ReqBy, Task, DateComplete, TimeStart, "
                                           "TimeStop, TotalMinutes from events"),
                            db);
                while (q.next()) {
                    QStringList row;
                    for (int i = 0; i < 7; ++i)
                        row << q.value(i).toString();
                    rows << row;
                }
            }
        }
        QSqlDatabase::removeDatabase(name);
        return rows;
    }
};

} // namespace

class TestKeyboard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The toolkit's own file dialog, the one the offscreen platform shows.
    void initTestCase() { QApplication::setAttribute(Qt::AA_DontUseNativeDialogs); }
    void init()
    {
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        store::pinClock(kNow);
        setDialogs(&m_dialogs);
        m_dialogs.clear();
    }
    void cleanup() { setDialogs(nullptr); }

    void aCallIsRecordedWithoutAMouse();
    void aReportIsSavedAsPdfWithoutAMouse();
    void aGraphIsDrawnWithoutAMouse();

private:
    KeyboardDialogs m_dialogs;
};

void TestKeyboard::aCallIsRecordedWithoutAMouse()
{
    Fixture fx;
    NoMouse mouse;
    frmTickvale main(fx.paths);
    main.load();
    main.show();
    main.subStartNewEntry();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    EntryArea* entry = main.entry();

    // The new entry starts in Req By; the times are typed, not taken from the
    // calendar or the ten-minute cells.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(entry->cboReqBy()));
    type(QStringLiteral("Bob"));
    key(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(entry->cboAction()));
    type(QStringLiteral("Advice"));
    QVERIFY(tabTo(entry->field(3), true));
    key(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("09:00:00"));
    QVERIFY(tabTo(entry->field(4)));
    key(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("09:30:00"));
    QVERIFY(tabTo(entry->field(9)));
    type(QStringLiteral("60"));
    // Alt+I is also the menu's "&Import from Darezo PC": Tab reaches Insert.
    QVERIFY(tabTo(entry->cmdBtr(2)));
    key(Qt::Key_Space);
    QTRY_COMPARE(fx.calls().size(), 1);
    const QStringList call = fx.calls().first();
    QCOMPARE(call.mid(1, 2), (QStringList{"Bob", "Advice"}));
    QCOMPARE(call.mid(4, 3), (QStringList{"09:00:00", "09:30:00", "30"}));
    QVERIFY2(m_dialogs.messageTexts().isEmpty(), qPrintable(m_dialogs.messageTexts().join("\n")));

    QCOMPARE(mouse.count, 0);
}

void TestKeyboard::aReportIsSavedAsPdfWithoutAMouse()
{
    Fixture fx;
    fx.addLists();
    fx.addCall(QStringLiteral("Bob"), QStringLiteral("Backup"), QStringLiteral("2026-12-02"), 60);
    fx.addCall(QStringLiteral("Ann"), QStringLiteral("Printer setup"), QStringLiteral("2026-12-03"),
               45);
    fx.addCall(QStringLiteral("Ann"), QStringLiteral("Printer setup"), QStringLiteral("2026-11-03"),
               15);
    NoMouse mouse;
    frmTickvale main(fx.paths);
    main.load();
    main.show();
    QVERIFY(activated(&main));

    // Alt+R opens the report window. "&Refresh" shares the letter: the first
    // press goes to that button, the next to the menu.
    key(Qt::Key_R, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(main.criteria()->refreshButton()));
    key(Qt::Key_R, Qt::AltModifier);
    QPointer<reports::frmPrint> report = main.reports()->window();
    QVERIFY(activated(report));
    key(Qt::Key_S, Qt::AltModifier);
    QVERIFY(report->fraSelectData()->isVisible());
    QTRY_COMPARE(QApplication::focusWidget(), report->txtActivityDate(0));
    type(QStringLiteral("12-01-2026"));
    key(Qt::Key_Tab);
    type(QStringLiteral("12-31-2026"));
    // The task is picked from its list with the arrow keys.
    QVERIFY(tabTo(report->cboAction()));
    while (report->txtAction()->text() != QStringLiteral("Printer setup") &&
           report->cboAction()->currentIndex() < report->cboAction()->count() - 1)
        key(Qt::Key_Down);
    QCOMPARE(report->txtAction()->text(), QStringLiteral("Printer setup"));
    // Enter runs Preview, the default button.
    key(Qt::Key_Return);
    QVERIFY(!report->fraSelectData()->isVisible());
    QCOMPARE(report->pp1()->pageCount(), 1);

    // Alt+C asks where to save: the name is typed into the file dialog.
    const QString pdf = fx.dir.filePath(QStringLiteral("december.pdf"));
    QString typedInto;
    QTimer::singleShot(0, this, [&] {
        QTRY_VERIFY(qobject_cast<QFileDialog*>(QApplication::activeModalWidget()));
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!activated(dialog))
            return dialog->reject();
        if (QWidget* box = QApplication::focusWidget())
            typedInto = box->objectName();
        type(pdf);
        key(Qt::Key_Return);
    });
    key(Qt::Key_C, Qt::AltModifier);
    QCOMPARE(typedInto, QStringLiteral("fileNameEdit"));
    QVERIFY2(QFileInfo::exists(pdf), qPrintable(pdf));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished());
    const QString shown = QString::fromUtf8(text.readAllStandardOutput());
    QCOMPARE(shown.count(QStringLiteral("Printer setup")), 1);
    QVERIFY2(shown.contains(QStringLiteral("12/3/2026")), qPrintable(shown));
    QVERIFY2(!shown.contains(QStringLiteral("Backup")), qPrintable(shown));
    QVERIFY2(m_dialogs.messageTexts().isEmpty(), qPrintable(m_dialogs.messageTexts().join("\n")));

    // Alt+X closes the window, active again once the dialog is gone.
    QVERIFY(activated(report));
    key(Qt::Key_X, Qt::AltModifier);
    QTRY_VERIFY(!report);
    QCOMPARE(mouse.count, 0);
}

void TestKeyboard::aGraphIsDrawnWithoutAMouse()
{
    Fixture fx;
    fx.addLists();
    fx.addCall(QStringLiteral("Bob"), QStringLiteral("Backup"), QStringLiteral("2026-12-15"), 60);
    fx.addCall(QStringLiteral("Ann"), QStringLiteral("Printer setup"), QStringLiteral("2026-12-15"),
               45);
    fx.addCall(QStringLiteral("Ann"), QStringLiteral("Backup"), QStringLiteral("2026-12-15"), 15);
    fx.addCall(QStringLiteral("Ann"), QStringLiteral("Backup"), QStringLiteral("2026-12-14"), 99);
    NoMouse mouse;
    frmTickvale main(fx.paths);
    main.load();
    main.show();
    QVERIFY(activated(&main));

    // Alt+S opens the graph window, the focus in its first box, today's date
    // in both; alice's calls are asked for by name.
    key(Qt::Key_S, Qt::AltModifier);
    QPointer<reports::frmGraph> graph = main.findChild<reports::frmGraph*>();
    QVERIFY(activated(graph));
    QTRY_COMPARE(QApplication::focusWidget(),
                 static_cast<QWidget*>(graph->findChild<QLineEdit*>(QStringLiteral("txtStart"))));
    QCOMPARE(graph->cht()->isVisible(), false);
    QVERIFY(tabTo(graph->findChild<QLineEdit*>(QStringLiteral("txtUserName"))));
    key(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("alice"));
    QVERIFY(tabTo(graph->findChild<QPushButton*>(QStringLiteral("cmdGetData"))));
    key(Qt::Key_Space);
    QVERIFY2(m_dialogs.messageTexts().isEmpty(), qPrintable(m_dialogs.messageTexts().join("\n")));
    QTRY_VERIFY(graph->cht()->isVisible());
    QStringList columns;
    for (const reports::ChartColumn& c : graph->cht()->data().columns)
        columns << QStringLiteral("%1=%2").arg(c.label).arg(c.value);
    QCOMPARE(columns, (QStringList{"Backup=75", "Printer setup=45"}));

    // The style is chosen with the arrow keys in its list.
    QVERIFY(tabTo(graph->cboChartType(), true));
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    QCOMPARE(graph->cboChartType()->currentIndex(), 1);
    QCOMPARE(graph->cht()->chartTypeCode(), reports::chartStyle(1).typeCode);
    QVERIFY(!graph->cht()->chart()->series().isEmpty());
    QVERIFY2(m_dialogs.messageTexts().isEmpty(), qPrintable(m_dialogs.messageTexts().join("\n")));

    // Alt+X leaves the graph.
    key(Qt::Key_X, Qt::AltModifier);
    QTRY_VERIFY(!graph);
    QCOMPARE(mouse.count, 0);
}

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
