#pragma once

#include <QTableView>

namespace tv::ui
{

// A table that tells a screen reader of its current cell only while it has
// the keyboard. Qt 6.4's table announces every change of the current cell as
// a focus event, also when it is hidden or unfocused (a grid bound to a
// record set that others move): the screen reader then reads a table nobody
// sees and loses the real focus.
class QuietTable : public QTableView
{
    Q_OBJECT

public:
    using QTableView::QTableView;

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
};

} // namespace tv::ui
