#include "main/ui/recordnavigator.h"

#include "main/ui/reportedcommand.h"
#include "store/datasource.h"

#include <QEvent>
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
    for (QToolButton* b : {m_first, m_previous, m_next, m_last})
        b->installEventFilter(this);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    updateButtons();
}

void RecordNavigator::setSource(store::DataSource* source)
{
    m_source = source;
    // A move past the rows read so far counts them first, which may fail.
    const auto reported = [this](Move m) {
        return [this, m] { runReported([this, m] { move(m); }); };
    };
    connect(m_first, &QToolButton::clicked, this, reported(Move::First));
    connect(m_previous, &QToolButton::clicked, this, reported(Move::Previous));
    connect(m_next, &QToolButton::clicked, this, reported(Move::Next));
    connect(m_last, &QToolButton::clicked, this, reported(Move::Last));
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

bool RecordNavigator::canGoBack() const
{
    return m_source && m_source->knownCount() > 0 && m_source->position() > 0;
}

bool RecordNavigator::canGoOn() const
{
    if (!m_source)
        return false;
    const int known = m_source->knownCount();
    return known > 0 && (!m_source->countKnown() || m_source->position() < known - 1);
}

bool RecordNavigator::canMove(Move m) const
{
    switch (m) {
    case Move::First:
    case Move::Previous:
        return canGoBack();
    case Move::Next:
        // From a fresh entry Next shows the call under the navigator.
        return canGoOn() || (m_detached && m_source && m_source->knownCount() > 0);
    case Move::Last:
        return canGoOn();
    }
    return false;
}

// A button that has the focus stays enabled at the end of the calls: a
// disabled one would hand the focus silently to whatever comes next, where
// the next Space acts unheard. It goes grey once the focus leaves it.
void RecordNavigator::setAvailable(QToolButton* button, bool available)
{
    button->setEnabled(available || button->hasFocus());
}

bool RecordNavigator::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut)
        QMetaObject::invokeMethod(this, &RecordNavigator::updateButtons, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void RecordNavigator::move(Move m)
{
    // A button kept focusable at the end of the calls does nothing there.
    if (!m_source || !canMove(m) || (m_guard && !m_guard()))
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
    const bool available[] = {canMove(Move::First), canMove(Move::Previous), canMove(Move::Next),
                              canMove(Move::Last)};
    QToolButton* const buttons[] = {m_first, m_previous, m_next, m_last};
    QString where;
    if (known == 0)
        where = tr("No calls selected");
    else if (counted)
        where = tr("Call %1 of %2").arg(pos + 1).arg(known);
    else
        where = tr("Call %1").arg(pos + 1);
    setToolTip(where);
    // The position is part of each button's name, so a screen reader says it
    // on the button pressed (a changed name of the focused control is read).
    for (int i = 0; i < 4; ++i) {
        setAvailable(buttons[i], available[i]);
        QString name = buttons[i]->toolTip() + QStringLiteral(", ") + where;
        if (!available[i] && known > 0)
            name += QStringLiteral(", ") + tr("no further call this way");
        buttons[i]->setAccessibleName(name);
    }
}

} // namespace tv::ui
