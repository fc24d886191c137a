#include "main/ui/recordnavigator.h"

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
    // A button kept focusable at the end of the calls does nothing there.
    connect(m_first, &QToolButton::clicked, source, [this] {
        if (canGoBack())
            m_source->moveFirst();
    });
    connect(m_previous, &QToolButton::clicked, source, [this] {
        if (canGoBack())
            m_source->movePrevious();
    });
    connect(m_next, &QToolButton::clicked, source, [this] {
        if (canGoOn())
            m_source->moveNext();
    });
    connect(m_last, &QToolButton::clicked, source, [this] {
        if (canGoOn())
            m_source->moveLast();
    });
    connect(source, &store::DataSource::currentChanged, this, &RecordNavigator::updateButtons);
    connect(source, &store::DataSource::reset, this, &RecordNavigator::updateButtons);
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

void RecordNavigator::updateButtons()
{
    // Reads only what is known: a large selection is not counted to draw buttons.
    const int known = m_source ? m_source->knownCount() : 0;
    const bool counted = !m_source || m_source->countKnown();
    const int pos = m_source ? m_source->position() : -1;
    const bool back = canGoBack();
    const bool on = canGoOn();
    setAvailable(m_first, back);
    setAvailable(m_previous, back);
    setAvailable(m_next, on);
    setAvailable(m_last, on);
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
    const auto name = [&](QToolButton* b, bool available) {
        QString text = b->toolTip() + QStringLiteral(", ") + where;
        if (!available && known > 0)
            text += QStringLiteral(", ") + tr("no further call this way");
        b->setAccessibleName(text);
    };
    name(m_first, back);
    name(m_previous, back);
    name(m_next, on);
    name(m_last, on);
}

} // namespace tv::ui
