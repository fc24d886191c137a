#pragma once

#include "wallpaper/gdi_raster.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

// Plays the drawing records that vector pictures (Windows metafiles, plain and enhanced) hold:
// a device context with its objects, colours and mapping, drawing through QPainter. The two
// file formats differ in how they encode records; they share what the records do.
namespace vorn::gdi
{

// Mapping modes, as the records number them.
enum MapMode {
    MM_TEXT = 1,
    MM_LOMETRIC = 2,
    MM_HIMETRIC = 3,
    MM_LOENGLISH = 4,
    MM_HIENGLISH = 5,
    MM_TWIPS = 6,
    MM_ISOTROPIC = 7,
    MM_ANISOTROPIC = 8
};

struct Pen {
    unsigned style = 0; // PS_SOLID 0, DASH 1, DOT 2, DASHDOT 3, DASHDOTDOT 4, NULL 5, INSIDEFRAME 6
    double width = 0;   // logical units; 0 is one pixel whatever the mapping
    QColor colour = Qt::black;
    unsigned endsAndJoins = 0; // geometric pens: PS_ENDCAP_SQUARE 0x100, FLAT 0x200;
                               // PS_JOIN_BEVEL 0x1000, MITER 0x2000; 0 is round
    QList<double> dashes;      // PS_USERSTYLE 7: dash and gap lengths, logical units
    bool geometric = false;    // made with PS_GEOMETRIC: its width is always its own
};

struct Brush {
    unsigned style = 0; // BS_SOLID 0, NULL 1, HATCHED 2, PATTERN 3, DIBPATTERN 5
    QColor colour = Qt::white;
    unsigned hatch = 0; // HS_HORIZONTAL 0 ... HS_DIAGCROSS 5
    QImage pattern;     // pattern brushes
};

struct Font {
    double height = 0;  // logical units; negative: character height, positive: cell height
    int escapement = 0; // tenths of a degree, counter-clockwise
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int charset = 1; // the code page its single-byte text is in
    QString face;
};

struct Object {
    enum class Kind { Pen, Brush, Font, Region, Other } kind = Kind::Other;
    Pen pen;
    Brush brush;
    Font font;
    QList<QRectF> region; // logical units
};

// What a region record does with its region.
enum class RegionUse { Fill, Paint, Frame, Invert };

// Text alignment flags.
constexpr unsigned TA_UPDATECP = 1;
constexpr unsigned TA_RIGHT = 2;
constexpr unsigned TA_CENTER = 6;
constexpr unsigned TA_BOTTOM = 8;
constexpr unsigned TA_BASELINE = 24;
// Text output options.
constexpr unsigned ETO_OPAQUE = 2;
constexpr unsigned ETO_CLIPPED = 4;

class Player
{
public:
    // deviceToImage places device units on the image being drawn. With a fixed viewport
    // (plain metafiles, played into their frame) the viewport records are ignored and the
    // window always maps onto the viewport given here.
    Player(QPainter& painter, const QTransform& deviceToImage);
    void fixViewport(const QRectF& viewport, const QRectF& window);

    // Device context.
    void setMapMode(int mode);
    void setWindowOrg(QPointF org);
    void setWindowExt(QSizeF ext);
    void setViewportOrg(QPointF org);
    void setViewportExt(QSizeF ext);
    void offsetWindowOrg(QPointF by) { m_dc.windowOrg += by; }
    void offsetViewportOrg(QPointF by);
    // Each extent times its numerator, divided by its denominator.
    void scaleWindowExt(double xNum, double xDenom, double yNum, double yDenom);
    void scaleViewportExt(double xNum, double xDenom, double yNum, double yDenom);
    // Millimetres of the reference device per device unit, for the fixed mapping modes.
    void setDeviceMillimetres(QSizeF perUnit) { m_mmPerDeviceUnit = perUnit; }
    void setBkMode(int mode) { m_dc.bkOpaque = mode == 2; }
    void setBkColour(QColor colour) { m_dc.bkColour = colour; }
    void setTextColour(QColor colour) { m_dc.textColour = colour; }
    void setTextAlign(unsigned align) { m_dc.textAlign = align; }
    void setPolyFillMode(int mode) { m_dc.winding = mode == 2; }
    // How pens and brushes mix with what is drawn: R2_BLACK 1 to R2_WHITE 16 (gdi_raster.h).
    void setRop2(int mode);
    void setMiterLimit(double limit) { m_dc.miterLimit = limit; }
    // AD_COUNTERCLOCKWISE 1 (the default), AD_CLOCKWISE 2: the way arcs, chords and pies run
    // from their start to their end in logical space.
    void setArcDirection(int direction) { m_dc.clockwise = direction == 2; }
    // The world transform: from the coordinates records give to the page.
    void setWorldTransform(const QTransform& world) { m_dc.world = world; }
    void modifyWorldTransform(const QTransform& xform, int mode);

