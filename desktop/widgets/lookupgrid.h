#pragma once

#include "ui/quiettable.h"
#include "widgets/headerformat.h"

#include <QIdentityProxyModel>
#include <QSet>
#include <QStyledItemDelegate>
#include <exception>

namespace tv::widgets
{

// What a failure of a grid edit says: the store's description of it, else
// the exception's own text.
QString failureDescription(const std::exception& e);

// Whether `w` is `container` or lies inside it.
bool isWithin(const QWidget* w, const QWidget* container);

// The record set of the chosen table as the editor grid shows it: captions
// and alignment from a header format, and a fixed column (the vertical
// header) without captions.
class HeaderFormatModel : public QIdentityProxyModel
{
    Q_OBJECT

public:
    using QIdentityProxyModel::QIdentityProxyModel;

    void setFormat(const QString& format);
    const QString& format() const { return m_format; }

    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QString m_format;
    QVector<HeaderColumn> m_columns;
};

// Cells are edited as plain text. Columns holding numbers take the text as a
// number read by the user's locale; text that is no number is refused.
class CellDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void setNumericColumns(const QSet<int>& columns) { m_numeric = columns; }
    // The most characters a text cell's editor takes (0: no limit).
    void setTextLimit(int characters) { m_textLimit = characters; }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

Q_SIGNALS:
    // A typed value was refused; nothing was written.
    void valueRefused(const QString& text) const;

private:
    QSet<int> m_numeric;
    int m_textLimit = 0;
};

// The editor grid `grdDefaults2`. A right-button press reports itself and
// leaves the selection alone, so a block of rows stays selected for the
// right-click menu.
class LookupGrid : public ui::QuietTable
{
    Q_OBJECT

public:
    explicit LookupGrid(QWidget* parent = nullptr);

    // Ends an open cell edit, handing its text to the model.
    void commitOpenEditor();
    // Whether a cell is being typed in.
    bool isEditing() const { return state() == EditingState; }

Q_SIGNALS:
    void mouseDown(Qt::MouseButton button, const QPoint& globalPos);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

} // namespace tv::widgets
