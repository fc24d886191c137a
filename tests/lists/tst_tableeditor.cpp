/*
 * Drives the list table editor through ListsFixture and compares what its grid shows with what the
 * tables hold. A typical test seeds rows with plain SQL, calls choose() to put one of three lists
 * into the grid, acts through the mouse, a cell editor or the insert and remove actions, then
 * reads the table back by query. Seeding comes before choose(), because rows changed behind the
 * grid's back do not show until the table is read again. Failures are seen in the dialogs the
 * fixture records. Many tests run per backend: the data function adds the backend name and the
 * body checks it before building the fixture.
 */
#include "store/connection.h"
#include "tests/lists/listsfixture.h"
#include "ui/controls.h"
#include "widgets/lookupgrid.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlQuery>

using tv::lists::TableEditor;

namespace
{

// Compared as a whole string, so the two spaces after "Error", the double full stop and the two
// spaces after it all count.
const QString kNoCurrentRecord =
    QStringLiteral("Error  3021 - Either BOF or EOF is True, or the current record has been "
                   "deleted..  Please retry operation");

} // namespace

class TestTableEditor : public QObject
{
    Q_OBJECT

private:
    // The point is in viewport coordinates, as visualRect() gives them, so clicks that use it must
    // go to grid->viewport() and not to the grid itself. Column 0 stands for the whole row.
    static QPoint cellCentre(QTableView* grid, int row)
    {
        return grid->visualRect(grid->model()->index(row, 0)).center();
    }

    // Opens the cell's editor and puts text in it, but commits nothing: the editor is still open
    // on return. The caller decides what writes the text, be it commitEdits(), a move to another
    // row or hiding the panel. Two calls on the same row therefore gather into one pending row.
    static void edit(QTableView* grid, int row, int column, const QString& text)
    {
        const QModelIndex at = grid->model()->index(row, column);
        grid->setCurrentIndex(at);
        grid->edit(at);
        // The view hands out the open editor as the index widget of its cell. The cast gives null
        // when no line edit was opened there.
        auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(at));
        QVERIFY(editor);
        editor->setText(text);
    }

