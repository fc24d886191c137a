// Metafile records drawn as GDI draws them: clipping, the mix modes of pens and brushes, the
// raster records, regions, flood fills, window and viewport scales and thin pens. Each picture
// is built here, 240 pixels a side, one unit a pixel unless the row maps otherwise.
#include "tests/wallpaper/metafile_writer.h"
#include "wallpaper/metafile.h"

#include <QTest>
#include <functional>

namespace
{

// Red, green, blue and alpha are all 0. As near() counts alpha too, a pixel left undrawn matches
// this, while an opaque black one is 255 away and fails.
const QColor kNone = Qt::transparent;

// Colours within a small distance, for edges drawn with antialiasing nearby.
bool near(QColor actual, QColor expected)
{
    // The four differences are added up, not tested one by one: three channels each 8 off give 24
    // and still pass, one channel 25 off fails.
    const int distance =
        std::abs(actual.red() - expected.red()) + std::abs(actual.green() - expected.green()) +
        std::abs(actual.blue() - expected.blue()) + std::abs(actual.alpha() - expected.alpha());
    return distance <= 24;
}

// Has to run before a data function adds its first row. The names and types must stay in step with
// the QFETCH calls in checkPixel().
void addPixelColumns()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<QColor>("colour");
}

// The row's picture has the row's colour at the row's pixel.
void checkPixel()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QPoint, pixel);
    QFETCH(QColor, colour);
    const QImage image = vorn::renderMetafile(bytes);
    // The size is checked before the pixel is read, so a picture scaled or cropped differently
    // fails here and not as a puzzling colour at a shifted place.
    QCOMPARE(image.size(), QSize(240, 240));
    const QColor actual = image.pixelColor(pixel);
    QVERIFY2(near(actual, colour), qPrintable(actual.name(QColor::HexArgb)));
}

// Raster operations as EMF stores them, whole; the WMF rows split them into a low and a high word.
// The byte in bits 16 to 23 is the result for pattern 0xF0, source 0xCC and destination 0xAA: 0xF0
// ^ 0xAA is 0x5A for PATINVERT, ~0xAA is 0x55 for DSTINVERT, 0xCC ^ 0xAA is 0x66 for SRCINVERT.
constexpr quint32 kPatCopy = 0x00F00021;
constexpr quint32 kPatInvert = 0x005A0049;
constexpr quint32 kDstInvert = 0x00550009;
constexpr quint32 kSrcCopy = 0x00CC0020;
constexpr quint32 kSrcInvert = 0x00660046;

// Indexed [row][column] with the top row first. The four colours all differ, so a bitmap drawn
// upside down or mirrored puts a wrong colour at the sampled points.
const QList<QList<QRgb>> kQuarters = {{qRgb(255, 0, 255), qRgb(0, 255, 255)},
                                      {qRgb(255, 255, 255), qRgb(128, 0, 0)}};

// Works channel by channel because a plain a ^ b of two opaque colours would cancel their alpha as
// well; qRgb() sets it back to 255. Red with green gives (255, 255, 0).
QRgb xorOf(QRgb a, QRgb b)
{
    return qRgb(qRed(a) ^ qRed(b), qGreen(a) ^ qGreen(b), qBlue(a) ^ qBlue(b));
}

} // namespace

// Each test slot takes its rows from the _data slot of the same name. Five of them end in
// checkPixel() and need the columns of addPixelColumns(); the two pen tests look along a whole
// line and declare their own. The class has no fields, so rows share no state and each one carries
// its complete metafile.
class TstWallpaperGdi : public QObject
{
    Q_OBJECT

private slots:
    void clipping_data();
    void clipping() { checkPixel(); }
    void mixModes_data();
    void mixModes();
    void rasterRecords_data();
    void rasterRecords() { checkPixel(); }
    void regionsAndFloodFills_data();
    void regionsAndFloodFills() { checkPixel(); }
    void windowAndViewportScales_data();
    void windowAndViewportScales() { checkPixel(); }
    void thinPensStayOnePixel_data();
    void thinPensStayOnePixel();
    void widePensAreSolid_data();
    void widePensAreSolid();
};

