// The control's property pages: the About page as it is laid out and painted, and the standard
// picture page played with the mouse.
#include "dialogs/control_dialogs.h"
#include "dialogs/dialogs.h"
#include "wallpaper/picture_box.h"
#include "wallpaper/vorn_tilo.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// The page's labels share the object name "Label1" and differ only in their "Index" property, so a
// name lookup alone can't pick one. A missing property converts to 0, so a Label1 without an index
// would match index 0. With no match the result is null, which the caller has to check before use.
QLabel* label1(QWidget* page, int index)
{
    for (QLabel* label : page->findChildren<QLabel*>(QStringLiteral("Label1")))
        if (label->property("Index").toInt() == index)
            return label;
    return nullptr;
}

} // namespace

// Qt Test runs the private slots in the order declared, after initTestCase(), and calls
// aboutPageLayout() once for each row that aboutPageLayout_data() adds.
class TstWallpaperPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void listsBothPages();
    void aboutPageLayout_data();
    void aboutPageLayout();
    void aboutPagePaintReadsNoSettingsShowsNoMessage();
    void picturePageBrowsesAndApplies();
    void picturePageClears();

private:
    // Holds the redirected settings and the invalid picture files. It is deleted along with the
    // test object.
    QTemporaryDir m_dir;
};

void TstWallpaperPages::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The path applies only to QSettings objects created afterwards, so it has to be set before a
    // test opens a store or creates a control.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.filePath("store"));
}

void TstWallpaperPages::listsBothPages()
{
    Vorn_TILO control;
    QStringList names;
    // Calling by name through the meta-object also proves that the method is invokable and that
    // its return type matches. A plain C++ call would show neither.
    QVERIFY(QMetaObject::invokeMethod(&control, "PropertyPages", Q_RETURN_ARG(QStringList, names)));
    // The list comparison fixes the order of the pages as well as their names.
    QCOMPARE(names, (QStringList{"StandardPicture", "PropertyPage1"}));
    QWidget parent;
    for (const QString& name : names) {
        QWidget* page = nullptr;
        QVERIFY(QMetaObject::invokeMethod(&control, "CreatePropertyPage",
                                          Q_RETURN_ARG(QWidget*, page), Q_ARG(QString, name),
                                          Q_ARG(QWidget*, &parent)));
        QVERIFY(page);
        QCOMPARE(page->objectName(), name);
        // The parent owns the pages and deletes them at the end of the test. The tests that pass a
        // null parent hold the page in a unique_ptr instead.
        QCOMPARE(page->parent(), &parent);
    }
    QCOMPARE(control.CreatePropertyPage("General", &parent), nullptr);
}

void TstWallpaperPages::aboutPageLayout_data()
{
    // Twips at 15 a pixel.
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<double>("points");

    QTest::newRow("version") << 8 << "Ver 1.03" << QPoint(332, 8) << 12.0;
    QTest::newRow("empty line") << 7 << "" << QPoint(16, 140) << 8.25;
    QTest::newRow("instructions")
        << 6
        << "To add a background to your PROPERTIES page add a picture box and a Vorn_Tilo "
           "control.  Make picture box equal in size to your property page.  Send the following "
           "command in the PropertyPage_Paint() : Vorn_Tilo1.LoadWallpaper \"\",Picture1, Then "
           "place all your controls on top of the picturebox."
        << QPoint(16, 160) << 8.25;
    QTest::newRow("maker") << 0 << "Vorn Software" << QPoint(16, 8) << 12.0;
    QTest::newRow("fourth contact line") << 3 << "Telephone 555 0142" << QPoint(16, 63) << 12.0;
    QTest::newRow("fifth contact line") << 4 << "support@vorn.example" << QPoint(16, 81) << 9.75;
    QTest::newRow("last contact line")
        << 5 << "Vorn_Tilo may be distributed freely with your programs." << QPoint(16, 96) << 8.25;
}

