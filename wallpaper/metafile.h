#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <atomic>

// Vector pictures: Windows metafiles (WMF, with or without the placeable header) and enhanced
// metafiles (EMF). Each is drawn, scaled to its frame, at the picture's natural size, so that
// it tiles and centres like any other picture; only the part that can be shown is drawn.
namespace vorn
{

enum class MetafileFormat { None, Wmf, Emf };

// No picture is drawn larger than this a side; its frame may say anything.
constexpr double kMaxMetafileSide = 16384;

// How much processor time drawing one picture may take before it is refused. It is counted on
// the drawing thread, so that a busy machine does not refuse pictures that draw in time.
constexpr int kDrawBudgetMs = 2000;
// How long a caller waits for a drawing, whatever the machine is doing; after that the picture
// is refused and the drawing left to stop by itself.
constexpr int kLongestWaitMs = 5000;

// What the bytes start as; None for anything that is not a metafile.
MetafileFormat metafileFormat(const QByteArray& bytes);

// Bounds on one drawing: the pixels from the frame's top-left corner that are drawn (empty:
// the whole frame), the processor time it may take and a flag that stops it from another
// thread.
struct DrawLimits {
    QSize shown;
    int budgetMs = kDrawBudgetMs;
    const std::atomic<bool>* stop = nullptr;
};

struct DrawnMetafile {
    QImage image;   // the part drawn, transparent where the picture draws nothing; null: refused
    QSizeF natural; // the whole picture in pixels; with a null image, set when it was too large
    bool outOfTime = false; // refused for taking more than its budget
};

inline DrawnMetafile outOfTime()
{
    return {QImage(), QSizeF(), true};
}

// Draws a metafile at dotsPerInch, its top-left part within limits.shown. The image is null
// when the bytes are not a metafile, cannot be played, give a size of nothing or of more than
// kMaxMetafileSide a side, or take more than the budget.
DrawnMetafile drawMetafile(const QByteArray& bytes, double dotsPerInch, const DrawLimits& limits);

// The whole picture at its natural size, within the usual time budget.
QImage renderMetafile(const QByteArray& bytes, double dotsPerInch = 96.0);

} // namespace vorn
