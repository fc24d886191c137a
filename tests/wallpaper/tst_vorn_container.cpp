// The container window played as a person: choose a background, centre it, adjust the tiles,
// save the control's properties and find them again in a new window.
#include "components/property_bag.h"
#include "dialogs/dialogs.h"
#include "tests/support/testrun.h"
#include "tools/vorn-container/container_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

// Tests the container both in process, through a ContainerWindow with scripted dialogs installed,
// and as a separate program whose exit code, error output and screenshot are checked. One
// temporary directory lasts as long as the test object and holds the settings, form files,
// pictures and screenshots, so the cases share it and need distinct file names. initTestCase runs
// before the others and points the stored settings and the component registry into it. The
// in-process cases install their own dialogs and take them out at the end.
class TstVornContainer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void chooseCentreAdjustSaveAndRestore();
    void everyAccessKeyIsItsOwn();
    void screenshotReadsOnlyRegularPictureFiles_data();
    void screenshotReadsOnlyRegularPictureFiles();
    void screenshotHasTheSizeAskedFor_data();
    void screenshotHasTheSizeAskedFor();

private:
    QTemporaryDir m_dir;
};

void TstVornContainer::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Set before a window exists, since the path counts only for QSettings objects made
    // afterwards, and only in this process. The environment variable below is also inherited by
    // the programs started later.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.filePath("store"));
    // No registration: the control is found beside the program, as for a first try.
    qputenv("TICKVALE_COMPONENT_REGISTRY", m_dir.filePath("components.ini").toLocal8Bit());
}

void TstVornContainer::chooseCentreAdjustSaveAndRestore()
{
    tv::ScriptedDialogs dialogs;
    // The dialogs live on the stack and are handed over by address. Declared before the windows,
    // they are destroyed after them.
    tv::setDialogs(&dialogs);
    const QString formFile = m_dir.filePath("form.json");
    QDir().mkpath(m_dir.filePath("pics"));
    const QString wmf = m_dir.filePath("pics/shapes.wmf");
    // QFile::copy neither creates directories nor overwrites a file, so the folder is made first
    // and the name must still be free.
    QVERIFY(QFile::copy(QStringLiteral(VORN_FIXTURES "/shapes.wmf"), wmf));

    {
        // The inner block destroys this window before the form file is read, so the second window
        // below can take its state only from that file.
        vorn_container::ContainerWindow window(formFile);
        QVERIFY2(window.hasControl(), qPrintable(window.failure()));
        window.resize(700, 500);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // The answer is queued before the click because mouseClick returns only after the button's
        // handlers have run.
        dialogs.pushFile(wmf);
        QTest::mouseClick(window.findChild<QPushButton*>("cmdChoose"), Qt::LeftButton);
        QCOMPARE(dialogs.shown().size(), std::size_t(1));
        QCOMPARE(dialogs.shown().front().message.title, QStringLiteral("Locate a New Background"));
        QImage shown = window.background()->grab().toImage();
        QCOMPARE(shown.pixelColor(50, 37), QColor(Qt::blue));  // the WMF tiled from the corner
        // The picture is 200 pixels wide, so x = 250 is x = 50 of the second tile.
        QCOMPARE(shown.pixelColor(250, 37), QColor(Qt::blue)); // and again one step on

        auto* centre = window.findChild<QCheckBox*>("chkCenter");
        // Clicks near the left edge, on the box itself: a check box may ignore clicks in the empty
        // space beyond its caption.
        QTest::mouseClick(centre, Qt::LeftButton, {}, QPoint(8, centre->height() / 2));
        QVERIFY(centre->isChecked());
        QVERIFY(window.control()->property("Center_Picture").toBool());
        shown = window.background()->grab().toImage();
        QVERIFY(shown.pixelColor(50, 37) != QColor(Qt::blue));
        // The centre of a 200 x 150 picture is its point (100, 75). Going back by (50, 38) gives
        // its point (50, 37), the one found blue while tiled.
        const QPoint middle(window.background()->width() / 2, window.background()->height() / 2);
        // The picture's centre falls between its blue rectangle and its red ellipse: both show.
        QCOMPARE(shown.pixelColor(middle - QPoint(50, 38)), QColor(Qt::blue));

        auto* width = window.findChild<QSpinBox*>("spnAdjWidth");
        width->setFocus();
        // Selects the old number, so that the typed 20 replaces it instead of being added to its
        // digits; Return then ends the edit.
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
    // Byte for byte the file that was chosen: the form keeps the WMF itself, not a rendering of
    // it.
    QCOMPARE(bag.read("Picture").toByteArray(), original.readAll());

    // A new window loads the form: the control and the boxes show what was saved.
    vorn_container::ContainerWindow again(formFile);
    QVERIFY(again.hasControl());
    QVERIFY(again.findChild<QCheckBox*>("chkCenter")->isChecked());
    QCOMPARE(again.findChild<QSpinBox*>("spnAdjWidth")->value(), 20);
    QCOMPARE(again.control()->property("Picture").value<QPixmap>().size(), QSize(200, 150));
    // Taken out while the local dialogs still exist, so that no pointer to them is left for the
    // next case.
    tv::setDialogs(nullptr);
}

void TstVornContainer::everyAccessKeyIsItsOwn()
{
    tv::ScriptedDialogs dialogs;
    tv::setDialogs(&dialogs);
    vorn_container::ContainerWindow window(m_dir.filePath("keys.json"));
    QVERIFY(window.hasControl());
    window.show();
    // Alt shortcuts are matched in the active window, so being exposed is not enough here.
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // The letter after "&" in every caption of the window: each is its own.
    QMap<QChar, QString> owners;
    QStringList captions;
    for (const auto* button : window.findChildren<QAbstractButton*>())
        captions << button->text();
    // Labels count too, because an ampersand in a label gives its key to the label's buddy.
    for (const auto* label : window.findChildren<QLabel*>())
        captions << label->text();
    for (const QString& caption : captions) {
        const qsizetype amp = caption.indexOf(QLatin1Char('&'));
        // Skips captions without an ampersand, or with nothing after it.
        if (amp < 0 || amp + 1 >= caption.size())
            continue;
        // Lower case, since Alt+S is one key whether the caption has "&S" or "&s".
        const QChar key = caption.at(amp + 1).toLower();
        QVERIFY2(!owners.contains(key),
                 qPrintable(QStringLiteral("Alt+%1: %2 and %3")
                                .arg(key.toUpper(), owners.value(key), caption)));
        owners.insert(key, caption);
    }

    // Its key presses "Restore Saved" (nothing saved yet: the host says so).
    QSignalSpy restored(window.findChild<QPushButton*>("cmdRestore"), &QPushButton::clicked);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, Qt::Key_T,
                    Qt::AltModifier);
    // A shortcut animates the press and clicked follows a moment later, so the comparison has to
    // be retried.
    QTRY_COMPARE(restored.size(), 1); // a key presses the button as a click would, shown
    tv::setDialogs(nullptr);
}