private Q_SLOTS:
    // Runs before each test row. Rates are typed and compared as text such as "75.25", so the
    // decimal point must not depend on the locale of the machine.
    void init() { QLocale::setDefault(QLocale::c()); }

    void controlsOnThePanel()
    {
        ListsFixture f;
        // The control index is also the number choose() takes: 0 for tasks, 1 for Requested By, 2
        // for Quick Notes. The tops are 360 twips apart, at 1080, 1440 and 1800.
        for (int i = 0; i < 3; ++i) {
            auto* o = qobject_cast<QRadioButton*>(tv::ui::findControl(&f.panel, "optDefaults", i));
            QVERIFY(o);
            QCOMPARE(o->text(), QStringList({"Tasks", "Requested By", "Quick Notes"}).at(i));
            QCOMPARE(o->palette().color(QPalette::Window), QColor(Qt::white));
            QCOMPARE(o->pos(),
                     QPoint(tv::twips::toPixels(240), tv::twips::toPixels(1080 + 360 * i)));
        }
        QWidget* grid = tv::ui::findControl(&f.panel, "grdDefaults2");
        QVERIFY(grid);
        // No list has been chosen yet, so grid and contacts frame must both be hidden. isHidden()
        // asks for the widget's own state, which has a meaning even while the panel itself is not
        // on screen; isVisible() would be false here in any case.
        QVERIFY(grid->isHidden());
        QCOMPARE(grid->geometry(), QRect(tv::twips::toPixels(1800), tv::twips::toPixels(600),
                                         tv::twips::toPixels(5535), tv::twips::toPixels(2295)));
        QVERIFY(tv::ui::findControl(&f.panel, "Label7"));
        QVERIFY(tv::ui::findControl(&f.panel, "Label8"));
        QVERIFY(f.contacts->isHidden());
    }

    void choose_data()
    {
        tv::test::addBackendColumn();
        QTest::addColumn<int>("choice");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QList<int>>("widths"); // twips of the visible columns
        // Kept as int because the header returns its alignment role as a QVariant that is read
        // back with toInt().
        QTest::addColumn<int>("alignLastColumn");
        // The first width is 0.73 of 9070, which is 6621.1 and becomes 6621. The two shares add up
        // to 0.98, so the columns do not fill the grid completely.
        for (const QString& b : tv::test::backends()) {
            // The panel is 11070 twips wide, so the grid is 11070 - 1800 - 200 = 9070.
            tv::test::newRow(b, "tasks: task 0.73, rate 0.25 (2267.5 to even 2268)")
                << 0 << QStringList{"Tasks", "Default Hourly"} << QList<int>{6621, 2268}
                << int(Qt::AlignRight | Qt::AlignVCenter);
            // 0.9 of 9070 is exactly 8163, so no rounding is involved in the one-column lists.
            tv::test::newRow(b, "requested by: one column at 0.9")
                << 1 << QStringList{"Requested By"} << QList<int>{8163}
                << int(Qt::AlignLeft | Qt::AlignVCenter);
            tv::test::newRow(b, "quick notes: one column at 0.9")
                << 2 << QStringList{"Quick Notes"} << QList<int>{8163}
                << int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    }

    void choose()
    {
        QFETCH(int, choice);
        QFETCH(QStringList, captions);
        QFETCH(QList<int>, widths);
        QFETCH(int, alignLastColumn);
        QFETCH(QString, backend);
        TV_REQUIRE_BACKEND(backend);
        ListsFixture f(backend);
        f.exec("insert into TaskID values ('Backup', 40)");
        f.exec("insert into TaskID values ('Audit', 55.5)");
        f.addRequesters({"Ann", "Bob"});
        f.exec("insert into QuickNotes values ('Called back')");

        f.editor->choose(choice);
        QTableView* grid = f.editor->grid();
        QVERIFY(!grid->isHidden());
        QCOMPARE(f.editor->chosen(), choice);
        QCOMPARE(grid->width(), tv::twips::toPixels(9070));
        // Hidden columns are skipped, so the model may carry more columns than the user sees and
        // the captions still match.
        QStringList shown;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (!grid->isColumnHidden(c))
                shown << grid->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(shown, captions);
        // The row header carries no text; without this a model would show its default row numbers
        // there.
        QCOMPARE(grid->model()->headerData(0, Qt::Vertical).toString(), QString());
        // Here c is a model column, unlike the filtered list above. The visible columns must come
        // first in the model for the widths to line up with their captions.
        for (int c = 0; c < widths.size(); ++c)
            QCOMPARE(grid->columnWidth(c), tv::twips::toPixels(widths.at(c)));
        // Index of the last visible column, for the tasks 2 - 1 = 1, which is the rate column and
        // the one aligned right.
        const int last = captions.size() - 1;
        QCOMPARE(grid->model()->headerData(last, Qt::Horizontal, Qt::TextAlignmentRole).toInt(),
                 alignLastColumn);
        // The data source is on its first record, and the grid shows it.
        QCOMPARE(f.editor->source(choice)->position(), 0);
        QCOMPARE(grid->currentIndex().row(), 0);
    }

    // The sequence leaves Requested By and comes back to it twice, then chooses it again while it
    // is already chosen. The last step makes sure that a repeated choice does not toggle the
    // contacts frame off.
    void choose_contactsFrameOnlyForRequestedBy()
    {
        ListsFixture f;
        QList<bool> shown;
        // The comma makes both calls one loop statement and fixes their order: the choice is made
        // first, then the resulting state is recorded.
        for (int choice : {1, 0, 1, 2, 1, 1})
            f.editor->choose(choice), shown << !f.contacts->isHidden();
        QCOMPARE(shown, (QList<bool>{true, false, true, false, true, true}));
    }

    // Goes through the real buttons instead of calling choose(). The panel has to be shown for
    // that, which is also why the contacts frame can be tested with isVisible() at the end.
    void choose_clickOnOptionButton()
    {
        ListsFixture f;
        f.showPanel();
        QTest::mouseClick(f.editor->option(2), Qt::LeftButton);
        QCOMPARE(f.editor->chosen(), 2);
        QVERIFY(f.contacts->isHidden());
        QTest::mouseClick(f.editor->option(1), Qt::LeftButton);
        QCOMPARE(f.editor->chosen(), 1);
        QVERIFY(f.contacts->isVisible());
    }

    // A table without rows must still give the caption and the 0.9 width of 8163 twips. Starting
    // from a list that has a row makes the switch from filled to empty part of the test, and no
    // message may come of it.
    void choose_emptyTableKeepsWidths()
    {
        ListsFixture f;
        f.addRequesters({"Ann"});
        f.editor->choose(1);
        QTableView* grid = f.editor->grid();
        QCOMPARE(grid->columnWidth(0), tv::twips::toPixels(8163));
        f.editor->choose(2); // no quick notes
        QCOMPARE(grid->model()->rowCount(), 0);
        QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QString("Quick Notes"));
        QCOMPARE(grid->columnWidth(0), tv::twips::toPixels(8163));
        QVERIFY(f.dialogs.shown().empty());
    }

    // Expected rows are written as column values joined by a slash, so a new task with rate 0
    // reads "New Entry/0". The queries sort by name to make the result independent of storage
    // order.
    void insert_data()
    {
        tv::test::addBackendColumn();
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("rows");
        for (const QString& b : tv::test::backends()) {
            tv::test::newRow(b, "tasks: New Entry at rate 0")
                << 0 << "select task, defaulthourly from TaskID order by task"
                << QStringList{"Audit/12.5", "New Entry/0"};
            tv::test::newRow(b, "requested by: New Entry")
                << 1 << "select requester from Requester order by requester"
                << QStringList{"Ann", "New Entry"};
            tv::test::newRow(b, "quick notes: New Entry")
                << 2 << "select quicknote from QuickNotes order by quicknote"
                << QStringList{"Called back", "New Entry"};
        }
    }

    void insert()
    {
        QFETCH(int, choice);
        QFETCH(QString, query);
        QFETCH(QStringList, rows);
        QFETCH(QString, backend);
        TV_REQUIRE_BACKEND(backend);
        ListsFixture f(backend);
        // One seeded row per table takes grid row 0, so the inserted one must land in row 1.
        // Audit, Ann and Called back all sort before New Entry, which keeps the expected lists in
        // the same order.
        f.exec("insert into TaskID values ('Audit', 12.5)");
        f.addRequesters({"Ann"});
        f.exec("insert into QuickNotes values ('Called back')");
        f.editor->choose(choice);
        f.insert->trigger();
        QCOMPARE(f.rows(query), rows);
        QVERIFY(f.dialogs.shown().empty());
        // The new row is the current one, ready to be typed over.
        QCOMPARE(f.editor->grid()->currentIndex().row(), 1);
        QCOMPARE(f.editor->grid()->currentIndex().data().toString(), QString("New Entry"));
    }

    void insertedTaskRowTakesTypedText_data() { tv::test::addBackendRows(); }
    // Both cells belong to the same row, so the name is still pending when the rate is typed, and
    // commitEdits() writes them together. One row in the result shows that the inserted row was
    // changed and no second one added.
    void insertedTaskRowTakesTypedText()
    {
        QFETCH(QString, backend);
        TV_REQUIRE_BACKEND(backend);
        ListsFixture f(backend);
        f.editor->choose(0);
        f.insert->trigger();
        QTableView* grid = f.editor->grid();
        edit(grid, 0, 0, "Migration");
        edit(grid, 0, 1, "75.25");
        QVERIFY(f.editor->commitEdits());
        QCOMPARE(f.rows("select task, defaulthourly from TaskID"), QStringList{"Migration/75.25"});
    }

    // Both cases select grid rows 2 to 4, which are Cleo, Dan and Eve, but start from opposite
    // ends. The outcome has to be the same whichever end was clicked first.
    void delete_requestedByBlock_data()
    {
        tv::test::addBackendColumn();
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("shiftClicked");
        for (const QString& b : tv::test::backends()) {
            tv::test::newRow(b, "current row at the top of the block") << 2 << 4;
            tv::test::newRow(b, "current row at the bottom of the block") << 4 << 2;
        }
    }

    // Checks the order of the deletes as well as their result: the block goes from its bottom row
    // up, Eve, Dan, Cleo. Deleting upwards keeps the row numbers of the rows still to be deleted
    // unchanged. A trigger in the database writes the log, so the order is taken from the table
    // and not from the grid.
    void delete_requestedByBlock()
    {
        QFETCH(int, first);
        QFETCH(int, shiftClicked);
        QFETCH(QString, backend);
        TV_REQUIRE_BACKEND(backend);
        ListsFixture f(backend);
        f.addRequesters({"Ann", "Bob", "Cleo", "Dan", "Eve", "Fay", "Gus"});
        // The order of the deletes, as the table sees them.
        f.exec("create table deleted (name text)");
        // PostgreSQL needs a separate trigger function that the trigger then calls, while the
        // other backend takes the statement inside the trigger itself. Both log the old name after
        // each deleted row.
        if (backend == tv::test::kPostgres) {
            f.exec("create function log_delete() returns trigger language plpgsql as $$ begin "
                   "insert into deleted values (old.requester); return old; end $$");
            f.exec("create trigger log_delete after delete on Requester for each row execute "
                   "function log_delete()");
        } else {
            f.exec("create trigger log_delete after delete on Requester begin "
                   "insert into deleted values (old.requester); end");
        }
        f.editor->choose(1);
        f.showPanel();
        QTableView* grid = f.editor->grid();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid, first));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                          cellCentre(grid, shiftClicked));
        // The right-click that opens the menu leaves the block selected.
        QTest::mousePress(grid->viewport(), Qt::RightButton, {}, cellCentre(grid, 3));
        // Waits for the menu to appear, then closes it. The delete is started through the action
        // itself and not by a click in the menu.
        QTRY_VERIFY(f.menu.isVisible());
        f.menu.hide();
        f.remove->trigger();
        // The log table has no number or time of its own, so the fixture supplies what to sort by
        // for the backend in use.
        QCOMPARE(f.texts("select name from deleted order by " + f.insertionOrder),
                 (QStringList{"Eve", "Dan", "Cleo"}));
        QCOMPARE(f.texts("select requester from Requester order by requester"),
                 (QStringList{"Ann", "Bob", "Fay", "Gus"}));
        QVERIFY(f.dialogs.shown().empty());
    }

    // The row to go is the middle one of three. Finding the first and the third left over shows
    // that neither a neighbour nor the whole table was hit.
    void delete_currentRow_data()
    {
        tv::test::addBackendColumn();
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("left");
        for (const QString& b : tv::test::backends()) {
            tv::test::newRow(b, "tasks")
                << 0 << "select task from TaskID order by task" << QStringList{"Audit", "Cabling"};
            tv::test::newRow(b, "requested by")
                << 1 << "select requester from Requester order by requester"
                << QStringList{"Ann", "Cleo"};
            tv::test::newRow(b, "quick notes")
                << 2 << "select quicknote from QuickNotes order by quicknote"
                << QStringList{"Called", "Left note"};
        }
    }

    // A plain click makes row 1 current without building a block, so this covers the delete of a
    // single row for all three lists.
    void delete_currentRow()
    {
        QFETCH(int, choice);
        QFETCH(QString, query);
        QFETCH(QStringList, left);
        QFETCH(QString, backend);
        TV_REQUIRE_BACKEND(backend);
        ListsFixture f(backend);
        for (const char* t : {"Audit", "Backup", "Cabling"})
            f.exec("insert into TaskID values (?, 1)", {QString::fromLatin1(t)});
        f.addRequesters({"Ann", "Bob", "Cleo"});
        for (const char* t : {"Called", "Emailed", "Left note"})
            f.exec("insert into QuickNotes values (?)", {QString::fromLatin1(t)});
        f.editor->choose(choice);
        f.showPanel();
        QTest::mouseClick(f.editor->grid()->viewport(), Qt::LeftButton, {},
                          cellCentre(f.editor->grid(), 1));
        f.remove->trigger();
        QCOMPARE(f.texts(query), left);
    }

    void delete_emptyTable_data()
    {
        tv::test::addBackendColumn();
        QTest::addColumn<int>("choice");
        for (const QString& b : tv::test::backends()) {
            tv::test::newRow(b, "tasks") << 0;
            tv::test::newRow(b, "requested by") << 1;
            tv::test::newRow(b, "quick notes") << 2;
        }
    }

    // Remove on an empty list gives two messages in a fixed order: first the error about the
    // missing current record, then the notice. The notice differs in capitals between text, "No
    // Records", and title, "No records".
    void delete_emptyTable()
    {
        QFETCH(int, choice);
        QFETCH(QString, backend);
        TV_REQUIRE_BACKEND(backend);
        ListsFixture f(backend);
        f.editor->choose(choice);
        f.remove->trigger();
        const auto& shown = f.dialogs.shown();
        QCOMPARE(shown.size(), size_t(2));
        QCOMPARE(shown.at(0).message.text, kNoCurrentRecord);
        QCOMPARE(shown.at(0).message.title, QString("Error"));
        QCOMPARE(shown.at(1).message.text, QString("No Records"));
        QCOMPARE(shown.at(1).message.title, QString("No records"));
    }

    void delete_failureReadsTheTableAgain_data() { tv::test::addBackendRows(); }
    // The grid is made stale on purpose: it shows Ann and Bob while the table holds Cleo. A delete
    // that finds no row makes the editor read the table again, so the grid must drop from two rows
    // to one and have a current row that exists.
    void delete_failureReadsTheTableAgain()
    {
        QFETCH(QString, backend);
        TV_REQUIRE_BACKEND(backend);
        ListsFixture f(backend);
        f.addRequesters({"Ann", "Bob"});
        f.editor->choose(1);
        // Someone else empties the table; the grid still shows both rows.
        f.exec("delete from Requester");
        f.exec("insert into Requester values ('Cleo')");
        // Row 1 is Bob in the stale grid and has no counterpart in the table, which now has a
        // single row.
        f.editor->grid()->setCurrentIndex(f.editor->grid()->model()->index(1, 0));
        f.remove->trigger();
        // Bob's row was gone already: nothing was deleted, the grid shows the table again.
        QCOMPARE(f.editor->grid()->model()->rowCount(), 1);
        QCOMPARE(f.editor->grid()->currentIndex().data().toString(), QString("Cleo"));
        QCOMPARE(f.texts("select requester from Requester"), QStringList{"Cleo"});
    }

    void rightClick_data()
    {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<bool>("popsUp");
        QTest::newRow("right button") << Qt::RightButton << true;
        QTest::newRow("left button") << Qt::LeftButton << false;
        QTest::newRow("middle button") << Qt::MiddleButton << false;
    }

    // The spy is attached before the click so that it sees the first showing. It counts showings
    // instead of asking whether the menu is open, so press and release together must open it
    // exactly once.
    void rightClick()
    {
        QFETCH(Qt::MouseButton, button);
        QFETCH(bool, popsUp);
        ListsFixture f;
        f.addRequesters({"Ann"});
        f.editor->choose(1);
        f.showPanel();
        QSignalSpy shows(&f.menu, &QMenu::aboutToShow);
        QTest::mouseClick(f.editor->grid()->viewport(), button, {},
                          cellCentre(f.editor->grid(), 0));
        QCOMPARE(shows.count(), popsUp ? 1 : 0);
        // An open popup would otherwise outlast the check; for the other buttons this does
        // nothing.
        f.menu.hide();
    }

    void editedCell_reachesTableWhenRowIsLeft_data() { tv::test::addBackendRows(); }
    // Text from a cell editor is held back as long as the current row stays the same and is
    // written when another row becomes current. The table is read at both moments to tell the two
    // apart.
    void editedCell_reachesTableWhenRowIsLeft()
    {
        QFETCH(QString, backend);
        TV_REQUIRE_BACKEND(backend);
        ListsFixture f(backend);
        f.addRequesters({"Ann", "Bob", "Cleo"});
        f.editor->choose(1);
        QTableView* grid = f.editor->grid();
        edit(grid, 0, 0, "Anna");
        grid->setCurrentIndex(grid->model()->index(0, 0)); // same row: nothing written yet
        QCOMPARE(f.texts("select requester from Requester order by requester"),
                 (QStringList{"Ann", "Bob", "Cleo"}));
        grid->setCurrentIndex(grid->model()->index(2, 0));
        QCOMPARE(f.texts("select requester from Requester order by requester"),
                 (QStringList{"Anna", "Bob", "Cleo"}));
        QVERIFY(f.dialogs.shown().empty());
    }

    void editedCell_reachesTableWhenPanelIsHidden_data() { tv::test::addBackendRows(); }
    // Neither a row change nor commitEdits() happens here: hiding the panel alone has to write the
    // pending text. The panel is shown first so that hide() is a real change of state.
    void editedCell_reachesTableWhenPanelIsHidden()
    {
        QFETCH(QString, backend);
        TV_REQUIRE_BACKEND(backend);
        ListsFixture f(backend);
        f.exec("insert into QuickNotes values ('Called')");
        f.editor->choose(2);
        f.showPanel();
        edit(f.editor->grid(), 0, 0, "Called back");
        f.panel.hide();
        QCOMPARE(f.texts("select quicknote from QuickNotes"), QStringList{"Called back"});
    }

    // An empty QVariant in "stored" stands for null, meaning no rate at all, which is different
    // from rate 0. The refused text leaves the seeded 40 in place.
    void editedRate_data()
    {
        tv::test::addBackendColumn();
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("refused");
        for (const QString& b : tv::test::backends()) {
            tv::test::newRow(b, "a number") << "62.75" << QVariant(62.75) << false;
            tv::test::newRow(b, "a whole number") << "80" << QVariant(80.0) << false;
            tv::test::newRow(b, "empty: no rate") << "" << QVariant() << false;
            tv::test::newRow(b, "not a number is refused") << "sixty" << QVariant(40.0) << true;
        }
    }

    void editedRate()
    {
        QFETCH(QString, typed);
        QFETCH(QVariant, stored);
        QFETCH(bool, refused);
        QFETCH(QString, backend);
        TV_REQUIRE_BACKEND(backend);
        ListsFixture f(backend);
        f.exec("insert into TaskID values ('Backup', 40)");
        f.editor->choose(0);
        edit(f.editor->grid(), 0, 1, typed);
        // Expected to be true in the refused case too; there the message and the unchanged rate
        // tell what happened, not the return value.
        QVERIFY(f.editor->commitEdits());
        const QVariant got = f.column("select defaulthourly from TaskID").value(0);
        QCOMPARE(got.isNull(), stored.isNull());
        if (!stored.isNull())
            QCOMPARE(got.toDouble(), stored.toDouble());
        // Gives a message that waits in the event loop the chance to arrive. For accepted values
        // it also makes the empty list a stronger check.
        QCoreApplication::processEvents();
        QCOMPARE(f.dialogs.messageTexts(),
                 refused ? QStringList{"Error  13 - Type mismatch.  Please retry operation"}
                         : QStringList{});
    }

    void editedNameTooLong_isShownAndTableReadAgain_data() { tv::test::addBackendRows(); }
    // setData() goes past the cell editor and its length limit, so 300 characters reach the model.
    // The write happens on leaving row 0 and fails; the editor then reads the table again, shows
    // Ann instead of the long text and goes back to row 0, not to the row that was asked for.
    void editedNameTooLong_isShownAndTableReadAgain()
    {
        QFETCH(QString, backend);
        TV_REQUIRE_BACKEND(backend);
        ListsFixture f(backend);
        f.addRequesters({"Ann", "Bob"});
        f.editor->choose(1);
        QTableView* grid = f.editor->grid();
        // More than a cell editor lets through: the store refuses it.
        grid->setCurrentIndex(grid->model()->index(0, 0));
        grid->model()->setData(grid->model()->index(0, 0), QString(300, 'x'));
        grid->setCurrentIndex(grid->model()->index(1, 0));
        // The message may come after setCurrentIndex() has returned, so the test waits for it
        // here. The checks of grid and table below rely on that wait.
        QTRY_COMPARE(f.dialogs.shown().size(), size_t(1));
        const QString text = f.dialogs.shown().at(0).message.text;
        // Start and end are compared and the middle is left open, so one check serves whichever
        // backend reported the failure.
        QVERIFY2(text.startsWith("Error  -2147467259 - ") &&
                     text.endsWith(".  Please retry operation"),
                 qPrintable(text));
        QCOMPARE(f.texts("select requester from Requester order by requester"),
                 (QStringList{"Ann", "Bob"}));
        QCOMPARE(grid->model()->index(0, 0).data().toString(), QString("Ann"));
        QCOMPARE(grid->currentIndex().row(), 0);
    }

    // Typing or pasting a long name into a cell stops at the 255 characters
    // the column takes: what the cell shows is what is stored, no failure later.
    void typedNameStopsAt255_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<bool>("paste");
        QTest::newRow("a task typed") << 0 << false;
        QTest::newRow("a requester pasted") << 1 << true;
        QTest::newRow("a quick note typed") << 2 << false;
    }
    void typedNameStopsAt255()
    {
        QFETCH(int, choice);
        QFETCH(bool, paste);
        ListsFixture f;
        f.editor->choose(choice);
        f.showPanel();
        f.insert->trigger();
        QTableView* grid = f.editor->grid();
        // Taken after the insert, since the current row is the new one and its place is not known
        // earlier.
        const QPoint cell = cellCentre(grid, grid->currentIndex().row());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
        auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex()));
        QVERIFY(editor);
        // Selects the "New Entry" already in the cell, so that the long name replaces it.
        // Otherwise those characters would use up part of the 255.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        // 250 + 10 + 40 gives 300 characters. Cut at 255 the name ends in "01234", so a limit that
        // is off by one shows up as a different last digit.
        const QString longName =
            QString(250, 'n') + QStringLiteral("0123456789") + QString(40, 'z');
        if (paste) {
            QApplication::clipboard()->setText(longName);
            QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClicks(editor, longName);
        }
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(f.editor->commitEdits());
        f.insert->trigger(); // the next Insert writes without a failure
        QVERIFY2(f.dialogs.shown().empty(), qPrintable(f.dialogs.messageTexts().join('|')));
        const QString query =
            QStringList{"select task from TaskID", "select requester from Requester",
                        "select quicknote from QuickNotes"}
                .at(choice);
        // Looks for the name among the rows instead of comparing the list, because the second
        // insert has added another row.
        QVERIFY(f.texts(query).contains(longName.left(255)));
    }

    void recordSetReadAgainKeepsLayout_data() { tv::test::addBackendRows(); }
    // There is no backend column: the test holds a lock from a second session and runs on
    // PostgreSQL alone.
    void storeThatDoesNotAnswerIsSaidOnce_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("edited name") << "edit";
        QTest::newRow("inserted row") << "insert";
        QTest::newRow("deleted row") << "delete";
    }

    // Another session holds the list's table locked: the change is said to
    // have failed once, without reading the table again (which would wait
    // as long again), the grid shows what the store holds, and the same
    // change goes through once the lock is gone.
    void storeThatDoesNotAnswerIsSaidOnce()
    {
        QFETCH(QString, action);
        TV_REQUIRE_BACKEND(tv::test::kPostgres);
        ListsFixture f(tv::test::kPostgres);
        f.addRequesters({"Zed"});
        tv::store::setLockWaitLimit(tv::store::kWindowWaitLimitMs);
        // The limit is set through a function of the store and not on the fixture, so it would
        // stay in force for later tests. The guard puts it back to 0 even when a failing check
        // leaves the function early.
        const auto unlimit = qScopeGuard([] { tv::store::setLockWaitLimit(0); });
        f.editor->choose(1);
        QTableView* grid = f.editor->grid();
        // Run twice with the same steps, first against the lock and then without it. That works
        // because the failed attempt must leave the grid on Zed, where the second one starts
        // again.
        const auto change = [&] {
            if (action == "edit") {
                edit(grid, 0, 0, "Zoe");
                f.editor->commitEdits();
            } else if (action == "insert") {
                f.insert->trigger();
            } else {
                grid->setCurrentIndex(grid->model()->index(0, 0));
                f.remove->trigger();
            }
        };
        f.whileRequestersHeld(false, change);
        const QStringList texts = f.dialogs.messageTexts();
        // Exactly one message: a second would mean that the failed change was followed by another
        // access that also ran into the lock.
        QCOMPARE(texts.size(), 1);
        QVERIFY2(texts.at(0).contains(QLatin1String("The shared store is busy or unreachable")),
                 qPrintable(texts.at(0)));
        QStringList shown;
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            shown << grid->model()->index(row, 0).data().toString();
        QCOMPARE(shown, QStringList{"Zed"});
        QCOMPARE(f.texts("select requester from Requester"), QStringList{"Zed"});

        // Forgets the expected message, so that any found below belongs to the second attempt.
        f.dialogs.clear();
        change();
        QVERIFY2(f.dialogs.shown().empty(), qPrintable(f.dialogs.messageTexts().join('|')));
        // Starting from Zed alone, the edit leaves Zoe, the insert puts New Entry before Zed in
        // sorted order, and the delete leaves nothing.
        const QStringList after{action == "edit"     ? QStringList{"Zoe"}
                                : action == "insert" ? QStringList{"New Entry", "Zed"}
                                                     : QStringList{}};
        QCOMPARE(f.texts("select requester from Requester order by requester"), after);
    }

    // The record set is closed and opened directly, with no new choose(). Width, caption and
    // current row must survive that or be restored by the editor itself, since nobody else sets
    // them again.
    void recordSetReadAgainKeepsLayout()
    {
        QFETCH(QString, backend);
        TV_REQUIRE_BACKEND(backend);
        ListsFixture f(backend);
        f.addRequesters({"Ann", "Bob"});
        f.editor->choose(1);
        QTableView* grid = f.editor->grid();
        const int width = grid->columnWidth(0);
        // The contacts import closes and opens the record set again.
        f.reqBy.close();
        f.reqBy.open();
        QCOMPARE(grid->columnWidth(0), width);
        QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QString("Requested By"));
        QCOMPARE(grid->currentIndex().row(), 0);
    }
};

QTEST_MAIN(TestTableEditor)
#include "tst_tableeditor.moc"
