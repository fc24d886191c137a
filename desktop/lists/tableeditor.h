#pragma once

#include <QMap>
#include <QObject>

class QAction;
class QButtonGroup;
class QLabel;
class QMenu;
class QModelIndex;
class QRadioButton;
class QWidget;

namespace tv::store
{
class DataSource;
}

namespace tv::widgets
{
class CellDelegate;
class HeaderFormatModel;
class LookupGrid;
} // namespace tv::widgets

namespace tv::lists
{

using widgets::CellDelegate;
using widgets::HeaderFormatModel;
using widgets::LookupGrid;

// The main window's data sources of the three lookup tables.
struct LookupSources {
    store::DataSource* actions = nullptr;    // dtaActions: TaskID
    store::DataSource* reqBy = nullptr;      // DatReqBy: Requester
    store::DataSource* quickNotes = nullptr; // dtaQuickNotes: QuickNotes
};

// The desktop lookup-table editor on the settings panel: the option buttons
// choosing a table, the grid bound to it (edited in place; a changed row is
// written when the grid leaves it), and the right-click menu inserting and
// deleting rows of the chosen table.
class TableEditor : public QObject
{
    Q_OBJECT

public:
    enum Choice { Tasks = 0, RequestedBy = 1, QuickNotes = 2 };

    // Grid geometry inside the panel, in twips.
    static constexpr int kGridLeft = 1800;
    static constexpr int kGridTop = 600;
    static constexpr int kGridWidth = 5535;
    static constexpr int kGridHeight = 2295;

    // Creates Label7, optDefaults(0..2), grdDefaults2 and Label8 on `panel`.
    // `popup` is the menu shown by a right-click on the grid; `insertAction`
    // and `deleteAction` are its "&Insert" and "&Delete" items. The editor
    // shows `contactsFrame` only while Requested By is chosen.
    TableEditor(QWidget* panel, const LookupSources& sources, QMenu* popup, QAction* insertAction,
                QAction* deleteAction, QWidget* contactsFrame = nullptr);

    // A click on optDefaults(i): binds the grid to that table.
    void choose(int i);
    // The table chosen last, or -1 before the first choice.
    int chosen() const { return m_chosen; }

    // The click of the menu item at `index` (0 "&Insert", 1 "&Delete").
    void editAction(int index);
    void insertRow();
    void deleteRows();

    // Writes the row being edited (an open cell editor first). A failure is
    // shown and the table read again; returns false then. The editor calls
    // this itself when the grid loses the focus and when the panel is hidden.
    bool commitEdits();

    LookupGrid* grid() const { return m_grid; }
    QRadioButton* option(int i) const;
    store::DataSource* source(int i) const;

Q_SIGNALS:
    // After a table was chosen (contacts frame shown for RequestedBy only).
    void tableChosen(int i);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyFormat(int i);
    void applyLayout();
    void setColumnWidth(int column, int twips);
    void showSourceRow();
    void onCurrentRowChanged(const QModelIndex& current, const QModelIndex& previous);
    void onModelReset();
    void onFocusChanged(QWidget* old, QWidget* now);
    void popUpAtCurrentCell();
    void reportAndRecover(int number, const QString& description);
    // A store that did not answer (busy or unreachable) is not read again
    // to recover: that read would wait as long again and say so twice. What
    // was typed into `unsavedRow` and not written is dropped from the grid.
    void reportUnanswered(const QString& description, int unsavedRow);
    void report(const std::exception& e, int unsavedRow);
    int windowWidth() const;

    QWidget* m_panel;
    LookupSources m_sources;
    QMenu* m_popup;
    QWidget* m_contacts;
    LookupGrid* m_grid;
    HeaderFormatModel* m_model;
    CellDelegate* m_delegate;
    QButtonGroup* m_group;
    QRadioButton* m_options[3];
    QLabel* m_label7;
    QLabel* m_label8;
    int m_chosen = -1;
    QMap<int, int> m_columnWidths; // grid column (model column) -> twips
    bool m_committing = false;
    bool m_reporting = false;
};

} // namespace tv::lists
