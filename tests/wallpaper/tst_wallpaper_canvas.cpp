// Paint targets: the members a late-bound painter finds on a window or panel, persistent
// drawing, and the wallpaper as it shows on a real widget.
#include "canvas/paint_target.h"
#include "tests/wallpaper/wallpaper_fixture.h"

#include <QFrame>
#include <QLabel>
#include <QMetaProperty>
#include <QTest>
#include <QVBoxLayout>

namespace
{

// Draws on paint targets attached to real widgets and checks the pixels that come out. A drawing
// test sets the target's unit and its AutoRedraw mode, paints through PaintPicture or lets the
// fixture's control lay the wallpaper, and then samples an image. backingImage() gives the kept
// drawing with its transparency, while grab() renders the widget as it shows, background and
// children included. The unit and the mode have to be set before painting, since both decide where
// a picture lands and whether it stays.
bool hasProperty(const QObject& object, const char* name)
{
    return object.metaObject()->indexOfProperty(name) >= 0;
}

// A two-colour picture whose pixels tell where they came from.
QPixmap quarteredPicture()
{
    QImage image(100, 100, QImage::Format_RGB32);
    // Red is twice x and green twice y, at most 198, so no two pixels are alike and a tile that is
    // one pixel off fails the comparison. Pixel (60, 20) becomes (120, 40, 40): its halves differ,
    // which picks the low blue.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            image.setPixel(x, y, qRgb(x * 2, y * 2, (x < 50) == (y < 50) ? 200 : 40));
    return QPixmap::fromImage(image);
}

// Where the tile that shows at a pixel starts, for 100-pixel tiles every 1480 twips at 15
// twips a pixel: later tiles cover earlier ones.
QPoint lastTileOrigin(QPoint pixel)
{
    // Works on one axis at a time, as the steps are the same across and down. Starts run 0, 99,
    // 197, 296, so pixel 196 still belongs to the tile at 99, though pixel 197 already shows the
    // next one, which covers the last two columns of its neighbour.
    auto origin = [](int at) {
        int start = 0;
        for (int k = 0; qRound(k * 1480 / 15.0) <= at; ++k)
            start = qRound(k * 1480 / 15.0);
        return start;
    };
    return {origin(pixel.x()), origin(pixel.y())};
}

// A 100 x 100 pixel widget's paint target, in pixels, keeping what is drawn.
tv::PaintTarget* drawingTarget(QWidget& widget)
{
    widget.resize(100, 100);
    tv::PaintTarget* target = tv::attachPaintTarget(&widget, "frmTest");
    // With the unit in pixels, the coordinates in the tests are also the coordinates in the
    // sampled images.
    target->setScaleMode(3);
    // Without this, what PaintPicture draws would show once and then be lost, and the tests on Cls
    // would have nothing to clear.
    target->setAutoRedraw(true);
    return target;
}

} // namespace

// Every test builds its own widgets and targets, so the order of the tests does not matter. Qt
// Test runs a slot once for each row of the slot with the same name plus _data.
class TstWallpaperCanvas : public QObject
{
    Q_OBJECT

private slots:
    void membersByName();
    void indexOnlyOnArrayMembers();
    void scaleSizeFollowsUnit_data();
    void scaleSizeFollowsUnit();
    void paintPictureUsesCurrentUnit();
    void drawingKeptOnlyWhilePersistent();
    void clsClearsPersistentDrawingOnlyWhileOn();
    void paintingAfterClsShowsNothingOfBefore_data();
    void paintingAfterClsShowsNothingOfBefore();
    void clsClearsBetweenTilesAndAroundThem();
    void pictureShowsUnderDrawing();
    void wallpaperShowsOnWidgetAndBehindLabels();
    void centredWallpaperOnFrameInsideBorder();
    void wideScreenTiledToBottomRightCorner();
};

