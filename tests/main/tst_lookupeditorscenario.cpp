// A person keeps the requesters list from the main window of a fresh data
// folder, with real clicks and keys: File, "&DeskTop Defaults", "Requested
// By", the grid's right-click menu, typing into its cells.
#include "dialogs/dialogs.h"
#include "lists/tableeditor.h"
#include "main/ui/frmtickvale.h"
#include "main/ui/settingscontroller.h"
#include "main/ui/settingspanel.h"
#include "store/clock.h"
#include "store/connection.h"
#include "store/schema.h"
#include "tests/main/freshwindow.h"
#include "tests/main/menuclick.h"
#include "tests/main/windowcase.h"
#include "widgets/lookupgrid.h"

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace tv;
using namespace tv::ui;

namespace
{

struct Window : FreshWindow {
    Window() : FreshWindow(true) {}
    lists::TableEditor* editor() const { return w->settingsController()->tableEditor(); }
    lists::LookupGrid* grid() const { return editor()->grid(); }

    QStringList requesters() const
    {
        store::ScopedConnection conn(paths.storePath(), store::ScopedConnection::ReadOnly);
        QSqlQuery q(conn.db());
        q.exec(QStringLiteral("select requester from Requester order by requester"));
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    // The names the grid shows, top to bottom.
    QStringList shown() const
    {
        QStringList out;
        for (int r = 0; r < grid()->model()->rowCount(); ++r)
            out << grid()->model()->index(r, 0).data().toString();
        return out;
    }
    int rowOf(const QString& name) const { return int(shown().indexOf(name)); }
    QPoint cell(int row) const
    {
        return grid()->visualRect(grid()->model()->index(row, 0)).center();
    }

    void clickRow(const QString& name, Qt::KeyboardModifiers modifiers = {}) const
    {
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, modifiers, cell(rowOf(name)));
    }
    // Right-click on a row and click an item of the menu that pops up.
    bool menuItem(int item, int row) const
    {
        QTest::mouseClick(grid()->viewport(), Qt::RightButton, {}, cell(row));
        QMenu* popup = w->menus().mnuEditActionTable;
        if (!QTest::qWaitForWindowExposed(popup))
            return false;
        QTest::mouseClick(popup, Qt::LeftButton, {},
                          popup->actionGeometry(w->menus().mnuEditAction[item]).center());
        QApplication::processEvents();
        return true;
    }
    // "&Insert", then type the name over the new row's "New Entry".
    bool insert(const QString& name) const
    {
        if (!menuItem(0, qMax(0, grid()->currentIndex().row()))) {
            qWarning("no menu");
            return false;
        }
        const int row = grid()->currentIndex().row();
        if (grid()->model()->index(row, 0).data().toString() != QLatin1String("New Entry")) {
            qWarning("row %d shows %s", row, qPrintable(shown().join('|')));
            return false;
        }
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cell(row));
        QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, cell(row));
        auto* editor = qobject_cast<QLineEdit*>(grid()->indexWidget(grid()->currentIndex()));
        if (!editor) {
            qWarning("no editor");
            return false;
        }
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, name);
        QTest::keyClick(editor, Qt::Key_Return);
        return true;
    }
};

} // namespace

class TestLookupEditorScenario : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { test::beginWindowCase(m_dialogs, QDateTime(QDate(2026, 4, 3), QTime(14, 5, 9))); }
    void cleanup() { test::endWindowCase(); }

    void deletesExactlyTheSelectedRows_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("names"); // typed in, then the last one deleted by itself
        QTest::addColumn<QStringList>("added"); // typed in after that delete
        QTest::addColumn<QStringList>("left");
        QTest::newRow("en_US, new rows shown after the sorted ones")
            << "en_US" << QStringList{"Ann Baker", "Adam", "Carl", "Extra"}
            << QStringList{"Aaron", "Zoe"} << QStringList{"Adam", "Ann Baker", "Carl"};
        QTest::newRow("de_DE, new rows shown after the sorted ones")
            << "de_DE" << QStringList{"Ann Baker", "Adam", "Carl", "Extra"}
            << QStringList{"Aaron", "Zoe"} << QStringList{"Adam", "Ann Baker", "Carl"};
        QTest::newRow("de_DE, names that differ in case only")
            << "de_DE" << QStringList{"Ann Baker", "Ann Baker", "Dora", "Extra"}
            << QStringList{"bob chen", "Bob Chen"} << QStringList{"Ann Baker", "Ann Baker", "Dora"};
    }

    // Insert a few names, delete one, insert two more (shown at the end),
    // click the first new one, shift-click the last, Delete: exactly those
    // two go, whatever order the grid reads the table in after each delete.
    void deletesExactlyTheSelectedRows()
    {
        QFETCH(QString, locale);
        QFETCH(QStringList, names);
        QFETCH(QStringList, added);
        QFETCH(QStringList, left);
        QLocale::setDefault(QLocale(locale));
        Window fx;
        QVERIFY(
            clickMenuItem(fx.w->menuBar(), fx.w->menus().mnuFile, fx.w->menus().mnuEditActions));
        QTest::mouseClick(fx.editor()->option(lists::TableEditor::RequestedBy), Qt::LeftButton);
        QVERIFY(fx.grid()->isVisible());

        for (const QString& n : names)
            QVERIFY(fx.insert(n));
        fx.clickRow(names.last());
        QVERIFY(fx.menuItem(1, fx.rowOf(names.last())));
        names.removeLast();
        std::sort(names.begin(), names.end());
        QCOMPARE(fx.shown(), names);

        for (const QString& n : added)
            QVERIFY(fx.insert(n));
        fx.clickRow(added.first());
        QCOMPARE(fx.shown(), names + added);
        fx.clickRow(added.last(), Qt::ShiftModifier);
        QVERIFY(fx.menuItem(1, fx.rowOf(added.last())));

        QVERIFY2(m_dialogs.shown().empty(), qPrintable(m_dialogs.messageTexts().join('|')));
        QCOMPARE(fx.requesters(), left);
        QCOMPARE(fx.shown(), left);
    }

private:
    ScriptedDialogs m_dialogs;
};

QTEST_MAIN(TestLookupEditorScenario)
#include "tst_lookupeditorscenario.moc"
