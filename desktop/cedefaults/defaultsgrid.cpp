/*
 * Shows one list in an editable grid and writes each row back through the data source when the
 * user leaves it. The source holds the records and the current position, and a header-format model
 * stands between it and the view. Row changes, loss of focus, inserting and deleting all save
 * through the source, and a failure ends in reportAndReload, which shows it and reads the list
 * again. The grid has to be bound to the source's present model first: until then commitEdits and
 * showCurrentRow do nothing. Two flags keep a save or a report from starting again inside itself.
 */
#include "cedefaults/defaultsgrid.h"

#include "dialogs/dialogs.h"
#include "store/datasource.h"
#include "store/recordsetmodel.h"
#include "store/schema.h"
#include "store/storeerror.h"
#include "ui/twips.h"
#include "widgets/lookupgrid.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QScopedValueRollback>

namespace tv::exchange::defaults
{

namespace
{

// The blank first section is not a model column: in the tasks list the name is column 0 and the
// rate column 1, which the numeric column and the widths rely on.
QString headerFormat(List list)
{
    switch (list) {
    case List::Tasks:
        return QStringLiteral(" |<Task|>Default Hourly");
    case List::Requesters:
        return QStringLiteral(" |<Requester");
    case List::QuickNotes:
        return QStringLiteral(" |<Quick Note");
    }
    return {};
}

} // namespace

QString errorText(const QString& description)
{
    return QStringLiteral("Error ") + description;
}

// The source and the pop-up are kept as plain pointers and not deleted here, so they must outlive
// the grid's use of them. The pop-up may be null, and no menu opens then.
DefaultsGrid::DefaultsGrid(QWidget* parent, List list, store::DataSource* source, QMenu* popup)
    : QObject(parent), m_list(list), m_source(source), m_popup(popup)
{
    m_view = new widgets::LookupGrid(parent);
    m_model = new widgets::HeaderFormatModel(m_view);
    m_model->setFormat(headerFormat(list));
    m_view->setModel(m_model);
    m_delegate = new widgets::CellDelegate(m_view);
    m_delegate->setNumericColumns(list == List::Tasks ? QSet<int>{1} : QSet<int>{});
    // A name stops at the length its column takes, as the main window's boxes
    // do, rather than failing when saved.
    m_delegate->setTextLimit(store::kTextLimit);
    m_view->setItemDelegate(m_delegate);
    m_view->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    m_view->verticalHeader()->setFixedWidth(twips::toPixels(240, m_view));

    // Has to follow setModel, which gives the view a new selection model; a connection made
    // earlier would be to the old one.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &DefaultsGrid::onCurrentRowChanged);
    // A reset clears the view's current cell, so it is set again from the position the source
    // keeps.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        layColumns();
        showCurrentRow();
    });
    connect(m_view, &widgets::LookupGrid::mouseDown, this,
            [this](Qt::MouseButton button, const QPoint& at) {
                if (button == Qt::RightButton && m_popup)
                    m_popup->popup(at);
            });
    connect(m_delegate, &widgets::CellDelegate::valueRefused, this, [this](const QString& text) {
        // Shown once the cell editor has closed, outside the grid's own handling.
        QMetaObject::invokeMethod(
            this,
            [text] {
                dialogs().inform(
                    QStringLiteral("\"%1\" is not a number, so the rate was left as it was.")
                        .arg(text),
                    QStringLiteral("Error"), Dialogs::Icon::Warning);
            },
            Qt::QueuedConnection);
    });
    // The signal covers the whole application. Only focus going from inside the grid to outside it
    // saves; a move into a cell editor does not.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (widgets::isWithin(old, m_view) && !widgets::isWithin(now, m_view))
            commitEdits();
    });
    m_view->installEventFilter(this);
}

void DefaultsGrid::bind()
{
    // The source may hand out a different model after it is opened again. The widths and the
    // current row are renewed even when the model is the same.
    if (m_model->sourceModel() != m_source->model())
        m_model->setSourceModel(m_source->model());
    layColumns();
    showCurrentRow();
}

void DefaultsGrid::layColumns()
{
    // The rate keeps the width of its heading; the name takes the rest.
    QHeaderView* heads = m_view->horizontalHeader();
    // Lists with a single column need nothing here: the stretched last section set in the
    // constructor fills the width.
    if (m_model->columnCount() > 1) {
        heads->setSectionResizeMode(0, QHeaderView::Stretch);
        heads->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    }
}