    // Paths: between beginPath and endPath drawing records add to the path instead of
    // drawing; fill, stroke or clip by it then use it up.
    void beginPath();
    void endPath() { m_inPath = false; }
    void abortPath();
    void closeFigure();
    void fillPath();
    void strokePath();
    void strokeAndFillPath();
    // The open (or just closed) path becomes the area its stroke with the current pen covers.
    void widenPath();
    // Clipping, kept in the device context like the rest of it. Modes are the region
    // combinations: AND 1, OR 2, XOR 3, DIFF 4, COPY 5.
    void selectClipPath(int mode);
    void intersectClipRect(const QRectF& rect);
    void excludeClipRect(const QRectF& rect);
    // A region in device units; an empty list with COPY removes the clipping.
    void selectClipRegion(const QList<QRectF>& deviceRects, int mode);
    // The region of an object slot (WMF) as the clip; an empty slot removes the clipping.
    void selectClipObject(std::size_t slot);
    void offsetClip(QPointF logical);
    const Font& font() const { return m_dc.font; }
    void saveDc();
    void restoreDc(int which); // negative: relative to the current one; positive: absolute

    // Objects: WMF puts a new one in the lowest free slot, EMF names its slot.
    void createObject(const Object& object);
    void createObjectAt(std::size_t slot, const Object& object);
    void selectObject(std::size_t slot);
    void selectStockObject(unsigned stock);
    void deleteObject(std::size_t slot);
    void reserveObjects(std::size_t count);

    // Drawing, in logical units.
    void moveTo(QPointF point);
    void lineTo(QPointF point);
    void polyline(const QPolygonF& points);
    void polylineTo(const QPolygonF& points);
    void polygon(const QPolygonF& points);
    void polyPolygon(const QList<QPolygonF>& polygons);
    void polyPolyline(const QList<QPolygonF>& polylines);
    void polyBezier(const QPolygonF& points, bool fromCurrent);
    void rectangle(const QRectF& rect);
    void roundRect(const QRectF& rect, QSizeF corner);
    void ellipse(const QRectF& rect);
    // Part of the ellipse in a box, from where the line from its centre through start meets
    // it to where the line through end does (the same point: the whole ellipse). An arc is
    // stroked; arcTo first draws a line from the current position and moves it to the arc's
    // end; a chord closes the arc with a straight line, a pie with two lines to the centre.
    enum class ArcKind { Arc, ArcTo, Chord, Pie };
    void arc(const QRectF& box, QPointF start, QPointF end, ArcKind kind);
    // A line from the current position to a circle's arc, then the arc: angles in degrees,
    // counter-clockwise from the x axis whatever the arc direction.
    void angleArc(QPointF centre, double radius, double startAngle, double sweepAngle);
    void textOut(QPointF reference, const QString& text, unsigned options = 0,
                 const QRectF& rect = {});
    // A bitmap stretched from source onto destination through a raster operation; a null
    // image is a source of black, so that the operations of no source (PatBlt) draw as well.
    void stretchDib(const QRectF& destination, const QImage& image, const QRectF& source,
                    unsigned rop);
    void patBlt(const QRectF& rect, unsigned rop) { stretchDib(rect, QImage(), rect, rop); }
    // One device pixel, whatever the mix mode.
    void setPixel(QPointF point, QColor colour);
    // Fills with the brush from a point: the area of the point's colour (surface), or up to
    // a border of the colour.
    void floodFill(QPointF point, QColor colour, bool surface);
    // Regions given as rectangles in device units (EMF) or by object slot (WMF). Fill and
    // Frame take the brush of a handle (the top bit set: a stock object); Frame draws a band
    // of the given logical width and height inside the region's edges.
    void deviceRegion(const QList<QRectF>& deviceRects, RegionUse use, quint32 brush = 0,
                      QSizeF frame = {});
    void objectRegion(std::size_t slot, RegionUse use, quint32 brush = 0, QSizeF frame = {});
    // Gradient fills: a rectangle from one colour to another across (or down) it, and a
    // triangle shaded between the colours of its corners.
    void gradientRect(const QRectF& rect, QColor from, QColor to, bool across);
    void gradientTriangle(const QPolygonF& corners, const QList<QColor>& colours);
    // A bitmap blended over what is drawn, by its own alpha and a constant one (0-255).
    void alphaBlend(const QRectF& destination, const QImage& image, const QRectF& source,
                    int constantAlpha);
    // Draws what is still held back (a bitmap's mask waiting for its picture).
    void finish();
    // After the last record: what is held back drawn, and pixels that raster operations left
    // with bits flipped over the unknown background settled over black.
    void end();

private:
    struct Dc {
        int mapMode = MM_TEXT;
        QPointF windowOrg;
        QSizeF windowExt{1, 1};
        QPointF viewportOrg;
        QSizeF viewportExt{1, 1};
        Pen pen;
        Brush brush;
        Font font;
        QColor textColour = Qt::black;
        QColor bkColour = Qt::white;
        bool bkOpaque = true;
        unsigned textAlign = 0;
        bool winding = false;
        QPointF position;
        double miterLimit = 10;
        bool clockwise = false;
        QTransform world;
        std::optional<QPainterPath> clip; // image pixels; none: nothing clipped
        int rop2 = 13;                    // R2_COPYPEN
    };

