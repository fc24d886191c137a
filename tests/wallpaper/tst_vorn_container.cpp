// The container window played as a person: choose a background, centre it, adjust the tiles,
// save the control's properties and find them again in a new window.
#include "container_window.h"
#include "dialogs.h"
#include "property_bag.h"

#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

class TstVornContainer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void chooseCentreAdjustSaveAndRestore();

private:
    QTemporaryDir m_dir;
};

void TstVornContainer::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.filePath("store"));
    // No registration: the control is found beside the program, as for a first try.
    qputenv("TICKVALE_COMPONENT_REGISTRY", m_dir.filePath("components.ini").toLocal8Bit());
}

void TstVornContainer::chooseCentreAdjustSaveAndRestore()
{
    tv::ScriptedDialogs dialogs;
    tv::setDialogs(&dialogs);
    const QString formFile = m_dir.filePath("form.json");
    QDir().mkpath(m_dir.filePath("pics"));
    const QString wmf = m_dir.filePath("pics/shapes.wmf");
    QVERIFY(QFile::copy(QStringLiteral(VORN_FIXTURES "/shapes.wmf"), wmf));

    {
        vorn_container::ContainerWindow window(formFile);
        QVERIFY2(window.hasControl(), qPrintable(window.failure()));
        window.resize(700, 500);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        dialogs.pushFile(wmf);
        QTest::mouseClick(window.findChild<QPushButton*>("cmdChoose"), Qt::LeftButton);
        QCOMPARE(dialogs.shown().size(), std::size_t(1));
        QCOMPARE(dialogs.shown().front().message.title, QStringLiteral("Locate a New Background"));
        QImage shown = window.background()->grab().toImage();
        QCOMPARE(shown.pixelColor(50, 37), QColor(Qt::blue));  // the WMF tiled from the corner
        QCOMPARE(shown.pixelColor(250, 37), QColor(Qt::blue)); // and again one step on

        auto* centre = window.findChild<QCheckBox*>("chkCenter");
        QTest::mouseClick(centre, Qt::LeftButton, {}, QPoint(8, centre->height() / 2));
        QVERIFY(centre->isChecked());
        QVERIFY(window.control()->property("Center_Picture").toBool());
        shown = window.background()->grab().toImage();
        QVERIFY(shown.pixelColor(50, 37) != QColor(Qt::blue));
        const QPoint middle(window.background()->width() / 2, window.background()->height() / 2);
        // The picture's centre falls between its blue rectangle and its red ellipse: both show.
        QCOMPARE(shown.pixelColor(middle - QPoint(50, 38)), QColor(Qt::blue));

        auto* width = window.findChild<QSpinBox*>("spnAdjWidth");
        width->setFocus();
        QTest::keyClick(width, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(width, "20");
        QTest::keyClick(width, Qt::Key_Return);
        QCOMPARE(window.control()->property("Adj_Width").toInt(), 20);

        QTest::mouseClick(window.findChild<QPushButton*>("cmdSave"), Qt::LeftButton);
        QVERIFY(dialogs.messageTexts().isEmpty());
    }

    tv::FormData saved;
    QVERIFY(saved.load(formFile));
    const tv::PropertyBag bag = saved.bag("Vorn_Tilo1");
    QCOMPARE(bag.read("Center_Picture").toBool(), true);
    QCOMPARE(bag.read("Adj_Width").toInt(), 20);
    QVERIFY(!bag.contains("Adj_Height")); // left at its default
    QFile original(wmf);
    QVERIFY(original.open(QIODevice::ReadOnly));
    QCOMPARE(bag.read("Picture").toByteArray(), original.readAll());

    // A new window loads the form: the control and the boxes show what was saved.
    vorn_container::ContainerWindow again(formFile);
    QVERIFY(again.hasControl());
    QVERIFY(again.findChild<QCheckBox*>("chkCenter")->isChecked());
    QCOMPARE(again.findChild<QSpinBox*>("spnAdjWidth")->value(), 20);
    QCOMPARE(again.control()->property("Picture").value<QPixmap>().size(), QSize(200, 150));
    tv::setDialogs(nullptr);
}

QTEST_MAIN(TstVornContainer)
#include "tst_vorn_container.moc"
