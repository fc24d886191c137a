// Bitmaps and photos: every BMP variant in bitmaps/ (made by make-bitmaps.py, which encodes
// each from the pixels of its PNG) drawn pixel for pixel as its PNG; a photo turned upright
// by its orientation tag; and the reason each refused picture is given.
#include "tests/wallpaper/hostile_pictures.h"
#include "wallpaper/picture.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// Gives picture bytes to vorn::decodePicture and checks both outcomes: the pixels of a picture it
// accepts and the exact sentence for one it refuses. The tests reach it through decoded, which
// returns plain ARGB32 so that pixels compare as numbers, and a null image for a refusal. The
// expected pixels come from the PNG beside a BMP or from ImageMagick run on the spot. Small
// builders write headers that promise pixels they do not hold, so the limits are tried without
// large data. The last test calls vorn::loadPictureFile instead, since it is about the size of a
// file on disk.
const QString kBitmaps = QStringLiteral(VORN_BITMAPS);

// A file that cannot be opened gives an empty array, the same as an empty file, so callers have to
// check what they decode from it.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// On refusal the image is null and the sentence is left in reason, if the caller passed one.
// ARGB32 keeps colours unmultiplied by alpha, as QRgb comparisons need.
QImage decoded(const QByteArray& bytes, QString* reason = nullptr)
{
    vorn::Picture picture;
    if (!vorn::decodePicture(bytes, &picture, {}, reason))
        return {};
    return picture.pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xffffffffu;
    for (char c : bytes) {
        crc ^= quint8(c);
        // Bit by bit, without a table: 0 - (crc & 1) is all ones when the low bit is set and zero
        // otherwise, so the polynomial is mixed in only when a 1 is shifted out.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
    }
    // The final inversion belongs to the PNG checksum; "IEND" alone gives 0xAE426082.
    return ~crc;
}

// A chunk of a PNG: its length, its type and data, their checksum.
QByteArray pngChunk(const QByteArray& typeAndData)
{
    QByteArray chunk(4, '\0');
    // The length counts the data without the four type letters: 17 bytes passed in for IHDR are
    // written as 13. The checksum below covers letters and data, but not the length.
    qToBigEndian(quint32(typeAndData.size() - 4), chunk.data());
    QByteArray crc(4, '\0');
    qToBigEndian(crc32(typeAndData), crc.data());
    return chunk + typeAndData + crc;
}

// A PNG that says it is of the given size and holds almost no pixels.
QByteArray pngHeaderOnly(quint32 width, quint32 height)
{
    QByteArray ihdr = QByteArray("IHDR") + QByteArray::fromHex("00000000000000000806000000");
    // The size goes over zero bytes left for it, after the four letters: width at 4, height at 8,
    // high byte first, so 10000 is 00 00 27 10.
    qToBigEndian(width, ihdr.data() + 4);
    qToBigEndian(height, ihdr.data() + 8);
    return QByteArray::fromHex("89504e470d0a1a0a") + pngChunk(ihdr) +
           pngChunk(QByteArray("IDAT") + QByteArray::fromHex("789c030000000001")) +
           pngChunk("IEND");
}

// A BMP whose header asks for width x height pixels of 24 bits and holds none.
QByteArray bmpHeaderOnly(qint32 width, qint32 height)
{
    hostile::Bytes b;
    // The file size and the offset of the pixels are both 54, the 14-byte file header plus the
    // 40-byte one: the file ends where its pixels should begin.
    b.u16(0x4D42).u32(54).u32(0).u32(54);
    b.u32(40).i32(width).i32(height).u16(1).u16(24).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0);
    return b.bytes();
}

} // namespace

class TstWallpaperBitmaps : public QObject
{
    Q_OBJECT

private slots:
    void variantDrawnAsItsPixels_data();
    void variantDrawnAsItsPixels();
    void drawnAsImageMagickReadsIt_data();
    void drawnAsImageMagickReadsIt();
    void photoStandsUpright();
    void refusalSaysWhy_data();
    void refusalSaysWhy();
    void fileOverTheCapSaysItsSize();
};

