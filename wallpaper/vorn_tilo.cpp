/*
 * Draws a picture over a target object, tiled or centred, reaching the target's members by name.
 * LoadWallpaper drives the work: it switches the target to twips, may swap in a picture remembered
 * for the application, clears the target, makes sure enough of a vector picture is drawn, and then
 * calls tile or centre. Both work in twips, converted from pixels by twipsPerPixel(), which like
 * the screen size can be overridden. The picture is shared state: a remembered one replaces the
 * one held, and that is what later calls draw and WriteProperties saves.
 */
#include "wallpaper/vorn_tilo.h"

#include "wallpaper/arith16.h"
#include "wallpaper/latebound.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QWidget>
#include <atomic>
#include <cmath>
#include <limits>

using vorn::Int16;
namespace late = vorn::late;

namespace
{

std::atomic<int> g_liveInstances{0};

constexpr int kTwips = 1;
const QString kInvalidPicture = QStringLiteral("Invalid Picture Format Selected");

// Without a screen it assumes 15 twips a pixel, which is 96 dpi; a 120 dpi screen gives 12.
QSizeF screenTwipsPerPixel()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {15.0, 15.0};
    return {1440.0 / screen->logicalDotsPerInchX(), 1440.0 / screen->logicalDotsPerInchY()};
}

} // namespace

// The constructor and destructor keep the live count that DllCanUnloadNow answers from.
Vorn_TILO::Vorn_TILO(QObject* parent) : QObject(parent)
{
    ++g_liveInstances;
    m_picture = defaultPicture();
}

Vorn_TILO::~Vorn_TILO()
{
    --g_liveInstances;
}

int Vorn_TILO::liveInstances()
{
    return g_liveInstances;
}

vorn::Picture Vorn_TILO::defaultPicture()
{
    vorn::Picture picture;
    vorn::loadPictureFile(QStringLiteral(":/vorn/default.gif"), &picture);
    return picture;
}

void Vorn_TILO::LoadWallpaper(const QVariant& appname, QObject* frm)
{
    if (!frm)
        return;

    // Prepare the target: twips and persistent drawing while painting.
    int savedScaleMode = 0;
    // Read before the mode is changed, so that the target can be given its own unit back at the
    // end.
    if (const auto scaleMode = late::get(frm, "ScaleMode"))
        savedScaleMode = scaleMode->toInt();
    late::set(frm, "ScaleMode", kTwips);
    late::set(frm, "AutoRedraw", true);

    const QString application = appname.toString();
    QString reason;
    // Only a file that is no valid picture stops the call. With no entry, or a file that is
    // missing or unreadable, the picture already held is used.
    if (!application.isEmpty() &&
        lookUpRememberedPicture(application, frm, &reason) == Lookup::InvalidPicture) {
        // The target stays in twips with persistent drawing on, as it was prepared.
        showMessage(frm, withReason(kInvalidPicture, reason));
        return;
    }

    // Clearing waits until the lookup has passed, so a refused picture leaves the earlier drawing
    // in place. showWholeOn needs the unit set to twips above, and must run before the pixmap is
    // painted.
    late::call(frm, "Cls");
    showWholeOn(frm);

    // The holder takes the picture's natural size; no picture measures 0.
    const QSizeF perPixel = twipsPerPixel();
    // Uses the natural size, which for a partly drawn vector picture is more than its pixmap
    // holds. At 15 twips a pixel, 100 x 100 pixels measure 1500 x 1500 twips.
    const QSizeF pixels = m_picture.size();
    const QSizeF pictureTwips(float(pixels.width() * perPixel.width()),
                              float(pixels.height() * perPixel.height()));

    if (m_centerPicture) {
        centre(frm, pictureTwips);
    } else if (!tile(frm, pictureTwips)) {
        // The fallback ended the call: unit and persistent drawing stay as prepared.
        return;
    }

    late::set(frm, "ScaleMode", savedScaleMode);
    late::set(frm, "AutoRedraw", false);
}

QString Vorn_TILO::withReason(const QString& text, const QString& reason)
{
    return reason.isEmpty() ? text : text + QStringLiteral("\n\n") + reason;
}

