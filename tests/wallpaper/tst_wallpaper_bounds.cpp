// What a picture may cost: a metafile is drawn only as far as it can be shown, a drawing that
// runs past its time budget is refused as an invalid picture, and only regular files up to a
// stated size are read.
#include "tests/wallpaper/hostile_pictures.h"
#include "tests/wallpaper/recording_target.h"
#include "tests/wallpaper/wallpaper_fixture.h"
#include "wallpaper/metafile.h"
#include "wallpaper/picture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

namespace
{

// Longest a caller may be held by one picture, and a margin for a busy machine.
constexpr qint64 kLongestHeldMs = vorn::kLongestWaitMs + 2000;

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

bool opaqueWhite(QColor colour)
{
    return colour.alpha() == 255 && colour.red() > 240 && colour.green() > 240 &&
           colour.blue() > 240;
}

} // namespace

class TstWallpaperBounds : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void largeFrameDrawsOnlyTheShownPart_data();
    void largeFrameDrawsOnlyTheShownPart();
    void largeFrameWallpapersWithItsNaturalSize();
    void targetLargerThanTheScreenGetsMoreDrawn();
    void budgetSpentWithinOneRecordRefuses();
    void drawingPastItsBudgetIsRefused_data();
    void drawingPastItsBudgetIsRefused();
    void refusedRememberedPictureShowsTheMessageEachTime();
    void manyShapesWithinTheBudgetDraw();
    void onlyRegularFilesAreRead_data();
    void onlyRegularFilesAreRead();
    void rememberedDeviceIsIgnored();

private:
    QTemporaryDir m_dir;
};

void TstWallpaperBounds::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.filePath("store"));
}

void TstWallpaperBounds::largeFrameDrawsOnlyTheShownPart_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("fileSize");
    QTest::addColumn<QPoint>("inside");
    QTest::addColumn<QPoint>("outside");
    // The rectangle starts 50 pixels in (WMF: 100 of 32767 units over 16384 pixels) or 100
    // pixels in (EMF: 100 device pixels of a 96 dpi device).
    QTest::newRow("WMF of 60 bytes, frame 16384 pixels a side")
        << hostile::largeFrameWmf() << 60 << QPoint(300, 300) << QPoint(20, 20);
    QTest::newRow("EMF of 132 bytes, frame 16384 pixels a side")
        << hostile::largeFrameEmf() << 132 << QPoint(300, 300) << QPoint(60, 60);
}

void TstWallpaperBounds::largeFrameDrawsOnlyTheShownPart()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, fileSize);
    QFETCH(QPoint, inside);
    QFETCH(QPoint, outside);
    QCOMPARE(bytes.size(), fileSize);

    vorn::Picture picture;
    QVERIFY(vorn::decodePicture(bytes, &picture, QSize(1024, 768)));
    // Only what a 1024 x 768 screen shows is drawn; the picture still measures its frame.
    QCOMPARE(picture.pixmap.size(), QSize(1024, 768));
    QCOMPARE(picture.size().toSize(), QSize(16384, 16384));
    const QImage drawn = picture.pixmap.toImage();
    QVERIFY(opaqueWhite(drawn.pixelColor(inside)));
    QCOMPARE(drawn.pixelColor(outside).alpha(), 0);
    QCOMPARE(picture.encoded, bytes); // a saved form keeps the file itself

    // Drawn whole, it is the same picture where both have pixels.
    const QImage part = vorn::drawMetafile(bytes, 96, {QSize(400, 300)}).image;
    QCOMPARE(part.size(), QSize(400, 300));
    QCOMPARE(part, drawn.copy(0, 0, 400, 300));
}

void TstWallpaperBounds::largeFrameWallpapersWithItsNaturalSize()
{
    const QString path = writeFile(m_dir, "large.wmf", hostile::largeFrameWmf());
    {
        QSettings store(QSettings::NativeFormat, QSettings::UserScope,
                        QString::fromLatin1(Vorn_TILO::kSettingsOrganization), "Bounds");
        store.setValue("frmLarge/Filename", path);
    }
    WallpaperFixture f;
    RecordingTarget target("frmLarge");
    f.control.LoadWallpaper(QStringLiteral("Bounds"), &target);
    QVERIFY(f.messages.isEmpty());
    // 16384 pixels at 15 twips is beyond a 16-bit step: one tile, of what the screen shows.
    QCOMPARE(target.tiles, QList<QPoint>{QPoint(0, 0)});
    const QSize shown = f.control.shownPixels();
    QVERIFY(shown.width() >= 1024 && shown.height() >= 768);
    QCOMPARE(target.lastPictureSize, shown);
}

void TstWallpaperBounds::targetLargerThanTheScreenGetsMoreDrawn()
{
    WallpaperFixture f;
    f.control.setCenterPicture(true);
    vorn::Picture picture;
    QVERIFY(vorn::decodePicture(hostile::largeFrameEmf(), &picture, f.control.shownPixels()));
    f.control.assignPicture(picture);
    const QSize shown = f.control.shownPixels();
    RecordingTarget target("frmWide");
    target.inner = QSizeF((shown.width() + 500) * 15.0, 600 * 15.0);
    f.control.LoadWallpaper(QString(), &target);
    QCOMPARE(target.lastPictureSize, QSize(shown.width() + 500, shown.height()));
}