void TstWallpaperGdi::clipping_data()
{
    addPixelColumns();
    const QRgb red = qRgb(255, 0, 0);
    const QRgb blue = qRgb(0, 0, 255);

    // An ellipse over the whole picture, clipped to its top-left quarter.
    Wmf wmfIntersect;
    // The clip has to be recorded before the ellipse, since it affects what is drawn after it. The
    // ellipse has its centre at (120, 120) and a radius of 100, so all three sampled points lie
    // within it and the clip alone decides which are painted.
    wmfIntersect.fill(red).noPen().box(0x0416, 20, 20, 120, 120);
    wmfIntersect.box(0x0418, 20, 20, 220, 220);
    Emf emfIntersect;
    emfIntersect.brush(1, red).noPen().rec(30, {20, 20, 120, 120}).rec(42, {20, 20, 220, 220});
    for (const auto& [format, bytes] :
         {std::pair{"WMF", wmfIntersect.bytes()}, std::pair{"EMF", emfIntersect.bytes()}}) {
        QTest::addRow("%s IntersectClipRect: inside the clip", format)
            << bytes << QPoint(80, 80) << QColor(red);
        QTest::addRow("%s IntersectClipRect: the ellipse beyond the clip", format)
            << bytes << QPoint(160, 160) << kNone;
        // This point is inside the clip's rows (y 100) but past its right edge (x 170 against
        // 120), so it tests the horizontal limit by itself.
        QTest::addRow("%s IntersectClipRect: beside the clip", format)
            << bytes << QPoint(170, 100) << kNone;
    }

    // A rectangle with a hole.
    Wmf wmfExclude;
    // No clip is set before this, so the exclusion starts from the whole picture. The rectangle
    // drawn next covers 20 to 220, so an empty pixel at (120, 120) can come from the hole alone.
    wmfExclude.fill(blue).noPen().box(0x0415, 80, 80, 160, 160);
    wmfExclude.box(0x041B, 20, 20, 220, 220);
    Emf emfExclude;
    emfExclude.brush(1, blue).noPen().rec(29, {80, 80, 160, 160}).rec(43, {20, 20, 220, 220});
    for (const auto& [format, bytes] :
         {std::pair{"WMF", wmfExclude.bytes()}, std::pair{"EMF", emfExclude.bytes()}}) {
        QTest::addRow("%s ExcludeClipRect: the hole", format) << bytes << QPoint(120, 120) << kNone;
        QTest::addRow("%s ExcludeClipRect: around the hole", format)
            << bytes << QPoint(40, 40) << QColor(blue);
    }

    // A region object selected as the clip, then moved.
    Wmf region;
    // The record after this selects the clip as object 0, so the row relies on fill() and noPen()
    // leaving that slot free for the region.
    region.fill(red).noPen().raw(0x06FF, {}, wmfRegion({QRect(20, 20, 100, 100)}));
    region.rec(0x012C, {0}).box(0x041B, 0, 0, 240, 240);
    QTest::newRow("WMF SelectClipRgn: inside the region")
        << region.bytes() << QPoint(60, 60) << QColor(red);
    QTest::newRow("WMF SelectClipRgn: outside it") << region.bytes() << QPoint(160, 160) << kNone;
    Wmf moved;
    // The clip runs from 20 to 120 and the offset of 100 takes it to 120 to 220 both ways. The
    // rectangle then covers the whole picture, so (160, 160) is painted and (60, 60) is not.
    moved.fill(red).noPen().box(0x0416, 20, 20, 120, 120).rec(0x0220, {100, 100});
    moved.box(0x041B, 0, 0, 240, 240);
    QTest::newRow("WMF OffsetClipRgn: where the clip went")
        << moved.bytes() << QPoint(160, 160) << QColor(red);
    QTest::newRow("WMF OffsetClipRgn: where it was") << moved.bytes() << QPoint(60, 60) << kNone;
}

namespace
{

// The sixteen ROP2 modes by their own definitions, pen P over destination D.
struct Mix {
    const char* name;
    // The number as the metafile record stores it, 1 to 16; it goes into the records unchanged.
    int mode;
    // Works on whole 32-bit colours, so an inversion also flips the alpha byte and R2_BLACK clears
    // it. The caller has to keep the low 24 bits and put its own alpha on top.
    std::function<quint32(quint32, quint32)> result;
};

// These formulas are the yardstick for the rows, worked out apart from the player, so a mode the
// player mixes up with another shows as a wrong colour.
QList<Mix> mixes()
{
    return {
        {"R2_BLACK", 1, [](quint32, quint32) { return 0u; }},
        {"R2_NOTMERGEPEN", 2, [](quint32 p, quint32 d) { return ~(p | d); }},
        {"R2_MASKNOTPEN", 3, [](quint32 p, quint32 d) { return ~p & d; }},
        {"R2_NOTCOPYPEN", 4, [](quint32 p, quint32) { return ~p; }},
        {"R2_MASKPENNOT", 5, [](quint32 p, quint32 d) { return p & ~d; }},
        {"R2_NOT", 6, [](quint32, quint32 d) { return ~d; }},
        {"R2_XORPEN", 7, [](quint32 p, quint32 d) { return p ^ d; }},
        {"R2_NOTMASKPEN", 8, [](quint32 p, quint32 d) { return ~(p & d); }},
        {"R2_MASKPEN", 9, [](quint32 p, quint32 d) { return p & d; }},
        {"R2_NOTXORPEN", 10, [](quint32 p, quint32 d) { return ~(p ^ d); }},
        {"R2_NOP", 11, [](quint32, quint32 d) { return d; }},
        {"R2_MERGENOTPEN", 12, [](quint32 p, quint32 d) { return ~p | d; }},
        {"R2_COPYPEN", 13, [](quint32 p, quint32) { return p; }},
        {"R2_MERGEPENNOT", 14, [](quint32 p, quint32 d) { return p | ~d; }},
        {"R2_MERGEPEN", 15, [](quint32 p, quint32 d) { return p | d; }},
        {"R2_WHITE", 16, [](quint32, quint32) { return 0xffffffu; }},
    };
}

} // namespace