void TstWallpaperCanvas::membersByName()
{
    QWidget window;
    tv::PaintTarget* target = tv::attachPaintTarget(&window, "frmTickvale");
    QCOMPARE(tv::paintTargetOf(&window), target);
    // Attaching again hands back the target that is already there, and its first name stays, as
    // the next check shows.
    QCOMPARE(tv::attachPaintTarget(&window, "other"), target);
    QCOMPARE(target->property("Name").toString(), QStringLiteral("frmTickvale"));
    for (const char* name :
         {"ScaleMode", "AutoRedraw", "ScaleWidth", "ScaleHeight", "Picture", "hWnd"})
        QVERIFY2(hasProperty(*target, name), name);
    for (const char* method : {"Cls()", "PaintPicture(QVariant,double,double)"})
        QVERIFY2(target->metaObject()->indexOfMethod(method) >= 0, method);
    // setProperty() returns false for a name that is not a declared property, even though it then
    // stores a dynamic one, so this also proves that ScaleMode is declared and writable.
    QVERIFY(target->setProperty("ScaleMode", 3));
    QCOMPARE(target->property("ScaleMode").toInt(), 3);
    target->setProperty("ScaleMode", 42); // not a unit: ignored
    QCOMPARE(target->property("ScaleMode").toInt(), 3);
}

void TstWallpaperCanvas::indexOnlyOnArrayMembers()
{
    QFrame plain;
    QFrame member;
    tv::PaintTarget* single = tv::attachPaintTarget(&plain, "fraActions");
    tv::PaintTarget* indexed = tv::attachPaintTarget(&member, "picBox", 3);
    // Both ways of looking are checked: the declared properties, and the value read by name, which
    // is an invalid QVariant when there is no such member. A painter can thus tell a lone control
    // from member 0 of an array.
    QVERIFY(!hasProperty(*single, "Index"));
    QVERIFY(!single->property("Index").isValid());
    QVERIFY(hasProperty(*indexed, "Index"));
    QCOMPARE(indexed->property("Index").toInt(), 3);
}

void TstWallpaperCanvas::scaleSizeFollowsUnit_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("width");

    // At 15 twips a pixel, 300 pixels are 4500 twips. With 20 twips to a point and 1440 to an
    // inch, that makes 225 points or 3.125 inches.
    QTest::newRow("twips") << 1 << 300.0 * 15;
    QTest::newRow("points") << 2 << 300.0 * 15 / 20;
    QTest::newRow("pixels") << 3 << 300.0;
    QTest::newRow("inches") << 5 << 300.0 * 15 / 1440;
}

void TstWallpaperCanvas::scaleSizeFollowsUnit()
{
    QFETCH(int, mode);
    QFETCH(double, width);

    QFrame frame;
    frame.setFrameStyle(QFrame::Box | QFrame::Plain);
    frame.setLineWidth(2);
    frame.resize(304, 204); // 300 x 200 inside the border
    tv::PaintTarget* target = tv::attachPaintTarget(&frame, "fraActivity");
    target->setTwipsPerPixel({15.0, 15.0});
    target->setProperty("ScaleMode", mode);
    QCOMPARE(target->property("ScaleWidth").toDouble(), width);
    // Both axes have the same twips per pixel, so the 200 to 300 ratio holds in every unit: 4500
    // twips wide goes with 3000 high.
    QCOMPARE(target->property("ScaleHeight").toDouble(), width * 200 / 300);
}

void TstWallpaperCanvas::paintPictureUsesCurrentUnit()
{
    QWidget widget;
    widget.resize(200, 200);
    tv::PaintTarget* target = tv::attachPaintTarget(&widget, "picCriteria");
    target->setTwipsPerPixel({15.0, 15.0});
    target->setAutoRedraw(true);
    target->setScaleMode(1);
    QVERIFY(target->PaintPicture(QVariant::fromValue(solidPicture(10, 10, Qt::red)), 300, 150));
    // Changing the unit affects only later calls. The red square painted in twips has to stay
    // where it is, which is checked at the end.
    target->setScaleMode(3);
    // A QImage is accepted as well as a QPixmap. The blue square covers pixels 50 to 59 across and
    // 60 to 69 down.
    QVERIFY(target->PaintPicture(QVariant::fromValue(solidPicture(10, 10, Qt::blue).toImage()), 50,
                                 60));
    // An empty picture is refused through the return value, so a caller can tell that nothing was
    // drawn.
    QVERIFY(!target->PaintPicture(QVariant::fromValue(QPixmap()), 0, 0));

    const QImage image = target->backingImage();
    QCOMPARE(image.pixelColor(20, 10), QColor(Qt::red)); // 300 x 150 twips = 20 x 10 pixels
    QCOMPARE(image.pixelColor(19, 10).alpha(), 0);
    QCOMPARE(image.pixelColor(55, 65), QColor(Qt::blue));
}

