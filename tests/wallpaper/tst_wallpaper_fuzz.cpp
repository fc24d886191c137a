// Damaged pictures: each fixture cut short and with bits flipped, a few hundred times, through
// the same decoding as a chosen file. None may crash (CI runs this under AddressSanitizer), hold
// the caller past the drawing budget, or come out larger than is ever shown.
#include "tests/wallpaper/hostile_pictures.h"
#include "tests/wallpaper/metafile_writer.h"
#include "wallpaper/metafile.h"
#include "wallpaper/picture.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLoggingCategory>
#include <QPainter>
#include <QRandomGenerator>
#include <QTest>

namespace
{

constexpr int kMutations = 240; // per fixture: half cut short, half with flipped bits
constexpr qint64 kLongestHeldMs = vorn::kLongestWaitMs + 2000;
// The whole run stops here, whatever is left, so a slow machine cannot make it run long.
constexpr qint64 kRunLimitMs = 60000;
const QSize kShown(320, 240);

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray encoded(const char* format)
{
    QImage image(64, 48, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(image.rect(), QLinearGradient(0, 0, 64, 48));
    painter.fillRect(10, 10, 20, 20, Qt::red);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A WMF of the raster records: a region filled and clipped to, mix modes, a pattern blit, a
// device bitmap stretched, a flood fill.
QByteArray rasterWmf()
{
    const QList<QList<QRgb>> pixels = {{qRgb(255, 0, 255), qRgb(0, 255, 255)},
                                       {qRgb(255, 255, 255), qRgb(128, 0, 0)}};
    Wmf w;
    w.fill(qRgb(255, 0, 0)).raw(0x06FF, {}, wmfRegion({QRect(20, 20, 100, 100)}));
    w.rec(0x012B, {0}).rec(0x012C, {0}).rec(0x0104, {7}).box(0x0418, 0, 0, 200, 200);
    w.rec(0x061D, {0x0049, 0x005A, 80, 80, 20, 20}).rec(0x0220, {30, 30});
    w.raw(0x0B23, {0x0046, 0x0066, 2, 2, 0, 0, 80, 80, 20, 20}, bitmap16(pixels));
    w.rec(0x0419, {0, 0, 120, 120}).rec(0x0410, {1, 2, 1, 2}).box(0x041B, 10, 10, 90, 90);
    return w.bytes();
}

QByteArray mutated(const QByteArray& original, int n, QRandomGenerator& random)
{
    QByteArray bytes = original;
    if (n % 2 == 0) {
        bytes.truncate(random.bounded(qMax<qsizetype>(1, bytes.size())));
        return bytes;
    }
    // Flip a few bits, mostly near the start where headers and sizes are.
    const int flips = 1 + random.bounded(8);
    for (int i = 0; i < flips && !bytes.isEmpty(); ++i) {
        const qsizetype span =
            random.bounded(4) == 0 ? bytes.size() : qMin<qsizetype>(bytes.size(), 512);
        const qsizetype at = random.bounded(span);
        bytes[at] = char(bytes[at] ^ (1 << random.bounded(8)));
    }
    return bytes;
}

} // namespace

class TstWallpaperFuzz : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void damagedPicturesAreBounded_data();
    void damagedPicturesAreBounded();

private:
    QElapsedTimer m_run;
};

void TstWallpaperFuzz::initTestCase()
{
    // The image readers' complaints about each damaged file say nothing here.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio.warning=false"));
    m_run.start();
}

void TstWallpaperFuzz::damagedPicturesAreBounded_data()
{
    QTest::addColumn<QByteArray>("original");
    const QString fixtures = QStringLiteral(VORN_FIXTURES);
    const QString corpus = QStringLiteral(VORN_CORPUS);
    QTest::newRow("WMF with every kind of record") << readAll(fixtures + "/shapes.wmf");
    QTest::newRow("EMF with every kind of record") << readAll(fixtures + "/shapes.emf");
    QTest::newRow("EMF of paths and clipping (Inkscape)") << readAll(corpus + "/inkscape/gvim.emf");
    QTest::newRow("WMF of polygons (Inkscape)") << readAll(corpus + "/inkscape/glass.wmf");
    QTest::newRow("EMF of masked bitmaps (LibreOffice)")
        << readAll(corpus + "/libreoffice/glass.emf");
    QTest::newRow("WMF of text in a code page (LibreOffice)")
        << readAll(corpus + "/libreoffice/flow-go.wmf");
    QTest::newRow("WMF of a fill clipped by XOR (LibreOffice)")
        << readAll(corpus + "/libreoffice/clip.wmf");
    QTest::newRow("EMF of a fill clipped by XOR (LibreOffice)")
        << readAll(corpus + "/libreoffice/clip.emf");
    QTest::newRow("WMF with a 16384-pixel frame") << hostile::largeFrameWmf();
    QTest::newRow("EMF with a 16384-pixel frame") << hostile::largeFrameEmf();
    QTest::newRow("EMF gradient triangle") << hostile::gradientEmf(2);
    QTest::newRow("EMF alpha-blended bitmap") << hostile::alphaBlendEmf(200);
    QTest::newRow("EMF of arcs, pies and text in a path") << hostile::curvesEmf();
    QTest::newRow("EMF+ records only") << hostile::emfPlusOnlyEmf();
    QTest::newRow("WMF of regions and raster operations") << rasterWmf();
    const QString bitmaps = QStringLiteral(VORN_BITMAPS);
    for (const char* name :
         {"rle8-skips", "rle4-skips", "pal8os2sp", "pal4os2v2-64", "pal8-300", "rgba16-5551"})
        QTest::addRow("BMP %s", name) << readAll(bitmaps + "/" + name + ".bmp");
    QTest::newRow("GIF") << readAll(":/vorn/default.gif");
    QTest::newRow("PNG") << encoded("PNG");
    QTest::newRow("BMP") << encoded("BMP");
    QTest::newRow("JPEG") << encoded("JPEG");
}

void TstWallpaperFuzz::damagedPicturesAreBounded()
{
    QFETCH(QByteArray, original);
    QVERIFY(!original.isEmpty());
    vorn::Picture whole;
    QVERIFY(vorn::decodePicture(original, &whole, kShown));

    QRandomGenerator random(quint32(qHash(original)));
    int tried = 0;
    int drawn = 0;
    for (int n = 0; n < kMutations && m_run.elapsed() < kRunLimitMs; ++n, ++tried) {
        const QByteArray bytes = mutated(original, n, random);
        QElapsedTimer held;
        held.start();
        vorn::Picture picture;
        const bool decoded = vorn::decodePicture(bytes, &picture, kShown);
        QVERIFY2(
            held.elapsed() < kLongestHeldMs,
            qPrintable(
                QStringLiteral("mutation %1 held the caller %2 ms").arg(n).arg(held.elapsed())));
        if (!decoded)
            continue;
        ++drawn;
        // A metafile is drawn only as far as shown; any picture stays within the cap.
        if (vorn::metafileFormat(bytes) != vorn::MetafileFormat::None)
            QVERIFY(picture.pixmap.width() <= kShown.width() &&
                    picture.pixmap.height() <= kShown.height());
        QVERIFY(qint64(picture.pixmap.width()) * picture.pixmap.height() * 4 <=
                qint64(vorn::kMaxPictureMegabytes) * 1024 * 1024);
    }
    qInfo("%d mutations, %d still pictures", tried, drawn);
}

QTEST_MAIN(TstWallpaperFuzz)
#include "tst_wallpaper_fuzz.moc"
