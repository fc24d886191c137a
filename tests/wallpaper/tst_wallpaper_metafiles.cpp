// Vector pictures: the WMF and EMF fixtures (made by fixtures/make-metafiles.py) drawn at their
// natural size, what they draw where, and files that are not pictures.
#include "tests/wallpaper/hostile_pictures.h"
#include "tests/wallpaper/metafile_writer.h"
#include "tests/wallpaper/recording_target.h"
#include "tests/wallpaper/wallpaper_fixture.h"
#include "wallpaper/codepage.h"
#include "wallpaper/metafile.h"
#include "wallpaper/picture.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <cstring>

namespace
{

// An unreadable file gives an empty array, which renders as a null image, so the caller's size
// check fails instead of the fixture going unnoticed.
QByteArray fixture(const QString& name)
{
    QFile file(QStringLiteral(VORN_FIXTURES "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Colours within a small distance, for edges drawn with antialiasing nearby.
bool near(QColor actual, QColor expected)
{
    // The differences of the four channels are summed, so the limit of 24 is shared among them:
    // (127, 0, 128) against (133, 0, 122) gives 12 and passes. Alpha counts too, so opaque black
    // is 255 away from transparent and the two are not confused.
    const int distance =
        std::abs(actual.red() - expected.red()) + std::abs(actual.green() - expected.green()) +
        std::abs(actual.blue() - expected.blue()) + std::abs(actual.alpha() - expected.alpha());
    return distance <= 24;
}

} // namespace

// Input comes from the fixture files or from metafiles put together in memory, record by record.
// Most tests render one and probe single pixels well inside or outside a shape, which leaves room
// for differences in antialiasing along edges.
class TstWallpaperMetafiles : public QObject
{
    Q_OBJECT

private slots:
    void drawsShapesAtChosenPixels_data();
    void drawsShapesAtChosenPixels();
    void drawsText_data();
    void drawsText();
    void scalesToDotsPerInch();
    void loadsAsPictureWithItsBytes();
    void hostileValuesStillDraw();
    void pathsClipsAndTransforms_data();
    void pathsClipsAndTransforms();
    void arcsChordsAndPies_data();
    void arcsChordsAndPies();
    void textInPathDrawsTheGlyphs_data();
    void textInPathDrawsTheGlyphs();
    void gradientFills_data();
    void gradientFills();
    void shadedTriangle_data();
    void shadedTriangle();
    void emfPlusRecords_data();
    void emfPlusRecords();
    void alphaBlendedBitmap_data();
    void alphaBlendedBitmap();
    void textInTheFontsCodePage_data();
    void textInTheFontsCodePage();
    void wmfTextDrawsAsTheSameTextInUnicode_data();
    void wmfTextDrawsAsTheSameTextInUnicode();
    void wmfPlaysToEndRecordOrFileEnd_data();
    void wmfPlaysToEndRecordOrFileEnd();
    void notAPicture_data();
    void notAPicture();
    void wallpaperTilesMetafile();
};

namespace
{

// The row's picture of 240 by 240 has the row's colour at the row's pixel
// (columns bytes, pixel, colour).
void pixelIsAsDrawn()
{
    // QFETCH reads the current row by column name, so a test that calls this needs columns with
    // these names and types. A failing check returns from this helper and not from its caller,
    // which is why callers do nothing after the call.
    QFETCH(QByteArray, bytes);
    QFETCH(QPoint, pixel);
    QFETCH(QColor, colour);
    // Without a second argument the metafile is drawn at 96 dots per inch, where one unit of these
    // pictures is one pixel.
    const QImage image = vorn::renderMetafile(bytes);
    QCOMPARE(image.size(), QSize(240, 240));
    const QColor actual = image.pixelColor(pixel);
    QVERIFY2(near(actual, colour), qPrintable(actual.name(QColor::HexArgb)));
}

} // namespace

void TstWallpaperMetafiles::drawsShapesAtChosenPixels_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<QColor>("colour");

    // The same rows run for both files, so the two formats must give the same picture at these
    // points.
    for (const QString& file : {QStringLiteral("shapes.wmf"), QStringLiteral("shapes.emf")}) {
        auto row = [&](const char* what, QPoint pixel, QColor colour) {
            QTest::addRow("%s: %s", qPrintable(file), what) << file << pixel << colour;
        };
        row("rectangle with a solid brush", {50, 37}, Qt::blue);
        row("ellipse inside a saved state", {150, 40}, Qt::red);
        row("restored state brings the brush back", {125, 95}, Qt::blue);
        row("polygon with a brush in a freed slot", {50, 130}, Qt::green);
        row("wide pen", {170, 80}, Qt::yellow);
        row("bitmap top left", {165, 105}, Qt::magenta);
        row("bitmap top right", {190, 105}, Qt::cyan);
        row("bitmap bottom left", {165, 130}, Qt::white);
        row("bitmap bottom right", {190, 130}, QColor(128, 0, 0));
        // Transparent rows show that the background stays clear and that shapes do not spill over
        // their edges.
        row("nothing drawn in a corner", {5, 145}, Qt::transparent);
        row("nothing drawn beside the ellipse", {197, 45}, Qt::transparent);
    }
    // These rows are for the EMF alone, for records that carry their points as 16-bit values.
    QTest::newRow("shapes.emf: 16-bit poly-polygon, first square")
        << "shapes.emf" << QPoint(114, 4) << QColor(Qt::green);
    QTest::newRow("shapes.emf: 16-bit poly-polygon, second square")
        << "shapes.emf" << QPoint(194, 4) << QColor(Qt::green);
    QTest::newRow("shapes.emf: 16-bit polyline")
        << "shapes.emf" << QPoint(170, 90) << QColor(Qt::yellow);
}

void TstWallpaperMetafiles::drawsShapesAtChosenPixels()
{
    QFETCH(QString, file);
    QFETCH(QPoint, pixel);
    QFETCH(QColor, colour);

    const QImage image = vorn::renderMetafile(fixture(file));
    // Checked before the pixel is read, since a failed rendering gives a null image without any
    // pixels.
    QCOMPARE(image.size(), QSize(200, 150));
    const QColor actual = image.pixelColor(pixel);
    QVERIFY2(near(actual, colour), qPrintable(actual.name(QColor::HexArgb)));
}

void TstWallpaperMetafiles::drawsText_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("WMF") << "shapes.wmf";
    QTest::newRow("EMF") << "shapes.emf";
}

void TstWallpaperMetafiles::drawsText()
{
    // "Vorn" in black, 20 pixels high, from (102, 118): dark pixels there and nowhere near
    // its left, which nothing else covers.
    QFETCH(QString, file);
    const QImage image = vorn::renderMetafile(fixture(file));
    int dark = 0;
    // The area is 58 by 26 pixels, 1508 in all. Counting more than 40 dark ones proves that text
    // was drawn without tying the test to a font's exact glyph shapes.
    for (int y = 116; y < 142; ++y)
        for (int x = 100; x < 158; ++x) {
            const QColor c = image.pixelColor(x, y);
            // The comparison adds 1 or 0. Faint antialiased edge pixels fail the alpha limit and
            // are not counted.
            dark += c.alpha() > 200 && c.lightness() < 60;
        }
    QVERIFY2(dark > 40, qPrintable(QString::number(dark)));
    // This pixel is 4 to the left of where the text starts, so text drawn too far left would show
    // here.
    QCOMPARE(image.pixelColor(98, 125).alpha(), 0);
}

// Twice the dots per inch doubles the size in both directions: the ellipse's red at (150, 40)
// moves to (300, 80), so the contents must scale along with the image.
void TstWallpaperMetafiles::scalesToDotsPerInch()
{
    for (const char* file : {"shapes.wmf", "shapes.emf"}) {
        const QImage image = vorn::renderMetafile(fixture(file), 192);
        QCOMPARE(image.size(), QSize(400, 300));
        QVERIFY(near(image.pixelColor(300, 80), Qt::red));
    }
}

void TstWallpaperMetafiles::loadsAsPictureWithItsBytes()
{
    QTemporaryDir dir;
    for (const char* name : {"shapes.wmf", "shapes.emf"}) {
        // Known by content, whatever the name says.
        const QString path = dir.filePath(QStringLiteral("picture.jpg"));
        // QFile::copy does not overwrite, so the second pass would fail with the first file still
        // in place.
        QFile::remove(path);
        QVERIFY(QFile::copy(QStringLiteral(VORN_FIXTURES "/") + name, path));
        vorn::Picture picture;
        QCOMPARE(vorn::loadPictureFile(path, &picture), vorn::LoadFailure::None);
        QCOMPARE(picture.pixmap.size(), QSize(200, 150));
        QCOMPARE(picture.encoded, fixture(name)); // saved forms keep the metafile itself
        vorn::Picture again;
        // The encoded form must decode again to a picture of the same natural size, as happens
        // when a saved form is opened.
        QVERIFY(vorn::decodePicture(vorn::encodePicture(picture), &again));
        QCOMPARE(again.pixmap.size(), QSize(200, 150));
    }
}

void TstWallpaperMetafiles::hostileValuesStillDraw()
{
    // A font two billion units high and an object slot far past the table: drawn, bounded.
    QByteArray emf = fixture("shapes.emf");
    // Records start after the 88-byte header, and each begins with its type and its size in bytes;
    // adding the size leads to the next. The walk takes the fixture's own sizes as correct and
    // changes values without changing lengths, so the file stays well formed around them.
    for (qsizetype at = 88; at + 16 <= emf.size();) {
        const quint32 type = qFromLittleEndian<quint32>(emf.constData() + at);
        const quint32 size = qFromLittleEndian<quint32>(emf.constData() + at + 4);
        // The logical font begins 12 bytes into the record, after type, size and handle, and its
        // first field is the height.
        if (type == 82) // the font: its height
            qToLittleEndian<qint32>(-2000000000, emf.data() + at + 12);
        // Only a selection of slot 1 is redirected. The new index has its top bit clear, so it
        // counts as an ordinary slot and not as a stock object.
        if (type == 37 && qFromLittleEndian<quint32>(emf.constData() + at + 8) == 1)
            qToLittleEndian<quint32>(0x7ffffff0, emf.data() + at + 8); // select a slot never made
        at += size;
    }
    const QImage image = vorn::renderMetafile(emf);
    QCOMPARE(image.size(), QSize(200, 150));
    // The ellipse must come out unharmed: a bad font or slot may cost what depends on it, but not
    // the rest of the drawing.
    QVERIFY(near(image.pixelColor(150, 40), Qt::red));
}

namespace
{

// One decoding rule. The same cases feed the test of the decoder and the test that draws text, so
// a new case here is covered by both.
struct CodePageCase {
    // Serves as the name of the data row.
    const char* rule;
    int charset;
    // The text as a WMF stores it, in the code page that belongs to the charset.
    QByteArray bytes;
    // The Unicode text these bytes must decode to.
    QString text;
};

QList<CodePageCase> codePageCases()
{
    using namespace vorn::gdi;
    // Two literals need their odd form. The Central European one is split before its d, which is a
    // hex digit and would otherwise be read as part of the escape. The one with a NUL states its
    // length of 3, since QByteArray would otherwise stop at the NUL and the byte after it would
    // not be tested.
    return {
        {"ANSI: euro sign and curly quotes", ANSI_CHARSET, "\x80 \x93quoted\x94 \x91x\x92",
         QString::fromUtf8("€ “quoted” ‘x’")},
        {"default set reads as ANSI", DEFAULT_CHARSET, "\x80", QString::fromUtf8("€")},
        {"Russian: Windows-1251", RUSSIAN_CHARSET, "\xCF\xF0\xE8\xE2\xE5\xF2",
         QString::fromUtf8("Привет")},
        {"Greek: Windows-1253", GREEK_CHARSET, "\xCA\xE1\xEB\xE7\xEC\xDD\xF1\xE1",
         QString::fromUtf8("Καλημέρα")},
        {"Central European: Windows-1250", EASTEUROPE_CHARSET,
         "\xA3\xF3"
         "d\x9F",
         QString::fromUtf8("Łódź")},
        {"Hebrew: Windows-1255", HEBREW_CHARSET, "\xF9\xEC\xE5\xED", QString::fromUtf8("שלום")},
        {"Japanese: Shift-JIS, two bytes a character", SHIFTJIS_CHARSET, "\x93\xFA\x96\x7B\x8C\xEA",
         QString::fromUtf8("日本語")},
        {"Simplified Chinese: GBK", GB2312_CHARSET, "\xD6\xD0\xCE\xC4", QString::fromUtf8("中文")},
        {"Korean: Windows-949", HANGUL_CHARSET, "\xC7\xD1\xB1\xB9\xBE\xEE",
         QString::fromUtf8("한국어")},
        {"a lead byte at the end becomes a replacement", SHIFTJIS_CHARSET, "A\x93",
         QString::fromUtf8("A\uFFFD")},
        {"text ends at its first NUL", RUSSIAN_CHARSET, QByteArray("\xCF\0\xF0", 3),
         QString::fromUtf8("П")},
    };
}

// A placeable WMF, 240 x 100 pixels at 96 dpi, of one line of text in a font of a charset.
QByteArray wmfText(int charset, const QByteArray& text)
{
    // The fields follow the order of the font record. Pairs of bytes are written as one
    // little-endian word, so the second byte of a pair is the high one: charset 204 becomes
    // 0xCC00, stored as 00 CC, which leaves strike-out at 0.
    hostile::Bytes font;
    // Height, width, escapement, orientation, weight; italic, underline; strike-out, charset;
    // precisions, quality and pitch; then the face name.
    font.i16(-20).i16(0).i16(0).i16(0).i16(400).u16(0).u16(quint16(charset) << 8);
    font.u16(0).u16(0);
    QByteArray face("DejaVu Sans");
    // The face name takes a fixed 32 bytes, filled up with zeros.
    face.resize(32, '\0');
    QByteArray fontParams = font.bytes() + face;
    // Record sizes count 16-bit words, so text of odd length gets a padding byte. The character
    // count written further down still comes from the unpadded text, which keeps the padding from
    // being drawn.
    QByteArray textParams = text;
    if (textParams.size() % 2)
        textParams += '\0';

    hostile::Bytes b;
    // The placeable header, 22 bytes: the bounds are 240 by 100 units and there are 96 units to
    // the inch, so one unit is one pixel at 96 dots per inch.
    b.u32(0x9AC6CDD7).u16(0).i16(0).i16(0).i16(240).i16(100).u16(96).u32(0).u16(0);
    // Builds one record: its size in words, its function number, its parameters. The 3 words are
    // the size and function themselves, so the font, with 18 + 32 = 50 bytes of parameters, has
    // size 3 + 25 = 28. It uses b as scratch space and empties it afterwards, so b must be empty
    // before the first call.
    const auto record = [&b](quint16 function, const QByteArray& params) {
        b.u32(quint32(3 + params.size() / 2)).u16(function);
        QByteArray all = b.bytes() + params;
        b = hostile::Bytes();
        return all;
    };
    QByteArray body;
    hostile::Bytes header;
    // The metafile's own header of 9 words. Its size field is left 0, which the player accepts: it
    // goes by the records.
    header.u16(1).u16(9).u16(0x0300).u32(0).u16(1).u32(0).u16(0);
    body += b.bytes() + header.bytes();
    // The placeable header has been copied into body; if it stayed in b, it would be written again
    // in front of the font record.
    b = hostile::Bytes();
    body += record(0x02FB, fontParams);
    hostile::Bytes select;
    // WMF objects have no handles in the file. The font is the first object created and so takes
    // slot 0.
    select.u16(0);
    body += record(0x012D, select.bytes());
    hostile::Bytes mode;
    mode.u16(1);
    body += record(0x0102, mode.bytes()); // transparent background
    hostile::Bytes out;
    // The text record holds the count, the padded text and then the position, with y before x.
    out.i16(qint16(text.size()));
    hostile::Bytes at;
    at.i16(40).i16(10); // y, x
    body += record(0x0521, out.bytes() + textParams + at.bytes());
    // The end record has no parameters and is 3 words long.
    body += record(0x0000, {});
    return body;
}

// The same picture as an EMF whose text is UTF-16.
QByteArray emfText(const QString& text)
{
    hostile::Bytes records;
    // EXTCREATEFONTINDIRECTW: handle 1, a logical font of 92 bytes.
    hostile::Bytes font;
    // 104 bytes in all: 8 for type and size, 4 for the handle, 92 for the font.
    font.u32(82).u32(8 + 4 + 92).u32(1);
    // Five 32-bit values and 8 single-byte fields make 28 bytes; the face name of 32 UTF-16 units
    // adds 64, which gives the 92. Height and weight equal those in wmfText, since the two
    // pictures are compared pixel by pixel.
    font.i32(-20).i32(0).i32(0).i32(0).i32(400).u32(0).u32(0);
    QByteArray fontBytes = font.bytes();
    // Each UTF-16 unit is written low byte first, whatever the byte order of the machine.
    for (QChar c : QStringLiteral("DejaVu Sans").leftJustified(32, QChar(0))) {
        fontBytes += char(c.unicode() & 0xff);
        fontBytes += char(c.unicode() >> 8);
    }
    hostile::Bytes rest;
    rest.u32(37).u32(12).u32(1); // SELECTOBJECT
    rest.u32(18).u32(12).u32(1); // SETBKMODE transparent
    QByteArray utf16;
    for (QChar c : text) {
        utf16 += char(c.unicode() & 0xff);
        utf16 += char(c.unicode() >> 8);
    }
    // EMF records must be a multiple of 4 bytes long. As in wmfText, the count written in the
    // record leaves out the padding.
    while (utf16.size() % 4)
        utf16 += '\0';
    hostile::Bytes out;
    // The fixed part takes 76 bytes: 8 for type and size, then 28, 20 and 20 from the three lines
    // that follow. The text comes directly after it, so 76 is also the text's offset within the
    // record.
    out.u32(84).u32(quint32(76 + utf16.size()));
    out.i32(0).i32(0).i32(-1).i32(-1).u32(1).u32(0).u32(0);       // bounds, mode, scales
    // The reference point is x 10, y 40, the same as in wmfText.
    out.i32(10).i32(40).u32(quint32(text.size())).u32(76).u32(0); // reference, chars, offset
    out.i32(0).i32(0).i32(0).i32(0).u32(0);                       // rectangle, spacing
    QByteArray body = fontBytes + rest.bytes() + out.bytes() + utf16;
    hostile::Bytes end;
    // The end-of-file record, 20 bytes long, which repeats its own size at the end.
    end.u32(14).u32(20).u32(0).u32(16).u32(20);
    body += end.bytes();
    const quint32 total = quint32(88 + body.size());
    // The frame is in hundredths of a millimetre: 240 pixels at 96 to the inch are 2.5 inches, or
    // 6350, and 100 pixels are about 2646. The 6 counts the header, font, selection, background
    // mode, text and end records.
    return hostile::emfHeader(6350, 2646, total, 6).bytes() + body;
}

} // namespace

namespace
{

// A figure of lines and a curve: 20..120 across and down, the lower right corner rounded.
Emf& roundedFigure(Emf& e)
{
    // Record 59 begins the path, 27 moves, 54 draws a line, 61 closes the figure and 60 ends the
    // path. Nothing is drawn yet, so the caller must add a record that fills, strokes or clips
    // with it.
    e.rec(59, {}).rec(27, {20, 20}).rec(54, {120, 20});
    // A Bézier record with 16-bit points, 40 bytes long: 28 for type, size, bounds and count, then
    // 3 points of 4 bytes.
    e.b.u32(88).u32(28 + 12).i32(0).i32(0).i32(0).i32(0).u32(3);
    // Two control points and the end point. The curve goes from (120, 20) to (70, 120) and passes
    // about (114, 89) half way, so (100, 100) lies inside it and (117, 117) beyond.
    e.b.i16(120).i16(70).i16(120).i16(120).i16(70).i16(120);
    // This record was written directly into the buffer, so the count that goes into the header has
    // to be raised by hand.
    ++e.records;
    return e.rec(54, {20, 120}).rec(61, {}).rec(60, {});
}

} // namespace

void TstWallpaperMetafiles::pathsClipsAndTransforms_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<QColor>("colour");
    const QColor none = Qt::transparent;

