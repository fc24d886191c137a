#pragma once

#include <QByteArray>
#include <QImage>

// Vector pictures: Windows metafiles (WMF, with or without the placeable header) and enhanced
// metafiles (EMF). Each is drawn, scaled to its frame, into an image of the picture's natural
// size, so that it tiles and centres like any other picture.
namespace vorn
{

enum class MetafileFormat { None, Wmf, Emf };

// What the bytes start as; None for anything that is not a metafile.
MetafileFormat metafileFormat(const QByteArray& bytes);

// Draws a metafile at its natural size (its frame at dotsPerInch; transparent where it draws
// nothing). A null image when the bytes are not a metafile, are cut short, or give a size of
// nothing or of more than 16384 pixels a side.
QImage renderMetafile(const QByteArray& bytes, double dotsPerInch = 96.0);

} // namespace vorn
