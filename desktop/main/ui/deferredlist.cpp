#include "main/ui/deferredlist.h"

#include <QAbstractListModel>
#include <QComboBox>
#include <QEvent>
#include <QSignalBlocker>

namespace tv::ui
{

// Reads its items on the first question about them. Until then it has told
// no view of any row, so rows found then are no change a view missed.
class DeferredList::Model : public QAbstractListModel
{
public:
    explicit Model(DeferredList* owner) : QAbstractListModel(owner), m_owner(owner) {}

    void setReader(std::function<QStringList()> read,
                   std::function<void(std::exception_ptr)> failed)
    {
        // The list asks for its rows while it takes in the reset; it is told
        // there are none, and nothing is read until it is looked at.
        m_holding = true;
        beginResetModel();
        m_items.clear();
        m_read = std::move(read);
        m_failed = std::move(failed);
        m_stale = bool(m_read);
        endResetModel();
        m_holding = false;
    }

    bool isRead() const { return !m_stale; }

    // Returns whether the items were read by this call.
    bool readIfStale() const
    {
        if (!m_stale || m_holding)
            return false;
        m_stale = false;
        try {
            m_items = m_read();
        } catch (const std::exception&) {
            m_items.clear();
            if (m_failed)
                m_failed(std::current_exception());
        }
        // The choice waiting for the items is made after the question that
        // read them is answered.
        QMetaObject::invokeMethod(
            m_owner, [owner = m_owner] { owner->applyPendingChoice(); }, Qt::QueuedConnection);
        return true;
    }

    int rowCount(const QModelIndex& parent) const override
    {
        if (parent.isValid())
            return 0;
        readIfStale();
        return int(m_items.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // No item is shown before the list is read (the list asks for the
        // icon of none when nothing is chosen).
        if (!index.isValid())
            return {};
        readIfStale();
        if (index.row() >= m_items.size() || (role != Qt::DisplayRole && role != Qt::EditRole))
            return {};
        return m_items.at(index.row());
    }

private:
    DeferredList* m_owner;
    std::function<QStringList()> m_read;
    std::function<void(std::exception_ptr)> m_failed;
    mutable QStringList m_items;
    mutable bool m_stale = false;
    bool m_holding = false;
};

DeferredList::DeferredList(QComboBox* list) : QObject(list), m_list(list), m_model(new Model(this))
{
    list->setModel(m_model);
    // Placed at a fixed size: measuring every item would read them all.
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    list->installEventFilter(this);
}

void DeferredList::setReader(std::function<QStringList()> read,
                             std::function<void(std::exception_ptr)> failed)
{
    const QSignalBlocker block(m_list);
    const QString text = m_list->currentText();
    m_pending.reset();
    m_model->setReader(std::move(read), std::move(failed));
    m_list->setCurrentIndex(-1);
    m_list->setEditText(text);
}

void DeferredList::choose(const QString& text)
{
    if (m_model->isRead()) {
        m_pending.reset();
        m_list->setCurrentIndex(m_list->findText(text));
        return;
    }
    m_pending = text;
    m_list->setCurrentIndex(-1);
}

void DeferredList::chooseNone()
{
    m_pending.reset();
    m_list->setCurrentIndex(-1);
}

void DeferredList::read()
{
    if (m_model->readIfStale())
        applyPendingChoice();
}

bool DeferredList::isRead() const
{
    return m_model->isRead();
}

void DeferredList::applyPendingChoice()
{
    if (!m_pending || !m_model->isRead())
        return;
    const QString text = *m_pending;
    m_pending.reset();
    // Only the chosen item changes: the text shown stays as it is.
    const QSignalBlocker block(m_list);
    const QString shown = m_list->currentText();
    m_list->setCurrentIndex(m_list->findText(text));
    m_list->setEditText(shown);
}

bool DeferredList::eventFilter(QObject* watched, QEvent* event)
{
    // What a person does to a list that shows or walks its items reads them
    // first, with the item waiting to be chosen chosen.
    if (watched == m_list) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::Wheel:
            read();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tv::ui
