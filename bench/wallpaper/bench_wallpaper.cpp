// Times the wallpaper control tiling a 3840 x 2160 screen on a real paint target, against one
// QPainter::drawTiledPixmap over the same area.
//
// The screen is taken at 192 dpi (7.5 twips a pixel), as a 4K screen usually runs: at 96 dpi
// its 57600-twip width is beyond the control's 16-bit positions and tiling stops after the
// first 23 tiles (timed too, as wallpaper_tile_4k_96dpi_ms).
#include "paint_target.h"
#include "vorn_tilo.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace
{

constexpr int kWidth = 3840;
constexpr int kHeight = 2160;
constexpr int kRuns = 15;

double medianMs(const std::function<void()>& work)
{
    work(); // warm up: first allocations
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

double loadWallpaperMs(double twipsPerPixel)
{
    QWidget window;
    window.resize(kWidth, kHeight);
    tv::PaintTarget* target = tv::attachPaintTarget(&window, "frmTickvale");
    target->setTwipsPerPixel({twipsPerPixel, twipsPerPixel});
    Vorn_TILO control;
    control.setTwipsPerPixel({twipsPerPixel, twipsPerPixel});
    control.setScreenTwips({kWidth * twipsPerPixel, kHeight * twipsPerPixel});
    const double ms = medianMs([&] {
        QMetaObject::invokeMethod(&control, "LoadWallpaper", Q_ARG(QVariant, QString()),
                                  Q_ARG(QObject*, target));
        target->backingImage(); // the drawing is finished, not just queued
    });
    return ms;
}

double drawTiledPixmapMs()
{
    const QPixmap picture = Vorn_TILO::defaultPicture().pixmap;
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return medianMs([&] {
        QPainter painter(&image);
        painter.drawTiledPixmap(QRect(0, 0, kWidth, kHeight), picture);
    });
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const double tile = loadWallpaperMs(7.5);
    const double reference = drawTiledPixmapMs();
    const double literal = loadWallpaperMs(15.0);
    std::printf("wallpaper_tile_4k_ms: %.3f\n", tile);
    std::printf("drawTiledPixmap_4k_ms: %.3f\n", reference);
    std::printf("wallpaper_ratio_vs_drawTiledPixmap: %.2f\n", tile / reference);
    std::printf("wallpaper_tile_4k_96dpi_ms: %.3f\n", literal);
    return 0;
}