void TstVornContainer::screenshotReadsOnlyRegularPictureFiles_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("said");

    QTest::newRow("a device that gives bytes without end")
        << QStringLiteral("/dev/zero") << QStringLiteral("/dev/zero is not a regular file");
    const QString fifo = m_dir.filePath("pipe.wmf");
    QFile::remove(fifo);
    // mkfifo fails on a name that exists, hence the removal before it. Opening such a pipe to read
    // blocks until somebody writes.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QTest::newRow("a pipe nobody writes to") << fifo << fifo + " is not a regular file";
    const QString big = m_dir.filePath("big.bmp");
    QFile file(big);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // 33554433 bytes, one more than 32 MiB.
    QVERIFY(file.resize(32 * 1024 * 1024 + 1)); // sparse: nothing is written
    file.close();
    QTest::newRow("a file over the size cap")
        << big << big + " is larger than a picture may be (32 MiB)";
}

void TstVornContainer::screenshotReadsOnlyRegularPictureFiles()
{
    QFETCH(QString, picture);
    QFETCH(QString, said);
    QProcess container;
    container.start(
        tv::test::builtFile("vorn-container"),
        {"--picture", picture, "--size", "200x100", "--screenshot", m_dir.filePath("never.png")});
    QVERIFY(container.waitForStarted());
    // A reader caught by the pipe or the endless device would never finish. The child is killed
    // before QFAIL, which returns from the test at once.
    if (!container.waitForFinished(60000)) {
        tv::test::killIfRunning(container);
        QFAIL("vorn-container kept reading");
    }
    QCOMPARE(container.exitCode(), 2);
    const QStringList lines =
        QString::fromLocal8Bit(container.readAllStandardError()).split(QLatin1Char('\n'));
    // The message must be a whole line of its own, but other lines on the error stream do no harm.
    QVERIFY2(lines.contains("vorn-container: " + said), qPrintable(lines.join('|')));
    QVERIFY(!QFile::exists(m_dir.filePath("never.png")));
}

void TstVornContainer::screenshotHasTheSizeAskedFor_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("smaller than the window's own minimum") << QSize(200, 100);
    QTest::newRow("a strip one pixel high") << QSize(64, 1);
    QTest::newRow("larger than the minimum") << QSize(400, 300);
}

void TstVornContainer::screenshotHasTheSizeAskedFor()
{
    QFETCH(QSize, size);
    const QString shot = m_dir.filePath("sized.png");
    // The rows share one file name; without this, a run that wrote nothing could pass on the
    // previous row's picture.
    QFile::remove(shot);
    QProcess container;
    container.start(tv::test::builtFile("vorn-container"),
                    {"--picture", QStringLiteral(VORN_FIXTURES "/shapes.wmf"), "--size",
                     QStringLiteral("%1x%2").arg(size.width()).arg(size.height()), "--screenshot",
                     shot});
    QVERIFY(container.waitForStarted());
    if (!container.waitForFinished(60000)) {
        tv::test::killIfRunning(container);
        QFAIL("vorn-container did not finish");
    }
    QCOMPARE(container.exitCode(), 0);
    // A missing or unreadable file loads as a null image of size 0 x 0, so it fails here as well.
    QCOMPARE(QImage(shot).size(), size);
}

// The macro supplies main and the application object that widgets need.
QTEST_MAIN(TstVornContainer)
#include "tst_vorn_container.moc"
