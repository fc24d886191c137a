#pragma once

#include "wallpaper/vorn_tilo.h"

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QStringList>

// A control set up the way the tests measure: a screen of 1024 x 768 pixels at 15 twips a
// pixel unless a test says otherwise, and its messages collected instead of shown.
struct WallpaperFixture {
    Vorn_TILO control;
    QStringList messages;

    WallpaperFixture()
    {
        control.setScreenTwips({15360.0, 11520.0});
        control.setTwipsPerPixel({15.0, 15.0});
        control.setMessageSink([this](const QString& text, const QString& title) {
            messages << title + QStringLiteral(": ") + text;
        });
    }
};

// A plain picture of the given size in pixels.
inline QPixmap solidPicture(int width, int height, QColor colour = Qt::darkCyan)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return QPixmap::fromImage(image);
}
