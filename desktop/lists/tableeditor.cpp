/*
 * Edits three lookup tables through one grid: choosing an option puts that table's record source
 * under a single header model, and m_chosen tells the other methods which source to work on. The
 * grid's current row and the source's position follow each other, through showSourceRow() one way
 * and onCurrentRowChanged() the other. Edits are written a row at a time, when the row changes,
 * focus leaves the grid, the panel hides, or another table, an insert or a delete is asked for.
 * After a failure the table is read again, unless the store did not answer.
 */
#include "lists/tableeditor.h"

#include "dialogs/dialogs.h"
#include "lists/panelcontrols.h"
#include "lists/rules/listmessages.h"
#include "store/connection.h"
#include "store/datasource.h"
#include "store/recordsetmodel.h"
#include "store/storeerror.h"
#include "ui/controls.h"
#include "ui/twips.h"
#include "widgets/headerformat.h"
#include "widgets/lookupgrid.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QContextMenuEvent>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QScopedValueRollback>

namespace tv::lists
{

using widgets::columnWidth;
using widgets::failureDescription;
using widgets::isWithin;

namespace
{

// Indexed by option number, like kCaptions, m_options and source(); the orders must stay the same.
const QString kFormats[3] = {QStringLiteral(" |<Tasks|>Default Hourly"),
                             QStringLiteral(" |<Requested By"), QStringLiteral(" |<Quick Notes")};
const QString kCaptions[3] = {QStringLiteral("Tasks"), QStringLiteral("Requested By"),
                              QStringLiteral("Quick Notes")};

int errorNumber(const std::exception& e)
{
    if (dynamic_cast<const store::EndOfFileError*>(&e))
        return kNoCurrentRecord;
    return kEngineError;
}

// Decides how a failure is handled: a store that answered can be read again, while one that is
// busy or lost would only make the user wait once more.
bool storeAnswered(const std::exception& e)
{
    return !dynamic_cast<const store::StoreBusyError*>(&e) &&
           !dynamic_cast<const store::ConnectionLostError*>(&e);
}

} // namespace

TableEditor::TableEditor(QWidget* panel, const LookupSources& sources, QMenu* popup,
                         QAction* insertAction, QAction* deleteAction, QWidget* contactsFrame)
    : QObject(panel), m_panel(panel), m_sources(sources), m_popup(popup), m_contacts(contactsFrame)
{
    m_label7 =
        placeLabel(panel, QStringLiteral("Label7"), QStringLiteral("Table to Edit"), 240, 720);
    setArial(m_label7, 9.75, true);

    m_group = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        m_options[i] =
            placeOption(panel, QStringLiteral("optDefaults"), i, kCaptions[i], 240, 1080 + 360 * i);
        makeWhite(m_options[i]);
        // The choice's heading, said with each option: they lie on the panel
        // itself (placed in it), with no group of their own to name them.
        m_options[i]->setAccessibleDescription(m_label7->text());
        m_group->addButton(m_options[i], i);
        connect(m_options[i], &QRadioButton::clicked, this, [this, i] { choose(i); });
        // Checked without a click (a screen reader's Toggle action): chosen
        // once the check has settled; a click has chosen it by then.
        connect(m_options[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                QMetaObject::invokeMethod(
                    this,
                    [this, i] {
                        if (m_chosen != i && m_options[i]->isChecked())
                            choose(i);
                    },
                    Qt::QueuedConnection);
        });
    }

    m_grid = new LookupGrid(panel);
    ui::setControlName(m_grid, QStringLiteral("grdDefaults2"));
    twips::place(m_grid, kGridLeft, kGridTop, kGridWidth, kGridHeight);
    m_model = new HeaderFormatModel(m_grid);
    m_grid->setModel(m_model);
    m_delegate = new CellDelegate(m_grid);
    m_grid->setItemDelegate(m_delegate);
    m_grid->hide();

    m_label8 = placeLabel(panel, QStringLiteral("Label8"),
                          QStringLiteral("Right-Click to Insert or Delete Rows"), 1920, 3000);

    if (m_contacts)
        m_contacts->hide();

