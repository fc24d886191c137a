#include "main/ui/activitylisting.h"

#include "calls/messages.h"
#include "dialogs/dialogs.h"
#include "main/ui/activitygrid.h"
#include "main/ui/activitypanel.h"
#include "main/ui/entryarea.h"
#include "main/ui/frmtickvale.h"
#include "main/ui/recordbuttons.h"
#include "main/ui/reportedcommand.h"
#include "main/ui/selection.h"
#include "reports/report/reportwriter.h"
#include "store/clock.h"
#include "store/datasource.h"
#include "store/fieldvalues.h"
#include "ui/twips.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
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
    connect(grid->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &ActivityListing::widenToShownRows);
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &ActivityListing::followGrid);
    connect(window.events(), &store::DataSource::currentChanged, this,
            &ActivityListing::followSelection);
    connect(window.events(), &store::DataSource::reset, this, &ActivityListing::showSortIndicator);
    connect(window.menus().mnuActivity, &QAction::triggered, this, &ActivityListing::open);
    for (int i = 0; i <= ActivityPanel::kLastCommand; ++i)
        connect(panel->command(i), &QPushButton::clicked, this, [this, i] { click(i); });
    panel->installEventFilter(this);
    grid->installEventFilter(this);
}

namespace
{

// A caption without its mnemonic ("&Reports" to "Reports"); "&&" stays.
QString withoutMnemonic(const QString& caption)
{
    QString plain;
    plain.reserve(caption.size());
    for (int i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&') && i + 1 < caption.size() &&
            caption.at(i + 1) != QLatin1Char('&'))
            continue;
        plain += caption.at(i);
        if (caption.at(i) == QLatin1Char('&'))
            plain += caption.at(++i);
    }
    return plain;
}

} // namespace

bool ActivityListing::eventFilter(QObject* watched, QEvent* event)
{
    // Ctrl+End goes to the last call of the selection: a listing still
    // reading on as it scrolls (the team store's) is counted first, so the
    // grid knows its last row. A failed count leaves it as read so far.
    if (watched == m_window.activity()->grid() && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_End && key->modifiers() & Qt::ControlModifier &&
            !m_window.events()->countKnown())
            runReported([this] { m_window.events()->recordCount(); });
    }
    if (watched == m_window.activity()) {
        if (event->type() == QEvent::Show)
            takeLetters();
        else if (event->type() == QEvent::Hide)
            giveBackLetters();
    }
    return QObject::eventFilter(watched, event);
}

// Buttons hidden behind the listing would otherwise share Alt+R, Alt+C and
// Alt+D with it, and a shared letter only moves the focus between them.
void ActivityListing::takeLetters()
{
    giveBackLetters();
    ActivityPanel* panel = m_window.activity();
    QList<QKeySequence> own;
    for (int i = 0; i <= ActivityPanel::kLastCommand; ++i)
        if (!panel->command(i)->shortcut().isEmpty())
            own << panel->command(i)->shortcut();
    for (QAbstractButton* b : m_window.findChildren<QAbstractButton*>()) {
        if (panel->isAncestorOf(b) || b->shortcut().isEmpty() || !own.contains(b->shortcut()))
            continue;
        m_yielded.push_back({b, nullptr, QString()});
        b->setShortcut(QKeySequence());
    }
    for (QAction* a : m_window.menuBar()->actions()) {
        if (!own.contains(QKeySequence::mnemonic(a->text())))
            continue;
        m_yielded.push_back({nullptr, a, a->text()});
        a->setText(withoutMnemonic(a->text()));
    }
}

void ActivityListing::giveBackLetters()
{
    // A menu title gets its saved caption back, so a change made to it while the listing is shown
    // is overwritten here.
    for (const Yielded& y : m_yielded) {
        if (y.button)
            y.button->setShortcut(QKeySequence::mnemonic(y.button->text()));
        if (y.action)
            y.action->setText(y.caption);
    }
    m_yielded.clear();
}

