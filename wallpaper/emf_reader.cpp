// Enhanced metafiles: the header and the run of records, played on the GDI player, and the
// EMF+ records of a file that carries nothing else, played on the EMF+ player.

#include "wallpaper/emf_reader.h"

#include "wallpaper/emf_records.h"
#include "wallpaper/emfplus_player.h"
#include "wallpaper/gdi_player.h"
#include "wallpaper/record_types.h"

#include <QPainter>

namespace vorn::metafile
{

namespace
{

constexpr quint32 kEmfSignature = 0x464D4520; // " EMF"

} // namespace

bool isEmf(const View& file)
{
    return file.u32(0) == emr::Header && file.u32(40) == kEmfSignature && !file.overrun();
}

DrawnMetafile renderEmf(const View& file, double dotsPerInch, const DrawLimits& limits)
{
    if (!isEmf(file))
        return {};
    const quint32 headerSize = file.u32(4);
    const quint32 total = file.u32(48);
    // A file shorter than its header says was cut short.
    if (headerSize < 88 || total > quint32(file.size()) || headerSize > total)
        return {};
    const QRectF frame = emfRect(file, 24); // hundredths of a millimetre
    const QSizeF devicePixels(file.i32(72), file.i32(76));
    const QSizeF deviceMillimetres(file.i32(80), file.i32(84));
    QSizeF mmPerPixel(25.4 / 96, 25.4 / 96);
    if (devicePixels.width() > 0 && devicePixels.height() > 0 && deviceMillimetres.width() > 0 &&
        deviceMillimetres.height() > 0)
        mmPerPixel = QSizeF(deviceMillimetres.width() / devicePixels.width(),
                            deviceMillimetres.height() / devicePixels.height());

    QRectF frameMm(frame.left() / 100, frame.top() / 100, frame.width() / 100,
                   frame.height() / 100);
    if (frameMm.width() <= 0 || frameMm.height() <= 0) {
        // No frame: the bounds, in device pixels, give it.
        const QRectF bounds = emfRect(file, 8);
        frameMm =
            QRectF(bounds.left() * mmPerPixel.width(), bounds.top() * mmPerPixel.height(),
                   bounds.width() * mmPerPixel.width(), bounds.height() * mmPerPixel.height());
    }
    const QSizeF natural = frameMm.size() / 25.4 * dotsPerInch;
    if (!drawableSize(natural))
        return {QImage(), natural}; // a null image with the size it would have had

    // Records must run, whole, to the end-of-file record. A first pass checks them; nothing
    // is kept per record.
    qsizetype at = headerSize;
    bool ended = false;
    while (at + 8 <= qsizetype(total)) {
        const quint32 type = file.u32(at);
        const quint32 size = file.u32(at + 4);
        if (size < 8 || size % 4 != 0 || size > total - at)
            return {};
        if (type == emr::Eof) {
            ended = true;
            break;
        }
        at += size;
    }
    if (!ended)
        return {};
    const qsizetype end = at;

    QImage image = canvasFor(natural, limits.shown);
    if (image.isNull())
        return {};
    // Device pixels of the reference device to millimetres, then the frame onto the image.
    const QSizeF whole = roundedSize(natural);
    QTransform deviceToImage;
    deviceToImage.scale(whole.width() / frameMm.width(), whole.height() / frameMm.height());
    deviceToImage.translate(-frameMm.left(), -frameMm.top());
    deviceToImage = QTransform::fromScale(mmPerPixel.width(), mmPerPixel.height()) * deviceToImage;

    {
        QPainter painter(&image);
        gdi::Player player(painter, deviceToImage);
        player.setDeviceMillimetres(mmPerPixel);
        player.reserveObjects(file.u16(56));
        PlusPlayer plus(painter, deviceToImage);
        const Budget budget(limits);
        for (at = headerSize; at < end;) {
            if (budget.spent())
                return outOfTime();
            const quint32 type = file.u32(at);
            const quint32 size = file.u32(at + 4);
            const View record = file.sub(at, size);
            at += size;
            if (type == emr::Comment && PlusPlayer::carries(record)) {
                if (!plus.play(record, budget))
                    return {};
            } else if (plus.drawsPlainRecords()) {
                playEmfRecord(player, type, record, budget);
            }
        }
        // A record of many shapes stops when the budget runs out: the picture is unfinished.
        if (budget.spent())
            return outOfTime();
        player.end();
    }
    return {image, natural};
}

} // namespace vorn::metafile