    // Connected after setModel(), which gives the view a new selection model; a connection made
    // earlier would hang on the old one. Choosing a table later changes only the source beneath
    // m_model, so this connection lasts.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TableEditor::onCurrentRowChanged);
    // Also made after setModel(): slots run in the order they were connected, so the view has
    // handled the reset itself before onModelReset() puts widths and current row back.
    connect(m_model, &QAbstractItemModel::modelReset, this, &TableEditor::onModelReset);
    connect(m_grid, &LookupGrid::mouseDown, this, [this](Qt::MouseButton b, const QPoint& at) {
        if (b == Qt::RightButton && m_popup)
            m_popup->popup(at);
    });
    connect(m_delegate, &CellDelegate::valueRefused, this, [this](const QString&) {
        // Shown once the cell editor has closed, outside the grid's own handling.
        QMetaObject::invokeMethod(
            this,
            [this] {
                dialogs().message({editErrorText(kTypeMismatch, kTypeMismatchText), kErrorTitle});
            },
            Qt::QueuedConnection);
    });
    if (insertAction)
        connect(insertAction, &QAction::triggered, this, [this] { editAction(0); });
    if (deleteAction)
        connect(deleteAction, &QAction::triggered, this, [this] { editAction(1); });
    connect(qApp, &QApplication::focusChanged, this, &TableEditor::onFocusChanged);
    panel->installEventFilter(this);
    m_grid->installEventFilter(this);
}

QRadioButton* TableEditor::option(int i) const
{
    return i >= 0 && i < 3 ? m_options[i] : nullptr;
}

// Null for a number outside the three tables; callers test for it, so nothing is edited while no
// table is chosen.
store::DataSource* TableEditor::source(int i) const
{
    switch (i) {
    case Tasks:
        return m_sources.actions;
    case RequestedBy:
        return m_sources.reqBy;
    case QuickNotes:
        return m_sources.quickNotes;
    default:
        return nullptr;
    }
}

int TableEditor::windowWidth() const
{
    return twips::fromPixels(m_panel->window()->frameGeometry().width(), m_panel);
}

void TableEditor::choose(int i)
{
    store::DataSource* s = source(i);
    if (!s)
        return;
    // The row being edited in the previous table is written before the grid leaves it.
    commitEdits();
    // When choose() was not started by a click, this emits toggled; the queued check that follows
    // finds m_chosen already equal to i and does not choose again.
    m_options[i]->setChecked(true);
    m_grid->setAccessibleName(kCaptions[i]);

    const int gridWidth = qMax(0, windowWidth() - kGridLeft - 200);
    twips::setWidth(m_grid, gridWidth);
    m_grid->show();
    // Changed only after commitEdits(), which needs the previous table's number, and before the
    // model is swapped, because a reset on the way runs applyLayout() and showSourceRow() with
    // m_chosen.
    m_chosen = i;

    if (m_contacts) {
        m_contacts->hide();
        if (i == RequestedBy)
            m_contacts->show();
    }

    try {
        if (!s->isOpen())
            s->open();
    } catch (const std::exception& e) {
        dialogs().message({editErrorText(errorNumber(e), failureDescription(e)), kErrorTitle});
        return;
    }
    m_delegate->setNumericColumns(i == Tasks ? QSet<int>{1} : QSet<int>{});
    // Left alone when the same table is chosen again, so its model is not attached a second time.
    if (m_model->sourceModel() != s->model())
        m_model->setSourceModel(s->model());
    applyLayout();
    applyFormat(i);
    Q_EMIT tableChosen(i);

    // An empty table returns early only if each column it shows has a stored width. After
    // Requested By alone just column 0 has one, so an empty Tasks table still goes on to set both.
    if (s->recordCount() > 0) {
        s->moveFirst();
        showSourceRow();
        applyFormat(i);
    } else if (m_columnWidths.contains(0) && (i != Tasks || m_columnWidths.contains(1))) {
        // An empty table keeps the widths set last; never set, they would be
        // the view's narrow defaults, cutting the captions.
        return;
    }

    if (i == Tasks) {
        setColumnWidth(0, columnWidth(gridWidth, 0.73));
        setColumnWidth(1, columnWidth(gridWidth, 0.25));
    } else {
        setColumnWidth(0, columnWidth(gridWidth, 0.9));
    }
}

void TableEditor::applyFormat(int i)
{
    if (i != Tasks)
        m_model->setFormat(QString());
    m_model->setFormat(kFormats[i]);
}

void TableEditor::setColumnWidth(int column, int twips)
{
    // Stored in twips and converted at each use, so applyLayout() can restore the width after a
    // reset.
    m_columnWidths.insert(column, twips);
    m_grid->setColumnWidth(column, twips::toPixels(twips, m_grid));
}

// Column widths stay as they were set last, also across a table with no
// records and across the record set being read again; Requested By and
// Quick Notes show their first column only.
void TableEditor::applyLayout()
{
    const int columns = m_model->columnCount();
    for (int c = 0; c < columns; ++c)
        m_grid->setColumnHidden(c, m_chosen != Tasks && c >= 1);
    // A width for a column the current model lacks is passed over but stays stored for the next
    // table that has it.
    for (auto it = m_columnWidths.cbegin(); it != m_columnWidths.cend(); ++it)
        if (it.key() < columns)
            m_grid->setColumnWidth(it.key(), twips::toPixels(it.value(), m_grid));
}