    Emf filled;
    filled.brush(1, qRgb(255, 0, 0));
    roundedFigure(filled).rec(62, {0, 0, 0, 0});
    const QByteArray fill = filled.bytes();
    QTest::newRow("filled path: inside the figure") << fill << QPoint(60, 60) << QColor(Qt::red);
    QTest::newRow("filled path: inside the curve") << fill << QPoint(100, 100) << QColor(Qt::red);
    QTest::newRow("filled path: beyond the curve") << fill << QPoint(117, 117) << none;
    // The pixel is on the figure's left edge, where an outline in the default black pen would
    // show.
    QTest::newRow("filled path: no outline drawn") << fill << QPoint(20, 60) << QColor(Qt::red);

    Emf stroked;
    // Record 38 makes a black solid pen in slot 2 and 37 selects it. The red brush is there so
    // that a stroke that also filled would be noticed.
    stroked.brush(1, qRgb(255, 0, 0)).rec(38, {2, 0, 5, 0, 0}).rec(37, {2}); // a 5-unit pen
    roundedFigure(stroked).rec(64, {0, 0, 0, 0});
    const QByteArray stroke = stroked.bytes();
    // The left side from (20, 120) back to (20, 20) has no line record of its own; closing the
    // figure makes it, so black at (20, 70) proves that the closing is carried out.
    QTest::newRow("stroked path: not filled") << stroke << QPoint(60, 60) << none;
    QTest::newRow("stroked path: its closing line")
        << stroke << QPoint(20, 70) << QColor(Qt::black);

