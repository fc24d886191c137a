// How the wallpaper control lays its picture over a target: tile steps and counts in 16-bit
// twips, the fallback when a position does not fit, centring, and the remembered picture.
#include "tests/wallpaper/recording_target.h"
#include "tests/wallpaper/wallpaper_fixture.h"
#include "wallpaper/arith16.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// Where a late-bound host collects the control's messages.
class MessageCollector : public QObject
{
    Q_OBJECT
public:
    QStringList shown;
    // Q_INVOKABLE lets the control reach this by name through a plain QObject pointer. The
    // arguments come as text, then title, and are stored as "title: text", the same form the
    // fixture uses.
    Q_INVOKABLE void message(const QString& text, const QString& title)
    {
        shown << title + QStringLiteral(": ") + text;
    }
};

// The argument for loads that should paint the control's current picture without looking in the
// settings store.
QVariant noApp()
{
    return QVariant(QString());
}

} // namespace

// Most tests follow one path: optionally remember a file in the settings store, call LoadWallpaper
// with a target, then read the tiles and the log that the target recorded. The log matters as much
// as the tiles, since its order shows whether the load ended normally, fell back to setting the
// picture, or stopped early. Controls and targets are local to each test; the temporary folder is
// the one thing shared.
class TstWallpaperTiling : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void workedExample();
    void steps_data();
    void steps();
    void wideScreensAreTiledWhole_data();
    void wideScreensAreTiledWhole();
    void widestScreenThatFitsTilesWithoutFallback();
    void failingPaintFallsBack();
    void centring_data();
    void centring();
    void centringWithoutInnerSizePaintsAtZero();

    void sectionNames_data();
    void sectionNames();
    void rememberedPictureStaysForLaterTargets();
    void missingRememberedFileIsIgnored();
    void invalidRememberedPictureShowsMessageAndPaintsNothing();
    void emptyAppnameNeverTouchesStore();
    void messageGoesToLateBoundSink();
    void targetWithoutNameSkipsLookup();

    void drawOnlyTargetStillGetsTiles();
    void targetThatCannotDrawGetsPictureFallback();
    void noTargetDoesNothing();

private:
    void remember(const QString& app, const QString& section, const QString& file);
    QString writePicture(const QString& name, const QPixmap& picture);
    QString writeNotPicture();

    // Holds both the settings store and the picture files. Only the store is emptied between
    // tests; the folder goes when the test object is destroyed.
    QTemporaryDir m_dir;
};

void TstWallpaperTiling::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // setPath affects only QSettings objects created afterwards, so this has to come before the
    // first remember() or LoadWallpaper.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.filePath("store"));
}

// Qt Test runs this before every test function and every data row, so a file remembered for one
// row cannot be found by the next. Removing a folder that does not exist yet is no error.
void TstWallpaperTiling::init()
{
    QDir(m_dir.filePath("store")).removeRecursively();
}

// Stores the path where the control looks for it: under the application's settings, in the
// target's section, with the key Filename. For "Tickle" and "frmMain" the key is frmMain/Filename.
void TstWallpaperTiling::remember(const QString& app, const QString& section, const QString& file)
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope,
                    QString::fromLatin1(Vorn_TILO::kSettingsOrganization), app);
    store.setValue(section + "/Filename", file);
    // Writes the entry out now, so that the status below covers the write and the control's own
    // QSettings object finds it.
    store.sync();
    QCOMPARE(store.status(), QSettings::NoError);
}

// The suffix of the name chooses the file format. Returns the full path, or an empty string if
// saving failed.
QString TstWallpaperTiling::writePicture(const QString& name, const QPixmap& picture)
{
    const QString path = m_dir.filePath(name);
    if (!picture.save(path))
        return {};
    return path;
}

// Makes a file that exists and has a picture's suffix but cannot be decoded. This gets past the
// case of a missing file and fails only when the picture is loaded.
QString TstWallpaperTiling::writeNotPicture()
{
    const QString path = m_dir.filePath("notes.gif");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    // The text is flushed when the QFile is destroyed on return, before a caller uses the path.
    file.write("these are notes, not a picture\n");
    return path;
}

