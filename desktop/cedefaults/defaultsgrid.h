#pragma once

#include "exchange/defaults/handhelddefaults.h"

#include <QObject>

class QLabel;
class QMenu;
class QModelIndex;
class QPoint;
class QWidget;

namespace tv::widgets
{
class CellDelegate;
class HeaderFormatModel;
class LookupGrid;
} // namespace tv::widgets

namespace tv::store
{
class DataSource;
}

namespace tv::exchange::defaults
{

// One list of the defaults window: its grid bound to the list's data source,
// edited in place (a changed row is written when the grid leaves it, loses
// the focus or the window asks), and its pop-up menu with "&Insert" and
// "&Delete", opened by the right button or the keyboard's menu key.
class DefaultsGrid : public QObject
{
    Q_OBJECT

public:
    DefaultsGrid(QWidget* parent, List list, store::DataSource* source, QMenu* popup);

    // Points the grid at the record set (after it was opened or read again)
    // and shows its current row.
    void bind();
    // Writes the row being edited, an open cell editor first. A failure is
    // shown, the list read again and false returned.
    bool commitEdits();
    // "&Insert": a task "New Entry" at rate 0, written at once; a blank
    // requester or quick note, written once something is typed into it.
    void insertRow();
    // "&Delete": the current row.
    void deleteRow();

    List list() const { return m_list; }
    widgets::LookupGrid* view() const { return m_view; }
    store::DataSource* source() const { return m_source; }
    QMenu* popup() const { return m_popup; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showCurrentRow();
    void onCurrentRowChanged(const QModelIndex& current, const QModelIndex& previous);
    void reportAndReload(const QString& description);
    void layColumns();

    List m_list;
    store::DataSource* m_source;
    QMenu* m_popup;
    widgets::LookupGrid* m_view;
    widgets::HeaderFormatModel* m_model;
    widgets::CellDelegate* m_delegate;
    bool m_committing = false;
    bool m_reporting = false;
};

// "Error " followed by what failed, as the window's failures are shown.
QString errorText(const QString& description);

} // namespace tv::exchange::defaults