    Emf lines;
    // The path is ended but not filled or stroked. The tested pixel (70, 20) lies on its line,
    // which must therefore stay invisible.
    lines.rec(59, {}).rec(27, {20, 20}).rec(54, {120, 20}).rec(60, {});
    lines.brush(1, qRgb(0, 0, 255)).rec(43, {150, 150, 200, 200});
    QTest::newRow("lines inside a path draw nothing by themselves")
        << lines.bytes() << QPoint(70, 20) << none;

    Emf clipped;
    clipped.rec(33, {}); // SAVEDC
    // The rectangle becomes part of the path, and record 67 then makes that path the clip, mode 5
    // replacing any earlier one.
    clipped.rec(59, {}).rec(43, {0, 0, 100, 100}).rec(60, {}).rec(67, {5});
    // The rectangle reaches to 200 but the clip ends at 100, so (75, 75) is painted and (120, 120)
    // is not.
    clipped.brush(1, qRgb(0, 0, 255)).rec(43, {50, 50, 200, 200});
    clipped.rec(34, {-1}); // RESTOREDC: the clip goes with the state
    // This square lies wholly outside the clip, so it can appear only if restoring the state also
    // brought back the old clip.
    clipped.brush(2, qRgb(0, 255, 0)).rec(43, {150, 150, 220, 220});
    const QByteArray clip = clipped.bytes();
    QTest::newRow("clip path: inside") << clip << QPoint(75, 75) << QColor(Qt::blue);
    QTest::newRow("clip path: outside") << clip << QPoint(120, 120) << none;
    QTest::newRow("clip path: gone with the restored state")
        << clip << QPoint(180, 180) << QColor(Qt::green);