void TstWallpaperTiling::workedExample()
{
    // 1024 x 768 pixels at 15 twips, the 100 x 100 pixel built-in picture, no adjustments.
    WallpaperFixture f;
    RecordingTarget target;
    // Called by name, as a late-bound host does. The Q_ARG types have to match the declared
    // parameters QVariant and QObject*.
    QVERIFY(QMetaObject::invokeMethod(&f.control, "LoadWallpaper", Q_ARG(QVariant, noApp()),
                                      Q_ARG(QObject*, &target)));

    // The step is 100 * 15 - 20 = 1480 on both axes. Across, 15360 / 1480 + 1 = 11.4 rounds to 11;
    // down, 11520 / 1480 + 1 = 8.8 rounds to 9. Both ends of the loops are included, so there are
    // 12 columns and 10 rows, painted row by row.
    QCOMPARE(target.tiles.size(), 120);
    int i = 0;
    for (int row = 0; row < 10; ++row)
        for (int col = 0; col < 12; ++col)
            QCOMPARE(target.tiles.at(i++), QPoint(col * 1480, row * 1480));
    QCOMPARE(target.tiles.at(11).x(), 16280);
    QCOMPARE(target.tiles.last(), QPoint(16280, 13320));
    QCOMPARE(target.lastPictureSize, QSize(100, 100));

    // The 120 tiles appear as a single PaintPicture entry. The unit is read before it is changed,
    // so that the target's own value, 3, can be put back at the end.
    const QStringList expected{"read ScaleMode", "ScaleMode=1", "AutoRedraw=true", "Cls",
                               "PaintPicture",   "ScaleMode=3", "AutoRedraw=false"};
    QCOMPARE(target.log, expected);
    QVERIFY(f.messages.isEmpty());
}

// The expected values follow two rules. The step is pixels * twips per pixel - 20 + adjustment,
// and the last index is screen / step + 1; each is rounded to 16 bits with halves going to the
// even number. Indexes run from 0 up to and including the last one, so a row has one tile more
// than that index. A result that does not fit in 16 bits, or a division by a step of 0, leaves 0.
void TstWallpaperTiling::steps_data()
{
    // One axis at a time: the picture is 20 twips tall, so the vertical step is 0 and a single
    // row is painted at y = 0; the row's x positions show the horizontal step and count.
    QTest::addColumn<int>("pixels");      // picture width in pixels
    QTest::addColumn<double>("perPixel"); // twips per pixel
    QTest::addColumn<int>("adjust");      // Adj_Width
    QTest::addColumn<double>("screen");   // screen width in twips
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("count"); // tiles in the row

    QTest::newRow("tiles overlap by 20 twips") << 100 << 15.0 << 0 << 15360.0 << 1480 << 12;
    QTest::newRow("Adj_Width 20 makes tiles touch") << 100 << 15.0 << 20 << 15000.0 << 1500 << 12;
    QTest::newRow("Adj_Width 40 leaves a 20-twip gap")
        << 100 << 15.0 << 40 << 15360.0 << 1520 << 12;
    QTest::newRow("step half rounds down to even 0") << 41 << 0.5 << 0 << 15360.0 << 0 << 1;
    // 43 * 0.5 - 20 = 1.5 rounds to 2, then 10 / 2 + 1 = 6 is the last index, which makes 7 tiles.
    QTest::newRow("step half rounds up to even 2") << 43 << 0.5 << 0 << 10.0 << 2 << 7;
    // 31820 / 1480 is 21.5. The 1 is added before rounding: 22.5 goes to the even 22, whereas
    // rounding 21.5 first and then adding 1 would give 23 and one more tile.
    QTest::newRow("count 22.5 rounds to 22") << 100 << 15.0 << 0 << 31820.0 << 1480 << 23;
    QTest::newRow("count 3.5 rounds to 4") << 22 << 1.0 << 0 << 5.0 << 2 << 5;
    QTest::newRow("step of 0 paints one column at 0") << 20 << 1.0 << 0 << 15360.0 << 0 << 1;
    // 32787 - 20 = 32767 is the largest step that fits. One pixel more overflows and gives the
    // step of 0 in the next row.
    QTest::newRow("picture of 32787 twips still steps")
        << 32787 << 1.0 << 0 << 15360.0 << 32767 << 2;
    QTest::newRow("picture wider than 32787 twips gives step 0")
        << 32788 << 1.0 << 0 << 15360.0 << 0 << 1;
    // 1480 + 32767 = 34247 does not fit, although both parts do.
    QTest::newRow("adjustment beyond 16 bits gives step 0")
        << 100 << 15.0 << 32767 << 15360.0 << 0 << 1;
    // The step is 21 - 20 = 1 and the last index would be 40001. It stays 0, so the loop still
    // paints the tile at 0.
    QTest::newRow("count beyond 16 bits stays 0") << 21 << 1.0 << 0 << 40000.0 << 1 << 1;
    // 0 / 1480 + 1 = 1, so indexes 0 and 1 are painted.
    QTest::newRow("screen of 0 still paints two") << 100 << 15.0 << 0 << 0.0 << 1480 << 2;
    // 1480 - 1500 = -20 makes the last index 15360 / -20 + 1 = -767, which is below the starting
    // index 0.
    QTest::newRow("negative step paints nothing") << 100 << 15.0 << -1500 << 15360.0 << -20 << 0;
}

