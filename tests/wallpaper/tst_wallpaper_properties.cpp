// The wallpaper control's properties: the built-in picture, change notification and the
// saved properties with their defaults left out.
#include "tests/wallpaper/recording_target.h"
#include "tests/wallpaper/wallpaper_fixture.h"

#include <QBuffer>
#include <QImageReader>
#include <QSignalSpy>
#include <QTest>

// Each test builds its own control, changes it through the typed setters, by property name or from
// a saved bag, and then checks what can be read back, what is signalled and what would be saved.
// ReadProperties takes the bag that WriteProperties produces, so the two are checked against each
// other as well as one by one. A value equal to its default leaves no key in the bag, and a
// missing key puts the default back on loading. The default picture for saving is none, while a
// new control starts with the built-in one, so an untouched control still saves a picture.
class TstWallpaperProperties : public QObject
{
    Q_OBJECT

private slots:
    void builtInPictureIsA100PixelGif();
    void newInstanceDefaults();
    void changeNotification_data();
    void changeNotification();
    void bagRoundTrip();
    void defaultsAreLeftOut();
    void missingPictureEmptiesHolder();
    void savedValuesConvertToTheirTypes_data();
    void savedValuesConvertToTheirTypes();
    void pictureSetByHostIsSavedAsPng();
};

void TstWallpaperProperties::builtInPictureIsA100PixelGif()
{
    const vorn::Picture picture = Vorn_TILO::defaultPicture();
    QCOMPARE(picture.pixmap.size(), QSize(100, 100));
    QVERIFY(picture.encoded.startsWith("GIF8"));
    Vorn_TILO control;
    QCOMPARE(control.picture().size(), QSize(100, 100));
    // The bag holds the very GIF bytes the picture came from, so the encoded form must stay beside
    // the pixmap and not be made again on saving.
    QCOMPARE(control.WriteProperties().value("Picture").toByteArray(), picture.encoded);
}

void TstWallpaperProperties::newInstanceDefaults()
{
    Vorn_TILO control;
    // Two values are moved off their defaults first, so that InitProperties has something to
    // reset.
    control.setCenterPicture(true);
    control.setAdjHeight(12);
    control.InitProperties();
    QCOMPARE(control.property("Center_Picture").toBool(), false);
    QCOMPARE(control.property("Adj_Height").toInt(), 0);
    QCOMPARE(control.property("Adj_Width").toInt(), 0);
    QCOMPARE(control.property("Picture").value<QPixmap>().size(), QSize(100, 100));
}

void TstWallpaperProperties::changeNotification_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");

    QTest::newRow("Picture") << "Picture" << QVariant::fromValue(solidPicture(8, 8));
    QTest::newRow("Center_Picture") << "Center_Picture" << QVariant(true);
    QTest::newRow("Adj_Height") << "Adj_Height" << QVariant(-40);
    QTest::newRow("Adj_Width") << "Adj_Width" << QVariant(20);
    // A new control already has 0 here. The row fails if the setter returns early for an unchanged
    // value.
    QTest::newRow("same value still records") << "Adj_Width" << QVariant(0);
}

// The picture row checks only the signal and its name argument, because QPixmap has no equality
// operator to compare the values with.
void TstWallpaperProperties::changeNotification()
{
    QFETCH(QString, name);
    QFETCH(QVariant, value);

    Vorn_TILO control;
    QSignalSpy changed(&control, &Vorn_TILO::propertyChanged);
    // Set late-bound, by name, as a host does.
    QVERIFY(control.setProperty(name.toLatin1().constData(), value));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), name);
    if (name != "Picture")
        QCOMPARE(control.property(name.toLatin1().constData()), value);
}