bool DefaultsGrid::eventFilter(QObject* watched, QEvent* event)
{
    // The keyboard's menu key opens the pop-up over the current cell.
    if (watched == m_view && event->type() == QEvent::ContextMenu && m_popup) {
        auto* menuEvent = static_cast<QContextMenuEvent*>(event);
        // Only the keyboard is answered here, since the right button already opens the pop-up
        // through mouseDown and would otherwise open it twice.
        if (menuEvent->reason() == QContextMenuEvent::Keyboard) {
            const QRect cell = m_view->visualRect(m_view->currentIndex());
            // Without a visible current cell the menu opens at the top left corner of the
            // viewport.
            const QPoint at = cell.isValid() ? cell.center() : QPoint(0, 0);
            m_popup->popup(m_view->viewport()->mapToGlobal(at));
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void DefaultsGrid::showCurrentRow()
{
    // Until bind has run on a newly opened record set, the source's position would refer to rows
    // this grid does not show.
    if (m_model->sourceModel() != m_source->model() || !m_source->hasCurrent())
        return;
    // Keeps the column the user was in; with no current cell the column is -1 and becomes 0.
    const int column = qMax(0, m_view->currentIndex().column());
    const QModelIndex at = m_model->index(m_source->position(), column);
    // This may change the grid's row and so run onCurrentRowChanged, which saves the row left and
    // moves the source to the same position again.
    m_view->setCurrentIndex(at);
    m_view->scrollTo(at);
}

void DefaultsGrid::onCurrentRowChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // Moving between cells of one row saves nothing; the row is written as a whole once it is
    // left.
    if (previous.isValid() && previous.row() != current.row()) {
        try {
            m_source->saveRow(previous.row());
        } catch (const std::exception& e) {
            // Reported once the grid has finished moving: reading the list
            // again inside its own row change would pull the rows from under it.
            const QString description = widgets::failureDescription(e);
            QMetaObject::invokeMethod(
                this, [this, description] { reportAndReload(description); }, Qt::QueuedConnection);
        }
    }
    // Runs even when the save failed, so source and grid agree on the row until the queued reload
    // takes place.
    if (current.isValid())
        m_source->moveTo(current.row());
}

// True also means there was nothing to do: the source is closed, the grid not bound, or a commit
// already under way. After false the list has been read again, so row numbers taken before no
// longer hold.
bool DefaultsGrid::commitEdits()
{
    if (m_committing || !m_source->isOpen() || m_model->sourceModel() != m_source->model())
        return true;
    // Closing the editor or showing a failure can move the focus out of the grid, which calls this
    // again through focusChanged. The flag stays set through the catch block, so that call returns
    // at once.
    const QScopedValueRollback<bool> busy(m_committing, true);
    m_view->commitOpenEditor();
    const QModelIndex current = m_view->currentIndex();
    // With no current cell the source's own position is used; a negative one means there is no row
    // to save.
    const int row = current.isValid() ? current.row() : m_source->position();
    try {
        if (row >= 0)
            m_source->saveRow(row);
        return true;
    } catch (const std::exception& e) {
        reportAndReload(widgets::failureDescription(e));
        return false;
    }
}

void DefaultsGrid::insertRow()
{
    if (!commitEdits())
        return;
    try {
        m_source->addNew();
        // Only a task is updated right here. A requester or quick note stays as addNew left it
        // until saveRow is called for its row, on a row change or by commitEdits.
        if (m_list == List::Tasks) {
            m_source->setField(QStringLiteral("task"), QStringLiteral("New Entry"));
            m_source->setField(QStringLiteral("defaulthourly"), 0.0);
            m_source->update();
        }
        showCurrentRow();
        m_view->setFocus(Qt::OtherFocusReason);
    } catch (const std::exception& e) {
        reportAndReload(widgets::failureDescription(e));
    }
}

void DefaultsGrid::deleteRow()
{
    // The grid's current cell decides which row goes; the source's current record is used only
    // when the grid has none.
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid() && !m_source->hasCurrent())
        return;
    // After a failed commit the list has been reloaded and moved to its last row, so going on
    // could delete a different row from the one chosen.
    if (!commitEdits())
        return;
    try {
        if (current.isValid()) {
            // By its key, read once the edits are written (a new row gets its
            // key when saved): the row shown there, wherever the list puts it.
            m_source->deleteKeys(
                {m_model->index(current.row(), 0).data(store::RecordSetModel::RowKeyRole)},
                current.row());
        } else {
            m_source->deleteCurrent();
        }
        showCurrentRow();
    } catch (const std::exception& e) {
        reportAndReload(widgets::failureDescription(e));
    }
}

void DefaultsGrid::reportAndReload(const QString& description)
{
    // A failure that arrives while another is being shown or the list is being read again is
    // dropped without a message.
    if (m_reporting)
        return;
    const QScopedValueRollback<bool> busy(m_reporting, true);
    dialogs().inform(errorText(description), QStringLiteral("Error"), Dialogs::Icon::Critical);
    try {
        // Reading the list again brings back what the store holds. The former position may not fit
        // the new rows, so the last record becomes current.
        m_source->requery();
        if (m_source->recordCount() > 0)
            m_source->moveLast();
        showCurrentRow();
    } catch (const std::exception& e) {
        // A failure of the reload itself is only shown; trying once more here could repeat without
        // end while the store is unreachable.
        dialogs().inform(errorText(widgets::failureDescription(e)), QStringLiteral("Error"),
                         Dialogs::Icon::Critical);
    }
}

} // namespace tv::exchange::defaults