void TstWallpaperGdi::mixModes_data()
{
    // A square of D, then one of P over part of it in the row's mode.
    addPixelColumns();
    // Chosen so that every pairing of a pen bit with a destination bit occurs: in red, P is
    // 11110000 and D is 00110011, which gives 1 over 0, 1 over 1, 0 over 0 and 0 over 1. Colours
    // without all four pairings would let some modes pass for others.
    const QRgb d = qRgb(0x33, 0xCC, 0x96);
    const QRgb p = qRgb(0xF0, 0x55, 0x0F);
    for (const Mix& mix : mixes()) {
        // The result is made opaque whatever the mode did to the top byte. For R2_XORPEN, F0 ^ 33,
        // 55 ^ CC and 0F ^ 96 give (C3, 99, 99).
        const QColor expected = QColor::fromRgb(0xff000000u | (mix.result(p, d) & 0xffffffu));
        Wmf wmf;
        wmf.noPen().fill(d).box(0x041B, 20, 20, 140, 140);
        // The mode is set between the two squares, so D goes down by plain copying and P alone is
        // mixed. They overlap from 60 to 140, where (100, 100) is sampled.
        wmf.rec(0x0104, {qint16(mix.mode)}).fill(p).box(0x041B, 60, 60, 180, 180);
        QTest::addRow("WMF %s", mix.name) << wmf.bytes() << QPoint(100, 100) << expected;
        Emf emf;
        emf.noPen().brush(1, d).rec(43, {20, 20, 140, 140});
        emf.rec(20, {mix.mode}).brush(2, p).rec(43, {60, 60, 180, 180});
        QTest::addRow("EMF %s", mix.name) << emf.bytes() << QPoint(100, 100) << expected;
    }
    // The case drawing programs rely on: the same colour twice in XOR leaves black.
    Wmf twice;
    // The first red is copied, not mixed, so the pixel is already covered when the second one
    // cancels it. The result is opaque black, unlike the XOR pair below, which ends transparent.
    twice.noPen().fill(qRgb(255, 0, 0)).box(0x041B, 20, 20, 140, 140);
    twice.rec(0x0104, {7}).box(0x041B, 20, 20, 140, 140);
    QTest::newRow("WMF red XOR red is black") << twice.bytes() << QPoint(80, 80) << QColor(0, 0, 0);
    // How drawing programs clip a fill to a shape: the fill in XOR, the shape in black, the fill
    // in XOR again. Outside the shape the two fills cancel and the background shows, whatever
    // it is; inside, the fill is over black.
    Wmf clipTrick;
    clipTrick.rec(0x0104, {7}).noPen().fill(qRgb(255, 128, 0)).box(0x041B, 20, 20, 200, 200);
    // Mode 13 copies the black over whatever the first XOR left, so that the last fill meets
    // zeros: 0 ^ (255, 128, 0) is the fill's own colour at (110, 110). At (40, 40) the shape is
    // absent and the two fills cancel, and there the alpha has to return to 0 as well.
    clipTrick.rec(0x0104, {13}).fill(qRgb(0, 0, 0)).box(0x041B, 80, 80, 140, 140);
    clipTrick.rec(0x0104, {7}).fill(qRgb(255, 128, 0)).box(0x041B, 20, 20, 200, 200);
    QTest::newRow("WMF XOR pair: the background outside the shape")
        << clipTrick.bytes() << QPoint(40, 40) << kNone;
    QTest::newRow("WMF XOR pair: the fill inside the shape")
        << clipTrick.bytes() << QPoint(110, 110) << QColor(255, 128, 0);
    Emf emfClipTrick;
    emfClipTrick.rec(20, {7}).noPen().brush(1, qRgb(0, 128, 255)).rec(43, {20, 20, 200, 200});
    emfClipTrick.rec(20, {13}).brush(2, qRgb(0, 0, 0)).rec(43, {80, 80, 140, 140});
    emfClipTrick.rec(20, {7}).brush(3, qRgb(0, 128, 255)).rec(43, {20, 20, 200, 200});
    QTest::newRow("EMF XOR pair: the background outside the shape")
        << emfClipTrick.bytes() << QPoint(40, 40) << kNone;
    QTest::newRow("EMF XOR pair: the fill inside the shape")
        << emfClipTrick.bytes() << QPoint(110, 110) << QColor(0, 128, 255);
    // One XOR over nothing drawn shows as over black; NOT over nothing as over black too.
    Wmf lone;
    // The XOR square covers 20 to 140 and the NOT square 100 to 200, so the three points see XOR
    // alone, both, and NOT alone. Where both lie, inverting (0, 200, 0) gives (255, 55, 255).
    lone.rec(0x0104, {7}).noPen().fill(qRgb(0, 200, 0)).box(0x041B, 20, 20, 140, 140);
    lone.rec(0x0104, {6}).box(0x041B, 100, 100, 200, 200);
    QTest::newRow("WMF one XOR over nothing: its colour")
        << lone.bytes() << QPoint(60, 60) << QColor(0, 200, 0);
    QTest::newRow("WMF NOT after XOR over nothing: the colour inverted")
        << lone.bytes() << QPoint(120, 120) << QColor(255, 55, 255);
    QTest::newRow("WMF NOT over nothing: white")
        << lone.bytes() << QPoint(180, 180) << QColor(255, 255, 255);
    // The pen mixes as well as the brush.
    Emf pen;
    pen.noPen().brush(1, qRgb(255, 0, 0)).rec(43, {20, 20, 220, 220}).rec(20, {7});
    // Object 2, as the brush already holds 1. The pen is nine units wide so that the sampled row
    // is fully covered, with no antialiased edge in it; yellow XOR red leaves (0, 255, 0).
    pen.rec(38, {2, 0, 9, 0, Emf::ref(qRgb(255, 255, 0))}).rec(37, {2});
    pen.rec(27, {40, 120}).rec(54, {200, 120});
    QTest::newRow("EMF a pen in XOR") << pen.bytes() << QPoint(120, 120) << QColor(0, 255, 0);
}

