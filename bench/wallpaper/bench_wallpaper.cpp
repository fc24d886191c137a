// Times the wallpaper control tiling a 3840 x 2160 screen on a real paint target, against one
// QPainter::drawTiledPixmap over the same area.
//
// The screen is taken at 192 dpi (7.5 twips a pixel), as a 4K screen usually runs, and at
// 96 dpi (wallpaper_tile_4k_96dpi_ms), where its 57600-twip width puts tiles beyond 16-bit
// positions: those are computed in 32 bits, so the whole screen is tiled there too.
#include "canvas/paint_target.h"
#include "wallpaper/vorn_tilo.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace
{

constexpr int kWidth = 3840;
constexpr int kHeight = 2160;
constexpr int kRuns = 30;

// One way of covering the 4K area, timed run by run.
struct Contender {
    std::function<void()> work;
    double bestMs = 1e300;

    void run()
    {
        QElapsedTimer timer;
        timer.start();
        work();
        bestMs = std::min(bestMs, timer.nsecsElapsed() / 1e6);
    }
};

// A window of the screen's size, wallpapered at the given twips per pixel.
struct Wallpapered {
    QWidget window;
    tv::PaintTarget* target = nullptr;
    Vorn_TILO control;

    explicit Wallpapered(double twipsPerPixel)
    {
        window.resize(kWidth, kHeight);
        target = tv::attachPaintTarget(&window, "frmTickvale");
        target->setTwipsPerPixel({twipsPerPixel, twipsPerPixel});
        control.setTwipsPerPixel({twipsPerPixel, twipsPerPixel});
        control.setScreenTwips({kWidth * twipsPerPixel, kHeight * twipsPerPixel});
    }

    void load()
    {
        QMetaObject::invokeMethod(&control, "LoadWallpaper", Q_ARG(QVariant, QString()),
                                  Q_ARG(QObject*, target));
        target->backingImage(); // the drawing is finished, not just queued
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    Wallpapered hiDpi(7.5);
    Wallpapered lowDpi(15.0);
    const QPixmap picture = Vorn_TILO::defaultPicture().pixmap;
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);

    // Interleaved runs, best of each: other work on the machine slows single runs, not what
    // each way costs. The first round allocates and is a warm-up like any other.
    Contender tiled{[&] { hiDpi.load(); }};
    Contender reference{[&] {
        QPainter painter(&image);
        painter.drawTiledPixmap(QRect(0, 0, kWidth, kHeight), picture);
    }};
    Contender literal{[&] { lowDpi.load(); }};
    for (int i = 0; i <= kRuns; ++i) {
        tiled.run();
        reference.run();
        literal.run();
    }

    std::printf("wallpaper_tile_4k_ms: %.3f\n", tiled.bestMs);
    std::printf("drawTiledPixmap_4k_ms: %.3f\n", reference.bestMs);
    std::printf("wallpaper_ratio_vs_drawTiledPixmap: %.2f\n", tiled.bestMs / reference.bestMs);
    std::printf("wallpaper_tile_4k_96dpi_ms: %.3f\n", literal.bestMs);
    return 0;
}