void TstWallpaperBitmaps::variantDrawnAsItsPixels_data()
{
    QTest::addColumn<QString>("name");
    const QStringList files = QDir(kBitmaps).entryList({"*.bmp"}, QDir::Files, QDir::Name);
    // A missing or half-filled folder fails here instead of quietly testing fewer variants.
    QVERIFY(files.size() >= 20);
    for (const QString& file : files)
        QTest::newRow(qPrintable(file)) << QFileInfo(file).completeBaseName();
}

void TstWallpaperBitmaps::variantDrawnAsItsPixels()
{
    QFETCH(QString, name);
    QString reason;
    const QImage image = decoded(readAll(kBitmaps + "/" + name + ".bmp"), &reason);
    QVERIFY2(!image.isNull(), qPrintable(reason));
    const QImage expected =
        QImage(kBitmaps + "/" + name + ".png").convertToFormat(QImage::Format_ARGB32);
    // Keeps the reads below inside both images; a PNG that did not load has size 0 x 0 and stops
    // here.
    QCOMPARE(image.size(), expected.size());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // There is no tolerance: wanted 0xff102030 against 0xff102031 fails, while wanted
            // 0x00000000 against 0x00ffffff passes.
            const QRgb want = expected.pixel(x, y);
            const QRgb got = image.pixel(x, y);
            // What is not drawn is transparent, whatever colour it would have had.
            const bool alike = qAlpha(want) == 0 ? qAlpha(got) == 0 : got == want;
            QVERIFY2(alike, qPrintable(QStringLiteral("(%1, %2): %3, not %4")
                                           .arg(x)
                                           .arg(y)
                                           .arg(QColor::fromRgba(got).name(QColor::HexArgb))
                                           .arg(QColor::fromRgba(want).name(QColor::HexArgb))));
        }
}

void TstWallpaperBitmaps::drawnAsImageMagickReadsIt_data()
{
    // The variants ImageMagick reads (readers.txt, written by make-bitmaps.py), read by it
    // again now.
    QTest::addColumn<QString>("name");
    QFile readers(kBitmaps + "/readers.txt");
    QVERIFY(readers.open(QIODevice::ReadOnly | QIODevice::Text));
    while (!readers.atEnd()) {
        // simplified drops the line end and joins runs of spaces, so the split yields no empty
        // fields between words.
        const QStringList fields = QString::fromUtf8(readers.readLine()).simplified().split(' ');
        // The mark must be a field of its own, not part of a longer one; the first field is the
        // file's name without its suffix.
        if (fields.size() >= 3 && !fields.first().startsWith('#') &&
            fields.contains(QStringLiteral("imagemagick=same")))
            QTest::newRow(qPrintable(fields.first())) << fields.first();
    }
}

void TstWallpaperBitmaps::drawnAsImageMagickReadsIt()
{
    QFETCH(QString, name);
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    if (convert.isEmpty())
        QSKIP("ImageMagick's convert is not installed");
    const QString path = kBitmaps + "/" + name + ".bmp";
    const QImage image = decoded(readAll(path));
    QVERIFY(!image.isNull());
    QProcess magick;
    // Raw bytes on standard output, with no header: red, green, blue, alpha, 8 bits each.
    magick.start(convert, {path, "-depth", "8", "rgba:-"});
    QVERIFY(magick.waitForFinished(60000));
    QCOMPARE(magick.exitCode(), 0);
    const QByteArray rgba = magick.readAllStandardOutput();
    // Checked before the loop, which reads through a bare pointer and relies on four bytes for
    // each pixel.
    QCOMPARE(rgba.size(), qsizetype(image.width()) * image.height() * 4);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Rows follow each other unpadded: in an image 10 wide, pixel (3, 2) starts at byte (2
            // * 10 + 3) * 4 = 92.
            const auto* p = reinterpret_cast<const uchar*>(rgba.constData()) +
                            (qsizetype(y) * image.width() + x) * 4;
            const QRgb theirs = qRgba(p[0], p[1], p[2], p[3]);
            const QRgb ours = image.pixel(x, y);
            QVERIFY2(qAlpha(theirs) == 0 ? qAlpha(ours) == 0 : ours == theirs,
                     qPrintable(QStringLiteral("(%1, %2)").arg(x).arg(y)));
        }
}