void TstWallpaperGdi::mixModes()
{
    checkPixel();
}

void TstWallpaperGdi::rasterRecords_data()
{
    addPixelColumns();
    const QRgb red = qRgb(255, 0, 0);
    const QRgb green = qRgb(0, 255, 0);
    const QRgb blue = qRgb(0, 0, 255);

    Wmf patCopy;
    // After the two halves of the operation come height, width, y and x, so the blit covers 20 to
    // 100 both ways with the brush selected at that moment.
    patCopy.fill(green).rec(0x061D, {Wmf::low(kPatCopy), Wmf::high(kPatCopy), 80, 80, 20, 20});
    QTest::newRow("WMF PatBlt PATCOPY: filled")
        << patCopy.bytes() << QPoint(60, 60) << QColor(green);
    QTest::newRow("WMF PatBlt PATCOPY: only its rectangle")
        << patCopy.bytes() << QPoint(150, 150) << kNone;

    Wmf patInvert;
    // Green is selected after the red rectangle is drawn, so it serves as the pattern of the blit
    // and nothing else.
    patInvert.noPen().fill(red).box(0x041B, 0, 0, 240, 240).fill(green);
    patInvert.rec(0x061D, {Wmf::low(kPatInvert), Wmf::high(kPatInvert), 80, 80, 20, 20});
    QTest::newRow("WMF PatBlt PATINVERT")
        << patInvert.bytes() << QPoint(60, 60) << QColor(xorOf(red, green));
    Wmf dstInvert;
    dstInvert.noPen().fill(blue).box(0x041B, 0, 0, 240, 240);
    // The blue brush is still selected here but must not matter: inverting blue gives (255, 255,
    // 0), whereas mixing the brush in by XOR would give black.
    dstInvert.rec(0x061D, {Wmf::low(kDstInvert), Wmf::high(kDstInvert), 80, 80, 20, 20});
    QTest::newRow("WMF PatBlt DSTINVERT")
        << dstInvert.bytes() << QPoint(60, 60) << QColor(255, 255, 0);

    // EMF has no PatBlt: a BitBlt without a bitmap is one.
    const auto emfPatBlt = [](Emf& e, quint32 rop) {
        // 0x3f800000 is the bit pattern of the float 1.0, so the two of them make an identity
        // transform. The four zeros at the end are the offsets and sizes of the bitmap's header
        // and bits, which is how the record says it has none.
        e.rec(76, {0, 0, 0,          0, 20, 20, 80, 80, qint32(rop), 0, 0, 0x3f800000,
                   0, 0, 0x3f800000, 0, 0,  0,  0,  0,  0,           0, 0});
    };
    Emf emfPatCopy;
    emfPatCopy.brush(1, green);
    emfPatBlt(emfPatCopy, kPatCopy);
    QTest::newRow("EMF BitBlt PATCOPY") << emfPatCopy.bytes() << QPoint(60, 60) << QColor(green);
    Emf emfPatInvert;
    emfPatInvert.noPen().brush(1, red).rec(43, {0, 0, 240, 240}).brush(2, green);
    emfPatBlt(emfPatInvert, kPatInvert);
    QTest::newRow("EMF BitBlt PATINVERT")
        << emfPatInvert.bytes() << QPoint(60, 60) << QColor(xorOf(red, green));

    // A two-by-two bitmap stretched over 20..100, straight and XORed over red.
    for (quint32 rop : {kSrcCopy, kSrcInvert}) {
        const bool inverted = rop == kSrcInvert;
        const char* name = inverted ? "SRCINVERT" : "SRCCOPY";
        // Takes the row first, as kQuarters does. Over red, the cyan of the top right turns white
        // and the white of the bottom left turns cyan, so the two operations expect different
        // colours at the same points.
        const auto expect = [&](int y, int x) {
            return QColor(inverted ? xorOf(kQuarters[y][x], red) : kQuarters[y][x]);
        };
        Wmf old;
        if (inverted)
            old.noPen().fill(red).box(0x041B, 0, 0, 240, 240);
        old.raw(0x0B23, {Wmf::low(rop), Wmf::high(rop), 2, 2, 0, 0, 80, 80, 20, 20},
                bitmap16(kQuarters));
        Emf emf;
        // SRCINVERT needs a known destination to mix with. SRCCOPY replaces what is there, so its
        // picture starts empty.
        if (inverted)
            emf.noPen().brush(1, red).rec(43, {0, 0, 240, 240});
        // The header takes the first 40 bytes and the bits the rest. In the record below, 8 bytes
        // of type and size and 25 values of 4 bytes put the header at 108, and the bits at 108 +
        // 40 = 148. Adding or removing a value moves both offsets.
        const QByteArray dib = dib24(kQuarters);
        // Bounds, destination, rop, source origin, transform, colour, usage, the bitmap's
        // header and bits (offsets from the record's start), source size.
        emf.raw(77,
                {0,
                 0,
                 0,
                 0,
                 20,
                 20,
                 80,
                 80,
                 qint32(rop),
                 0,
                 0,
                 0x3f800000,
                 0,
                 0,
                 0x3f800000,
                 0,
                 0,
                 0,
                 0,
                 108,
                 40,
                 148,
                 qint32(dib.size() - 40),
                 2,
                 2},
                dib);
        // Each source pixel is stretched to 40 by 40, with the seams at 60. The points at 40 and
        // 80 are the middles of those squares, well away from any smoothing along a seam.
        for (const auto& [format, bytes] :
             {std::pair{"WMF StretchBlt", old.bytes()}, std::pair{"EMF StretchBlt", emf.bytes()}}) {
            QTest::addRow("%s %s: top left", format, name)
                << bytes << QPoint(40, 40) << expect(0, 0);
            QTest::addRow("%s %s: top right", format, name)
                << bytes << QPoint(80, 40) << expect(0, 1);
            QTest::addRow("%s %s: bottom left", format, name)
                << bytes << QPoint(40, 80) << expect(1, 0);
            QTest::addRow("%s %s: bottom right", format, name)
                << bytes << QPoint(80, 80) << expect(1, 1);
        }
    }
    Wmf dibInvert;
    dibInvert.noPen().fill(red).box(0x041B, 0, 0, 240, 240);
    dibInvert.raw(0x0B41, {Wmf::low(kSrcInvert), Wmf::high(kSrcInvert), 2, 2, 0, 0, 80, 80, 20, 20},
                  dib24(kQuarters));
    QTest::newRow("WMF DIBSTRETCHBLT SRCINVERT")
        << dibInvert.bytes() << QPoint(40, 40) << QColor(xorOf(kQuarters[0][0], red));
    Wmf toDevice;
    // The last two values are y 30 and x 40, and the bitmap is not scaled, so its second column
    // and second row land on (41, 31). Because x and y differ, reading them in the wrong order
    // would leave that pixel empty.
    toDevice.raw(0x0D33, {0, 2, 0, 0, 0, 2, 2, 30, 40}, dib24(kQuarters));
    QTest::newRow("WMF SETDIBTODEV")
        << toDevice.bytes() << QPoint(41, 31) << QColor(kQuarters[1][1]);

    Wmf pixel;
    // WMF stores y before x, so 60, 50 means the point (50, 60). The EMF record further down has x
    // first.
    pixel.rec(0x041F, {Wmf::low(Wmf::ref(blue)), Wmf::high(Wmf::ref(blue)), 60, 50});
    QTest::newRow("WMF SetPixel: the pixel") << pixel.bytes() << QPoint(50, 60) << QColor(blue);
    QTest::newRow("WMF SetPixel: only the pixel") << pixel.bytes() << QPoint(51, 60) << kNone;
    Emf emfPixel;
    emfPixel.rec(15, {50, 60, Emf::ref(blue)});
    QTest::newRow("EMF SetPixelV") << emfPixel.bytes() << QPoint(50, 60) << QColor(blue);
}

