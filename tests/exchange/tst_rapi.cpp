// The handheld link over a device root.

#include "devicepath.h"
#include "rapi.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace
{

const char16_t* utf16(const QString& s)
{
    return reinterpret_cast<const char16_t*>(s.utf16());
}

QString nameOf(const CE_FIND_DATA& data)
{
    return QString::fromUtf16(data.cFileName);
}

void touch(const QString& path, const QByteArray& content = "x")
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

} // namespace

class TestRapi : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_root = m_dir.path() + QStringLiteral("/device");
        QDir().mkpath(m_root + QStringLiteral("/Program Files/Darezo Tickvale"));
        QDir().mkpath(m_root + QStringLiteral("/My Documents"));
        touch(m_root + QStringLiteral("/Program Files/Darezo Tickvale/DizuDavar.CDB"), "12345");
        touch(m_root + QStringLiteral("/Program Files/Darezo Tickvale/ceevents.cdb"));
        qputenv("TICKVALE_DEVICE_ROOT", m_root.toUtf8());
        tv::rapi::setDataFolder(QString());
    }

    void cleanup()
    {
        for (; m_opened > 0; --m_opened)
            CeRapiUninit();
        qunsetenv("TICKVALE_DEVICE_ROOT");
        QDir(m_root).removeRecursively();
    }

    void initFailsWithoutDeviceRoot_data()
    {
        QTest::addColumn<QString>("env");
        QTest::addColumn<QString>("dataFolder");
        QTest::newRow("no root known") << QString() << QString();
        QTest::newRow("root folder missing") << QStringLiteral("/nonexistent/device") << QString();
        QTest::newRow("data folder without device folder")
            << QString() << QStringLiteral("/nonexistent/data");
    }

    void initFailsWithoutDeviceRoot()
    {
        QFETCH(QString, env);
        QFETCH(QString, dataFolder);
        if (env.isEmpty())
            qunsetenv("TICKVALE_DEVICE_ROOT");
        else
            qputenv("TICKVALE_DEVICE_ROOT", env.toUtf8());
        tv::rapi::setDataFolder(dataFolder);
        const std::int32_t result = CeRapiInit();
        QVERIFY(result != 0);
        QCOMPARE(result, CE_E_DEVICE_NOT_CONNECTED);
        QCOMPARE(CeGetLastError(), CE_ERROR_DEVICE_NOT_CONNECTED);
        // Without a connection nothing on the handheld can be reached.
        CE_FIND_DATA data{};
        QCOMPARE(CeFindFirstFile(u"\\*", &data), INVALID_HANDLE_VALUE);
        QCOMPARE(CeGetLastError(), CE_ERROR_DEVICE_NOT_CONNECTED);
    }

    void deviceRootFollowsDataFolder()
    {
        qunsetenv("TICKVALE_DEVICE_ROOT");
        tv::rapi::setDataFolder(m_dir.path());
        QCOMPARE(tv::rapi::deviceRoot(), m_root);
        QCOMPARE(CeRapiInit(), 0);
        ++m_opened;
        // The environment names another root and wins over the data folder.
        qputenv("TICKVALE_DEVICE_ROOT", QByteArray("/elsewhere"));
        QCOMPARE(tv::rapi::deviceRoot(), QStringLiteral("/elsewhere"));
    }

    void devicePathsIgnoreCase_data()
    {
        QTest::addColumn<QString>("devicePath");
        QTest::addColumn<QString>("local"); // relative to the root; "-" for none
        QTest::newRow("as spelled on the handheld")
            << QStringLiteral("\\Program Files\\Darezo Tickvale\\DizuDavar.CDB")
            << QStringLiteral("/Program Files/Darezo Tickvale/DizuDavar.CDB");
        QTest::newRow("every part in other case")
            << QStringLiteral("\\PROGRAM FILES\\darezo tickvale\\dizudavar.cdb")
            << QStringLiteral("/Program Files/Darezo Tickvale/DizuDavar.CDB");
        QTest::newRow("new file keeps its spelling")
            << QStringLiteral("\\program files\\DAREZO TICKVALE\\ceImport.cdb")
            << QStringLiteral("/Program Files/Darezo Tickvale/ceImport.cdb");
        QTest::newRow("folder missing on the way")
            << QStringLiteral("\\No Such Folder\\dizudavar.cdb") << QStringLiteral("-");
        QTest::newRow("parent part never leaves the root")
            << QStringLiteral("\\..\\outside.cdb") << QStringLiteral("-");
        QTest::newRow("the root itself") << QStringLiteral("\\") << QString();
    }

    void devicePathsIgnoreCase()
    {
        QFETCH(QString, devicePath);
        QFETCH(QString, local);
        const std::optional<QString> path = tv::rapi::localPath(devicePath);
        if (local == QLatin1String("-")) {
            QVERIFY(!path);
        } else {
            QVERIFY(path);
            QCOMPARE(*path, m_root + local);
        }
    }

    void exactSpellingWinsOverOtherCase()
    {
        touch(m_root + QStringLiteral("/My Documents/Notes.txt"));
        touch(m_root + QStringLiteral("/My Documents/notes.txt"));
        QCOMPARE(*tv::rapi::localPath(QStringLiteral("\\my documents\\notes.txt")),
                 m_root + QStringLiteral("/My Documents/notes.txt"));
        QCOMPARE(*tv::rapi::localPath(QStringLiteral("\\my documents\\Notes.txt")),
                 m_root + QStringLiteral("/My Documents/Notes.txt"));
    }

    void listsAFolder()
    {
        QCOMPARE(CeRapiInit(), 0);
        ++m_opened;
        CE_FIND_DATA data{};
        void* h = CeFindFirstFile(u"\\program files\\DAREZO TICKVALE\\*", &data);
        QVERIFY(h != INVALID_HANDLE_VALUE);
        QStringList names;
        do {
            names << nameOf(data);
            QCOMPARE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
            if (nameOf(data) == QLatin1String("DizuDavar.CDB"))
                QCOMPARE(data.nFileSizeLow, 5u);
        } while (CeFindNextFile(h, &data));
        QCOMPARE(CeGetLastError(), CE_ERROR_NO_MORE_FILES);
        QCOMPARE(names,
                 (QStringList{QStringLiteral("ceevents.cdb"), QStringLiteral("DizuDavar.CDB")}));
        QCOMPARE(CeFindClose(h), 1);

        h = CeFindFirstFile(u"\\*", &data);
        QVERIFY(h != INVALID_HANDLE_VALUE);
        QCOMPARE(nameOf(data), QStringLiteral("My Documents"));
        QCOMPARE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
        QCOMPARE(CeFindNextFile(h, &data), 1);
        QCOMPARE(nameOf(data), QStringLiteral("Program Files"));
        QCOMPARE(CeFindNextFile(h, &data), 0);
        CeFindClose(h);
    }

    void listingFailures_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<std::uint32_t>("error");
        QTest::newRow("folder missing")
            << QStringLiteral("\\Nowhere\\*") << CE_ERROR_PATH_NOT_FOUND;
        QTest::newRow("nothing matches")
            << QStringLiteral("\\My Documents\\*") << CE_ERROR_FILE_NOT_FOUND;
        QTest::newRow("no name pattern")
            << QStringLiteral("\\Program Files\\") << CE_ERROR_INVALID_PARAMETER;
    }

    void listingFailures()
    {
        QFETCH(QString, pattern);
        QFETCH(std::uint32_t, error);
        QCOMPARE(CeRapiInit(), 0);
        ++m_opened;
        CE_FIND_DATA data{};
        QCOMPARE(CeFindFirstFile(utf16(pattern), &data), INVALID_HANDLE_VALUE);
        QCOMPARE(CeGetLastError(), error);
    }

    void patternsMatchLikeTheHandheld()
    {
        QCOMPARE(CeRapiInit(), 0);
        ++m_opened;
        CE_FIND_DATA data{};
        void* h = CeFindFirstFile(u"\\Program Files\\Darezo Tickvale\\DIZU*.c?b", &data);
        QVERIFY(h != INVALID_HANDLE_VALUE);
        QCOMPARE(nameOf(data), QStringLiteral("DizuDavar.CDB"));
        QCOMPARE(CeFindNextFile(h, &data), 0);
        CeFindClose(h);
        QVERIFY(tv::rapi::matchesPattern(QStringLiteral("*.*"), QStringLiteral("noextension")));
        QVERIFY(!tv::rapi::matchesPattern(QStringLiteral("a?c"), QStringLiteral("ac")));
        QVERIFY(tv::rapi::matchesPattern(QStringLiteral("*a*b"), QStringLiteral("xaxxab")));
    }

    void closingTheConnectionEndsListings()
    {
        QCOMPARE(CeRapiInit(), 0);
        CE_FIND_DATA data{};
        void* h = CeFindFirstFile(u"\\*", &data);
        QVERIFY(h != INVALID_HANDLE_VALUE);
        CeRapiUninit();
        QCOMPARE(CeFindNextFile(h, &data), 0);
        QCOMPARE(CeGetLastError(), CE_ERROR_INVALID_HANDLE);
    }

    void deletesAFileWithoutRegardToCase()
    {
        QCOMPARE(CeRapiInit(), 0);
        ++m_opened;
        QCOMPARE(CeDeleteFile(u"\\PROGRAM FILES\\darezo tickvale\\CEEVENTS.CDB"), 1);
        QVERIFY(
            !QFile::exists(m_root + QStringLiteral("/Program Files/Darezo Tickvale/ceevents.cdb")));
        QCOMPARE(CeDeleteFile(u"\\Program Files\\Darezo Tickvale\\ceevents.cdb"), 0);
        QCOMPARE(CeGetLastError(), CE_ERROR_FILE_NOT_FOUND);
        QCOMPARE(CeDeleteFile(u"\\Program Files"), 0);
        QCOMPARE(CeGetLastError(), CE_ERROR_ACCESS_DENIED);
    }

private:
    QTemporaryDir m_dir;
    QString m_root;
    int m_opened = 0;
};

QTEST_GUILESS_MAIN(TestRapi)
#include "tst_rapi.moc"