void TstWallpaperTiling::steps()
{
    QFETCH(int, pixels);
    QFETCH(double, perPixel);
    QFETCH(int, adjust);
    QFETCH(double, screen);
    QFETCH(int, step);
    QFETCH(int, count);

    WallpaperFixture f;
    f.control.setTwipsPerPixel({perPixel, 1.0});
    f.control.setScreenTwips({screen, 11520.0});
    f.control.setPicture(solidPicture(pixels, 20));
    f.control.setAdjWidth(short(adjust));
    RecordingTarget target;
    f.control.LoadWallpaper(noApp(), &target);

    QCOMPARE(target.tiles.size(), count);
    for (int col = 0; col < count; ++col)
        QCOMPARE(target.tiles.at(col), QPoint(col * step, 0));
    // "Picture=" is logged when the fallback sets the target's picture. The plain "PaintPicture"
    // entry has no equals sign, so it does not match. Even the row that paints no tile has to end
    // normally.
    QVERIFY(!target.log.join(',').contains("Picture="));
    QCOMPARE(target.log.last(), QStringLiteral("AutoRedraw=false"));
}

// The step stays 1480 here. For the first row 32000 / 1480 + 1 = 22.6 rounds to a last index of
// 23, so 24 columns. The step and the index are held to 16 bits, but their product must not be.
void TstWallpaperTiling::wideScreensAreTiledWhole_data()
{
    // Positions beyond 16 bits (x = 23 * 1480 = 34040 and on) are painted like any other.
    QTest::addColumn<QSizeF>("screen"); // twips
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");

    QTest::newRow("2134 pixels, one column past 16 bits") << QSizeF(32000, 11520) << 24 << 10;
    QTest::newRow("3840 x 2160 at 96 dpi") << QSizeF(57600, 32400) << 41 << 24;
    QTest::newRow("7680 x 4320 at 96 dpi") << QSizeF(115200, 64800) << 80 << 46;
}

void TstWallpaperTiling::wideScreensAreTiledWhole()
{
    QFETCH(QSizeF, screen);
    QFETCH(int, columns);
    QFETCH(int, rows);

    WallpaperFixture f;
    f.control.setScreenTwips(screen);
    RecordingTarget target;
    f.control.LoadWallpaper(noApp(), &target);

    QCOMPARE(target.tiles.size(), columns * rows);
    int i = 0;
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < columns; ++col)
            QCOMPARE(target.tiles.at(i++), QPoint(col * 1480, row * 1480));
    // No fallback: the unit is restored and persistent drawing switched off.
    const QStringList expected{"read ScaleMode", "ScaleMode=1", "AutoRedraw=true", "Cls",
                               "PaintPicture",   "ScaleMode=3", "AutoRedraw=false"};
    QCOMPARE(target.log, expected);
}

