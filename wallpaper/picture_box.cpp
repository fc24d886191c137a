/*
 * Paints a widget from two layers: a picture underneath and, over it, an image that keeps what is
 * drawn on the box, so drawings survive repaints until Cls drops them. Lengths pass through
 * unitsPerPixel, so a caller sets the scale mode first and then measures and draws in that unit.
 */
#include "wallpaper/picture_box.h"

#include <QPainter>

namespace vorn
{

namespace
{
constexpr int kTwips = 1;
constexpr int kPixels = 3;
} // namespace

PictureBox::PictureBox(const QString& name, QWidget* parent) : QWidget(parent)
{
    setObjectName(name);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureBox::setScaleMode(int mode)
{
    if (mode == kTwips || mode == kPixels)
        m_scaleMode = mode;
}

double PictureBox::twipsPerPixel() const
{
    // An inch is 1440 twips, so 96 dpi gives 15 twips a pixel.
    return 1440.0 / logicalDpiX();
}

double PictureBox::unitsPerPixel() const
{
    return m_scaleMode == kTwips ? twipsPerPixel() : 1.0;
}

double PictureBox::scaleWidth() const
{
    return width() * unitsPerPixel();
}

double PictureBox::scaleHeight() const
{
    return height() * unitsPerPixel();
}

void PictureBox::setPicture(const QPixmap& picture)
{
    m_picture = picture;
    update();
}

void PictureBox::Cls()
{
    m_backing = QImage();
    update();
}

bool PictureBox::PaintPicture(const QVariant& picture, double x, double y)
{
    const QPixmap pixmap = picture.value<QPixmap>();
    if (pixmap.isNull())
        return false;
    // After Cls or a resize the image no longer fits; earlier drawing is copied to a transparent
    // one of the new size, cut off where the box shrank.
    if (m_backing.size() != size()) {
        QImage grown(size(), QImage::Format_ARGB32_Premultiplied);
        grown.fill(Qt::transparent);
        QPainter(&grown).drawImage(0, 0, m_backing);
        m_backing = grown;
    }
    const double perPixel = unitsPerPixel();
    const QPointF at(x / perPixel, y / perPixel);
    QPainter painter(&m_backing);
    painter.drawPixmap(at, pixmap);
    painter.end();
    update(QRectF(at, pixmap.deviceIndependentSize()).toAlignedRect());
    return true;
}

void PictureBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.drawPixmap(0, 0, m_picture);
    painter.drawImage(0, 0, m_backing);
}

} // namespace vorn
