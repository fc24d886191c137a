#include "main/ui/recordnavigator.h"

#include "store/datasource.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

namespace tv::ui
{

namespace
{

QToolButton* navButton(QWidget* parent, QStyle::StandardPixmap icon, const QString& tip)
{
    auto* b = new QToolButton(parent);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolTip(tip);
    b->setAutoRaise(true);
    return b;
}

} // namespace

RecordNavigator::RecordNavigator(const QString& caption, QWidget* parent) : QWidget(parent)
{
    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(1, 1, 1, 1);
    box->setSpacing(0);
    m_first = navButton(this, QStyle::SP_MediaSkipBackward, tr("First call"));
    m_previous = navButton(this, QStyle::SP_MediaSeekBackward, tr("Previous call"));
    m_caption = new QLabel(caption, this);
    m_caption->setAlignment(Qt::AlignCenter);
    m_next = navButton(this, QStyle::SP_MediaSeekForward, tr("Next call"));
    m_last = navButton(this, QStyle::SP_MediaSkipForward, tr("Last call"));
    box->addWidget(m_first);
    box->addWidget(m_previous);
    box->addWidget(m_caption, 1);
    box->addWidget(m_next);
    box->addWidget(m_last);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    updateButtons();
}

void RecordNavigator::setSource(store::DataSource* source)
{
    m_source = source;
    connect(m_first, &QToolButton::clicked, this, [this] { move(Move::First); });
    connect(m_previous, &QToolButton::clicked, this, [this] { move(Move::Previous); });
    connect(m_next, &QToolButton::clicked, this, [this] { move(Move::Next); });
    connect(m_last, &QToolButton::clicked, this, [this] { move(Move::Last); });
    connect(source, &store::DataSource::currentChanged, this, &RecordNavigator::updateButtons);
    connect(source, &store::DataSource::reset, this, &RecordNavigator::updateButtons);
    updateButtons();
}

void RecordNavigator::setDetached(bool detached)
{
    if (m_detached == detached)
        return;
    m_detached = detached;
    updateButtons();
}

void RecordNavigator::move(Move m)
{
    if (!m_source || (m_guard && !m_guard()))
        return;
    // From a fresh entry the next call is the one under the navigator.
    if (m_detached && m == Move::Next) {
        Q_EMIT arrived();
        return;
    }
    switch (m) {
    case Move::First:
        m_source->moveFirst();
        break;
    case Move::Previous:
        m_source->movePrevious();
        break;
    case Move::Next:
        m_source->moveNext();
        break;
    case Move::Last:
        m_source->moveLast();
        break;
    }
    Q_EMIT arrived();
}

void RecordNavigator::updateButtons()
{
    // Reads only what is known: a large selection is not counted to draw buttons.
    const int known = m_source ? m_source->knownCount() : 0;
    const bool counted = !m_source || m_source->countKnown();
    const int pos = m_source ? m_source->position() : -1;
    const bool more = known > 0 && (!counted || pos < known - 1);
    m_first->setEnabled(known > 0 && pos > 0);
    m_previous->setEnabled(known > 0 && pos > 0);
    // From a fresh entry Next shows the call under the navigator.
    m_next->setEnabled(more || (known > 0 && m_detached));
    m_last->setEnabled(more);
    if (known == 0)
        setToolTip(tr("No calls selected"));
    else if (counted)
        setToolTip(tr("Call %1 of %2").arg(pos + 1).arg(known));
    else
        setToolTip(tr("Call %1").arg(pos + 1));
}

} // namespace tv::ui