void TstWallpaperProperties::bagRoundTrip()
{
    Vorn_TILO saved;
    saved.setCenterPicture(true);
    saved.setAdjHeight(-20);
    saved.setAdjWidth(40);
    const QVariantMap bag = saved.WriteProperties();
    // QVariantMap sorts its keys, so the expected list is alphabetical whatever order the
    // properties are written in.
    QCOMPARE(bag.keys(), (QStringList{"Adj_Height", "Adj_Width", "Center_Picture", "Picture"}));

    Vorn_TILO loaded;
    QSignalSpy changed(&loaded, &Vorn_TILO::propertyChanged);
    loaded.ReadProperties(bag);
    QCOMPARE(loaded.centerPicture(), true);
    QCOMPARE(loaded.adjHeight(), short(-20));
    QCOMPARE(loaded.adjWidth(), short(40));
    QCOMPARE(loaded.picture().toImage(), saved.picture().toImage());
    // Saving again must give equal picture bytes too, so loading has to keep the encoded data
    // along with the decoded pixmap.
    QCOMPARE(loaded.WriteProperties(), bag);
    QCOMPARE(changed.size(), 0); // loading a form is no change to save
}

void TstWallpaperProperties::defaultsAreLeftOut()
{
    Vorn_TILO control;
    // Going to 30 and back to 0 shows that the current value decides what is left out, not whether
    // a setter was called.
    control.setAdjWidth(30);
    control.setAdjWidth(0);
    control.setCenterPicture(false);
    // Only the picture differs from its default (none).
    QCOMPARE(control.WriteProperties().keys(), QStringList{"Picture"});
    // An empty bag also clears the built-in picture, which leaves nothing that differs from its
    // default.
    control.ReadProperties({});
    QCOMPARE(control.WriteProperties(), QVariantMap());
}

void TstWallpaperProperties::missingPictureEmptiesHolder()
{
    Vorn_TILO control;
    control.ReadProperties({{"Adj_Width", 20}});
    QVERIFY(control.picture().isNull());
    QCOMPARE(control.adjWidth(), short(20));

    // With no picture the steps are negative and nothing is painted.
    WallpaperFixture f;
    // A null pixmap is 0 wide, so the step is 0 * 15 - 20 + 0 = -20.
    f.control.ReadProperties({});
    DrawOnlyTarget target;
    f.control.LoadWallpaper(QString(), &target);
    QVERIFY(target.tiles.isEmpty());
    QVERIFY(f.messages.isEmpty());
}

void TstWallpaperProperties::savedValuesConvertToTheirTypes_data()
{
    QTest::addColumn<QVariantMap>("bag");
    QTest::addColumn<bool>("center");
    QTest::addColumn<int>("adjHeight");

    QTest::newRow("true saved as -1")
        << QVariantMap{{"Center_Picture", -1}, {"Adj_Height", 5}} << true << 5;
    QTest::newRow("texts convert")
        << QVariantMap{{"Center_Picture", "True"}, {"Adj_Height", "35"}} << true << 35;
    QTest::newRow("false saved as 0") << QVariantMap{{"Center_Picture", 0}} << false << 0;
    // 40000 is above 32767, the 16-bit maximum. It must not wrap round to -25536.
    QTest::newRow("beyond 16 bits reads as 0") << QVariantMap{{"Adj_Height", 40000}} << false << 0;
    QTest::newRow("not a number reads as 0") << QVariantMap{{"Adj_Height", "wide"}} << false << 0;
}

void TstWallpaperProperties::savedValuesConvertToTheirTypes()
{
    QFETCH(QVariantMap, bag);
    QFETCH(bool, center);
    QFETCH(int, adjHeight);

    Vorn_TILO control;
    control.ReadProperties(bag);
    QCOMPARE(control.centerPicture(), center);
    QCOMPARE(int(control.adjHeight()), adjHeight);
}

void TstWallpaperProperties::pictureSetByHostIsSavedAsPng()
{
    Vorn_TILO control;
    // A pixmap handed over by the host brings no encoded bytes, so saving has to encode it.
    control.setPicture(solidPicture(7, 9, Qt::yellow));
    QByteArray bytes = control.WriteProperties().value("Picture").toByteArray();
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    // No format was given to the reader, so this answer is detected from the bytes themselves. It
    // is asked for before read() moves the buffer on.
    QCOMPARE(reader.format(), QByteArray("png"));
    QCOMPARE(reader.read().size(), QSize(7, 9));
}

QTEST_MAIN(TstWallpaperProperties)
#include "tst_wallpaper_properties.moc"
