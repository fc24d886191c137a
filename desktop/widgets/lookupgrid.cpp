/*
 * Supplies the parts of a grid for editing a lookup table: a proxy model that lays captions and
 * alignment over its source, a delegate that edits cells as text, and the table view. An edit runs
 * from createEditor through setEditorData to setModelData, which refuses bad numbers and skips
 * unchanged text. The delegate's numeric columns are counted as model columns, whereas the header
 * format counts the fixed column as 0. Right-button presses, releases and double clicks are kept
 * from the base view.
 */
#include "widgets/lookupgrid.h"

#include "store/schema.h"
#include "store/storeerror.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>

namespace tv::widgets
{

// The exception must be caught by reference, since a copy sliced to std::exception would fail the
// cast and lose the store's description.
QString failureDescription(const std::exception& e)
{
    if (const auto* s = dynamic_cast<const store::StoreError*>(&e))
        return s->description();
    return QString::fromLocal8Bit(e.what());
}

// A null `w` lies in nothing, but `container` must not be null. isAncestorOf stops at window
// boundaries, so a separate dialog counts as outside.
bool isWithin(const QWidget* w, const QWidget* container)
{
    return w && (w == container || container->isAncestorOf(w));
}

void HeaderFormatModel::setFormat(const QString& format)
{
    m_format = format;
    m_columns = parseHeaderFormat(format);
    const int columns = columnCount();
    if (columns > 0)
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, columns - 1);
    const int rows = rowCount();
    // The format changes no cell's contents, so views are told of alignment alone.
    if (rows > 0 && columns > 0)
        Q_EMIT dataChanged(index(0, 0), index(rows - 1, columns - 1), {Qt::TextAlignmentRole});
}

QVariant HeaderFormatModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
    // Grid column 0 is the fixed column; the model's columns follow it.
    const int column = section + 1;
    // With " |<Tasks|>Default Hourly", section 0 reads entry 1, "Tasks", and section 1 reads entry
    // 2; section 2 lies past the end and falls back to the source model's header.
    if (column < m_columns.size()) {
        if (role == Qt::DisplayRole)
            return m_columns.at(column).caption;
        if (role == Qt::TextAlignmentRole && m_columns.at(column).alignment)
            return QVariant::fromValue(m_columns.at(column).alignment);
    }
    return QIdentityProxyModel::headerData(section, o, role);
}

QVariant HeaderFormatModel::data(const QModelIndex& index, int role) const
{
    if (role == Qt::TextAlignmentRole && index.isValid()) {
        const int column = index.column() + 1;
        if (column < m_columns.size() && m_columns.at(column).alignment)
            return QVariant::fromValue(m_columns.at(column).alignment);
    }
    return QIdentityProxyModel::data(index, role);
}

QWidget* CellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                    const QModelIndex& index) const
{
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    // A name stops at what its column takes, as it is typed or pasted, rather
    // than being refused by the store later.
    if (!m_numeric.contains(index.column()))
        editor->setMaxLength(m_textLimit > 0 ? m_textLimit : store::kTextLimit);
    return editor;
}

void CellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* line = static_cast<QLineEdit*>(editor);
    const QVariant v = index.data(Qt::EditRole);
    // A string converts to double too, so text found in a numeric column is kept out here and
    // shown as stored.
    if (m_numeric.contains(index.column()) && !v.isNull() && v.canConvert<double>() &&
        v.typeId() != QMetaType::QString)
        line->setText(QLocale().toString(v.toDouble(), 'g', QLocale::FloatingPointShortest));
    else
        line->setText(v.toString());
}

void CellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                const QModelIndex& index) const
{
    const QString text = static_cast<QLineEdit*>(editor)->text();
    if (!m_numeric.contains(index.column())) {
        // Opening a cell and leaving it unchanged writes nothing.
        const QVariant old = model->data(index, Qt::EditRole);
        // A null cell opens as empty text, so leaving it empty keeps it null instead of storing an
        // empty string.
        if (old.isNull() ? text.isEmpty() : old.toString() == text)
            return;
        // A name is never missing, only empty.
        model->setData(index, text.isNull() ? QStringLiteral("") : text, Qt::EditRole);
        return;
    }
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        model->setData(index, QVariant(), Qt::EditRole);
        return;
    }
    bool ok = false;
    // The user's locale decides first and the C locale is only a fallback: under German settings
    // 12,5 is read directly, while 12.5 fails there and is read on the second try.
    double value = QLocale().toDouble(t, &ok);
    if (!ok)
        value = QLocale::c().toDouble(t, &ok);
    if (!ok) {
        Q_EMIT valueRefused(text);
        return;
    }
    // Comparing numbers, not text, means that typing 12.50 over a stored 12.5 writes nothing.
    if (model->data(index, Qt::EditRole) != QVariant(value))
        model->setData(index, value, Qt::EditRole);
}

LookupGrid::LookupGrid(QWidget* parent) : ui::QuietTable(parent)
{
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    // The headers are the grid's fixed row and column: plain, whatever is selected.
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setHighlightSections(false);
    verticalHeader()->setMinimumWidth(16);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
}

void LookupGrid::commitOpenEditor()
{
    if (state() != QAbstractItemView::EditingState)
        return;
    // indexWidget returns the open editor of the current cell. Its text must be committed before
    // closing, because NoHint closes without saving.
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void LookupGrid::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        event->accept();
        Q_EMIT mouseDown(event->button(), event->globalPosition().toPoint());
        return;
    }
    QTableView::mousePressEvent(event);
    Q_EMIT mouseDown(event->button(), event->globalPosition().toPoint());
}

void LookupGrid::mouseReleaseEvent(QMouseEvent* event)
{
    // The base view did not see this button's press, so it does not get the release either.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTableView::mouseReleaseEvent(event);
}

void LookupGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt delivers the second press of a quick pair here, so a right double click emits mouseDown
    // once.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

} // namespace tv::widgets