void TstWallpaperGdi::regionsAndFloodFills_data()
{
    addPixelColumns();
    const QRgb red = qRgb(255, 0, 0);
    const QRgb blue = qRgb(0, 0, 255);
    const QByteArray square = wmfRegion({QRect(40, 40, 120, 120)});
    // Creates the brush without selecting it, so the region records must find it by the object
    // number they carry and not use the current brush.
    const auto brushAt = [](Wmf& w, QRgb c) {
        w.rec(0x02FC, {0, Wmf::low(Wmf::ref(c)), Wmf::high(Wmf::ref(c)), 0});
    };

    Wmf filled; // the region in slot 0, a brush in slot 1
    filled.raw(0x06FF, {}, square);
    brushAt(filled, blue);
    // Region first, then brush. Objects take slots in the order they are created, so swapping the
    // two creations above would swap what 0 and 1 mean.
    filled.rec(0x0228, {0, 1});
    QTest::newRow("WMF FillRgn: inside") << filled.bytes() << QPoint(100, 100) << QColor(blue);
    QTest::newRow("WMF FillRgn: outside") << filled.bytes() << QPoint(20, 20) << kNone;
    Wmf painted;
    // PaintRgn names no brush, just the region, and so uses the selected one.
    painted.fill(red).raw(0x06FF, {}, square).rec(0x012B, {0});
    QTest::newRow("WMF PaintRgn") << painted.bytes() << QPoint(100, 100) << QColor(red);
    Wmf framed;
    framed.raw(0x06FF, {}, square);
    brushAt(framed, blue);
    // The band is 6 units high and wide and lies inside the region's edge at 40, so it covers 40
    // to 46 on the left: (42, 100) is in it and (100, 100) is not.
    framed.rec(0x0429, {0, 1, 6, 6});
    QTest::newRow("WMF FrameRgn: the band") << framed.bytes() << QPoint(42, 100) << QColor(blue);
    QTest::newRow("WMF FrameRgn: not the inside") << framed.bytes() << QPoint(100, 100) << kNone;
    Wmf inverted;
    inverted.noPen().fill(red).box(0x041B, 0, 0, 240, 240);
    inverted.raw(0x06FF, {}, square).rec(0x012A, {0});
    QTest::newRow("WMF InvertRgn") << inverted.bytes() << QPoint(100, 100) << QColor(0, 255, 255);
    QTest::newRow("WMF InvertRgn: outside") << inverted.bytes() << QPoint(20, 20) << QColor(red);

    Emf emfFilled; // bounds, region size, brush, region
    const QByteArray emfSquare = emfRegion({QRect(40, 40, 120, 120)});
    // Created as object 1 but not selected; the fill has to take it from the handle at the end of
    // its fixed fields.
    emfFilled.rec(39, {1, 0, Emf::ref(blue), 0});
    emfFilled.raw(71, {40, 40, 160, 160, qint32(emfSquare.size()), 1}, emfSquare);
    QTest::newRow("EMF FillRgn: inside") << emfFilled.bytes() << QPoint(100, 100) << QColor(blue);
    QTest::newRow("EMF FillRgn: outside") << emfFilled.bytes() << QPoint(20, 20) << kNone;
    Emf emfPainted;
    emfPainted.brush(1, red).raw(74, {40, 40, 160, 160, qint32(emfSquare.size())}, emfSquare);
    QTest::newRow("EMF PaintRgn") << emfPainted.bytes() << QPoint(100, 100) << QColor(red);

    // A black frame, then a fill from inside it up to the frame.
    Wmf border;
    // Brush style 1 is the null brush, so the rectangle is an outline and its inside stays empty
    // for the flood to run through.
    border.use(0x02FC, {1, 0, 0, 0}).pen(0, 0, qRgb(0, 0, 0)).box(0x041B, 40, 40, 200, 200);
    // The two zeros are the border colour, black like the frame, followed by y and x of the start.
    // The fill stops at that colour, so it must reach (41, 120), right beside the frame at 40,
    // without leaking to (20, 20).
    border.fill(blue).rec(0x0419, {0, 0, 120, 120});
    QTest::newRow("WMF FloodFill: inside the border")
        << border.bytes() << QPoint(120, 120) << QColor(blue);
    QTest::newRow("WMF FloodFill: up to the border")
        << border.bytes() << QPoint(41, 120) << QColor(blue);
    QTest::newRow("WMF FloodFill: not beyond it") << border.bytes() << QPoint(20, 20) << kNone;
    Emf surface; // two red squares apart; the fill reaches only the one it starts in
    surface.noPen().brush(1, red).rec(43, {20, 20, 100, 100}).rec(43, {140, 140, 220, 220});
    // The final 1 asks for a surface fill: it spreads as long as it meets the given red, where the
    // WMF fill above spreads until it meets its colour. The empty gap from 100 to 140 keeps it
    // from the second square.
    surface.brush(2, blue).rec(53, {60, 60, Emf::ref(red), 1});
    QTest::newRow("EMF ExtFloodFill surface: the area")
        << surface.bytes() << QPoint(30, 90) << QColor(blue);
    QTest::newRow("EMF ExtFloodFill surface: not the other")
        << surface.bytes() << QPoint(180, 180) << QColor(red);
}