void ActivityListing::open()
{
    ActivityPanel* panel = m_window.activity();
    const int windowWidth = twips::fromPixels(m_window.frameGeometry().width(), &m_window);
    twips::place(panel, 0, 3000, windowWidth - 100, twips::fromPixels(panel->height(), panel));
    twips::setWidth(panel->grid(), twips::fromPixels(panel->width(), panel) - 200);
    panel->show();
    panel->raise();
    panel->txtUserName()->setText(m_window.entry()->text(logic::FieldUserID));
    // A long name shows from its start.
    panel->txtUserName()->setCursorPosition(0);
    const QString today = store::programDate(store::now().date());
    for (QLineEdit* box : {panel->fromDate(), panel->toDate()})
        if (box->text().isEmpty())
            box->setText(today);
    m_model->setUserFieldCaptions(m_window.entry()->lblUser1()->text(),
                                  m_window.entry()->lblUser2()->text());
    // A date that does not read is shown; the listing opens all the same so
    // that it can be corrected.
    runReported([this] { applyKeepingTyped(); });
    m_window.entry()->grdTime()->setEnabled(false);
    panel->grid()->setFocus(Qt::OtherFocusReason);
}

void ActivityListing::click(int index)
{
    const QPointer<QWidget> before = QApplication::focusWidget();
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
        case ActivityPanel::kSpreadsheetCommand:
            if (m_spreadsheet)
                m_spreadsheet();
            break;
        default:
            break;
        }
    });
    keepFocusInListing(before);
}

// The grid is hidden while the criteria apply (Refresh, Delete), which hands
// the focus on to the entry area below: the person would hear the grid still
// while typing into User Name, and Escape would no longer close the listing.
// The focus goes back where it was, or to the grid.
void ActivityListing::keepFocusInListing(const QPointer<QWidget>& before)
{
    ActivityPanel* panel = m_window.activity();
    if (!panel->isVisible() || !before || !panel->isAncestorOf(before))
        return;
    QWidget* now = QApplication::focusWidget();
    if (now && (panel->isAncestorOf(now) || now->window() != &m_window))
        return;
    QWidget* target = before->isVisible() && before->isEnabled() ? before.data() : panel->grid();
    target->setFocus(Qt::OtherFocusReason);
}

bool ActivityListing::rowSelected() const
{
    // Both sides must have a current row: the grid index can be invalid while the source stands on
    // a record, and a valid index does not prove that the source has one.
    return m_window.activity()->grid()->currentIndex().isValid() && m_window.events()->hasCurrent();
}

void ActivityListing::refresh()
{
    applyKeepingTyped();
}

// What was typed and not stored stays in the fields: the selection read
// again would show its first call over it.
void ActivityListing::applyKeepingTyped()
{
    const bool typed = m_window.fieldsChanged();
    const logic::EntryFields fields = m_window.entry()->texts();
    const bool noCall = m_window.showsNoCall();
    try {
        subApplyCriteria(m_window, &m_window);
    } catch (...) {
        if (typed)
            m_window.keepTyped(fields, noCall);
        throw;
    }
    if (typed)
        m_window.keepTyped(fields, noCall);
}

void ActivityListing::leaveForEntry()
{
    m_window.activity()->hide();
    m_window.entry()->grdTime()->setEnabled(true);
}

void ActivityListing::close()
{
    // The fresh entry would replace a call typed and not stored.
    if (!m_window.mayReplaceFields())
        return;
    leaveForEntry();
    // A new blank call, whatever was browsed: the fields show it empty and
    // the new entry fills user, date and start.
    m_window.events()->addNew();
    m_window.subStartNewEntry();
    m_window.entry()->field(logic::FieldUserID)->setFocus(Qt::OtherFocusReason);
}

void ActivityListing::edit()
{
    if (!rowSelected()) {
        dialogs().inform(logic::kSelectToEditMessage, logic::kDataErrorTitle);
        return;
    }
    // Nothing is loaded here, since followGrid() has already moved the data source to the row
    // chosen in the grid.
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
    // Setting the grid's current index emits currentRowChanged, which calls followGrid(); the flag
    // makes that call return at once instead of moving the source again.
    m_following = true;
    QTableView* grid = m_window.activity()->grid();
    // The column is kept so that only the row changes; without a current cell it is -1, which
    // becomes 0.
    const int column = qMax(0, grid->currentIndex().column());
    // Source and grid rows differ once the grid is sorted: source row 0 may stand in grid row 5. A
    // negative row gives an invalid index, which leaves the grid without a current row.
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
    const int row = m_model->mapToSource(current).row();
    if (!m_window.fieldsChanged()) {
        m_following = true;
        m_window.events()->moveTo(row);
        m_following = false;
        return;
    }
    // A call typed and not stored is asked about first, as the navigator
    // does, once the click or key that moved the grid is done with it.
    QMetaObject::invokeMethod(
        this, [this, row] { runReported([this, row] { moveAskingFirst(row); }); },
        Qt::QueuedConnection);
}

