#pragma once

#include <QByteArray>
#include <QPixmap>
#include <QString>

// The picture objects the control holds: decoded for painting, with the encoded bytes kept
// so that a saved form stores the picture in its own format.
namespace vorn
{

struct Picture {
    QPixmap pixmap;
    QByteArray encoded; // the file's own bytes, or empty when the picture came in decoded

    bool isNull() const { return pixmap.isNull(); }
};

enum class LoadFailure {
    None,
    NotFound,      // no such file
    Unreadable,    // the file exists but cannot be read (a folder, no permission)
    InvalidPicture // the file is not a picture in a supported format
};

// Loads a picture file (BMP, GIF, JPEG, PNG, whatever Qt's image readers know, and WMF and
// EMF metafiles drawn at their natural size) by its content, not its name.
LoadFailure loadPictureFile(const QString& path, Picture* picture);

// Decodes encoded picture bytes, as saved with a form.
bool decodePicture(const QByteArray& bytes, Picture* picture);

// The bytes to save for a picture: its own when known, else PNG.
QByteArray encodePicture(const Picture& picture);

} // namespace vorn