void TstWallpaperPages::aboutPageLayout()
{
    QFETCH(int, index);
    QFETCH(QString, text);
    QFETCH(QPoint, at);
    QFETCH(double, points);

    Vorn_TILO control;
    std::unique_ptr<QWidget> page(control.CreatePropertyPage("PropertyPage1", nullptr));
    QCOMPARE(page->size(), QSize(424, 260)); // 6360 x 3900 twips
    QCOMPARE(page->windowTitle(), QStringLiteral("About Vorn Software"));
    auto* box = page->findChild<vorn::PictureBox*>(QStringLiteral("Picture1"));
    QVERIFY(box);
    QCOMPARE(box->geometry(), QRect(0, 0, 425, 257)); // 6375 x 3855 twips
    // This is the state before any paint. The paint test expects the flag to be off once the
    // wallpaper has been drawn.
    QVERIFY(box->autoRedraw());

    QLabel* label = label1(page.get(), index);
    QVERIFY(label);
    // Because the box is the parent, the positions in the data rows count from the corner of the
    // box, not of the page.
    QCOMPARE(label->parentWidget(), box); // over the wallpapered box
    QCOMPARE(label->text(), text);
    QCOMPARE(label->pos(), at);
    QCOMPARE(label->font().family(), QStringLiteral("Arial"));
    QCOMPARE(label->font().pointSizeF(), points);
    QVERIFY(label->font().bold());
    QVERIFY(!label->autoFillBackground());
    // Only the long instructions text has to wrap, so its size is checked as well: 5655 / 15 = 377
    // and 1170 / 15 = 78.
    if (index == 6) {
        QVERIFY(label->wordWrap());
        QCOMPARE(label->size(), QSize(377, 78)); // 5655 x 1170 twips
    }
}

void TstWallpaperPages::aboutPagePaintReadsNoSettingsShowsNoMessage()
{
    // Every name the page could look under remembers an invalid picture: a lookup would show a
    // message and leave the box unpainted.
    const QString notes = m_dir.filePath("notes.gif");
    {
        QFile file(notes);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    }
    for (const QString app : {"", "PropertyPage1", "Vorn_WallPaper"}) {
        // The store is destroyed at the end of each pass, which writes its value to disk before
        // the files are listed below.
        QSettings store(QSettings::NativeFormat, QSettings::UserScope,
                        QString::fromLatin1(Vorn_TILO::kSettingsOrganization), app);
        store.setValue("Picture1/Filename", notes);
    }
    const QDir storeDir(m_dir.filePath("store/Vorn_WallPaper"));
    const QFileInfoList before = storeDir.entryInfoList(QDir::Files, QDir::Name);

    Vorn_TILO control;
    // The screen is given the page's own size, 6360 x 3900 twips.
    control.setScreenTwips({424 * 15.0, 260 * 15.0});
    control.setTwipsPerPixel({15.0, 15.0});
    QStringList messages;
    control.setMessageSink([&](const QString& text, const QString&) { messages << text; });
    std::unique_ptr<QWidget> page(control.CreatePropertyPage("PropertyPage1", nullptr));
    auto* box = page->findChild<vorn::PictureBox*>(QStringLiteral("Picture1"));

    // The second pass shows that a repaint draws the same tiles and still raises no message.
    for (int paint = 0; paint < 2; ++paint) {
        const QImage shown = page->grab().toImage();
        QVERIFY(messages.isEmpty());
        // The built-in picture is tiled from the top-left corner, every 1480 twips (98.67
        // pixels): a spot clear of the labels shows the tile's own pixel.
        const QImage tile = Vorn_TILO::defaultPicture().pixmap.toImage();
        // Tile offsets are rounded to whole pixels: four tiles across are 394.67, so 395, and two
        // down are 197.33, so 197. The spot therefore shows the tile's pixel (15, 53).
        QCOMPARE(shown.pixel(410, 250), tile.pixel(410 - 395, 250 - 197));
        // This spot is in the first column and second row. One tile down is 98.67, so 99, which
        // gives the tile's pixel (3, 31).
        QCOMPARE(shown.pixel(3, 130), tile.pixel(3, 130 - 99));
        QVERIFY(!box->autoRedraw()); // painted to the end
    }
    const QFileInfoList after = storeDir.entryInfoList(QDir::Files, QDir::Name);
    // A failed comparison leaves the test here, so the loop below can't index past the end of the
    // earlier list. Sorting both lists by name makes equal indexes refer to the same file.
    QCOMPARE(after.size(), before.size());
    for (int i = 0; i < after.size(); ++i)
        QCOMPARE(after[i].lastModified(), before[i].lastModified());
}

