#include "filelocations.h"
#include "profile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace tv::store;

class TestFileLocations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startupReading_data();
    void startupReading();
};

void TestFileLocations::startupReading_data()
{
    QTest::addColumn<QByteArray>("file"); // empty: no file at all
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("fileDesktop"); // the DeskTop key in the file afterwards
    const QString folder = QStringLiteral("/data/");
    const QString device = kDefaultDeviceLocation;
    QTest::newRow("first run writes both defaults") << QByteArray() << folder << device << folder;
    QTest::newRow("only PocketPC: DeskTop added, PocketPC kept")
        << QByteArray("[File Locations]\r\nPocketPC=\\My Device\\dizudavar.cdb\r\n") << folder
        << QStringLiteral("\\My Device\\dizudavar.cdb") << folder;
    QTest::newRow("empty DeskTop stays empty in the file")
        << QByteArray("[File Locations]\r\nDeskTop=\r\nPocketPC=x\r\n") << QString()
        << QStringLiteral("x") << QString();
    QTest::newRow("value cut to 99 characters")
        << QByteArray("[File Locations]\r\nDeskTop=" + QByteArray(120, 'a') + "\r\nPocketPC=x\r\n")
        << QString(99, QLatin1Char('a')) << QStringLiteral("x") << QString(120, QLatin1Char('a'));
    QTest::newRow("sentinel in small letters is a real location")
        << QByteArray("[file locations]\r\ndesktop=not found\r\npocketpc=x\r\n")
        << QStringLiteral("not found") << QStringLiteral("x") << QStringLiteral("not found");
}

void TestFileLocations::startupReading()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, desktop);
    QFETCH(QString, device);
    QFETCH(QString, fileDesktop);
    QTemporaryDir dir;
    const QString ini = dir.filePath(kSettingsFile);
    if (!file.isEmpty()) {
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file);
    }
    FileLocations l = readFileLocations(ini, QStringLiteral("/data/"));
    QCOMPARE(l.desktop, desktop);
    QCOMPARE(l.device, device);
    QCOMPARE(
        tv::profile::getPrivateProfileString(kLocationsSection, kDesktopKey, kNotFound, 1000, ini),
        fileDesktop);
    // The run fills empty locations without writing them.
    fillEmptyLocations(l, QStringLiteral("/data/"));
    QVERIFY(!l.desktop.isEmpty() && !l.device.isEmpty());
}

QTEST_GUILESS_MAIN(TestFileLocations)
#include "tst_filelocations.moc"