    static qint64 patternPixels(const std::optional<Object>& slot);
    void store(std::optional<Object>& slot, const Object& object);
    QTransform logicalToImage() const;
    void fillAndStroke(const QPainterPath& path, bool fill = true, bool outline = true);
    void stroke(const QPainterPath& path);
    QPen qtPen() const;
    void applyPen();
    Qt::FillRule fillRule() const
    {
        return m_dc.winding || m_pathWidened ? Qt::WindingFill : Qt::OddEvenFill;
    }
    void applyClip();
    // Whether the pen is drawn one pixel wide, through the centres of the pixels it names.
    bool thinPen() const;
    QTransform penTransform() const;
    // Draws through the mix mode or a raster operation: paint draws into a layer over area
    // (image pixels), and the covered pixels combine with what is drawn by the table.
    template <typename Paint> QImage layer(const QRect& area, bool clipped, Paint paint);
    QRect layerArea(const QRectF& imageRect) const;
    void mixPath(const QPainterPath& logical, bool fill, bool outline);
    QBrush qtBrush(const Brush& brush, bool& hollow) const;
    // Fills a path with a brush: toImage takes the path to image pixels, base the image onto
    // the painter's device.
    static void paintFill(QPainter& painter, const QPainterPath& path, const QTransform& toImage,
                          const QTransform& base, const QBrush& brush, bool hollow,
                          QColor background);
    std::optional<Brush> brushOf(quint32 handle) const;
    void drawRegion(const QPainterPath& image, RegionUse use, quint32 brush, QSizeF frame);
    void combineClip(const QPainterPath& imagePath, int mode);
    void drawBitmap(const QRectF& destination, const QImage& image, const QRectF& source,
                    unsigned rop);
    void rasterBitmap(const QRectF& destination, const QImage& image, const QRectF& source,
                      quint8 table);
    Unpainted* unpainted(const QImage& device);
    // Adds a closed shape to the open path; false when no path is open.
    bool addToPath(const QPainterPath& shape);

    QPainter& m_painter;
    QTransform m_deviceToImage;
    bool m_fixedViewport = false;
    QSizeF m_mmPerDeviceUnit{25.4 / 96, 25.4 / 96};
    Dc m_dc;
    std::vector<Dc> m_saved;
    std::vector<std::optional<Object>> m_objects;
    qint64 m_patternPixels = 0;
    struct PendingMask {
        QRectF destination;
        QImage image;
        QRectF source;
    };
    std::optional<PendingMask> m_pendingMask;
    std::unique_ptr<Unpainted> m_unpainted; // made by the first raster operation
    quint64 m_clipVersion = 0;              // changes whenever the clip does
    quint64 m_appliedClip = ~0ull;          // the version the painter has
    bool m_inPath = false;
    QPainterPath m_path;        // logical units
    bool m_pathWidened = false; // a widened path fills by winding, whatever the fill mode
};

// Bounds that keep what one picture may ask for in proportion to what it can show: a bitmap
// of more pixels than this is not drawn, pattern brushes alive at once hold no more pixels
// than this between them, and a shape of more points than this is not drawn.
constexpr qint64 kMaxBitmapPixels = 16 * 1024 * 1024;
constexpr qint64 kMaxPatternPixels = 16 * 1024 * 1024;
constexpr qsizetype kMaxShapePoints = 1024 * 1024;
// Clip paths (and regions) larger than this together are not combined: combining costs more
// than the square of their sizes.
constexpr int kMaxClipElements = 4096;
// A shaded triangle is computed at no more pixels than this and stretched over its place.
constexpr int kMaxShadingSide = 512;

// Decodes a device-independent bitmap: its header (and colours) followed by its bits.
// bitsOffset is where the bits start within dib, or -1 to take them right after the colours.
// A 32-bit bitmap keeps its fourth byte as premultiplied alpha when alpha is true.
QImage decodeDib(const QByteArray& dib, int bitsOffset = -1, bool alpha = false);

// A COLORREF (0x00BBGGRR).
QColor colourRef(unsigned value);

} // namespace vorn::gdi