void TableEditor::showSourceRow()
{
    store::DataSource* s = source(m_chosen);
    if (!s || m_model->sourceModel() != s->model() || !s->hasCurrent())
        return;
    // Keeps the user's column; with no current index column() is -1, which becomes 0.
    const int column = qMax(0, m_grid->currentIndex().column());
    const QModelIndex at = m_model->index(s->position(), column);
    // If this changes the row, onCurrentRowChanged() runs, saving the row that was left and moving
    // the source to the one shown.
    m_grid->setCurrentIndex(at);
    m_grid->scrollTo(at);
}

void TableEditor::onModelReset()
{
    applyLayout();
    showSourceRow();
}

void TableEditor::onCurrentRowChanged(const QModelIndex& current, const QModelIndex& previous)
{
    store::DataSource* s = source(m_chosen);
    if (!s)
        return;
    // The row left is saved before the source moves: going from row 4 to row 5 saves 4, then moves
    // to 5. A move within one row saves nothing.
    if (previous.isValid() && previous.row() != current.row()) {
        try {
            s->saveRow(previous.row());
        } catch (const std::exception& e) {
            // Reported once the grid has finished moving; reading the table
            // again inside its own row change would pull the rows from under it.
            const int number = errorNumber(e);
            // Copied out, as the exception is gone by the time the queued report runs.
            const QString description = failureDescription(e);
            const int row = previous.row();
            if (!storeAnswered(e))
                QMetaObject::invokeMethod(
                    this, [this, description, row] { reportUnanswered(description, row); },
                    Qt::QueuedConnection);
            else
                QMetaObject::invokeMethod(
                    this, [this, number, description] { reportAndRecover(number, description); },
                    Qt::QueuedConnection);
        }
    }
    // Done even when the save failed, so source and grid agree until the queued report is handled.
    if (current.isValid())
        s->moveTo(current.row());
}

void TableEditor::onFocusChanged(QWidget* old, QWidget* now)
{
    // Focus passing between the grid and its own cell editor stays inside and writes nothing.
    if (isWithin(old, m_grid) && !isWithin(now, m_grid))
        commitEdits();
}

void TableEditor::popUpAtCurrentCell()
{
    if (!m_popup)
        return;
    const QRect cell = m_grid->visualRect(m_grid->currentIndex());
    // With no current cell, as in an empty table, the menu opens at the viewport's top left
    // corner, so Insert can still be reached.
    const QPoint at = cell.isValid() ? cell.center() : QPoint(0, 0);
    // The first item is active, so the screen reader says it as the menu opens.
    if (!m_popup->actions().isEmpty())
        m_popup->setActiveAction(m_popup->actions().constFirst());
    m_popup->popup(m_grid->viewport()->mapToGlobal(at));
}