// Looks up the file stored for this target and loads it into the control. Continue covers both a
// loaded picture and nothing usable; *reason matters to the caller only with InvalidPicture.
Vorn_TILO::Lookup Vorn_TILO::lookUpRememberedPicture(const QString& appname, QObject* frm,
                                                     QString* reason)
{
    const auto section = late::targetSection(frm);
    if (!section)
        return Lookup::Continue;

    const auto store = rememberedPictures(appname);
    if (store->status() != QSettings::NoError)
        return Lookup::Continue;
    const QString file = store->value(*section + QStringLiteral("/Filename"), QString()).toString();
    if (file.isEmpty())
        return Lookup::Continue;

    vorn::Picture loaded;
    switch (vorn::loadPictureFile(file, &loaded, shownPixels(), reason)) {
    case vorn::LoadFailure::None:
        // Stored directly, so unlike assignPicture this emits no propertyChanged.
        m_picture = loaded;
        return Lookup::Continue;
    case vorn::LoadFailure::InvalidPicture:
        return Lookup::InvalidPicture;
    case vorn::LoadFailure::NotFound:
    case vorn::LoadFailure::Unreadable:
        break;
    }
    return Lookup::Continue;
}

// Separators and a leading dot become underscores: "../a" turns into ".._a" and then "_._a".
std::unique_ptr<QSettings> Vorn_TILO::rememberedPictures(const QString& appname)
{
    // The application name names the store's file: a separator in it must not lead elsewhere.
    QString file = appname;
    file.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    if (file.startsWith(QLatin1Char('.')))
        file.replace(0, 1, QLatin1Char('_'));
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QString::fromLatin1(kSettingsOrganization), file);
}

// Paints row by row from the top left and returns false when a tile fails or a 16-bit count is at
// its limit. Steps and counts that cannot be computed fall back to 0. Both loops include the count
// itself, so 0 still paints one tile and 10 paints 11.
bool Vorn_TILO::tile(QObject* frm, QSizeF pictureTwips)
{
    const Int16 stepX = vorn::tileStep(float(pictureTwips.width()), m_adjWidth).value_or(0);
    const Int16 stepY = vorn::tileStep(float(pictureTwips.height()), m_adjHeight).value_or(0);
    const QSizeF screen = screenTwips();
    const Int16 rows = vorn::tileCount(float(screen.height()), stepY).value_or(0);
    const Int16 cols = vorn::tileCount(float(screen.width()), stepX).value_or(0);

    const late::Method paintPicture(frm, "PaintPicture", 3);
    const QVariant picture = QVariant::fromValue(m_picture.pixmap);
    constexpr int kLast = std::numeric_limits<Int16>::max();
    bool failed = false;
    for (int row = 0; row <= rows && !failed; ++row) {
        for (int col = 0; col <= cols && !failed; ++col) {
            // Positions are 32-bit: in 16 bits every screen wider than 31,820 twips (2,121
            // pixels at 96 dpi) stopped after the first row's 23rd tile.
            const std::int32_t x = vorn::tilePosition(Int16(col), stepX);
            const std::int32_t y = vorn::tilePosition(Int16(row), stepY);
            failed = !paintPicture.call({picture, int(x), int(y)});
        }
        // A 16-bit loop counter cannot step past its last value.
        failed = failed || cols == kLast;
    }
    // The same limit for rows, tested once they are painted: a count of 32,767 draws them all and
    // still ends in the fallback.
    failed = failed || rows == kLast;
    if (!failed)
        return true;

    // Tiling stopped: the tiles painted so far stay and the target shows the picture itself.
    late::set(frm, "Picture", picture);
    return false;
}

// Works out each offset separately, in the twips LoadWallpaper has set: if ScaleHeight cannot be
// read, y stays 0 while x is still centred.
void Vorn_TILO::centre(QObject* frm, QSizeF pictureTwips)
{
    // A step that cannot be computed leaves its offset at 0.
    Int16 x = 0;
    Int16 y = 0;
    bool ok = false;
    if (const auto width = late::get(frm, "ScaleWidth")) {
        const float inner = width->toFloat(&ok);
        if (ok)
            x = vorn::centreOffset(inner, float(pictureTwips.width())).value_or(x);
    }
    if (const auto height = late::get(frm, "ScaleHeight")) {
        const float inner = height->toFloat(&ok);
        if (ok)
            y = vorn::centreOffset(inner, float(pictureTwips.height())).value_or(y);
    }
    // A picture larger than the target starts at 1, not 0.
    if (x < 0)
        x = 1;
    if (y < 0)
        y = 1;
    late::call(frm, "PaintPicture", {QVariant::fromValue(m_picture.pixmap), int(x), int(y)});
}

// Tries the function sink first, then the sink object, and opens a message box only when neither
// is set. The box blocks the caller until it is closed.
void Vorn_TILO::showMessage(QObject* frm, const QString& text, const QString& shownTitle)
{
    const QString title = shownTitle.isEmpty() ? QString::fromLatin1(kTitle) : shownTitle;
    if (m_messageSink) {
        m_messageSink(text, title);
        return;
    }
    if (m_messageObject) {
        // The direct connection runs the object's message(QString, QString) before this call
        // returns.
        QMetaObject::invokeMethod(m_messageObject, "message", Qt::DirectConnection,
                                  Q_ARG(QString, text), Q_ARG(QString, title));
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, vorn::widgetOf(frm));
    box.exec();
}

