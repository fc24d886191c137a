#include "picture.h"

#include "metafile.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

namespace vorn
{

LoadFailure loadPictureFile(const QString& path, Picture* picture)
{
    const QFileInfo info(path);
    if (!info.exists())
        return LoadFailure::NotFound;
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        return LoadFailure::Unreadable;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return LoadFailure::Unreadable;
    Picture loaded;
    if (!decodePicture(bytes, &loaded))
        return LoadFailure::InvalidPicture;
    *picture = loaded;
    return LoadFailure::None;
}

bool decodePicture(const QByteArray& bytes, Picture* picture)
{
    // Metafiles are known by their headers; anything else goes to Qt's image readers.
    if (metafileFormat(bytes) != MetafileFormat::None) {
        const QImage drawn = renderMetafile(bytes);
        if (drawn.isNull())
            return false;
        picture->pixmap = QPixmap::fromImage(drawn);
        picture->encoded = bytes;
        return true;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QImage image = reader.read();
    if (image.isNull())
        return false;
    picture->pixmap = QPixmap::fromImage(image);
    picture->encoded = bytes;
    return true;
}

QByteArray encodePicture(const Picture& picture)
{
    if (picture.isNull())
        return {};
    if (!picture.encoded.isEmpty())
        return picture.encoded;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.pixmap.save(&buffer, "PNG");
    return bytes;
}

} // namespace vorn