void TstWallpaperGdi::windowAndViewportScales_data()
{
    // A red square from 100 to 200 units, with the mapping halved or moved.
    addPixelColumns();
    const QRgb red = qRgb(255, 0, 0);
    const auto emfMapped = [&](std::initializer_list<qint32> scale, quint32 type) {
        Emf e;
        // Map mode 8 comes first because GDI ignores extents in the fixed modes, and the scale
        // comes last because it multiplies the extents already set.
        e.rec(17, {8}).rec(9, {240, 240}).rec(11, {240, 240}).rec(type, scale);
        e.noPen().brush(1, red).rec(43, {100, 100, 200, 200});
        return e.bytes();
    };
    // The viewport shrinks from 240 to 240 * 1 / 2 = 120 pixels for 240 units, so the square from
    // 100 to 200 lands on 50 to 100.
    const QByteArray viewport = emfMapped({1, 2, 1, 2}, 31);
    QTest::newRow("EMF ScaleViewportExtEx: halved") << viewport << QPoint(75, 75) << QColor(red);
    QTest::newRow("EMF ScaleViewportExtEx: not where unscaled")
        << viewport << QPoint(150, 150) << kNone;
    // Here the window grows to 240 * 2 / 1 = 480 units over the same 240 pixels, which halves the
    // drawing just as the smaller viewport does.
    const QByteArray window = emfMapped({2, 1, 2, 1}, 32);
    QTest::newRow("EMF ScaleWindowExtEx: halved") << window << QPoint(75, 75) << QColor(red);
    QTest::newRow("EMF ScaleWindowExtEx: not where unscaled")
        << window << QPoint(150, 150) << kNone;

    Wmf scaled;
    // WMF puts each denominator before its numerator, so 1, 2 means 2/1 and the window grows to
    // 480 units. The same numbers in the EMF viewport row mean 1/2.
    scaled.rec(0x020B, {0, 0}).rec(0x020C, {240, 240}).rec(0x0410, {1, 2, 1, 2});
    scaled.noPen().fill(red).box(0x041B, 100, 100, 200, 200);
    QTest::newRow("WMF ScaleWindowExt: halved") << scaled.bytes() << QPoint(75, 75) << QColor(red);
    QTest::newRow("WMF ScaleWindowExt: not where unscaled")
        << scaled.bytes() << QPoint(150, 150) << kNone;
    Wmf offset;
    // Moving the window's origin to (50, 50) shifts the drawing the other way: the square from 100
    // to 200 appears at 50 to 150.
    offset.rec(0x020B, {0, 0}).rec(0x020C, {240, 240}).rec(0x020F, {50, 50});
    offset.noPen().fill(red).box(0x041B, 100, 100, 200, 200);
    QTest::newRow("WMF OffsetWindowOrg: moved") << offset.bytes() << QPoint(60, 60) << QColor(red);
    QTest::newRow("WMF OffsetWindowOrg: not where it was")
        << offset.bytes() << QPoint(170, 170) << kNone;
}