void ActivityListing::moveAskingFirst(int row)
{
    // Until answered the grid stands on the call under the navigator.
    followSelection(m_window.events()->position());
    if (!m_window.mayReplaceFields() || row >= m_window.events()->recordCount())
        return;
    m_window.events()->moveTo(row);
}

void ActivityListing::sortGrid(int column, Qt::SortOrder order)
{
    runReported([this, column, order] {
        const int rows = m_window.events()->recordCount();
        // Going back to the selection's order (-1) reads no column, so it is allowed at any size.
        // Exactly 10000 rows still sort; 10001 are refused.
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
    // Also done after a refusal or a reported failure, so the arrow shows the order the model has
    // and not the one asked for.
    showSortIndicator();
}

std::optional<std::vector<QStringList>> ActivityListing::sortedLines() const
{
    // No value means the grid is in the selection's own order, which tells the caller that there
    // is no separate sorted listing to take.
    if (m_model->sortColumn() < 0)
        return std::nullopt;
    return report::linesFromModel(m_model);
}

void ActivityListing::fitColumns()
{
    QTableView* grid = m_window.activity()->grid();
    // The heads and the rows in view first, as the grid measures them.
    grid->horizontalHeader()->setResizeContentsPrecision(0);
    for (int c = 1; c < m_model->columnCount(); ++c)
        grid->resizeColumnToContents(c);
    // Then every row of a short listing, so its columns never widen while
    // scrolling; of a longer one the rows in view, the others read, and
    // widening their columns, as the grid is scrolled to them. A listing
    // nobody sees (the report window's Preview sets the selection too)
    // reads none.
    constexpr int kFittedRows = 20 * store::DataSource::kPageSize;
    const store::DataSource* events = m_window.events();
    if (!m_window.activity()->isVisible())
        return;
    if (events->countKnown() && events->recordCount() <= kFittedRows)
        widenColumns(0, m_model->rowCount() - 1);
    else
        widenToShownRows();
}

// Widens the columns whose texts in the rows given are wider than they are;
// a column never narrows, so the grid does not jump while scrolling.
void ActivityListing::widenColumns(int firstRow, int lastRow)
{
    QTableView* grid = m_window.activity()->grid();
    const QFontMetrics metrics(grid->font());
    // What the item delegate adds around a text, and the grid line.
    const int margin =
        2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1) + 1;
    // Texts repeat a lot across rows and columns, so each distinct one is measured once per call.
    // With a focus margin of 2 the added space is 2 * (2 + 1) + 1 = 7 pixels, and a text of 60
    // needs a column of 67.
    QHash<QString, int> measured;
    for (int c = 1; c < m_model->columnCount(); ++c) {
        // Starting from the present width is what keeps a column from narrowing. The new width is
        // set once, after all the rows are seen.
        int widest = grid->columnWidth(c);
        for (int r = qMax(0, firstRow); r <= lastRow; ++r) {
            const QString text = m_model->index(r, c).data().toString();
            if (text.isEmpty())
                continue;
            auto it = measured.constFind(text);
            if (it == measured.cend())
                it = measured.insert(text, metrics.horizontalAdvance(text) + margin);
            widest = qMax(widest, *it);
        }
        if (widest > grid->columnWidth(c))
            grid->setColumnWidth(c, widest);
    }
}

void ActivityListing::widenToShownRows()
{
    QTableView* grid = m_window.activity()->grid();
    // rowAt() gives -1 where no row lies, so at the top edge it means there is nothing to measure.
    const int first = grid->rowAt(0);
    if (first < 0)
        return;
    int last = grid->rowAt(grid->viewport()->height() - 1);
    // The rows end above the lower edge of the view, so the last row of the model is the last one
    // shown.
    if (last < 0)
        last = m_model->rowCount() - 1;
    widenColumns(first, last);
}

void ActivityListing::showSortIndicator()
{
    QHeaderView* heads = m_window.activity()->grid()->horizontalHeader();
    // setSortIndicator() emits sortIndicatorChanged when the indicator changes; blocked, this mere
    // display update cannot be taken for a request to sort.
    const QSignalBlocker block(heads);
    heads->setSortIndicatorShown(m_model->sortColumn() >= 0);
    heads->setSortIndicator(m_model->sortColumn(), m_model->sortOrder());
}

} // namespace tv::ui
