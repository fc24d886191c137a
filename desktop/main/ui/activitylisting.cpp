#include "activitylisting.h"

#include "activitygrid.h"
#include "activitypanel.h"
#include "clock.h"
#include "datasource.h"
#include "dialogs.h"
#include "entryarea.h"
#include "fieldvalues.h"
#include "frmtickvale.h"
#include "messages.h"
#include "recordbuttons.h"
#include "reportedcommand.h"
#include "selection.h"
#include "twips.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>

namespace tv::ui
{

ActivityListing::ActivityListing(frmTickvale& window)
    : QObject(&window), m_window(window), m_model(new ActivityGridModel(window.events(), this))
{
    ActivityPanel* panel = window.activity();
    QTableView* grid = panel->grid();
    grid->setModel(m_model);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows are all of one height, so a large selection scrolls without
    // measuring each row.
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    QHeaderView* heads = grid->horizontalHeader();
    heads->setSectionsClickable(true);
    heads->setSortIndicatorShown(false);
    // A head sorts up, then down, then gives back the selection's order.
    connect(heads, &QHeaderView::sectionClicked, this, [this](int column) {
        if (column != m_model->sortColumn())
            sortGrid(column, Qt::AscendingOrder);
        else if (m_model->sortOrder() == Qt::AscendingOrder)
            sortGrid(column, Qt::DescendingOrder);
        else
            sortGrid(-1, Qt::AscendingOrder);
    });
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &ActivityListing::followGrid);
    connect(window.events(), &store::DataSource::currentChanged, this,
            &ActivityListing::followSelection);
    connect(window.events(), &store::DataSource::reset, this, &ActivityListing::showSortIndicator);
    connect(window.menus().mnuActivity, &QAction::triggered, this, &ActivityListing::open);
    for (int i = 0; i <= 6; ++i)
        connect(panel->command(i), &QPushButton::clicked, this, [this, i] { click(i); });
}

void ActivityListing::open()
{
    ActivityPanel* panel = m_window.activity();
    const int windowWidth = twips::fromPixels(m_window.frameGeometry().width(), &m_window);
    twips::place(panel, 0, 3000, windowWidth - 100, twips::fromPixels(panel->height(), panel));
    twips::setWidth(panel->grid(), twips::fromPixels(panel->width(), panel) - 200);
    panel->show();
    panel->raise();
    panel->txtUserName()->setText(m_window.entry()->text(0));
    const QString today = store::programDate(store::now().date());
    for (QLineEdit* box : {panel->fromDate(), panel->toDate()})
        if (box->text().isEmpty())
            box->setText(today);
    m_model->setUserFieldCaptions(m_window.entry()->lblUser1()->text(),
                                  m_window.entry()->lblUser2()->text());
    // A date that does not read is shown; the listing opens all the same so
    // that it can be corrected.
    runReported([this] { subApplyCriteria(m_window, &m_window); });
    m_window.entry()->grdTime()->setEnabled(false);
    panel->grid()->setFocus(Qt::OtherFocusReason);
}

void ActivityListing::click(int index)
{
    runReported([this, index] {
        switch (index) {
        case 0:
            refresh();
            break;
        case 1:
            close();
            break;
        case 2:
            if (m_print)
                m_print();
            break;
        case 3:
            edit();
            break;
        case 4:
            remove();
            break;
        case 5:
            if (m_exportTask)
                m_exportTask();
            break;
        case 6:
            if (m_sendTasks)
                m_sendTasks();
            break;
        default:
            break;
        }
    });
}

bool ActivityListing::rowSelected() const
{
    return m_window.activity()->grid()->currentIndex().isValid() && m_window.events()->hasCurrent();
}

void ActivityListing::refresh()
{
    subApplyCriteria(m_window, &m_window);
}

void ActivityListing::leaveForEntry()
{
    m_window.activity()->hide();
    m_window.entry()->grdTime()->setEnabled(true);
}

void ActivityListing::close()
{
    leaveForEntry();
    // A new blank call, whatever was browsed: the fields show it empty and
    // the new entry fills user, date and start.
    m_window.events()->addNew();
    m_window.subStartNewEntry();
    m_window.entry()->field(0)->setFocus(Qt::OtherFocusReason);
}

void ActivityListing::edit()
{
    if (!rowSelected()) {
        dialogs().inform(logic::kSelectToEditMessage, logic::kDataErrorTitle);
        return;
    }
    leaveForEntry();
}

void ActivityListing::remove()
{
    if (!rowSelected()) {
        dialogs().inform(logic::kSelectToDeleteMessage, logic::kDataErrorTitle);
        return;
    }
    m_window.recordButtons()->subDeleteEventRecord();
}

void ActivityListing::followSelection(int row)
{
    if (m_following)
        return;
    m_following = true;
    QTableView* grid = m_window.activity()->grid();
    const int column = qMax(0, grid->currentIndex().column());
    const QModelIndex at = row < 0
                               ? QModelIndex()
                               : m_model->mapFromSource(m_model->sourceModel()->index(row, column));
    grid->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect |
                                                    QItemSelectionModel::Rows);
    m_following = false;
}

void ActivityListing::followGrid(const QModelIndex& current)
{
    if (m_following || !current.isValid())
        return;
    m_following = true;
    m_window.events()->moveTo(m_model->mapToSource(current).row());
    m_following = false;
}

void ActivityListing::sortGrid(int column, Qt::SortOrder order)
{
    runReported([this, column, order] {
        const int rows = m_window.events()->recordCount();
        if (column >= 0 && rows > ActivityGridModel::kSortLimit) {
            dialogs().inform(
                QStringLiteral("The listing holds %L1 calls; its columns sort up to %L2 calls.\n\n"
                               "Narrow the dates or the user to sort it.")
                    .arg(rows)
                    .arg(ActivityGridModel::kSortLimit));
            return;
        }
        m_model->sortRows(column, order);
        // The grid stays on the call it stood on.
        followSelection(m_window.events()->position());
    });
    showSortIndicator();
}

void ActivityListing::showSortIndicator()
{
    QHeaderView* heads = m_window.activity()->grid()->horizontalHeader();
    const QSignalBlocker block(heads);
    heads->setSortIndicatorShown(m_model->sortColumn() >= 0);
    heads->setSortIndicator(m_model->sortColumn(), m_model->sortOrder());
}

} // namespace tv::ui