void TstWallpaperCanvas::drawingKeptOnlyWhilePersistent()
{
    QWidget widget;
    tv::PaintTarget* target = drawingTarget(widget);
    target->PaintPicture(QVariant::fromValue(solidPicture(20, 20, Qt::red)), 0, 0);
    target->setAutoRedraw(false); // what was drawn stays as the background
    target->PaintPicture(QVariant::fromValue(solidPicture(20, 20, Qt::blue)), 50, 50);

    // The two grabs must stay in this order: the first shows the blue drawing made while
    // AutoRedraw was off, and that rendering uses it up. The red one was made while it was on and
    // survives both.
    const QImage first = widget.grab().toImage();
    QCOMPARE(first.pixelColor(5, 5), QColor(Qt::red));
    QCOMPARE(first.pixelColor(55, 55), QColor(Qt::blue)); // shown once
    const QImage second = widget.grab().toImage();
    QCOMPARE(second.pixelColor(5, 5), QColor(Qt::red));
    QVERIFY(second.pixelColor(55, 55) != QColor(Qt::blue)); // not kept
}

void TstWallpaperCanvas::clsClearsPersistentDrawingOnlyWhileOn()
{
    QWidget widget;
    tv::PaintTarget* target = drawingTarget(widget);
    target->PaintPicture(QVariant::fromValue(solidPicture(20, 20, Qt::red)), 0, 0);
    target->setAutoRedraw(false);
    // Called by name, as a late-bound painter would. With AutoRedraw off, Cls leaves the kept
    // drawing alone, so the red is still there in the next grab.
    QMetaObject::invokeMethod(target, "Cls");
    QCOMPARE(widget.grab().toImage().pixelColor(5, 5), QColor(Qt::red));
    target->setAutoRedraw(true);
    QMetaObject::invokeMethod(target, "Cls");
    QVERIFY(widget.grab().toImage().pixelColor(5, 5) != QColor(Qt::red));
}

void TstWallpaperCanvas::paintingAfterClsShowsNothingOfBefore_data()
{
    // Red over the whole target, Cls, then the row's picture painted at (30, 30) as often as
    // the row says: what shows there, and nothing of the red anywhere.
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<int>("times");
    QTest::addColumn<QColor>("shown");
    QTest::newRow("opaque picture: itself") << QColor(Qt::blue) << 1 << QColor(Qt::blue);
    QTest::newRow("translucent picture: over nothing")
        << QColor(0, 0, 255, 128) << 1 << QColor(0, 0, 255, 128);
    // Half over half: 128 + 128 * (255 - 128) / 255 is about 192. Had the red survived below, the
    // result would be opaque and partly red.
    QTest::newRow("translucent picture twice: over itself, not over the red")
        << QColor(0, 0, 255, 128) << 2 << QColor(0, 0, 255, 192);
}

void TstWallpaperCanvas::paintingAfterClsShowsNothingOfBefore()
{
    QFETCH(QColor, colour);
    QFETCH(int, times);
    QFETCH(QColor, shown);
    QWidget widget;
    tv::PaintTarget* target = drawingTarget(widget);
    target->PaintPicture(QVariant::fromValue(solidPicture(100, 100, Qt::red)), 0, 0);
    QMetaObject::invokeMethod(target, "Cls");
    QImage picture(20, 20, QImage::Format_ARGB32);
    picture.fill(colour);
    for (int i = 0; i < times; ++i)
        QVERIFY(target->PaintPicture(QVariant::fromValue(QPixmap::fromImage(picture)), 30, 30));

    const QImage image = target->backingImage();
    const QColor at = image.pixelColor(35, 35);
    QCOMPARE(at.red(), 0);
    // Blending in 8-bit channels rounds, so the alpha may be off by a step or two. Red must be
    // exactly 0, as a trace of the old drawing would show there first.
    QVERIFY2(std::abs(at.alpha() - shown.alpha()) <= 2, qPrintable(at.name(QColor::HexArgb)));
    QCOMPARE(at.blue(), 255);
    // The picture covers pixels 30 to 49 both ways. (29, 35) lies just left of it and (50, 50)
    // just past its corner, so a clear that stops a pixel short is noticed.
    for (const QPoint outside : {QPoint(5, 5), QPoint(29, 35), QPoint(50, 50), QPoint(95, 95)})
        QCOMPARE(image.pixelColor(outside).alpha(), 0);
    // The widget itself is checked too, as its screen contents could still hold the red after the
    // backing image has been cleared.
    QVERIFY(widget.grab().toImage().pixelColor(5, 5) != QColor(Qt::red));
}

