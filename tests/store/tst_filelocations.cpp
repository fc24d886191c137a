/*
 * Lays settings files of chosen bytes into a temporary folder and checks what readFileLocations
 * returns for them, what it leaves in the file, and what settingsFileProblem says of files that
 * cannot hold settings. The tests hand it "/data/" as the desktop folder to fall back on, then
 * look at the disk again through the profile functions or byte by byte. Each test makes its own
 * folder, so no state passes between them and their order does not matter.
 */
#include "profile/profile.h"
#include "store/filelocations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

using namespace tv::store;

class TestFileLocations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startupReading_data();
    void startupReading();
    void otherKeysKeepTheBuffer();
    void fileThatIsNotTextIsLeftByteForByte();
    void linkedSettingsFileIsWrittenThroughToItsTarget();
    void pipeInPlaceOfTheSettingsFileIsNamedAtOnce();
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
    // A missing key is filled and written, while the key already there must survive that write
    // unchanged.
    QTest::newRow("only PocketPC: DeskTop added, PocketPC kept")
        << QByteArray("[File Locations]\r\nPocketPC=\\My Device\\dizudavar.cdb\r\n") << folder
        << QStringLiteral("\\My Device\\dizudavar.cdb") << folder;
    // A key that is present but empty is not a missing one: the empty text is returned and nothing
    // is written over it.
    QTest::newRow("empty DeskTop stays empty in the file")
        << QByteArray("[File Locations]\r\nDeskTop=\r\nPocketPC=x\r\n") << QString()
        << QStringLiteral("x") << QString();
    // A data folder with a long path: the locations are read whole, never cut
    // at the 99 characters of the settings rules' buffer.
    const QByteArray longFolder = "/home/a/" + QByteArray(300, 'L') + "/";
    // The folder comes to 8 + 300 + 1 = 309 characters and this path to 14 + 150 + 14 = 178. Both
    // are past 99, so a cut would show in either column.
    const QByteArray longDevice = "\\Storage Card\\" + QByteArray(150, 'D') + "\\dizudavar.cdb";
    QTest::newRow("locations of 120 and more characters are read whole")
        << QByteArray("[File Locations]\r\nDeskTop=" + longFolder + "\r\nPocketPC=" + longDevice +
                      "\r\n")
        << QString::fromLatin1(longFolder) << QString::fromLatin1(longDevice)
        << QString::fromLatin1(longFolder);
    // The section and key names are in small letters too, so the row also needs names to be found
    // without regard to case.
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
    // Empty bytes leave the folder without a file, so the first row meets a missing one. The block
    // closes the file, which flushes it before it is read.
    if (!file.isEmpty()) {
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file);
    }
    FileLocations l = readFileLocations(ini, QStringLiteral("/data/"));
    QCOMPARE(l.desktop, desktop);
    QCOMPARE(l.device, device);
    // Asking with kNotFound as the default tells an absent key from an empty one. The size of 1000
    // leaves room for the 309 characters of the longest row.
    QCOMPARE(
        tv::profile::getPrivateProfileString(kLocationsSection, kDesktopKey, kNotFound, 1000, ini),
        fileDesktop);
    // The run fills empty locations without writing them.
    fillEmptyLocations(l, QStringLiteral("/data/"));
    QVERIFY(!l.desktop.isEmpty() && !l.device.isEmpty());
}

void TestFileLocations::otherKeysKeepTheBuffer()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(kSettingsFile);
    QVERIFY(tv::profile::writePrivateProfileString(QStringLiteral("Other"), QStringLiteral("Key"),
                                                   QString(120, QLatin1Char('a')), ini));
    // The size counts the end mark as well: a buffer of 100 gives back 99 of the 120 characters
    // stored.
    QCOMPARE(tv::profile::getPrivateProfileString(QStringLiteral("Other"), QStringLiteral("Key"),
                                                  kNotFound, 100, ini),
             QString(99, QLatin1Char('a')));
}

