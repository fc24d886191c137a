#pragma once

#include <QTableWidget>
#include <QTime>

namespace tv::timegrid
{

// The time grid: one row of ten-minute cells labelled 00:00 to 23:50 and one
// empty cell after them. Releasing a mouse button over it takes the cells
// selected by the drag as a call's start and stop: the cells are painted cyan
// (the previous ones white again) and cellsChosen is emitted. Selecting with
// the keyboard changes nothing.
class TimeGrid : public QTableWidget
{
    Q_OBJECT

public:
    static constexpr int kColumns = 145;
    static constexpr int kCellTwips = 500;

    explicit TimeGrid(QWidget* parent = nullptr);

    // Builds the cells and scrolls so that the hour of `now` is first.
    void fill(const QTime& now);

    // The label of a column; empty for the last cell and outside the grid.
    QString label(int column) const;
    // The columns of the last selection taken, first <= last; 0, 0 at start.
    int chosenFirst() const { return m_first; }
    int chosenLast() const { return m_last; }
    int firstVisibleColumn() const;
    // Width of a cell in pixels at the screen's logical resolution.
    int cellWidth() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    // The labels of the first and last cell taken; a single click gives the
    // same label twice.
    void cellsChosen(const QString& startLabel, const QString& stopLabel);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void updateGeometries() override;

private:
    void paintColumns(int first, int last, const QColor& color);
    void applyScroll();

    int m_first = 0;
    int m_last = 0;
    int m_scrollColumn = 0;
    bool m_scrollPending = false;
};

} // namespace tv::timegrid