// The last column starts at 22 * 1480 = 32560, still within 32767. The next one would start at
// 34040, the case covered by the wide screens.
void TstWallpaperTiling::widestScreenThatFitsTilesWithoutFallback()
{
    WallpaperFixture f;
    f.control.setScreenTwips({31820.0, 11520.0});
    RecordingTarget target;
    f.control.LoadWallpaper(noApp(), &target);

    QCOMPARE(target.tiles.size(), 23 * 10);
    QCOMPARE(target.tiles.last(), QPoint(22 * 1480, 9 * 1480));
    QCOMPARE(target.log.last(), QStringLiteral("AutoRedraw=false"));
}

void TstWallpaperTiling::failingPaintFallsBack()
{
    WallpaperFixture f;
    RecordingTarget target;
    // Tiles 0 to 4 succeed and the sixth call fails.
    target.failFrom = 5;
    f.control.LoadWallpaper(noApp(), &target);

    QCOMPARE(target.tiles.size(), 5);
    // mid(4) skips the entries up to and including Cls. The list ends with the picture being set:
    // no further tile is tried, and neither the unit nor persistent drawing is put back.
    QCOMPARE(target.log.mid(4),
             (QStringList{"PaintPicture", "PaintPicture failed", "Picture=100x100"}));
}

// On each axis the difference between inner size and picture size is rounded to 16 bits, halves to
// even, then halved with the fraction dropped. A negative result becomes 1. For 3000 x 2000 and a
// picture of 1500 twips this gives 1500 / 2 = 750 and 500 / 2 = 250.
void TstWallpaperTiling::centring_data()
{
    // Twips at 0.5 a pixel, so a picture of 5 pixels is 2.5 twips.
    QTest::addColumn<QSizeF>("inner");
    QTest::addColumn<QSize>("pixels");
    QTest::addColumn<QPoint>("at");

    QTest::newRow("centred in a larger target")
        << QSizeF(3000, 2000) << QSize(3000, 3000) << QPoint(750, 250);
    QTest::newRow("odd difference truncates")
        << QSizeF(1503, 1501) << QSize(3000, 3000) << QPoint(1, 0);
    // The difference is -1, and half of it truncates to 0 before the sign is looked at. With -2
    // the half is -1, so the next row gives 1.
    QTest::newRow("1 twip wider truncates to 0")
        << QSizeF(1499, 1499) << QSize(3000, 3000) << QPoint(0, 0);
    QTest::newRow("2 twips wider gives 1, not 0")
        << QSizeF(1498, 1498) << QSize(3000, 3000) << QPoint(1, 1);
    QTest::newRow("larger on both axes paints at (1, 1)")
        << QSizeF(100, 100) << QSize(3000, 3000) << QPoint(1, 1);
    QTest::newRow("larger on one axis only")
        << QSizeF(4000, 100) << QSize(3000, 3000) << QPoint(1250, 1);
    QTest::newRow("difference 2.5 rounds to 2") << QSizeF(5, 5) << QSize(5, 5) << QPoint(1, 1);
    QTest::newRow("difference 3.5 rounds to 4") << QSizeF(6, 6) << QSize(5, 5) << QPoint(2, 2);
    // 40000 - 1 = 39999 does not fit, so x stays 0. The axes are independent: y is still (2000 -
    // 1) / 2 = 999.
    QTest::newRow("difference beyond 16 bits leaves 0")
        << QSizeF(40000, 2000) << QSize(2, 2) << QPoint(0, 999);
}

void TstWallpaperTiling::centring()
{
    QFETCH(QSizeF, inner);
    QFETCH(QSize, pixels);
    QFETCH(QPoint, at);

    WallpaperFixture f;
    f.control.setTwipsPerPixel({0.5, 0.5});
    f.control.setPicture(solidPicture(pixels.width(), pixels.height()));
    f.control.setCenterPicture(true);
    f.control.setAdjWidth(500); // adjustments play no part in centring
    f.control.setAdjHeight(-700);
    RecordingTarget target;
    target.inner = inner;
    f.control.LoadWallpaper(noApp(), &target);

    QCOMPARE(target.tiles, QList<QPoint>{at});
    QCOMPARE(target.log.mid(target.log.size() - 2),
             (QStringList{"ScaleMode=3", "AutoRedraw=false"}));
}