void TstWallpaperCanvas::clsClearsBetweenTilesAndAroundThem()
{
    // After Cls, tiles in a row with a gap, one overlapping the one before, a row below that
    // starts further right, and a translucent tile over the row: only the tiles show.
    QWidget widget;
    tv::PaintTarget* target = drawingTarget(widget);
    target->PaintPicture(QVariant::fromValue(solidPicture(100, 100, Qt::red)), 0, 0);
    QMetaObject::invokeMethod(target, "Cls");
    const QVariant blue = QVariant::fromValue(solidPicture(20, 20, Qt::blue));
    // The 20-pixel tiles leave columns 40 to 49 of the top row free, the one at 60 overlaps the
    // one at 50, and the last covers 30 to 49 across and 20 to 39 down.
    for (const QPoint at :
         {QPoint(0, 0), QPoint(20, 0), QPoint(50, 0), QPoint(60, 0), QPoint(30, 20)})
        QVERIFY(target->PaintPicture(blue, at.x(), at.y()));
    QImage translucent(10, 10, QImage::Format_ARGB32);
    translucent.fill(QColor(0, 255, 0, 128));
    // Covers pixels 35 to 44 across and 15 to 24 down, so it lies partly on a blue tile and partly
    // on the gap. That makes one call both blend with new drawing and meet pixels that were only
    // cleared.
    QVERIFY(target->PaintPicture(QVariant::fromValue(QPixmap::fromImage(translucent)), 35, 15));

    const QImage image = target->backingImage();
    for (const QPoint tile :
         {QPoint(5, 5), QPoint(25, 5), QPoint(55, 5), QPoint(75, 5), QPoint(45, 25)})
        QCOMPARE(image.pixelColor(tile), QColor(Qt::blue));
    for (const QPoint cleared : {QPoint(45, 5), QPoint(85, 5), QPoint(5, 25), QPoint(55, 25),
                                 QPoint(5, 50), QPoint(95, 95)})
        QCOMPARE(image.pixelColor(cleared).alpha(), 0);
    // Translucent green over blue tile, and over the cleared part of the gap.
    const QColor overTile = image.pixelColor(36, 16);
    QVERIFY2(overTile.alpha() == 255 && overTile.red() == 0, qPrintable(overTile.name()));
    const QColor overGap = image.pixelColor(42, 16);
    // Over the gap the green keeps its own alpha of 128. A higher alpha or any red would mean that
    // it was blended with the drawing from before Cls.
    QVERIFY2(std::abs(overGap.alpha() - 128) <= 2 && overGap.red() == 0,
             qPrintable(overGap.name(QColor::HexArgb)));
}

void TstWallpaperCanvas::pictureShowsUnderDrawing()
{
    QWidget widget;
    widget.resize(100, 100);
    tv::PaintTarget* target = tv::attachPaintTarget(&widget, "frmTest");
    target->setScaleMode(3);
    // The Picture property is set before AutoRedraw goes on, and the red drawing must cover it
    // without replacing it: (5, 5) is red and (40, 40) still green. (80, 80) lies beyond its 60
    // pixels, so the picture is not repeated.
    QVERIFY(target->setProperty("Picture", QVariant::fromValue(solidPicture(60, 60, Qt::green))));
    target->setAutoRedraw(true);
    target->PaintPicture(QVariant::fromValue(solidPicture(20, 20, Qt::red)), 0, 0);
    const QImage shown = widget.grab().toImage();
    QCOMPARE(shown.pixelColor(5, 5), QColor(Qt::red));
    QCOMPARE(shown.pixelColor(40, 40), QColor(Qt::green));
    QVERIFY(shown.pixelColor(80, 80) != QColor(Qt::green));
}

