#include "wallpaper/picture.h"

#include "wallpaper/bmp_reader.h"
#include "wallpaper/metafile.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QScreen>
#include <condition_variable>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace vorn
{

namespace
{

constexpr qint64 kMaxPicturePixels = qint64(kMaxPictureMegabytes) * 1024 * 1024 / 4;

// A metafile being drawn on a thread of its own.
struct Drawing {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::atomic<bool> stop{false};
    DrawnMetafile result;
};

// Drawings the caller stopped waiting for. They stop at their next record; each is joined
// once it has, and all are joined before the library goes away.
class LeftDrawings
{
public:
    ~LeftDrawings()
    {
        const std::lock_guard lock(m_mutex);
        for (auto& [thread, drawing] : m_left) {
            drawing->stop = true;
            thread.join();
        }
    }

    void leave(std::thread thread, std::shared_ptr<Drawing> drawing)
    {
        const std::lock_guard lock(m_mutex);
        for (auto it = m_left.begin(); it != m_left.end();) {
            bool done = false;
            {
                const std::lock_guard drawingLock(it->second->mutex);
                done = it->second->done;
            }
            if (done) {
                it->first.join();
                it = m_left.erase(it);
            } else {
                ++it;
            }
        }
        m_left.emplace_back(std::move(thread), std::move(drawing));
    }

private:
    std::mutex m_mutex;
    std::vector<std::pair<std::thread, std::shared_ptr<Drawing>>> m_left;
};

LeftDrawings& leftDrawings()
{
    static LeftDrawings left;
    return left;
}

// Draws a metafile on another thread, so that a drawing that overruns its budget can be
// left behind instead of holding the caller (a window's event loop) for longer. *left tells
// whether it was.
DrawnMetafile drawWithinBudget(const QByteArray& bytes, QSize shown, bool* left)
{
    *left = false;
    auto drawing = std::make_shared<Drawing>();
    DrawLimits limits;
    limits.shown = shown;
    limits.stop = &drawing->stop;
    std::thread worker([drawing, bytes, limits] {
        DrawnMetafile result = drawMetafile(bytes, 96.0, limits);
        const std::lock_guard lock(drawing->mutex);
        drawing->result = std::move(result);
        drawing->done = true;
        drawing->finished.notify_all();
    });
    std::unique_lock lock(drawing->mutex);
    if (drawing->finished.wait_for(lock, std::chrono::milliseconds(kLongestWaitMs),
                                   [&] { return drawing->done; })) {
        DrawnMetafile result = std::move(drawing->result);
        lock.unlock();
        worker.join();
        return result;
    }
    drawing->stop = true;
    lock.unlock();
    leftDrawings().leave(std::move(worker), std::move(drawing));
    *left = true;
    return {};
}

QString megabytes(qint64 bytes)
{
    return QString::number(bytes / (1024 * 1024));
}

QString refusedFormat()
{
    return QStringLiteral("The file is not a picture in a known format (BMP, GIF, JPEG, PNG, "
                          "WMF or EMF).");
}

QString refusedDamaged()
{
    return QStringLiteral("The picture is damaged: its data is cut short or contradicts itself.");
}

QString refusedPixels(QSize size)
{
    return QStringLiteral("The picture is too large: %1 x %2 pixels, more than the %3 megapixels "
                          "a picture may have.")
        .arg(size.width())
        .arg(size.height())
        .arg(kMaxPicturePixels / (1024 * 1024));
}

QString refusedSide(QSizeF size)
{
    return QStringLiteral("The picture is too large: %1 x %2 pixels, more than the %3 pixels a "
                          "side a drawing may have.")
        .arg(qint64(size.width()))
        .arg(qint64(size.height()))
        .arg(int(kMaxMetafileSide));
}

QString refusedSlow()
{
    return QStringLiteral("The picture is too large to draw: it takes longer than the %1 seconds "
                          "a drawing may take.")
        .arg(kDrawBudgetMs / 1000);
}

QString refusedFileSize(qint64 bytes)
{
    return QStringLiteral("The file is too large: %1 MB, more than the %2 MB a picture file may "
                          "have.")
        .arg(QString::number(double(bytes) / (1024 * 1024), 'f', 1))
        .arg(megabytes(kMaxPictureFileBytes));
}

// The last picture decoded, so that a window painted again and again with the same remembered
// file does not decode (or refuse) it each time.
struct LastDecoded {
    std::mutex mutex;
    QByteArray bytes;
    QSize shown;
    bool valid = false;
    QImage image;
    QSizeF natural;
    QString reason;
};

LastDecoded& lastDecoded()
{
    static LastDecoded last;
    return last;
}

// The shown part never holds more than one picture may.
QSize withinPictureCap(QSize shown)
{
    shown = shown.boundedTo(QSize(int(kMaxMetafileSide), int(kMaxMetafileSide)));
    while (qint64(shown.width()) * shown.height() > kMaxPicturePixels)
        shown = QSize(shown.width() * 3 / 4, shown.height() * 3 / 4);
    return shown;
}

// *certain is false when the answer depends on how busy the machine was (the caller stopped
// waiting), so that it is not remembered. *reason says why a picture is refused.
bool decodeImage(const QByteArray& bytes, QSize shown, QImage* image, QSizeF* natural,
                 bool* certain, QString* reason)
{
    *certain = true;
    // Metafiles are known by their headers; anything else goes to Qt's image readers.
    if (metafileFormat(bytes) != MetafileFormat::None) {
        bool left = false;
        const DrawnMetafile drawn = drawWithinBudget(bytes, shown, &left);
        *certain = !left;
        if (drawn.image.isNull()) {
            if (left || drawn.outOfTime)
                *reason = refusedSlow();
            else if (drawn.natural.width() > kMaxMetafileSide ||
                     drawn.natural.height() > kMaxMetafileSide)
                *reason = refusedSide(drawn.natural);
            else
                *reason = refusedDamaged();
            return false;
        }
        *image = drawn.image;
        *natural = drawn.image.size() == drawn.natural.toSize() ? QSizeF() : drawn.natural;
        return true;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAllocationLimit(kMaxPictureMegabytes);
    // Photos stand as they were taken: a camera's orientation tag turns them upright.
    reader.setAutoTransform(true);
    *natural = QSizeF();
    // BMP files are read here, every variant a paint program writes.
    if (bmp::isBitmapFile(bytes)) {
        *image = bmp::decodeFile(bytes, kMaxPicturePixels, reason);
        return !image->isNull();
    }
    if (!reader.canRead()) {
        *reason = refusedFormat();
        return false;
    }
    // The size is in the header: a picture over the cap is refused before it is decoded.
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > kMaxPicturePixels) {
        *reason = refusedPixels(size);
        return false;
    }
    *image = reader.read();
    if (image->isNull()) {
        *reason = refusedDamaged();
        return false;
    }
    return true;
}

} // namespace

QSize desktopPixels()
{
    QSize pixels(1920, 1080);
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        for (const QScreen* screen : QGuiApplication::screens())
            pixels = pixels.expandedTo(screen->virtualSize());
    return withinPictureCap(pixels);
}

LoadFailure loadPictureFile(const QString& path, Picture* picture, QSize shown, QString* reason)
{
    QString ignored;
    if (!reason)
        reason = &ignored;
    reason->clear();
    if (!QFileInfo::exists(path))
        return LoadFailure::NotFound;
    if (path.startsWith(QLatin1Char(':'))) { // built into the library
        QFile resource(path);
        if (!resource.open(QIODevice::ReadOnly))
            return LoadFailure::Unreadable;
        Picture loaded;
        if (!decodePicture(resource.read(kMaxPictureFileBytes), &loaded, shown, reason))
            return LoadFailure::InvalidPicture;
        *picture = loaded;
        return LoadFailure::None;
    }
    // Only a regular file is read, and only up to its cap: a device or a pipe could give
    // bytes without end, or never answer. Opened without waiting, then checked.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return LoadFailure::Unreadable;
    struct stat status = {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return LoadFailure::Unreadable;
    }
    if (status.st_size > kMaxPictureFileBytes) {
        ::close(fd);
        *reason = refusedFileSize(status.st_size);
        return LoadFailure::InvalidPicture;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return LoadFailure::Unreadable;
    }
    const QByteArray bytes = file.read(kMaxPictureFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return LoadFailure::Unreadable;
    if (bytes.size() > kMaxPictureFileBytes) {
        *reason = refusedFileSize(bytes.size());
        return LoadFailure::InvalidPicture;
    }
    Picture loaded;
    if (!decodePicture(bytes, &loaded, shown, reason))
        return LoadFailure::InvalidPicture;
    *picture = loaded;
    return LoadFailure::None;
}

bool decodePicture(const QByteArray& bytes, Picture* picture, QSize shown, QString* reason)
{
    shown = shown.isEmpty() ? desktopPixels() : withinPictureCap(shown);
    LastDecoded& last = lastDecoded();
    QImage image;
    QSizeF natural;
    QString why;
    bool valid = false;
    {
        const std::lock_guard lock(last.mutex);
        if (last.shown == shown && last.bytes.size() == bytes.size() && last.bytes == bytes &&
            !last.bytes.isNull()) {
            valid = last.valid;
            image = last.image;
            natural = last.natural;
            why = last.reason;
        } else {
            bool certain = true;
            valid = decodeImage(bytes, shown, &image, &natural, &certain, &why);
            last.bytes = certain ? bytes : QByteArray();
            last.shown = shown;
            last.valid = valid;
            last.image = image;
            last.natural = natural;
            last.reason = why;
        }
    }
    if (!valid) {
        if (reason)
            *reason = why;
        return false;
    }
    picture->pixmap = QPixmap::fromImage(image);
    picture->encoded = bytes;
    picture->natural = natural;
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