bool TableEditor::eventFilter(QObject* watched, QEvent* event)
{
    // The event is not consumed; the panel goes on to handle its own hiding.
    if (watched == m_panel && event->type() == QEvent::Hide)
        commitEdits();
    if (watched != m_grid)
        return QObject::eventFilter(watched, event);
    // The right-click menu by keyboard: the Menu key, Shift+F10, and Insert
    // and Delete for its two items (a cell being typed in keeps its keys).
    if (event->type() == QEvent::ContextMenu &&
        static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
        popUpAtCurrentCell();
        return true;
    }
    if (event->type() == QEvent::KeyPress && !m_grid->isEditing()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad flag is masked out so that Insert and Delete on the numeric keypad work like
        // the main keys.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if (key->key() == Qt::Key_F10 && mods == Qt::ShiftModifier) {
            popUpAtCurrentCell();
            return true;
        }
        if (mods == Qt::NoModifier &&
            (key->key() == Qt::Key_Insert || key->key() == Qt::Key_Delete)) {
            editAction(key->key() == Qt::Key_Insert ? 0 : 1);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

bool TableEditor::commitEdits()
{
    store::DataSource* s = source(m_chosen);
    // True also means there was nothing to do. After a failed open, m_chosen names the new table
    // while the grid still shows the previous one; comparing models keeps a row number of one from
    // being saved in the other.
    if (!s || m_committing || m_model->sourceModel() != s->model())
        return true;
    // Stays set while report() shows its dialog: the focus that dialog takes from the grid calls
    // commitEdits() again, which then returns at once.
    const QScopedValueRollback<bool> busy(m_committing, true);
    m_grid->commitOpenEditor();
    const QModelIndex current = m_grid->currentIndex();
    // Without a current row the source's own position is used; a negative one means there is no
    // row to save.
    const int row = current.isValid() ? current.row() : s->position();
    try {
        if (row >= 0)
            s->saveRow(row);
        return true;
    } catch (const std::exception& e) {
        // False is returned only after the user has been told, so insertRow() and deleteRows()
        // stop without a message of their own.
        report(e, row);
        return false;
    }
}

void TableEditor::editAction(int index)
{
    if (index == 0)
        insertRow();
    else if (index == 1)
        deleteRows();
}

void TableEditor::insertRow()
{
    store::DataSource* s = source(m_chosen);
    if (!s || !commitEdits())
        return;
    try {
        if (!s->isOpen())
            s->open();
        s->addNew();
        const QStringList fields = s->fieldNames();
        // value() gives an empty name if the table has no such field, where an index out of range
        // would not be allowed.
        s->setField(fields.value(0), QStringLiteral("New Entry"));
        if (m_chosen == Tasks)
            s->setField(fields.value(1), 0.0);
        s->update();
        showSourceRow();
    } catch (const std::exception& e) {
        report(e, s->position());
    }
}

void TableEditor::deleteRows()
{
    store::DataSource* s = source(m_chosen);
    if (!s)
        return;
    // The block is read before anything changes the grid: the selected rows
    // around the current row, or the current row by itself.
    const QModelIndex current = m_grid->currentIndex();
    int top = current.row();
    int bottom = current.row();
    if (current.isValid()) {
        // Only a range holding the current row counts: with rows 2 to 4 and row 8 selected and row
        // 3 current, rows 2 to 4 go and row 8 stays.
        const QItemSelection selection = m_grid->selectionModel()->selection();
        for (const QItemSelectionRange& r : selection)
            if (r.top() <= current.row() && current.row() <= r.bottom()) {
                top = r.top();
                bottom = r.bottom();
            }
    }
    if (!commitEdits())
        return;
    try {
        if (!current.isValid()) {
            s->deleteCurrent(); // no current row: reported as such
        } else {
            // Each row by its key, read once the edits are written (a new row
            // gets its key when saved). Every delete reads the table again in
            // its own order, so a row number would then name another row.
            QVariantList keys;
            // Collected from the bottom up: rows 2 to 4 give the keys of 4, 3 and 2.
            for (int row = bottom; row >= top; --row)
                keys << m_model->index(row, 0).data(store::RecordSetModel::RowKeyRole);
            s->deleteKeys(keys, top);
        }
        showSourceRow();
    } catch (const std::exception& e) {
        // No row is waiting to be saved here, so -1 keeps reportUnanswered() from discarding one.
        report(e, -1);
    }
}

void TableEditor::report(const std::exception& e, int unsavedRow)
{
    if (storeAnswered(e))
        reportAndRecover(errorNumber(e), failureDescription(e));
    else
        reportUnanswered(failureDescription(e), unsavedRow);
}

void TableEditor::reportUnanswered(const QString& description, int unsavedRow)
{
    // A second failure that arrives while a report is on screen is dropped, so dialogs do not pile
    // up.
    if (m_reporting)
        return;
    const QScopedValueRollback<bool> busy(m_reporting, true);
    dialogs().message({editErrorText(kEngineError, description), kErrorTitle});
    store::DataSource* s = source(m_chosen);
    if (!s || unsavedRow < 0)
        return;
    // Drops the unsaved row without reading the table again; kept, it would be tried anew at the
    // next commit and could wait on the store again.
    s->discardRow(unsavedRow);
    showSourceRow();
}

void TableEditor::reportAndRecover(int number, const QString& description)
{
    if (m_reporting)
        return;
    const QScopedValueRollback<bool> busy(m_reporting, true);
    dialogs().message({editErrorText(number, description), kErrorTitle});
    store::DataSource* s = source(m_chosen);
    if (!s)
        return;
    try {
        // Reading again gives up the edit that failed; the user lands on the first record, not the
        // row that was being edited.
        s->requery();
        if (s->recordCount() == 0) {
            dialogs().message({kNoRecordsText, kNoRecordsTitle});
            return;
        }
        s->moveFirst();
        showSourceRow();
    } catch (const std::exception& e) {
        // A failure while recovering is only shown. Trying again from here could repeat without
        // end.
        dialogs().message({editErrorText(errorNumber(e), failureDescription(e)), kErrorTitle});
    }
}

} // namespace tv::lists