void TstWallpaperBounds::budgetSpentWithinOneRecordRefuses()
{
    // 2,000 shaded half-page triangles in one record, against a budget of 20 ms: the drawing
    // stops among them, and what it drew is not taken for the picture.
    const QByteArray bytes = hostile::manyTrianglesEmf(2000);
    vorn::DrawLimits limits;
    limits.budgetMs = 20;
    QVERIFY(vorn::drawMetafile(bytes, 96, limits).image.isNull());
    QVERIFY(!vorn::renderMetafile(hostile::manyTrianglesEmf(1)).isNull()); // one draws in time
}

void TstWallpaperBounds::drawingPastItsBudgetIsRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("atLeastBytes");
    QTest::newRow("100,000 page-sized shapes") << hostile::manyShapesEmf(100000) << 2400000;
    // One record: the budget is checked between its shapes too.
    QTest::newRow("one record of 100,000 shaded triangles")
        << hostile::manyTrianglesEmf(100000) << 1200000;
}

void TstWallpaperBounds::drawingPastItsBudgetIsRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, atLeastBytes);
    QVERIFY(bytes.size() > atLeastBytes);
    const QString path = writeFile(m_dir, "shapes-100000.emf", bytes);
    QElapsedTimer held;
    held.start();
    vorn::Picture picture;
    QCOMPARE(vorn::loadPictureFile(path, &picture), vorn::LoadFailure::InvalidPicture);
    QVERIFY2(held.elapsed() < kLongestHeldMs, qPrintable(QString::number(held.elapsed())));
    QVERIFY(picture.isNull());
}

void TstWallpaperBounds::refusedRememberedPictureShowsTheMessageEachTime()
{
    const QString path = writeFile(m_dir, "remembered-100000.emf", hostile::manyShapesEmf(100000));
    {
        QSettings store(QSettings::NativeFormat, QSettings::UserScope,
                        QString::fromLatin1(Vorn_TILO::kSettingsOrganization), "Slow");
        store.setValue("frmSlow/Filename", path);
    }
    WallpaperFixture f;
    RecordingTarget target("frmSlow");
    for (int call = 0; call < 2; ++call) {
        QElapsedTimer held;
        held.start();
        f.control.LoadWallpaper(QStringLiteral("Slow"), &target);
        QVERIFY2(held.elapsed() < kLongestHeldMs, qPrintable(QString::number(held.elapsed())));
    }
    // The message names why: the drawing ran out of its time.
    QCOMPARE(f.messages,
             QStringList(2, QStringLiteral("Vorn_WallPaper: Invalid Picture Format Selected\n\n"
                                           "The picture is too large to draw: it takes longer "
                                           "than the 2 seconds a drawing may take.")));
    QVERIFY(target.tiles.isEmpty());
    QCOMPARE(f.control.picture().size(), QSize(100, 100)); // the holder keeps its picture
}

void TstWallpaperBounds::manyShapesWithinTheBudgetDraw()
{
    vorn::Picture picture;
    QVERIFY(vorn::decodePicture(hostile::manyShapesEmf(200), &picture, QSize(1024, 768)));
    QCOMPARE(picture.pixmap.size(), QSize(794, 768));
    QCOMPARE(picture.size().toSize(), QSize(794, 1123));
    QVERIFY(opaqueWhite(picture.pixmap.toImage().pixelColor(400, 400)));
}

void TstWallpaperBounds::onlyRegularFilesAreRead_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("failure");

    QTest::newRow("a device that gives bytes without end")
        << QStringLiteral("/dev/zero") << int(vorn::LoadFailure::Unreadable);
    const QString fifo = m_dir.filePath("fifo.wmf");
    QFile::remove(fifo);
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QTest::newRow("a pipe nobody writes to") << fifo << int(vorn::LoadFailure::Unreadable);
    QDir(m_dir.path()).mkpath("folder.gif");
    QTest::newRow("a folder") << m_dir.filePath("folder.gif") << int(vorn::LoadFailure::Unreadable);
    QTest::newRow("no such file") << m_dir.filePath("none.gif") << int(vorn::LoadFailure::NotFound);

    // Larger than any picture is read: refused unread (the file is sparse, nothing is written).
    const QString big = m_dir.filePath("big.bmp");
    QFile file(big);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(vorn::kMaxPictureFileBytes + 1));
    file.close();
    QTest::newRow("a file over the size cap") << big << int(vorn::LoadFailure::InvalidPicture);
}

void TstWallpaperBounds::onlyRegularFilesAreRead()
{
    QFETCH(QString, path);
    QFETCH(int, failure);
    vorn::Picture picture;
    QCOMPARE(int(vorn::loadPictureFile(path, &picture)), failure);
    QVERIFY(picture.isNull());
}

void TstWallpaperBounds::rememberedDeviceIsIgnored()
{
    {
        QSettings store(QSettings::NativeFormat, QSettings::UserScope,
                        QString::fromLatin1(Vorn_TILO::kSettingsOrganization), "Device");
        store.setValue("frmDevice/Filename", QStringLiteral("/dev/zero"));
    }
    WallpaperFixture f;
    RecordingTarget target("frmDevice");
    f.control.LoadWallpaper(QStringLiteral("Device"), &target);
    QVERIFY(f.messages.isEmpty());
    QVERIFY(!target.tiles.isEmpty());
    QCOMPARE(target.lastPictureSize, QSize(100, 100)); // the picture the holder had
}

QTEST_MAIN(TstWallpaperBounds)
#include "tst_wallpaper_bounds.moc"