void TstWallpaperCanvas::wallpaperShowsOnWidgetAndBehindLabels()
{
    QWidget window;
    window.resize(400, 300);
    auto* layout = new QVBoxLayout(&window);
    auto* label = new QLabel("Requested by", &window);
    label->setMinimumHeight(120);
    layout->addWidget(label);
    tv::PaintTarget* target = tv::attachPaintTarget(&window, "frmTickvale");
    target->setTwipsPerPixel({15.0, 15.0});
    target->setScaleMode(3);

    WallpaperFixture f;
    // The screen is given the size of the window, 6000 x 4500 twips, so the result does not depend
    // on the machine's real screen.
    f.control.setScreenTwips({400 * 15.0, 300 * 15.0});
    const QPixmap picture = quarteredPicture();
    f.control.setPicture(picture);
    f.control.LoadWallpaper(QString(), target);

    // The control must hand the target back with the unit it found, and with AutoRedraw off. The
    // tiles still show in the grab below, so they were kept.
    QCOMPARE(target->scaleMode(), 3);
    QVERIFY(!target->autoRedraw());
    const QImage shown = window.grab().toImage();
    const QImage tile = picture.toImage();
    // Steps of 1480 twips: tiles start at pixels 0, 99 (98.67 rounded), 197, 296 ...
    const QList<QPoint> origins{{0, 0}, {99, 0}, {197, 0}, {0, 99}, {296, 197}};
    for (const QPoint& origin : origins)
        for (const QPoint& inside : {QPoint(2, 3), QPoint(60, 20), QPoint(97, 97)})
            QCOMPARE(shown.pixel(origin + inside), tile.pixel(inside));
    // Behind the label's text area, away from the letters, the wallpaper shows through.
    const QPoint behindLabel = label->geometry().bottomRight() - QPoint(3, 3);
    QVERIFY(label->geometry().contains(behindLabel));
    QCOMPARE(shown.pixel(behindLabel), tile.pixel(behindLabel - lastTileOrigin(behindLabel)));
}

void TstWallpaperCanvas::centredWallpaperOnFrameInsideBorder()
{
    QFrame frame;
    frame.setFrameStyle(QFrame::Box | QFrame::Plain);
    frame.setLineWidth(5);
    frame.resize(310, 210); // 300 x 200 inside
    tv::PaintTarget* target = tv::attachPaintTarget(&frame, "fraActions");
    target->setTwipsPerPixel({15.0, 15.0});

    WallpaperFixture f;
    f.control.setPicture(quarteredPicture());
    f.control.setCenterPicture(true);
    f.control.LoadWallpaper(QString(), target);

    // (4500 - 1500) / 2 = 1500 twips = 100 pixels across, (3000 - 1500) / 2 = 50 down.
    const QImage shown = frame.grab().toImage();
    const QImage tile = quarteredPicture().toImage();
    // The 5 is the border: target coordinates start inside the frame, whereas the grab includes
    // it. The first and last pixels of the picture are compared, so both its place and its full
    // size are fixed.
    QCOMPARE(shown.pixel(5 + 100, 5 + 50), tile.pixel(0, 0));
    QCOMPARE(shown.pixel(5 + 199, 5 + 149), tile.pixel(99, 99));
    // One pixel left of the picture is plain background, which shows that a centred picture is
    // painted once and not tiled.
    QCOMPARE(shown.pixel(5 + 99, 5 + 50), frame.palette().window().color().rgb());
}

void TstWallpaperCanvas::wideScreenTiledToBottomRightCorner()
{
    // A 3840 x 2160 window on a screen of that size at 96 dpi: far beyond 16-bit positions.
    QWidget window;
    window.resize(3840, 2160);
    tv::PaintTarget* target = tv::attachPaintTarget(&window, "frmWide");
    target->setTwipsPerPixel({15.0, 15.0});

    WallpaperFixture f;
    // The screen is 57600 twips wide, and a signed 16-bit number ends at 32767, which is reached
    // near pixel 2184.
    f.control.setScreenTwips({3840 * 15.0, 2160 * 15.0});
    f.control.setPicture(quarteredPicture());
    f.control.LoadWallpaper(QString(), target);

    QVERIFY(!target->autoRedraw()); // finished, not fallen back
    const QImage shown = window.grab().toImage();
    const QImage tile = quarteredPicture().toImage();
    // Four of the points lie past pixel 2184 across. For (3839, 2159) the last tile starts at
    // (3749, 2072), so the expected colour is that of picture pixel (90, 87).
    for (const QPoint pixel : {QPoint(3839, 2159), QPoint(3839, 0), QPoint(0, 2159),
                               QPoint(2300, 1200), QPoint(3000, 5)})
        QCOMPARE(shown.pixel(pixel), tile.pixel(pixel - lastTileOrigin(pixel)));
}

// Creates the QApplication that widgets need before any of them is built. The include after it
// brings in the meta-object code for the class declared above.
QTEST_MAIN(TstWallpaperCanvas)
#include "tst_wallpaper_canvas.moc"
