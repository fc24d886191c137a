#include "main/timegrid/timegrid.h"

#include "ui/twips.h"

#include <QFontInfo>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStringList>

namespace tv::timegrid
{

namespace
{

const QColor kChosen(0, 255, 255);
const QColor kPlain(Qt::white);

QFont gridFont()
{
    // The strip's traditional bitmap face; where it is missing, the style
    // hint picks a small sans face of the same size.
    QFont f(QStringLiteral("Small Fonts"), 6);
    f.setStyleHint(QFont::SansSerif);
    return f;
}

} // namespace

TimeGrid::TimeGrid(QWidget* parent) : QTableWidget(1, kColumns, parent)
{
    setObjectName(QStringLiteral("grdTime"));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setWordWrap(false);
    setFont(gridFont());
    // Selected cells look like the chosen ones, so the strip shows one colour.
    QPalette p = palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(g, QPalette::Highlight, kChosen);
        p.setColor(g, QPalette::HighlightedText, Qt::black);
    }
    // The cells are white in every colour scheme, so their text is black in
    // every one too: a dark scheme's light text would be white on white.
    p.setColor(QPalette::Base, kPlain);
    p.setColor(QPalette::Text, Qt::black);
    setPalette(p);
}

int TimeGrid::cellWidth() const
{
    return tv::twips::toPixels(kCellTwips, this);
}

void TimeGrid::fill(const QTime& now)
{
    clear();
    setRowCount(1);
    setColumnCount(kColumns);
    const int currentHour = now.isValid() ? now.hour() : 0;
    int column = 0;
    for (int hour = 0; hour < 24; ++hour) {
        if (hour == currentHour)
            m_scrollColumn = column;
        for (int minute = 0; minute < 60; minute += 10) {
            auto* item = new QTableWidgetItem(QStringLiteral("%1:%2")
                                                  .arg(hour, 2, 10, QLatin1Char('0'))
                                                  .arg(minute, 2, 10, QLatin1Char('0')));
            item->setTextAlignment(Qt::AlignCenter);
            item->setBackground(kPlain);
            item->setForeground(QColor(Qt::black));
            setItem(0, column, item);
            setColumnWidth(column, cellWidth());
            ++column;
        }
    }
    auto* last = new QTableWidgetItem;
    last->setBackground(kPlain);
    // The strip's end, blank to see, is midnight to a screen reader.
    last->setData(Qt::AccessibleTextRole, QStringLiteral("24:00"));
    setItem(0, column, last);
    // The hidden heads are what a screen reader calls each column: the
    // cell's time, not its number.
    QStringList heads;
    for (int c = 0; c < columnCount(); ++c)
        heads << (c < column ? label(c) : QStringLiteral("24:00"));
    setHorizontalHeaderLabels(heads);
    setColumnWidth(column, cellWidth());
    setRowHeight(0, QFontInfo(font()).pixelSize() + 8);
    m_scrollPending = true;
    applyScroll();
}

QString TimeGrid::label(int column) const
{
    const QTableWidgetItem* it = item(0, column);
    return it ? it->text() : QString();
}

int TimeGrid::firstVisibleColumn() const
{
    return columnAt(0);
}

QSize TimeGrid::sizeHint() const
{
    const int frame = 2 * frameWidth();
    return {QTableWidget::sizeHint().width(),
            rowHeight(0) + horizontalScrollBar()->sizeHint().height() + frame};
}

void TimeGrid::applyScroll()
{
    if (!m_scrollPending || !isVisible())
        return;
    // Cleared so that later resizes and shows leave the user's own scrolling alone.
    m_scrollPending = false;
    horizontalScrollBar()->setValue(m_scrollColumn);
}

void TimeGrid::showEvent(QShowEvent* event)
{
    QTableWidget::showEvent(event);
    applyScroll();
}

void TimeGrid::updateGeometries()
{
    QTableWidget::updateGeometries();
    // The scroll range is known only once the grid has its size.
    applyScroll();
}

void TimeGrid::paintColumns(int first, int last, const QColor& color)
{
    for (int c = first; c <= last; ++c)
        if (QTableWidgetItem* it = item(0, c))
            it->setBackground(color);
}

void TimeGrid::mouseReleaseEvent(QMouseEvent* event)
{
    QTableWidget::mouseReleaseEvent(event);
    const int anchor = currentColumn();
    if (anchor < 0)
        return;
    // The drag began at the current cell; the other end is the far side of
    // the selected range that holds it.
    int other = anchor;
    for (const QTableWidgetSelectionRange& r : selectedRanges()) {
        if (anchor >= r.leftColumn() && anchor <= r.rightColumn()) {
            // With columns 54 to 57 selected, an anchor of 54 gives 57 and an anchor of 57 gives
            // 54. A single cell gives itself.
            other = anchor == r.leftColumn() ? r.rightColumn() : r.leftColumn();
            break;
        }
    }
    const int first = qMin(anchor, other);
    const int last = qMax(anchor, other);
    // White goes first: where the old and new ranges overlap, the cells must end up cyan.
    paintColumns(m_first, m_last, kPlain);
    paintColumns(first, last, kChosen);
    m_first = first;
    m_last = last;
    Q_EMIT cellsChosen(label(first), label(last));
}

} // namespace tv::timegrid