    Emf rects;
    rects.rec(30, {0, 0, 100, 240}); // INTERSECTCLIPRECT
    rects.rec(29, {0, 0, 50, 50});   // EXCLUDECLIPRECT
    // Painting the whole picture makes the clip itself visible: what remains is x below 100
    // without the 50 by 50 corner.
    rects.brush(1, qRgb(0, 0, 255)).rec(43, {0, 0, 240, 240});
    const QByteArray rectClip = rects.bytes();
    QTest::newRow("clip rectangles: kept") << rectClip << QPoint(75, 75) << QColor(Qt::blue);
    QTest::newRow("clip rectangles: excluded") << rectClip << QPoint(25, 25) << none;
    QTest::newRow("clip rectangles: outside") << rectClip << QPoint(150, 75) << none;

    Emf joined;
    // The clip is built in three steps whose order matters: a first square, a second one joined to
    // it, then a hole cut in the second. Cutting before joining would lose the hole, since the
    // join would cover it again.
    joined.rec(59, {}).rec(43, {0, 0, 50, 50}).rec(60, {}).rec(67, {5});       // COPY
    joined.rec(59, {}).rec(43, {100, 100, 150, 150}).rec(60, {}).rec(67, {2}); // OR
    joined.rec(59, {}).rec(43, {110, 110, 120, 120}).rec(60, {}).rec(67, {4}); // DIFF
    joined.brush(1, qRgb(0, 0, 255)).rec(43, {0, 0, 240, 240});
    const QByteArray join = joined.bytes();
    QTest::newRow("clip paths joined: first") << join << QPoint(25, 25) << QColor(Qt::blue);
    QTest::newRow("clip paths joined: second") << join << QPoint(140, 140) << QColor(Qt::blue);
    QTest::newRow("clip paths joined: hole") << join << QPoint(115, 115) << none;
    QTest::newRow("clip paths joined: between") << join << QPoint(75, 75) << none;

    Emf moved;
    // The matrix is the identity with a shift of 100 to the right, and mode 4 sets it in place of
    // the current transform. The rectangle from 0 to 50 therefore lands on 100 to 150.
    moved.transform(1, 0, 0, 1, 100, 0, 4).brush(1, qRgb(255, 0, 0)).rec(43, {0, 0, 50, 50});
    const QByteArray move = moved.bytes();
    QTest::newRow("world transform: moved") << move << QPoint(125, 25) << QColor(Qt::red);
    QTest::newRow("world transform: not where it was") << move << QPoint(25, 25) << none;
}

void TstWallpaperMetafiles::pathsClipsAndTransforms()
{
    pixelIsAsDrawn();
}