void TstWallpaperBitmaps::photoStandsUpright()
{
    // Stored 64 x 32 with red on the left, tagged to be turned a quarter clockwise.
    const QImage image = decoded(readAll(kBitmaps + "/exif-rotated.jpg"));
    QCOMPARE(image.size(), QSize(32, 64));
    // Upright, the colours meet at row 32, so rows 12 and 52 lie well inside their halves. JPEG
    // alters colours slightly, hence limits rather than equality.
    const QColor top = image.pixelColor(16, 12);
    const QColor bottom = image.pixelColor(16, 52);
    QVERIFY2(top.red() > 200 && top.blue() < 60, qPrintable(top.name()));
    QVERIFY2(bottom.blue() > 200 && bottom.red() < 60, qPrintable(bottom.name()));
}

void TstWallpaperBitmaps::refusalSaysWhy_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    QTest::newRow("not a picture") << QByteArray("plain words, not a picture")
                                   << "The file is not a picture in a known format (BMP, GIF, "
                                      "JPEG, PNG, WMF or EMF).";
    // The opening letters are those of a GIF, so the answer is "damaged" and not "unknown format".
    QTest::newRow("a GIF cut short")
        << QByteArray("GIF89a, or so it says")
        << "The picture is damaged: its data is cut short or contradicts itself.";
    QTest::newRow("a photo of 100 megapixels")
        << pngHeaderOnly(10000, 10000)
        << "The picture is too large: 10000 x 10000 pixels, more than the 32 megapixels a "
           "picture may have.";
    QTest::newRow("a BMP of 100 megapixels")
        << bmpHeaderOnly(10000, 10000)
        << "The picture is too large: 10000 x 10000 pixels, more than the 32 megapixels a "
           "picture may have.";
    // 100 x 100 pixels of 24 bits need 30000 bytes and none follow; the size itself is well under
    // the limit, so the missing data decides.
    QTest::newRow("a BMP whose bits are missing")
        << bmpHeaderOnly(100, 100)
        << "The picture is damaged: its data is cut short or contradicts itself.";
    // A placeable WMF of 32767 units a side at 96 an inch.
    hostile::Bytes wmf;
    // 32767 is the largest signed 16-bit coordinate. At 96 units an inch it is as many pixels at
    // 96 dots an inch, over the limit on a drawing's side.
    wmf.u32(0x9AC6CDD7).u16(0).i16(0).i16(0).i16(32767).i16(32767).u16(96).u32(0).u16(0);
    wmf.u16(1).u16(9).u16(0x0300).u32(0).u16(0).u32(0).u16(0).u32(3).u16(0);
    QTest::newRow("a drawing of 32767 pixels a side")
        << wmf.bytes()
        << "The picture is too large: 32767 x 32767 pixels, more than the 16384 pixels a side "
           "a drawing may have.";
}

void TstWallpaperBitmaps::refusalSaysWhy()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QString given;
    QVERIFY(decoded(bytes, &given).isNull());
    QCOMPARE(given, reason);
}

void TstWallpaperBitmaps::fileOverTheCapSaysItsSize()
{
    // A WMF of 34.5 MB: refused unread, by its size.
    QTemporaryDir dir;
    const QString path = dir.filePath("large.wmf");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // 34.5 * 1048576 is exactly 36175872, so the cast loses nothing. The file is only zeros, with
    // no WMF header: getting the size sentence shows that size is judged before content.
    QVERIFY(file.resize(qint64(34.5 * 1024 * 1024)));
    file.close();
    vorn::Picture picture;
    QString reason;
    QCOMPARE(vorn::loadPictureFile(path, &picture, {}, &reason), vorn::LoadFailure::InvalidPicture);
    QCOMPARE(reason, QStringLiteral("The file is too large: 34.5 MB, more than the 32 MB a "
                                    "picture file may have."));
}

// The macro also creates the application object, without which QPixmap cannot be used.
QTEST_MAIN(TstWallpaperBitmaps)
#include "tst_wallpaper_bitmaps.moc"