void Vorn_TILO::setMessageSink(MessageSink sink)
{
    m_messageSink = std::move(sink);
}

void Vorn_TILO::SetMessageSink(QObject* sink)
{
    m_messageObject = sink;
}

// A bare pixmap has no encoded bytes, so clearing them keeps the old picture's bytes from being
// saved in its place; encodePicture then writes PNG.
void Vorn_TILO::setPicture(const QPixmap& picture)
{
    m_picture = vorn::Picture{picture, {}, {}};
    emit propertyChanged(QStringLiteral("Picture"));
}

void Vorn_TILO::assignPicture(const vorn::Picture& picture)
{
    m_picture = picture;
    emit propertyChanged(QStringLiteral("Picture"));
}

// Like the two setters below, this notifies even when the value stays the same.
void Vorn_TILO::setCenterPicture(bool center)
{
    m_centerPicture = center;
    emit propertyChanged(QStringLiteral("Center_Picture"));
}

void Vorn_TILO::setAdjHeight(short twips)
{
    m_adjHeight = twips;
    emit propertyChanged(QStringLiteral("Adj_Height"));
}

void Vorn_TILO::setAdjWidth(short twips)
{
    m_adjWidth = twips;
    emit propertyChanged(QStringLiteral("Adj_Width"));
}

// An override wins, even one of zero size, since QSizeF counts that as valid. Otherwise a 1920 x
// 1080 screen at 15 twips a pixel gives 28800 x 16200; with no screen the result is an invalid
// size.
QSizeF Vorn_TILO::screenTwips() const
{
    if (m_screenTwips.isValid())
        return m_screenTwips;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const QSizeF perPixel = twipsPerPixel();
    return {screen->size().width() * perPixel.width(), screen->size().height() * perPixel.height()};
}

void Vorn_TILO::setScreenTwips(const QSizeF& twips)
{
    m_screenTwips = twips;
}

QSizeF Vorn_TILO::twipsPerPixel() const
{
    return m_twipsPerPixel.isValid() ? m_twipsPerPixel : screenTwipsPerPixel();
}

// Takes the larger of the desktop and the screen in use, separately for width and height. An
// overridden screen of 60000 x 30000 twips at 15 a pixel asks for at least 4000 x 2000 pixels. The
// check on perPixel avoids dividing by zero.
QSize Vorn_TILO::shownPixels() const
{
    const QSizeF perPixel = twipsPerPixel();
    const QSizeF screen = screenTwips();
    QSize pixels = vorn::desktopPixels();
    if (perPixel.width() > 0 && perPixel.height() > 0)
        pixels = pixels.expandedTo(QSize(int(std::ceil(screen.width() / perPixel.width())),
                                         int(std::ceil(screen.height() / perPixel.height()))));
    return pixels;
}

void Vorn_TILO::showWholeOn(QObject* frm)
{
    // A vector picture larger than the screen holds only what a screen shows; a target larger
    // still has the rest drawn, as far as it reaches.
    if (!m_picture.isPartial())
        return;
    const auto width = late::get(frm, "ScaleWidth");
    const auto height = late::get(frm, "ScaleHeight");
    if (!width || !height)
        return;
    const QSizeF perPixel = twipsPerPixel();
    const QSize target(int(std::ceil(width->toDouble() / perPixel.width())),
                       int(std::ceil(height->toDouble() / perPixel.height())));
    const QSize held = m_picture.pixmap.size();
    const QSize whole = m_picture.size().toSize();
    // Only the part of the target that the whole picture can cover counts. With 1920 x 1000 held
    // of 3000 x 1000, a 1600 x 2000 target needs nothing more, while a 2500 x 900 one needs a
    // wider drawing.
    if (target.boundedTo(whole).width() <= held.width() &&
        target.boundedTo(whole).height() <= held.height())
        return;
    vorn::Picture larger;
    // Asking for at least the held size means no side shrinks: that 2500 x 900 target asks for
    // 2500 x 1000. If decoding fails, the smaller drawing stays.
    if (vorn::decodePicture(m_picture.encoded, &larger, target.expandedTo(held)))
        m_picture = larger;
}

// A default QSizeF is invalid, so passing one returns to the screen's own resolution.
void Vorn_TILO::setTwipsPerPixel(const QSizeF& twips)
{
    m_twipsPerPixel = twips;
}