void TstWallpaperMetafiles::arcsChordsAndPies_data()
{
    // Each on the circle of radius 100 about (120, 120); start and end are radial points,
    // the shape runs counter-clockwise (as drawn) from start to end unless told otherwise.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<QColor>("colour");
    const QColor none = Qt::transparent;
    const QColor red = Qt::red;
    const QColor black = Qt::black;
    // Adds one row per probed pixel for one rendered shape, named after the shape and what the
    // pixel shows.
    auto rows = [](const char* shape, const QByteArray& bytes,
                   std::initializer_list<std::pair<const char*, std::pair<QPoint, QColor>>> at) {
        for (const auto& [where, expected] : at)
            QTest::addRow("%s: %s", shape, where) << bytes << expected.first << expected.second;
    };
    // Three o'clock to twelve o'clock.
    const std::initializer_list<qint32> quarter = {20, 20, 220, 220, 220, 120, 120, 20};

    Emf pie;
    // (160, 80) is about 57 from the centre and within the upper right quarter; (205, 35) is in
    // the same direction but about 120 away, outside the circle.
    pie.brush(1, qRgb(255, 0, 0)).rec(47, quarter);
    rows("EMF pie", pie.bytes(),
         {{"its wedge filled", {{160, 80}, red}},
          {"the rest of the circle not", {{160, 160}, none}},
          {"nor the other side", {{80, 80}, none}},
          {"nor outside the circle", {{205, 35}, none}}});

    Emf clockwise;
    // The same points as before; record 57 with 2 turns the direction to clockwise, so the shape
    // goes the long way round and covers the three quarters the first pie left empty.
    clockwise.rec(57, {2}).brush(1, qRgb(255, 0, 0)).rec(47, quarter);
    rows("EMF pie drawn clockwise", clockwise.bytes(),
         {{"the quarter left out", {{160, 80}, none}},
          {"the other three filled", {{80, 80}, red}},
          {"below too", {{160, 160}, red}}});

    Emf chord; // twelve o'clock to nine: the segment beyond the line between them
    // The chord is the line x + y = 140. (50, 50) has the sum 100 and is just inside the circle,
    // 99 from its centre; (90, 90) has 180 and lies on the centre's side.
    chord.brush(1, qRgb(255, 0, 0)).rec(46, {20, 20, 220, 220, 120, 20, 20, 120});
    rows("EMF chord", chord.bytes(),
         {{"its segment filled", {{50, 50}, red}},
          {"not the centre's side of the chord", {{90, 90}, none}},
          {"not the far side", {{180, 180}, none}}});

    Emf arc;
    // At 45 degrees the circle is 70.7 from the centre in both directions, which gives (191, 49).
    // (170, 70) is the middle of the straight line between the arc's ends, where a chord drawn by
    // mistake would pass.
    arc.pen(2, 0, 6).rec(45, quarter);
    rows("EMF arc", arc.bytes(),
         {{"stroked at 45 degrees", {{191, 49}, black}},
          {"not filled", {{160, 80}, none}},
          {"no line back", {{170, 70}, none}},
          {"not the other way round", {{49, 191}, none}}});

    Emf arcTo; // a line from the current position, the arc, then on from its end
    // The joining line runs from (20, 220) to the arc's start (220, 120), with (120, 170) at its
    // middle. The last line starts at the arc's end (120, 20), so black at (70, 20) shows that the
    // arc moved the current position there.
    arcTo.pen(2, 0, 6).rec(27, {20, 220}).rec(55, quarter).rec(54, {20, 20});
    rows("EMF arc-to", arcTo.bytes(),
         {{"line to the arc's start", {{120, 170}, black}},
          {"the arc", {{191, 49}, black}},
          {"current position at its end", {{70, 20}, black}},
          {"not filled", {{160, 80}, none}}});

    Emf angle; // the same quarter by its centre, radius and angles
    // Start angle 0 and sweep 90 are floats in the file; Emf::f gives their bits as an integer, so
    // they fit in a list of 32-bit values.
    angle.pen(2, 0, 6).rec(27, {20, 220}).rec(41, {120, 120, 100, Emf::f(0), Emf::f(90)});
    angle.rec(54, {20, 20});
    rows("EMF angle arc", angle.bytes(),
         {{"line to the arc's start", {{120, 170}, black}},
          {"the arc", {{191, 49}, black}},
          {"current position at its end", {{70, 20}, black}}});

    Emf pathed; // within a path shapes add to it; filling the path draws them
    pathed.brush(1, qRgb(255, 0, 0)).rec(59, {}).rec(27, {120, 120}).rec(55, quarter);
    // Record 61 closes the first figure from the arc's end back to the centre. The pie, covering
    // the lower left quarter, is then a figure of its own in the same path.
    pathed.rec(61, {}).rec(47, {20, 20, 220, 220, 20, 120, 120, 220}).rec(60, {});
    pathed.rec(62, {0, 0, 0, 0});
    rows("EMF arc-to and pie in a path", pathed.bytes(),
         {{"arc-to's figure filled", {{160, 80}, red}},
          {"pie filled", {{80, 160}, red}},
          {"between them nothing", {{80, 80}, none}}});

    Wmf wmfPie; // the same quarter; parameters come last first
    // Read backwards this is the box 20, 20, 220, 220, the start (220, 120) and the end (120, 20),
    // each pair with y before x in the file.
    wmfPie.brush(qRgb(255, 0, 0)).rec(0x081A, {20, 120, 120, 220, 220, 220, 20, 20});
    rows("WMF pie", wmfPie.bytes(),
         {{"its wedge filled", {{160, 80}, red}}, {"the rest not", {{160, 160}, none}}});

    Wmf wmfChord;
    wmfChord.brush(qRgb(255, 0, 0)).rec(0x0830, {120, 20, 20, 120, 220, 220, 20, 20});
    rows("WMF chord", wmfChord.bytes(),
         {{"its segment filled", {{50, 50}, red}}, {"not the centre's side", {{90, 90}, none}}});

    Wmf wmfArc;
    // The pen is the only object made here, so it takes slot 0 and has to be selected from there.
    wmfArc.rec(0x02FA, {0, 6, 0, 0, 0}).rec(0x012D, {0});
    wmfArc.rec(0x0817, {20, 120, 120, 220, 220, 220, 20, 20});
    rows("WMF arc", wmfArc.bytes(),
         {{"stroked", {{191, 49}, black}}, {"not filled", {{160, 80}, none}}});

    Emf dashed; // dashes of 40 and gaps of 40 along y = 120
    // From x = 0 the dashes cover 0 to 40 and 80 to 120, with a gap from 40 to 80; the pixels at
    // 20, 60 and 100 are the middles of these.
    dashed.pen(2, 7, 10, {40, 40}).rec(27, {0, 120}).rec(54, {240, 120});
    rows("EMF pen with its own dashes", dashed.bytes(),
         {{"first dash", {{20, 120}, black}},
          {"first gap", {{60, 120}, none}},
          {"second dash", {{100, 120}, black}}});

    Emf widened; // a line widened by a 20-unit pen into an area, then filled
    // The widened line covers y from 110 to 130: 126 is inside and 136 is not. The pixel at x = 14
    // is 6 before the line's start, where round or square ends of a 20-unit pen would reach.
    widened.pen(2, 0, 20).brush(1, qRgb(255, 0, 0)).rec(59, {}).rec(27, {20, 120});
    widened.rec(54, {220, 120}).rec(60, {}).rec(66, {}).rec(62, {0, 0, 0, 0});
    rows("EMF widened path", widened.bytes(),
         {{"filled along the line", {{120, 126}, red}},
          {"not beyond the pen's half width", {{120, 136}, none}},
          {"flat ends", {{14, 120}, none}}});
}

void TstWallpaperMetafiles::arcsChordsAndPies()
{
    pixelIsAsDrawn();
}

void TstWallpaperMetafiles::textInPathDrawsTheGlyphs_data()
{
    // "HOT" 80 units high, once drawn as red text, once added to a path and filled or stroked
    // in red: the path covers the glyphs' pixels, and is not also drawn as text.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<double>("minOverlap"); // share of the glyphs' pixels it covers
    QTest::addColumn<double>("maxOverlap");

    // Records 62, 63 and 64 fill, stroke and fill, or stroke the path. With widen, record 66 first
    // replaces the glyphs by the area the pen would cover along their outlines, so a fill then
    // gives outlines as well.
    auto inPath = [](qint32 ending, bool widen) {
        Emf e;
        e.font(3, 80).rec(18, {1}).rec(24, {0x00ff00}); // text transparent, green
        e.brush(1, qRgb(255, 0, 0)).rec(38, {2, 0, 2, 0, 0xff}).rec(37, {2}); // a red pen
        e.rec(59, {}).text({20, 60}, "HOT").rec(60, {});
        if (widen)
            e.rec(66, {});
        return e.rec(ending, {0, 0, 0, 0}).bytes();
    };
    // Filled glyphs must cover at least 90 percent of the text's pixels. Outlines must cover
    // between 10 and 70 percent, where the upper limit tells them from a solid fill.
    QTest::newRow("filled") << inPath(62, false) << 0.9 << 1.0;
    QTest::newRow("stroked and filled") << inPath(63, false) << 0.9 << 1.0;
    QTest::newRow("stroked: outlines only") << inPath(64, false) << 0.1 << 0.7;
    QTest::newRow("widened then filled: outlines") << inPath(62, true) << 0.1 << 0.7;
}

