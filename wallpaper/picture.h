#pragma once

#include <QByteArray>
#include <QPixmap>
#include <QSize>
#include <QSizeF>
#include <QString>

// The picture objects the control holds: decoded for painting, with the encoded bytes kept
// so that a saved form stores the picture in its own format.
namespace vorn
{

// Picture files larger than this are refused unread; only regular files are read.
constexpr qint64 kMaxPictureFileBytes = 32 * 1024 * 1024;
// The most one decoded picture may hold: 32 megapixels (128 MiB at four bytes a pixel).
constexpr int kMaxPictureMegabytes = 128;

struct Picture {
    // What is painted: the whole picture, or the top-left part of a vector picture larger than
    // anything it is shown on.
    QPixmap pixmap;
    QByteArray encoded; // the file's own bytes, or empty when the picture came in decoded
    QSizeF natural;     // the whole picture in pixels when the pixmap holds only a part

    bool isNull() const { return pixmap.isNull(); }
    // The picture's natural size in pixels, which it is measured by.
    QSizeF size() const { return natural.isEmpty() ? pixmap.deviceIndependentSize() : natural; }
    bool isPartial() const { return !natural.isEmpty(); }
};

enum class LoadFailure {
    None,
    NotFound,      // no such file
    Unreadable,    // not a regular file (a folder, a device, a pipe), or no permission
    InvalidPicture // not a picture in a supported format, or larger than is ever read
};

// The pixels from a picture's top-left corner that can ever be shown on this machine: the
// size of the whole desktop, and never less than a 1920 x 1080 screen.
QSize desktopPixels();

// Loads a picture file (BMP of every variant, GIF, JPEG upright by its orientation tag, PNG,
// whatever Qt's image readers know, and WMF and EMF metafiles drawn at their natural size) by
// its content, not its name. A metafile is
// drawn only as far as shown (pixels from its top-left corner; empty: desktopPixels()), and
// only within its time budget: one that takes longer is refused as not a valid picture, and
// the caller never waits longer than kLongestWaitMs.
// A refused picture's *reason (when given) says why in a sentence: too large, with the limit;
// damaged; not a known format.
LoadFailure loadPictureFile(const QString& path, Picture* picture, QSize shown = {},
                            QString* reason = nullptr);

// Decodes encoded picture bytes, as saved with a form.
bool decodePicture(const QByteArray& bytes, Picture* picture, QSize shown = {},
                   QString* reason = nullptr);

// The bytes to save for a picture: its own when known, else PNG.
QByteArray encodePicture(const Picture& picture);

} // namespace vorn