// A target that cannot report its inner size must not be treated as one of size 0: that would give
// 0 - 1500, a negative difference, and paint at (1, 1).
void TstWallpaperTiling::centringWithoutInnerSizePaintsAtZero()
{
    WallpaperFixture f;
    f.control.setCenterPicture(true);
    DrawOnlyTarget target;
    f.control.LoadWallpaper(noApp(), &target);
    QCOMPARE(target.tiles, QList<QPoint>{QPoint(0, 0)});
}

// An index above 0 adds an underscore and at least two digits to the name. Index 0 counts as no
// index, so that member shares its section with a plain control of the same name.
void TstWallpaperTiling::sectionNames_data()
{
    QTest::addColumn<int>("index"); // -1: not a control-array member
    QTest::addColumn<QString>("section");

    QTest::newRow("no index uses the name") << -1 << "Picture2";
    QTest::newRow("index 0 uses the name") << 0 << "Picture2";
    QTest::newRow("index 3 is padded to 03") << 3 << "Picture2_03";
    QTest::newRow("index 7 is padded to 07") << 7 << "Picture2_07";
    QTest::newRow("index 12 as it is") << 12 << "Picture2_12";
    QTest::newRow("index 123 keeps its digits") << 123 << "Picture2_123";
}

void TstWallpaperTiling::sectionNames()
{
    QFETCH(int, index);
    QFETCH(QString, section);

    // Only the expected section holds a picture; any other lookup paints the built-in one.
    remember("SectionApp", section, writePicture("section.png", solidPicture(50, 40)));
    WallpaperFixture f;
    // Held through the base type so that both kinds of target share the checks below. Only the
    // indexed kind is given an index.
    std::unique_ptr<RecordingTarget> target;
    if (index < 0)
        target = std::make_unique<RecordingTarget>("Picture2");
    else
        target = std::make_unique<IndexedRecordingTarget>("Picture2", index);
    f.control.LoadWallpaper(QStringLiteral("SectionApp"), target.get());

    // 50 x 40 differs from the built-in 100 x 100, so the size alone tells which picture was
    // painted.
    QCOMPARE(target->lastPictureSize, QSize(50, 40));
    QCOMPARE(vorn::sectionName("Picture2", index < 0 ? std::nullopt : std::optional<int>(index)),
             section);
}

void TstWallpaperTiling::rememberedPictureStaysForLaterTargets()
{
    remember("Tickle", "frmMain", writePicture("remembered.png", solidPicture(60, 60, Qt::red)));
    WallpaperFixture f;
    RecordingTarget main("frmMain");
    f.control.LoadWallpaper(QStringLiteral("Tickle"), &main);
    QCOMPARE(main.lastPictureSize, QSize(60, 60));
    // The step follows the remembered picture, not the built-in one: 60 * 15 - 20 = 880.
    QCOMPARE(main.tiles.at(1), QPoint(60 * 15 - 20, 0));

    // Another target, no application name: the holder still has the remembered picture.
    RecordingTarget panel("fraPanel");
    f.control.LoadWallpaper(noApp(), &panel);
    QCOMPARE(panel.lastPictureSize, QSize(60, 60));
    QVERIFY(f.messages.isEmpty());
}

// A remembered path whose file is gone counts as nothing remembered: the control keeps its
// picture, tiles as usual and shows no message. A file that exists but cannot be read as a picture
// is handled differently, as the next test shows.
void TstWallpaperTiling::missingRememberedFileIsIgnored()
{
    remember("Tickle", "frmMain", m_dir.filePath("no-such-picture.jpg"));
    WallpaperFixture f;
    RecordingTarget target("frmMain");
    f.control.LoadWallpaper(QStringLiteral("Tickle"), &target);

    QCOMPARE(target.tiles.size(), 120);
    QCOMPARE(target.lastPictureSize, QSize(100, 100));
    QVERIFY(f.messages.isEmpty());
}