void TstWallpaperGdi::thinPensStayOnePixel_data()
{
    // One-unit pens under a mapping of ten units a pixel: a line across at pixel row 100.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QColor>("colour");
    const struct {
        const char* style;
        int number;
        QRgb colour;
    } pens[] = {{"dashed", 1, qRgb(0, 0, 255)},
                {"dotted", 2, qRgb(255, 0, 0)},
                {"dash-dot", 3, qRgb(0, 128, 0)}};
    for (const auto& pen : pens) {
        Emf emf;
        // The window of 2400 units over 240 pixels makes the pen of width 1 a tenth of a pixel
        // wide, and takes the line at y 1000, from 200 to 2200, to row 100, columns 20 to 220.
        emf.rec(17, {8}).rec(9, {2400, 2400}).rec(11, {240, 240});
        emf.rec(38, {1, pen.number, 1, 0, Emf::ref(pen.colour)}).rec(37, {1});
        emf.rec(27, {200, 1000}).rec(54, {2200, 1000});
        QTest::addRow("EMF %s", pen.style) << emf.bytes() << QColor(pen.colour);
        Wmf wmf;
        wmf.rec(0x020B, {0, 0}).rec(0x020C, {2400, 2400}).pen(pen.number, 1, pen.colour);
        wmf.rec(0x0214, {1000, 200}).rec(0x0213, {1000, 2200});
        QTest::addRow("WMF %s", pen.style) << wmf.bytes() << QColor(pen.colour);
    }
}