void TstWallpaperMetafiles::textInPathDrawsTheGlyphs()
{
    QFETCH(QByteArray, bytes);
    QFETCH(double, minOverlap);
    QFETCH(double, maxOverlap);
    Emf plain;
    // The reference: the same font, place and word drawn as ordinary text. In a colour value red
    // is the low byte, so 0x0000ff is red.
    plain.font(3, 80).rec(18, {1}).rec(24, {0x0000ff}).text({20, 60}, "HOT");
    const QImage text = vorn::renderMetafile(plain.bytes());
    const QImage path = vorn::renderMetafile(bytes);
    QCOMPARE(path.size(), QSize(240, 240));
    int glyphs = 0;
    int covered = 0;
    int stray = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 240; ++x) {
            const QColor t = text.pixelColor(x, y);
            const QColor p = path.pixelColor(x, y);
            // Faint edge pixels of the text count neither as glyph nor, below, as stray, because
            // stray needs an alpha of exactly 0. Small differences between drawing text and
            // filling its path thus do not matter.
            const bool inGlyph = t.alpha() > 200;
            const bool drawn = p.alpha() > 200 && p.red() > 200 && p.green() < 60;
            glyphs += inGlyph;
            covered += inGlyph && drawn;
            stray += drawn && t.alpha() == 0 ? 1 : 0;
            QVERIFY2(p.green() < 100, "drawn as text too"); // the text colour is green
        }
    // Without this, text that was not drawn would give 0 of 0, and the overlap limits would hold
    // for it.
    QVERIFY2(glyphs > 2000, qPrintable(QString::number(glyphs)));
    QVERIFY2(covered >= minOverlap * glyphs && covered <= maxOverlap * glyphs,
             qPrintable(QStringLiteral("%1 of %2").arg(covered).arg(glyphs)));
    // Nothing far from the glyphs: a stroke reaches a pixel or two beyond them at most.
    QVERIFY2(stray < glyphs / 4, qPrintable(QString::number(stray)));
}

void TstWallpaperMetafiles::gradientFills_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("across: its first colour at the left") << 0 << QPoint(2, 120) << QColor(Qt::red);
    QTest::newRow("across: its second at the right") << 0 << QPoint(237, 120) << QColor(Qt::blue);
    // At x = 120 of 240 both colours weigh one half.
    QTest::newRow("across: between, halfway") << 0 << QPoint(120, 120) << QColor(127, 0, 128);
    QTest::newRow("down: its first colour at the top") << 1 << QPoint(120, 2) << QColor(Qt::red);
    QTest::newRow("down: its second at the bottom") << 1 << QPoint(120, 237) << QColor(Qt::blue);
    // A quarter of the way from the red top left to the blue bottom right, half way down
    // from there to the red bottom left: three quarters red.
    QTest::newRow("triangle: shaded by its corners' weights")
        << 2 << QPoint(60, 180) << QColor(191, 0, 64);
    // The triangle lies below the diagonal from top left to bottom right; this pixel is above it.
    QTest::newRow("triangle: beyond its long side")
        << 2 << QPoint(200, 40) << QColor(Qt::transparent);
}

void TstWallpaperMetafiles::gradientFills()
{
    // Three vertices: red at the top left, blue at the bottom right, red at the bottom left;
    // a rectangle of the first two, or the triangle of all three.
    QFETCH(int, mode);
    QFETCH(QPoint, pixel);
    QFETCH(QColor, colour);
    // Modes 0 and 1 fill a rectangle from left to right and from top to bottom; mode 2 fills the
    // triangle.
    const QByteArray emf = hostile::gradientEmf(mode);
    const QImage image = vorn::renderMetafile(emf);
    QCOMPARE(image.size(), QSize(240, 240));
    const QColor actual = image.pixelColor(pixel);
    QVERIFY2(near(actual, colour), qPrintable(actual.name(QColor::HexArgb)));
}

void TstWallpaperMetafiles::shadedTriangle_data()
{
    // Red at the top left, green at the top right, blue at the bottom left; the first triangle
    // covers the square's upper left half, the second (the same corners, given in the other
    // turning order) is moved 1,000 units off the picture and draws nothing there.
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("red corner") << QPoint(3, 3) << QColor(Qt::red);
    QTest::newRow("green corner") << QPoint(234, 3) << QColor(Qt::green);
    QTest::newRow("blue corner") << QPoint(3, 234) << QColor(Qt::blue);
    // The corners are at (0, 0), (240, 0) and (0, 240), so at (80, 80) each has a weight of one
    // third and 255 / 3 = 85.
    QTest::newRow("middle: a third of each") << QPoint(80, 80) << QColor(85, 85, 85);
    QTest::newRow("half way along the top: red and green") << QPoint(120, 2) << QColor(127, 127, 0);
    QTest::newRow("beyond its long side: nothing") << QPoint(200, 200) << QColor(Qt::transparent);
}

void TstWallpaperMetafiles::shadedTriangle()
{
    QFETCH(QPoint, pixel);
    QFETCH(QColor, colour);
    Emf e;
    // The record is 156 bytes long: 36 for type, size, bounds and the counts, 6 vertices of 16
    // bytes and 2 triangles of 12.
    e.b.u32(118).u32(36 + 6 * 16 + 2 * 12);
    e.b.i32(0).i32(0).i32(240).i32(240).u32(6).u32(2).u32(2);
    // Vertex colours have 16 bits a channel with the value in the high byte, so 0xff00 stands for
    // full red.
    e.b.i32(0).i32(0).u16(0xff00).u16(0).u16(0).u16(0);
    e.b.i32(240).i32(0).u16(0).u16(0xff00).u16(0).u16(0);
    e.b.i32(0).i32(240).u16(0).u16(0).u16(0xff00).u16(0);
    e.b.i32(1000).i32(1000).u16(0xff00).u16(0).u16(0).u16(0);
    e.b.i32(1240).i32(1000).u16(0).u16(0xff00).u16(0).u16(0);
    e.b.i32(1000).i32(1240).u16(0).u16(0).u16(0xff00).u16(0);
    // Vertex indices: the first triangle uses the first three vertices, the second the last three
    // in reverse, which turns it the other way round.
    e.b.u32(0).u32(1).u32(2).u32(5).u32(4).u32(3);
    ++e.records;
    const QImage image = vorn::renderMetafile(e.bytes());
    QCOMPARE(image.size(), QSize(240, 240));
    const QColor actual = image.pixelColor(pixel);
    QVERIFY2(near(actual, colour), qPrintable(actual.name(QColor::HexArgb)));
}

