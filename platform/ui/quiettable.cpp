#include "ui/quiettable.h"

namespace tv::ui
{

void QuietTable::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    if (isVisible() && hasFocus())
        QTableView::currentChanged(current, previous);
    else
        QAbstractItemView::currentChanged(current, previous); // all but the focus event
}

} // namespace tv::ui