void TstWallpaperGdi::thinPensStayOnePixel()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QColor, colour);
    const QImage image = vorn::renderMetafile(bytes);
    QCOMPARE(image.size(), QSize(240, 240));
    // The pen's own colour, at full strength, along a good part of the line (its gaps are
    // empty), and nothing drawn a row away.
    int full = 0;
    // A pixel counts if its alpha is near full too, so a line thinned to a faint tint scores
    // nothing. At least 40 of the 200 columns must match, which leaves room for the gaps of each
    // style.
    for (int x = 20; x < 220; ++x)
        full += near(image.pixelColor(x, 100), colour);
    QVERIFY2(full >= 40, qPrintable(QString::number(full)));
    // Compared exactly with 0 and not through near(), so even a faint trace of a pen drawn too
    // wide fails.
    for (int x = 20; x < 220; ++x)
        QCOMPARE(image.pixelColor(x, 102).alpha(), 0);
}

void TstWallpaperGdi::widePensAreSolid_data()
{
    // A pen five units wide across at row 100, one unit a pixel; gaps: whether it is dashed.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<bool>("gaps");
    const QRgb blue = qRgb(0, 0, 255);
    for (const auto& [style, number] :
         {std::pair{"dashed", 1}, {"dotted", 2}, {"dash-dot", 3}, {"dash-dot-dot", 4}}) {
        Emf emf;
        // The same record as for the thin pens, but 5 units wide: GDI honours these dash styles
        // for pens up to one pixel wide, so a solid line is expected here.
        emf.rec(38, {1, number, 5, 0, Emf::ref(blue)}).rec(37, {1});
        emf.rec(27, {20, 100}).rec(54, {220, 100});
        QTest::addRow("EMF %s: solid", style) << emf.bytes() << QColor(blue) << false;
        Wmf wmf;
        wmf.pen(number, 5, blue).rec(0x0214, {100, 20}).rec(0x0213, {100, 220});
        QTest::addRow("WMF %s: solid", style) << wmf.bytes() << QColor(blue) << false;
    }
    // An extended pen made geometric keeps its dashes at any width (flat ends, so the gaps
    // stay clear).
    Emf geometric;
    // The style is a sum: 0x00010000 makes the pen geometric, 0x0200 gives it flat ends and 1 is
    // the dash. Round or square ends would reach into the gaps and could close them.
    geometric.rec(95, {1, 0, 0, 0, 0, 0x00010201, 5, 0, Emf::ref(blue), 0, 0});
    geometric.rec(37, {1}).rec(27, {20, 100}).rec(54, {220, 100});
    QTest::newRow("EMF geometric dashed: dashed") << geometric.bytes() << QColor(blue) << true;
}

void TstWallpaperGdi::widePensAreSolid()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QColor, colour);
    QFETCH(bool, gaps);
    const QImage image = vorn::renderMetafile(bytes);
    QCOMPARE(image.size(), QSize(240, 240));
    int full = 0;
    // Starts and stops 10 pixels inside the line's ends at 20 and 220, so their shape does not
    // count. That leaves 180 columns: a solid pen must fill them all, a dashed one more than 40
    // and fewer than 160, which rules out both a solid line and a nearly empty one.
    for (int x = 30; x < 210; ++x)
        full += near(image.pixelColor(x, 100), colour);
    if (gaps)
        QVERIFY2(full > 40 && full < 160, qPrintable(QString::number(full)));
    else
        QCOMPARE(full, 180);
}

QTEST_MAIN(TstWallpaperGdi)
#include "tst_wallpaper_gdi.moc"
