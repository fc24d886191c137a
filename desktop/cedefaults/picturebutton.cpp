/*
 * Paints a push button in layers: the style draws an empty frame, then the picture and the
 * word-wrapped caption are placed inside its margins. A picture without a caption is centred.
 */
#include "cedefaults/picturebutton.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace tv::exchange::defaults
{

void PictureButton::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The bevel and focus frame of the style; picture and caption are ours.
    option.text.clear();
    option.icon = QIcon();
    p.drawControl(QStyle::CE_PushButtonBevel, option);

    const int margin = style()->pixelMetric(QStyle::PM_ButtonMargin, &option, this) / 2 + 2;
    const QRect inner = rect().adjusted(margin, margin, -margin, -margin);
    // A default QSize counts as empty, so a button without an icon skips the picture and its gap.
    const QSize picture = icon().isNull() ? QSize() : iconSize();
    if (!picture.isEmpty()) {
        const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
        const int left =
            text().isEmpty() ? inner.left() + (inner.width() - picture.width()) / 2 : inner.left();
        icon().paint(&p,
                     QRect(left, inner.top() + (inner.height() - picture.height()) / 2,
                           picture.width(), picture.height()),
                     Qt::AlignCenter, mode);
    }
    // Keeps the caption clear of the picture: one 20 pixels wide moves the caption's left edge in
    // by 24.
    const int gap = picture.isEmpty() ? 0 : picture.width() + 4;
    p.drawItemText(inner.adjusted(gap, 0, 0, 0),
                   Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic, palette(),
                   isEnabled(), text(), QPalette::ButtonText);
}

} // namespace tv::exchange::defaults
