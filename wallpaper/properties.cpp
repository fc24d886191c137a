// Saved properties of the control: what a host keeps in its form data.
#include "wallpaper/vorn_tilo.h"

#include <QImage>
#include <limits>

namespace
{

const QString kPicture = QStringLiteral("Picture");
const QString kCenterPicture = QStringLiteral("Center_Picture");
const QString kAdjHeight = QStringLiteral("Adj_Height");
const QString kAdjWidth = QStringLiteral("Adj_Width");

// A saved integer that does not fit in 16 bits reads as the default.
short readInt16(const QVariantMap& bag, const QString& key)
{
    bool ok = false;
    const int value = bag.value(key, 0).toInt(&ok);
    if (!ok || value < std::numeric_limits<short>::min() ||
        value > std::numeric_limits<short>::max())
        return 0;
    return short(value);
}

vorn::Picture readPicture(const QVariant& saved, QSize shown)
{
    vorn::Picture picture;
    switch (saved.metaType().id()) {
    case QMetaType::QPixmap:
        picture.pixmap = saved.value<QPixmap>();
        break;
    case QMetaType::QImage:
        picture.pixmap = QPixmap::fromImage(saved.value<QImage>());
        break;
    default:
        vorn::decodePicture(saved.toByteArray(), &picture, shown);
        break;
    }
    return picture;
}

} // namespace

void Vorn_TILO::InitProperties()
{
    m_centerPicture = false;
    m_adjHeight = 0;
    m_adjWidth = 0;
}

void Vorn_TILO::ReadProperties(const QVariantMap& bag)
{
    // A form saved without a picture gives an empty holder.
    m_picture =
        bag.contains(kPicture) ? readPicture(bag.value(kPicture), shownPixels()) : vorn::Picture{};
    m_centerPicture = bag.value(kCenterPicture, false).toBool();
    m_adjHeight = readInt16(bag, kAdjHeight);
    m_adjWidth = readInt16(bag, kAdjWidth);
}

QVariantMap Vorn_TILO::WriteProperties() const
{
    // Values equal to their default are left out.
    QVariantMap bag;
    if (!m_picture.isNull())
        bag.insert(kPicture, vorn::encodePicture(m_picture));
    if (m_centerPicture)
        bag.insert(kCenterPicture, true);
    if (m_adjHeight != 0)
        bag.insert(kAdjHeight, int(m_adjHeight));
    if (m_adjWidth != 0)
        bag.insert(kAdjWidth, int(m_adjWidth));
    return bag;
}