void TstWallpaperMetafiles::emfPlusRecords_data()
{
    // EMF+ records (a brush, a path and a pen object; filled rectangles, path, ellipse and
    // drawn lines; a transform), a GetDC record and plain records after it, then more EMF+
    // records and a plain rectangle not after a GetDC. A file of EMF+ only draws its EMF+
    // records and the plain ones after GetDC; a dual file draws its plain records only.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<QColor>("colour");
    const QColor none = Qt::transparent;
    // Builds the same records for both kinds of file, which differ only in the flag passed to
    // header. What separates the results is therefore which records the player chooses to draw.
    auto file = [](bool dual) {
        using W = Plus;
        Plus first;
        first.header(dual);
        first.rec(0x4008, 0x0100, W::words({0xDBC01002, 0, 0xFFFF0000})); // brush 0: red
        // With no flags set, the first word is the number of a brush object, here the red one;
        // after it come a count of 1 and the rectangle.
        first.rec(0x400A, 0, W::words({0, 1, W::f(20), W::f(20), W::f(60), W::f(60)}));
        first.rec(0x4008, 0x0301,
                  W::words({0xDBC01002, 3, 0, W::f(140), W::f(20), W::f(220), W::f(20), W::f(220),
                            W::f(100), 0x00810100}));      // path 1: a closed triangle
        // The flag 0x8000 says that the data holds a colour rather than the number of a brush
        // object. The low byte, 1, is the number of the path.
        first.rec(0x4014, 0x8001, W::words({0xFF0000FF})); // filled in blue
        first.rec(0x4008, 0x0202,
                  W::words({0xDBC01002, 0, 0, 2, W::f(6), 0xDBC01002, 0, 0xFF00FF00})); // pen 2
        first.rec(0x400D, 2, W::words({2, W::f(20), W::f(120), W::f(220), W::f(120)}));
        // The ellipse that follows is given about (40, 80) and so appears about (40, 180). The old
        // place is probed too, to catch a transform that is ignored.
        first.rec(0x402D, 0, W::words({W::f(0), W::f(100)})); // then 100 down
        first.rec(0x400E, 0x8000, W::words({0xFFFF00FF, W::f(20), W::f(60), W::f(40), W::f(40)}));
        // The transform goes back to none here, before the pie, which would otherwise be moved off
        // the bottom of the picture.
        first.rec(0x402B, 0, {}); // a quarter pie, clockwise from nine o'clock
        first.rec(
            0x4010, 0x8000,
            W::words({0xFF808080, W::f(180), W::f(90), W::f(0), W::f(200), W::f(80), W::f(80)}));
        first.rec(0x4004, 0, {}); // GetDC
        Plus second;
        second.rec(0x402B, 0, {}); // the transform back to none
        // The clip is 20 wide and the cyan square after it is 40 wide, so x = 175 is painted and x
        // = 190 is cut off.
        second.rec(0x4032, 0, W::words({W::f(160), W::f(160), W::f(20), W::f(40)})); // clip
        second.rec(0x400A, 0x8000,
                   W::words({0xFF00FFFF, 1, W::f(160), W::f(160), W::f(40), W::f(40)}));
        Emf e;
        e.plus(first.bytes()).brush(1, qRgb(255, 255, 0)).rec(43, {100, 150, 140, 190});
        // No GetDC comes before the black rectangle, so an EMF+ player skips it, while the dual
        // file, which plays its plain records, draws it.
        e.plus(second.bytes()).brush(2, qRgb(0, 0, 0)).rec(43, {180, 200, 220, 240});
        return e.bytes();
    };
    const QByteArray only = file(false);
    QTest::newRow("EMF+ only: brush object fills rectangles")
        << only << QPoint(50, 50) << QColor(Qt::red);
    QTest::newRow("EMF+ only: path object filled in the record's colour")
        << only << QPoint(200, 40) << QColor(Qt::blue);
    QTest::newRow("EMF+ only: nothing beside the path") << only << QPoint(150, 90) << none;
    QTest::newRow("EMF+ only: pen object draws lines")
        << only << QPoint(120, 120) << QColor(Qt::green);
    QTest::newRow("EMF+ only: transform moves the ellipse")
        << only << QPoint(40, 180) << QColor(Qt::magenta);
    QTest::newRow("EMF+ only: not where it was") << only << QPoint(40, 95) << none;
    QTest::newRow("EMF+ only: pie's quarter filled")
        << only << QPoint(25, 225) << QColor(128, 128, 128);
    QTest::newRow("EMF+ only: not the next quarter") << only << QPoint(55, 225) << none;
    QTest::newRow("EMF+ only: plain records after GetDC drawn")
        << only << QPoint(120, 170) << QColor(Qt::yellow);
    QTest::newRow("EMF+ only: later EMF+ records drawn")
        << only << QPoint(175, 175) << QColor(Qt::cyan);
    QTest::newRow("EMF+ only: not beyond the clip rectangle") << only << QPoint(190, 175) << none;
    QTest::newRow("EMF+ only: plain records not after GetDC left out")
        << only << QPoint(210, 230) << none;
    const QByteArray dual = file(true);
    QTest::newRow("dual: EMF+ records left to the plain ones") << dual << QPoint(50, 50) << none;
    QTest::newRow("dual: not even later ones") << dual << QPoint(175, 175) << none;
    QTest::newRow("dual: plain records drawn") << dual << QPoint(120, 170) << QColor(Qt::yellow);
    QTest::newRow("dual: all of them") << dual << QPoint(210, 230) << QColor(Qt::black);
}

void TstWallpaperMetafiles::emfPlusRecords()
{
    pixelIsAsDrawn();
}

void TstWallpaperMetafiles::alphaBlendedBitmap_data()
{
    QTest::addColumn<int>("constantAlpha");
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("opaque pixel") << 255 << QPoint(60, 120) << QColor(255, 0, 0);
    // The bitmap stores its colours premultiplied, while pixelColor gives them back unmultiplied:
    // blue reads as 255 with an alpha of 128. The two pixels are stretched to halves 120 wide, and
    // x = 60 and 180 are their middles.
    QTest::newRow("half-transparent pixel") << 255 << QPoint(180, 120) << QColor(0, 0, 255, 128);
    QTest::newRow("constant alpha on an opaque pixel")
        << 128 << QPoint(60, 120) << QColor(255, 0, 0, 128);
}

void TstWallpaperMetafiles::alphaBlendedBitmap()
{
    // A 2 x 1 bitmap of premultiplied pixels, opaque red and half-transparent blue, blended
    // over the whole picture.
    QFETCH(int, constantAlpha);
    QFETCH(QPoint, pixel);
    QFETCH(QColor, colour);
    // The constant alpha multiplies each pixel's own, so 128 turns opaque red into
    // half-transparent red.
    const QByteArray emf = hostile::alphaBlendEmf(constantAlpha);
    const QImage image = vorn::renderMetafile(emf);
    QCOMPARE(image.size(), QSize(240, 240));
    const QColor actual = image.pixelColor(pixel);
    QVERIFY2(near(actual, colour), qPrintable(actual.name(QColor::HexArgb)));
}

void TstWallpaperMetafiles::textInTheFontsCodePage_data()
{
    QTest::addColumn<int>("charset");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    for (const CodePageCase& c : codePageCases())
        QTest::newRow(c.rule) << c.charset << c.bytes << c.text;
}

void TstWallpaperMetafiles::textInTheFontsCodePage()
{
    QFETCH(int, charset);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(vorn::gdi::decodeText(bytes, charset), text);
}

void TstWallpaperMetafiles::wmfTextDrawsAsTheSameTextInUnicode_data()
{
    // Both tests share one table; the columns must suit both.
    textInTheFontsCodePage_data();
}

void TstWallpaperMetafiles::wmfTextDrawsAsTheSameTextInUnicode()
{
    QFETCH(int, charset);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const QImage wmf = vorn::renderMetafile(wmfText(charset, bytes));
    const QImage emf = vorn::renderMetafile(emfText(text));
    // Comparing the two images would not be enough on its own, since two null images are equal as
    // well.
    QCOMPARE(wmf.size(), QSize(240, 100));
    QCOMPARE(emf.size(), wmf.size());
    // Two empty drawings would be equal, so the WMF is also compared with a blank image. That
    // image takes the same format because images of different formats compare as different, which
    // would make the check pass without any text.
    QImage blank(wmf.size(), wmf.format());
    blank.fill(Qt::transparent);
    QVERIFY(wmf != blank); // something was drawn
    QCOMPARE(wmf, emf);
}