void TstWallpaperTiling::invalidRememberedPictureShowsMessageAndPaintsNothing()
{
    remember("Tickle", "frmMain", writeNotPicture());

    WallpaperFixture f;
    RecordingTarget target("frmMain");
    f.control.LoadWallpaper(QStringLiteral("Tickle"), &target);

    // The part before the first colon is the message's title.
    QCOMPARE(f.messages,
             QStringList{"Vorn_WallPaper: Invalid Picture Format Selected\n\nThe file is not a "
                         "picture in a known format (BMP, GIF, JPEG, PNG, WMF or EMF)."});
    QVERIFY(target.tiles.isEmpty());
    // Not cleared, and left in twips with persistent drawing on.
    QCOMPARE(target.log, (QStringList{"read ScaleMode", "ScaleMode=1", "AutoRedraw=true"}));

    // The holder kept its picture.
    RecordingTarget other("fraOther");
    // A failed load must leave the control usable, so a second target is tiled from the picture
    // held before.
    f.control.LoadWallpaper(noApp(), &other);
    QCOMPARE(other.lastPictureSize, QSize(100, 100));
}

// With an empty application name QSettings uses the organization-wide settings, so the entry
// written here could really be found if the control did not check the name first.
void TstWallpaperTiling::emptyAppnameNeverTouchesStore()
{
    // The store names an invalid picture for this target; an empty name must not look.
    remember("", "frmMain", writeNotPicture());
    WallpaperFixture f;
    // An empty string and a QVariant without any value must act alike. Each pass gets a new
    // target, so 120 counts the tiles of one load.
    for (const QVariant& appname : {QVariant(QString()), QVariant()}) {
        RecordingTarget target("frmMain");
        f.control.LoadWallpaper(appname, &target);
        QCOMPARE(target.tiles.size(), 120);
    }
    QVERIFY(f.messages.isEmpty());
}

void TstWallpaperTiling::messageGoesToLateBoundSink()
{
    remember("Tickle", "frmMain", writeNotPicture());
    // Built without the fixture, which would already have installed a function as the sink. No
    // screen size is needed, because the load stops before any tile is painted.
    Vorn_TILO control;
    MessageCollector collector;
    QVERIFY(QMetaObject::invokeMethod(&control, "SetMessageSink", Q_ARG(QObject*, &collector)));
    RecordingTarget target("frmMain");
    control.LoadWallpaper(QStringLiteral("Tickle"), &target);
    QCOMPARE(collector.shown,
             QStringList{"Vorn_WallPaper: Invalid Picture Format Selected\n\nThe file is not a "
                         "picture in a known format (BMP, GIF, JPEG, PNG, WMF or EMF)."});
}

// An application name is given, but without a target name there is no section to look up. The load
// goes on with the built-in picture.
void TstWallpaperTiling::targetWithoutNameSkipsLookup()
{
    WallpaperFixture f;
    DrawOnlyTarget target;
    f.control.LoadWallpaper(QStringLiteral("Tickle"), &target);
    QCOMPARE(target.tiles.size(), 120);
    QVERIFY(f.messages.isEmpty());
}

void TstWallpaperTiling::drawOnlyTargetStillGetsTiles()
{
    WallpaperFixture f;
    DrawOnlyTarget target;
    f.control.LoadWallpaper(noApp(), &target);
    QCOMPARE(target.tiles.size(), 120);
    QCOMPARE(target.tiles.last(), QPoint(16280, 13320));
    // QObject::setProperty adds a dynamic property when the name is not declared. The control
    // therefore has to check that the target has a property such as ScaleMode before setting it.
    QVERIFY(target.dynamicPropertyNames().isEmpty()); // nothing was added to it
}

void TstWallpaperTiling::targetThatCannotDrawGetsPictureFallback()
{
    WallpaperFixture f;
    NoDrawTarget target;
    f.control.LoadWallpaper(noApp(), &target);
    // The first tile fails: the target shows the picture, in twips, persistent drawing on.
    QCOMPARE(target.picture.value<QPixmap>().size(), QSize(100, 100));
    // These are the values set at the start of a load. The fallback ends the load before the steps
    // that would restore them.
    QCOMPARE(target.scaleMode, 1);
    QVERIFY(target.autoRedraw);
}

// A null target is accepted even with an application name, and ends the call without a message.
void TstWallpaperTiling::noTargetDoesNothing()
{
    WallpaperFixture f;
    f.control.LoadWallpaper(QStringLiteral("Tickle"), nullptr);
    QVERIFY(f.messages.isEmpty());
}

// The macro creates the application object that QPixmap needs before any test runs.
QTEST_MAIN(TstWallpaperTiling)
#include "tst_wallpaper_tiling.moc"
