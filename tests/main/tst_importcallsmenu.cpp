/*
 * Plays an import of calls with the mouse, from the File menu to the preview window, and checks
 * what the preview shows and which rows reach the store. Each test queues a file name in the
 * scripted dialogs before it clicks the menu item, because the file choice is answered from there.
 * The stored rows are read back through a read-only connection of their own, so the checks rest on
 * data and not on widgets. The first test runs one file three times against the same store, and
 * its last pass depends on the rows the second one left.
 */
#include "callimport/frmimportcalls.h"
#include "dialogs/dialogs.h"
#include "store/connection.h"
#include "tests/main/freshwindow.h"
#include "tests/main/menuclick.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QtTest>

using namespace tv;
using tv::callimport::frmImportCalls;

namespace
{

// Two intervals of timew export, one still running.
const QByteArray kExport =
    "[\n"
    "{\"id\":3,\"start\":\"20260105T090000Z\",\"end\":\"20260105T103000Z\",\"tags\":[\"Printer\"]},"
    "\n"
    "{\"id\":2,\"start\":\"20260105T110000Z\",\"end\":\"20260105T111500Z\",\"tags\":[\"Mail\"],"
    "\"annotation\":\"quota\"},\n"
    "{\"id\":1,\"start\":\"20260106T080000Z\",\"tags\":[\"Running\"]}\n"
    "]\n";

// Gives one string per stored call, its six columns joined by blanks in the order of the select.
// Sorting is by start time alone, which is enough here because the expected calls share one date.
QStringList storedCalls(const QString& store)
{
    store::ScopedConnection c(store, store::ScopedConnection::ReadOnly);
    QSqlQuery q(QStringLiteral("select UserID, Task, DateComplete, TimeStart, TimeStop, "
                               "TotalMinutes from events order by TimeStart"),
                c.db());
    QStringList calls;
    while (q.next()) {
        QStringList v;
        for (int i = 0; i < 6; ++i)
            v << q.value(i).toString();
        calls << v.join(QLatin1Char(' '));
    }
    return calls;
}

// A window that is closed but not yet deleted counts as gone, since hidden ones are skipped. That
// lets the tests wait for !preview() after a click.
frmImportCalls* preview()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<frmImportCalls*>(w); f && f->isVisible())
            return f;
    return nullptr;
}

} // namespace

// File > Import Calls played with the mouse from a fresh data folder.
class TestImportCallsMenu : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { setDialogs(&m_dialogs); }
    void cleanup()
    {
        // m_dialogs lives as long as the test object, so its queue and messages must be emptied or
        // they would reach the next test.
        setDialogs(nullptr);
        m_dialogs.clear();
    }
    void previewThenImportThenNothingAgain();
    void badFileSaysLineAndOpensNothing();

private:
    ScriptedDialogs m_dialogs;
};

void TestImportCallsMenu::previewThenImportThenNothingAgain()
{
    FreshWindow fresh;
    QVERIFY(QTest::qWaitForWindowExposed(fresh.w.get()));
    const QString file = fresh.dir.filePath(QStringLiteral("timew.json"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(kExport);
    f.close();
    const auto& menus = fresh.w->menus();

    // Looked at, then cancelled: nothing stored.
    m_dialogs.pushFile(file);
    QVERIFY(clickMenuItem(fresh.w->menuBar(), menus.mnuFile, menus.mnuImportCalls));
    QTRY_VERIFY(preview());
    frmImportCalls* p = preview();
    // The export has three intervals; the one with id 1 has no end, so two rows remain and the
    // count label mentions the third.
    QCOMPARE(p->grdPreview()->rowCount(), 2);
    QCOMPARE(p->grdPreview()->item(0, 1)->text(), QStringLiteral("2026-01-05"));
    QCOMPARE(p->grdPreview()->item(0, 2)->text(), QStringLiteral("09:00:00"));
    QCOMPARE(p->grdPreview()->item(1, 5)->text(), QStringLiteral("Mail"));
    QCOMPARE(p->lblCount()->text(),
             QStringLiteral("2 calls will be imported. 1 intervals still running are left out."));
    QTest::mouseClick(p->cmdCancel(), Qt::LeftButton);
    QTRY_VERIFY(!preview());
    QCOMPARE(storedCalls(fresh.paths.storePath()), QStringList());

    // Imported: the calls of the profile's user, in the store's local time (UTC here).
    m_dialogs.pushFile(file);
    QVERIFY(clickMenuItem(fresh.w->menuBar(), menus.mnuFile, menus.mnuImportCalls));
    QTRY_VERIFY(preview());
    QTest::mouseClick(preview()->cmdImport(), Qt::LeftButton);
    QTRY_VERIFY(!preview());
    QCOMPARE(m_dialogs.messageTexts().last(), QStringLiteral("2 calls imported."));
    // The tag becomes the task and the minutes come from the two times: 09:00 to 10:30 gives 90,
    // 11:00 to 11:15 gives 15.
    QCOMPARE(storedCalls(fresh.paths.storePath()),
             (QStringList{"alice Printer 2026-01-05 09:00:00 10:30:00 90",
                          "alice Mail 2026-01-05 11:00:00 11:15:00 15"}));

    // The same file again: nothing would come in, and Import cannot be pressed.
    m_dialogs.pushFile(file);
    QVERIFY(clickMenuItem(fresh.w->menuBar(), menus.mnuFile, menus.mnuImportCalls));
    QTRY_VERIFY(preview());
    // The earlier pointer belonged to the cancelled window, so the new one has to be looked up.
    p = preview();
    QCOMPARE(p->grdPreview()->rowCount(), 0);
    QVERIFY(p->lblCount()->text().startsWith(
        QStringLiteral("0 calls will be imported. 2 were imported before and are left out.")));
    QVERIFY(!p->cmdImport()->isEnabled());
    QTest::keyClick(p, Qt::Key_Escape);
    QTRY_VERIFY(!preview());
    QCOMPARE(storedCalls(fresh.paths.storePath()).size(), 2);
}

void TestImportCallsMenu::badFileSaysLineAndOpensNothing()
{
    FreshWindow fresh;
    QVERIFY(QTest::qWaitForWindowExposed(fresh.w.get()));
    const QString file = fresh.dir.filePath(QStringLiteral("calls.csv"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("Task,DateComplete,TimeStart,TimeStop\nA,2026-01-05,09:00,09:30\nB,2026-01-05,late,10:"
            "00\n");
    f.close();
    m_dialogs.pushFile(file);
    const auto& menus = fresh.w->menus();
    QVERIFY(clickMenuItem(fresh.w->menuBar(), menus.mnuFile, menus.mnuImportCalls));
    // The file choice and the error message make two dialogs. Waiting for both ensures that last()
    // has a message to read.
    QTRY_COMPARE(int(m_dialogs.shown().size()), 2);
    QCOMPARE(m_dialogs.messageTexts().last(),
             QStringLiteral("Line 3: The column TimeStart holds \"late\", which is not a time. "
                            "Nothing was imported."));
    QVERIFY(!preview());
    QCOMPARE(storedCalls(fresh.paths.storePath()), QStringList());
}

QTEST_MAIN(TestImportCallsMenu)
#include "tst_importcallsmenu.moc"
