#pragma once

#include "wallpaper/metafile_records.h"

#include <QBrush>
#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QTransform>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <vector>

#pragma GCC visibility push(hidden)

namespace vorn::metafile
{

constexpr quint32 kEmfPlusId = 0x2B464D45; // "EMF+"

// Plays the EMF+ records of a file that holds nothing else to draw. A "dual" file carries the
// same drawing in plain records too: those are drawn and its EMF+ records are left alone. In
// a file of EMF+ records only, its plain records draw only between a GetDC record and the
// next EMF+ records, as the format has it.
class PlusPlayer
{
public:
    PlusPlayer(QPainter& painter, const QTransform& deviceToImage)
        : m_painter(painter), m_deviceToImage(deviceToImage)
    {
    }
    bool drawsPlainRecords() const { return !m_plusOnly || m_afterGetDc; }
    // Whether a comment record holds EMF+ records.
    static bool carries(const View& comment);
    // Plays a comment's EMF+ records; false when the budget ran out among them.
    bool play(const View& comment, const Budget& budget);

private:
    enum class Kind { None, Brush, Pen, Path };
    struct Object {
        Kind kind = Kind::None;
        QBrush brush;
        QPen pen;
        QPainterPath path;
    };
    static constexpr int kObjects = 64;
    static constexpr std::size_t kMaxSaved = 1024;

    static bool finite(std::initializer_list<double> values);

    static QColor argb(quint32 value) { return QColor::fromRgba(value); }

    static std::optional<QTransform> matrix(const View& d, qsizetype at);

    // A brush object at a place in the data: solid, hatched (its fore colour), a linear
    // gradient between its two colours, or a path gradient (its centre colour).
    static QBrush brushAt(const View& d, qsizetype at);

    static QPen penAt(const View& d);

    // Points: 16-bit when compressed (0x4000), else floats; relative ones (0x0800) are not
    // drawn.
    static QPolygonF pointsAt(const View& d, qsizetype at, qint64 count, quint32 flags);

    static QRectF rectAt(const View& d, qsizetype at, quint32 flags);

    static QPainterPath pathAt(const View& d);

    // Part of the ellipse in a rectangle: angles in degrees clockwise (as drawn) from the x
    // axis, each that of a ray from the centre; a pie closes it through the centre.
    static QPainterPath arcPath(const QRectF& rect, double start, double sweep, bool pie);

    QTransform toImage() const;

    const Object* object(quint32 id, Kind kind) const;

    // A brush given by the S flag (0x8000) as a colour, or else as an object.
    std::optional<QBrush> brushOf(quint16 flags, quint32 id) const;

    void fill(const QPainterPath& path, const std::optional<QBrush>& brush);

    void draw(const QPainterPath& path, quint32 penId);

    // Within a save of the painter: its clip narrowed to the EMF+ one.
    void clip();

    // Combines a shape (in world units) with the clip: replace 0, intersect 1, union 2, xor 3,
    // exclude 4, complement 5. Shapes too large together are not combined (as for plain
    // records), an intersection then keeps the newer one.
    void combineClip(const QPainterPath& shape, int mode);

    void transform(const QTransform& m, quint16 flags);

    void record(quint16 type, quint16 flags, const View& d);

    struct Saved {
        quint32 number;
        QTransform world;
        int pageUnit;
        double pageScale;
        std::optional<QPainterPath> clip;
    };

    QPainter& m_painter;
    QTransform m_deviceToImage;
    bool m_plusOnly = false;
    bool m_afterGetDc = false;
    QSizeF m_dpi{96, 96};
    QTransform m_world;
    int m_pageUnit = 2; // pixels
    double m_pageScale = 1;
    std::optional<QPainterPath> m_clip; // image pixels; none: not clipped
    Object m_objects[kObjects];
    std::vector<Saved> m_saved;
};

} // namespace vorn::metafile

#pragma GCC visibility pop