void TstWallpaperPages::picturePageBrowsesAndApplies()
{
    // The dialogs and the bridge are declared before the control and the page, so they are
    // destroyed after them.
    tv::ScriptedDialogs dialogs;
    tv::setDialogs(&dialogs);
    tv::ControlDialogs bridge;
    Vorn_TILO control;
    control.SetMessageSink(&bridge);
    QSignalSpy changes(&control, &Vorn_TILO::propertyChanged);

    std::unique_ptr<QWidget> page(control.CreatePropertyPage("StandardPicture", nullptr));
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    // The page is held as a plain QWidget, which has no changed() member to point to, so the
    // signal is named as a string.
    QSignalSpy edited(page.get(), SIGNAL(changed()));
    const QString notes = m_dir.filePath("browse/notes.gif");
    QDir().mkpath(m_dir.filePath("browse"));
    {
        QFile file(notes);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    }
    // Two answers are queued for a single click: the invalid file brings up the message, then the
    // browse asks again and gets the good one.
    dialogs.pushFile(notes);
    dialogs.pushFile(QStringLiteral(VORN_FIXTURES "/shapes.emf"));

    auto* browse = page->findChild<QPushButton*>(QStringLiteral("cmdBrowse"));
    QTest::mouseClick(browse, Qt::LeftButton);

    QCOMPARE(
        dialogs.messageTexts(),
        QStringList{"Invalid picture\n\nThe file is not a picture in a known format (BMP, GIF, "
                    "JPEG, PNG, WMF or EMF)."});
    // The rejected file must not count as an edit, so there is one signal for the two files.
    QCOMPARE(edited.size(), 1);
    auto* preview = page->findChild<QLabel*>(QStringLiteral("picPreview"));
    // The width limits the fit: 149 * 150 / 200 = 111.75, rounded to 112.
    QCOMPARE(preview->pixmap().size(), QSize(149, 112)); // the 200 x 150 picture, fitted
    QCOMPARE(control.picture().size(), QSize(100, 100)); // not before the changes apply
    QVERIFY(changes.isEmpty());

    // The page keeps the chosen picture to itself until this call, which sets it on the control
    // and announces the property once.
    QVERIFY(QMetaObject::invokeMethod(page.get(), "ApplyChanges"));
    QCOMPARE(control.picture().size(), QSize(200, 150));
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.first().first().toString(), QStringLiteral("Picture"));
    QCOMPARE(control.WriteProperties().value("Picture").toByteArray().left(4),
             QByteArray::fromHex("01000000")); // the EMF itself is what a form saves
    // The registered pointer refers to a local object, so it is reset before that object goes out
    // of scope.
    tv::setDialogs(nullptr);
}

void TstWallpaperPages::picturePageClears()
{
    Vorn_TILO control;
    std::unique_ptr<QWidget> page(control.CreatePropertyPage("StandardPicture", nullptr));
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("cmdClear")), Qt::LeftButton);
    QCOMPARE(page->findChild<QLabel*>(QStringLiteral("picPreview"))->text(),
             QStringLiteral("(None)"));
    // Clearing is held back just like browsing: the preview is already empty while the control
    // still has its picture.
    QVERIFY(!control.picture().isNull());
    QVERIFY(QMetaObject::invokeMethod(page.get(), "ApplyChanges"));
    QVERIFY(control.picture().isNull());
    // A null picture is left out of the saved properties altogether, not stored as an empty value.
    QVERIFY(!control.WriteProperties().contains("Picture"));
}

QTEST_MAIN(TstWallpaperPages)
#include "tst_wallpaper_pages.moc"