void TestFileLocations::fileThatIsNotTextIsLeftByteForByte()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(kSettingsFile);
    QByteArray binary(4096, Qt::Uninitialized);
    // As 151 is odd, i * 151 + 7 passes through all 256 byte values in any 256 steps: 7, 158, 53
    // and so on. The 4096 bytes thus hold each value 16 times, NUL included.
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = char((i * 151 + 7) % 256);
    {
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(binary);
    }
    const QString problem = settingsFileProblem(ini);
    QVERIFY2(problem.contains(ini) && problem.contains(QStringLiteral("not a text file")),
             qPrintable(problem));
    const FileLocations l = readFileLocations(ini, QStringLiteral("/data/"));
    QCOMPARE(l.desktop, QStringLiteral("/data/"));
    QCOMPARE(l.device, kDefaultDeviceLocation);
    // The write has to decline as well, although it is handed complete locations; the comparison
    // below covers the read and the write together.
    writeFileLocations(ini, l);
    QFile f(ini);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), binary);

    // A text file, in UTF-8 or Windows-1252, is no problem.
    QFile text(dir.filePath(QStringLiteral("text.ini")));
    QVERIFY(text.open(QIODevice::WriteOnly));
    // \xFC is a letter in Windows-1252 but not valid UTF-8 here, and the tab and the closing \x1A
    // are control characters. None of these may make the file count as binary.
    text.write("[File Locations]\r\nDeskTop=/M\xFCller/\tx\r\n\x1A");
    text.close();
    QCOMPARE(settingsFileProblem(text.fileName()), QString());
}

void TestFileLocations::linkedSettingsFileIsWrittenThroughToItsTarget()
{
    // People keep their settings in a dotfiles folder and link them in.
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("dotfiles")));
    const QString target = dir.filePath(QStringLiteral("dotfiles/tickvale.ini"));
    const QString ini = dir.filePath(kSettingsFile);
    {
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[File Locations]\r\nPocketPC=\\x\\dizudavar.cdb\r\n");
    }
    QVERIFY(QFile::link(target, ini));
    FileLocations l = readFileLocations(ini, QStringLiteral("/data/"));
    l.device = QStringLiteral("\\y\\dizudavar.cdb");
    writeFileLocations(ini, l);
    // A write that put a new file in the link's place would leave a plain file here and the old
    // text in the target, so both ends are checked.
    QVERIFY(QFileInfo(ini).isSymLink());
    QCOMPARE(QFileInfo(ini).symLinkTarget(), target);
    QCOMPARE(tv::profile::getPrivateProfileString(kLocationsSection, kDeviceKey, kNotFound, 1000,
                                                  target),
             QStringLiteral("\\y\\dizudavar.cdb"));
    // The target began without this key; the read supplied the value and it has to arrive through
    // the link as well.
    QCOMPARE(tv::profile::getPrivateProfileString(kLocationsSection, kDesktopKey, kNotFound, 1000,
                                                  target),
             QStringLiteral("/data/"));
}

void TestFileLocations::pipeInPlaceOfTheSettingsFileIsNamedAtOnce()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(kSettingsFile);
    // Opening a pipe to read waits until someone opens it to write. Nobody does here, so code that
    // opened it without looking first would hang the test.
    QCOMPARE(::mkfifo(QFile::encodeName(ini).constData(), 0600), 0);
    const QString problem = settingsFileProblem(ini);
    QVERIFY2(problem.contains(ini) && problem.contains(QStringLiteral("not a regular file")),
             qPrintable(problem));
    // Reading and writing neither block nor replace the pipe.
    const FileLocations l = readFileLocations(ini, QStringLiteral("/data/"));
    QCOMPARE(l.device, kDefaultDeviceLocation);
    const QFileInfo after(ini);
    QVERIFY(after.exists() && !after.isFile());
}

QTEST_GUILESS_MAIN(TestFileLocations)
#include "tst_filelocations.moc"