void TstWallpaperMetafiles::wmfPlaysToEndRecordOrFileEnd_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("whole"); // the whole drawing, or what precedes the text

    // The header's size field (after the 22-byte placeable header and 6 bytes of the
    // metafile header) counts words of the metafile; writers put other things there.
    const QByteArray wmf = fixture("shapes.wmf");
    // Works on a copy and overwrites the four bytes at 22 + 6 = 28; the records stay as they are.
    auto withSize = [&](quint32 size) {
        QByteArray bytes = wmf;
        qToLittleEndian<quint32>(size, bytes.data() + 28);
        return bytes;
    };
    // Half the file's size counts the 22 bytes of the placeable header as well, which makes it 11
    // words too large.
    QTest::newRow("size counts the placeable header too")
        << withSize(quint32(wmf.size() / 2)) << true;
    QTest::newRow("size in bytes") << withSize(quint32(wmf.size() - 22)) << true;
    QTest::newRow("size left 0") << withSize(0) << true;
    QTest::newRow("size larger than the file") << withSize(0x7fffffff) << true;
    // The end record is 3 words, so cutting 6 bytes removes exactly that and keeps the last
    // drawing record.
    QTest::newRow("no end record") << wmf.left(wmf.size() - 6) << true;
    QTest::newRow("no end record, a stray byte after the last record")
        << wmf.left(wmf.size() - 6) + '\0' << true;
    // Byte 440 falls on the border between two records before the text. Unlike a cut inside a
    // record, which notAPicture expects to be refused, this gives a picture of what was read so
    // far.
    QTest::newRow("file ends between two records") << wmf.left(440) << false;
}

void TstWallpaperMetafiles::wmfPlaysToEndRecordOrFileEnd()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, whole);
    const QImage image = vorn::renderMetafile(bytes);
    QCOMPARE(image.size(), QSize(200, 150));
    const QImage original = vorn::renderMetafile(fixture("shapes.wmf"));
    if (whole) {
        QCOMPARE(image, original);
    } else {
        // Everything up to the text is there, and the text is not.
        QVERIFY(near(image.pixelColor(150, 40), Qt::red));
        QVERIFY(near(image.pixelColor(190, 130), QColor(128, 0, 0)));
        // The images must differ, or the row would not show that the text is missing.
        QVERIFY(image != original);
    }

    // Loading as a picture must accept the same files as the renderer, including the shortened
    // one.
    vorn::Picture picture;
    QVERIFY(vorn::decodePicture(bytes, &picture));
}

void TstWallpaperMetafiles::notAPicture_data()
{
    QTest::addColumn<QByteArray>("bytes");

    const QByteArray wmf = fixture("shapes.wmf");
    const QByteArray emf = fixture("shapes.emf");
    // Cut inside a record: the record says it runs past the file's end.
    QTest::newRow("WMF cut in its records") << wmf.left(wmf.size() - 15);
    // 30 bytes are the placeable header and 8 of the 18 bytes of the metafile header.
    QTest::newRow("WMF cut in its header") << wmf.left(30);
    QTest::newRow("EMF cut in its records") << emf.left(emf.size() - 30);
    QTest::newRow("EMF cut in its header") << emf.left(60);
    QByteArray badRecord = emf;
    badRecord[88 + 4] = 3; // the first record's size is no longer a whole number of words
    QTest::newRow("EMF record of a broken size") << badRecord;
    QByteArray noFrame = emf;
    // Bytes 8 to 39 hold the bounds and the frame, four 32-bit values each. With both empty there
    // is nothing to take the picture's size from.
    for (int i = 8; i < 40; ++i)
        noFrame[i] = 0;
    QTest::newRow("EMF without a frame or bounds") << noFrame;
    QByteArray huge = wmf;
    // Bytes 14 and 15 are the units per inch in the placeable header, low byte first.
    huge[14] = 1; // one unit an inch: 2000 inches across
    huge[15] = 0;
    QTest::newRow("WMF of a size no screen shows") << huge;

    // The fixed seed gives the same bytes in every run, so a failing row can be repeated.
    QRandomGenerator random(481);
    for (int n = 0; n < 3; ++n) {
        QByteArray bytes(1024, '\0');
        for (char& byte : bytes)
            byte = char(random.bounded(256));
        QTest::addRow("random bytes %d", n) << bytes;
    }
    // The 88-byte header is intact, so the data is taken for an EMF and the failure has to come
    // from reading the records.
    QByteArray randomEmfBody = emf.left(88);
    for (int i = 0; i < 400; ++i)
        randomEmfBody += char(random.bounded(256));
    QTest::newRow("EMF header over random records") << randomEmfBody;
    QTest::newRow("empty file") << QByteArray();
}

void TstWallpaperMetafiles::notAPicture()
{
    QFETCH(QByteArray, bytes);
    // A file that cannot be played must give a null image, not a partly drawn one.
    QVERIFY(vorn::renderMetafile(bytes).isNull());

    QTemporaryDir dir;
    const QString path = dir.filePath("broken.emf");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closing writes out what is still buffered; otherwise the load could see a shorter file than
    // the row describes.
    file.close();
    vorn::Picture picture;
    QCOMPARE(vorn::loadPictureFile(path, &picture), vorn::LoadFailure::InvalidPicture);
}

void TstWallpaperMetafiles::wallpaperTilesMetafile()
{
    // 200 x 150 pixels at 15 twips: steps of 2980 and 2230 twips.
    QTemporaryDir dir;
    // Sends the user's settings to the temporary directory. This has to come before the first
    // QSettings object, as it does not affect existing ones.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath("store"));
    {
        // The inner block ends this object's life before the control is used, and its destructor
        // writes the value to disk, where the control's own settings object can find it.
        QSettings store(QSettings::NativeFormat, QSettings::UserScope,
                        QString::fromLatin1(Vorn_TILO::kSettingsOrganization), "Metafiles");
        // The key starts with the form's name, the same as that of the target below.
        store.setValue("frmMain/Filename", QStringLiteral(VORN_FIXTURES "/shapes.emf"));
    }
    WallpaperFixture f;
    RecordingTarget target("frmMain");
    f.control.LoadWallpaper(QStringLiteral("Metafiles"), &target);
    QVERIFY(f.messages.isEmpty());
    QCOMPARE(target.lastPictureSize, QSize(200, 150));
    // 200 pixels at 15 twips are 3000; the step is 20 twips less, so neighbouring tiles overlap
    // slightly. The same holds downwards, where 150 pixels make 2250 and the step is 2230.
    QCOMPARE(target.tiles.at(1), QPoint(2980, 0));
}

// The generated main creates the application object, which QPixmap and the drawing of text need.
// The moc file is included below because the test class is declared in this source file.
QTEST_MAIN(TstWallpaperMetafiles)
#include "tst_wallpaper_metafiles.moc"
