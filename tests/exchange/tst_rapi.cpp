// The handheld link over a device root.

#include "rapi/devicepath.h"
#include "rapi/rapi.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// The pointer refers to the string's own buffer, so it holds only while that string lives
// unchanged. A temporary built in the argument of a call, as in linksAreRefused, lasts until the
// whole call is over, which is enough.
const char16_t* utf16(const QString& s)
{
    return reinterpret_cast<const char16_t*>(s.utf16());
}

// No length is passed, so the name is read up to its terminating zero.
QString nameOf(const CE_FIND_DATA& data)
{
    return QString::fromUtf16(data.cFileName);
}

// An existing file is truncated first, so the content is exact on a repeated call. A failed
// QVERIFY returns from this helper only: the calling test is marked as failed but runs on.
void touch(const QString& path, const QByteArray& content = "x")
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

} // namespace

// Qt Test runs init and cleanup around each test function, and around each row of a data-driven
// one, on a single object. Every test thus starts from a fresh device folder with two small files,
// reached through TICKVALE_DEVICE_ROOT, while the members live on from test to test. Calls that go
// through a Ce function need an open connection, whereas localPath, deviceRoot and matchesPattern
// are tested without one. A test that opens a connection and leaves it open must count it in
// m_opened.
class TestRapi : public QObject
{
    Q_OBJECT

private slots:
    // The names and sizes made here are what the listings expect: five bytes in DizuDavar.CDB, one
    // byte in ceevents.cdb, and an empty My Documents that lets the "nothing matches" row and the
    // link names in that folder work.
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_root = m_dir.path() + QStringLiteral("/device");
        QDir().mkpath(m_root + QStringLiteral("/Program Files/Darezo Tickvale"));
        QDir().mkpath(m_root + QStringLiteral("/My Documents"));
        touch(m_root + QStringLiteral("/Program Files/Darezo Tickvale/DizuDavar.CDB"), "12345");
        touch(m_root + QStringLiteral("/Program Files/Darezo Tickvale/ceevents.cdb"));
        qputenv("TICKVALE_DEVICE_ROOT", m_root.toUtf8());
        // Clears the folder that an earlier test may have set, since the setting outlives the
        // test.
        tv::rapi::setDataFolder(QString());
    }

    void cleanup()
    {
        // Runs after a failed check too, so a test that returned early still gives back its
        // connections. The count ends at 0, ready for the next test on the same object.
        for (; m_opened > 0; --m_opened)
            CeRapiUninit();
        qunsetenv("TICKVALE_DEVICE_ROOT");
        // Only the device folder goes. Whatever a test put beside it in m_dir, such as "outside",
        // is still there for the next row.
        QDir(m_root).removeRecursively();
    }

    // An empty env stands for an unset variable, and an empty dataFolder for no data folder.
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
        // The variable has to be removed here because init has already pointed it at a valid root.
        if (env.isEmpty())
            qunsetenv("TICKVALE_DEVICE_ROOT");
        else
            qputenv("TICKVALE_DEVICE_ROOT", env.toUtf8());
        tv::rapi::setDataFolder(dataFolder);
        // Not counted in m_opened: a connection that failed to open has nothing to close.
        const std::int32_t result = CeRapiInit();
        // Checked apart from the constant, so the test would also notice if the constant itself
        // were 0, the value for success.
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
        // The root is the folder "device" inside the data folder. With m_dir as data folder that
        // gives exactly m_root.
        tv::rapi::setDataFolder(m_dir.path());
        QCOMPARE(tv::rapi::deviceRoot(), m_root);
        QCOMPARE(CeRapiInit(), 0);
        ++m_opened;
        // The environment names another root and wins over the data folder.
        qputenv("TICKVALE_DEVICE_ROOT", QByteArray("/elsewhere"));
        // The variable is read again on each call, even while a connection is open, so the answer
        // changes at once. The folder named here need not exist.
        QCOMPARE(tv::rapi::deviceRoot(), QStringLiteral("/elsewhere"));
    }

    // An empty local is not the same as "-": it expects the root folder itself, with no slash at
    // the end.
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
        // Folders take the spelling found on disk, but a last part that does not exist yet keeps
        // the caller's. That is how a path for a file still to be created is obtained.
        QTest::newRow("new file keeps its spelling")
            << QStringLiteral("\\program files\\DAREZO TICKVALE\\ceImport.cdb")
            << QStringLiteral("/Program Files/Darezo Tickvale/ceImport.cdb");
        // Only the last part may be missing. A missing folder before it gives no path at all.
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
        // No connection is opened: translating a path needs only the root from the environment.
        const std::optional<QString> path = tv::rapi::localPath(devicePath);
        if (local == QLatin1String("-")) {
            QVERIFY(!path);
        } else {
            QVERIFY(path);
            QCOMPARE(*path, m_root + local);
        }
    }

    // Both spellings must be able to exist side by side, so this test needs a file system that
    // tells case apart. The folder part is given in other case on purpose: the exact match is
    // sought for each part by itself.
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
        // The first entry is already in data when CeFindFirstFile returns, so it is handled before
        // CeFindNextFile is asked for another.
        do {
            names << nameOf(data);
            QCOMPARE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
            if (nameOf(data) == QLatin1String("DizuDavar.CDB"))
                QCOMPARE(data.nFileSizeLow, 5u);
        } while (CeFindNextFile(h, &data));
        // A result of 0 from CeFindNextFile can mean the end or a failure. Only the last error
        // tells them apart, so it is read before any other call.
        QCOMPARE(CeGetLastError(), CE_ERROR_NO_MORE_FILES);
        // The order ignores case: by character codes "D" (0x44) would come before "c" (0x63) and
        // DizuDavar.CDB would lead. The exact list also shows that no "." or ".." entries are
        // returned.
        QCOMPARE(names,
                 (QStringList{QStringLiteral("ceevents.cdb"), QStringLiteral("DizuDavar.CDB")}));
        QCOMPARE(CeFindClose(h), 1);

        h = CeFindFirstFile(u"\\*", &data);
        QVERIFY(h != INVALID_HANDLE_VALUE);
        QCOMPARE(nameOf(data), QStringLiteral("My Documents"));
        // Folders are listed among the entries and marked by this attribute bit, which the files
        // above must not carry.
        QCOMPARE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
        QCOMPARE(CeFindNextFile(h, &data), 1);
        QCOMPARE(nameOf(data), QStringLiteral("Program Files"));
        QCOMPARE(CeFindNextFile(h, &data), 0);
        CeFindClose(h);
    }

    // A missing folder and a folder without a match give different errors, so a caller can tell a
    // wrong path from an empty result. A path ending in a backslash names no pattern and is
    // refused, although its folder exists.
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
        // Traced on DizuDavar.CDB: "DIZU" matches without regard to case, "*" takes "Davar", and
        // "?" takes the "D" of the extension. ceevents.cdb fails at its first letter, so the
        // listing holds one entry.
        void* h = CeFindFirstFile(u"\\Program Files\\Darezo Tickvale\\DIZU*.c?b", &data);
        QVERIFY(h != INVALID_HANDLE_VALUE);
        QCOMPARE(nameOf(data), QStringLiteral("DizuDavar.CDB"));
        QCOMPARE(CeFindNextFile(h, &data), 0);
        CeFindClose(h);
        // "*.*" matches a name with no dot at all, so it cannot be treated as an ordinary pattern
        // with a literal dot.
        QVERIFY(tv::rapi::matchesPattern(QStringLiteral("*.*"), QStringLiteral("noextension")));
        // "?" stands for exactly one character and never for none.
        QVERIFY(!tv::rapi::matchesPattern(QStringLiteral("a?c"), QStringLiteral("ac")));
        // The second "*" has to stretch over "xxa", past another "a", to reach the final "b".
        QVERIFY(tv::rapi::matchesPattern(QStringLiteral("*a*b"), QStringLiteral("xaxxab")));
    }

    void closingTheConnectionEndsListings()
    {
        // Not counted in m_opened, because the test closes this connection itself and cleanup
        // would otherwise close it a second time.
        QCOMPARE(CeRapiInit(), 0);
        CE_FIND_DATA data{};
        void* h = CeFindFirstFile(u"\\*", &data);
        QVERIFY(h != INVALID_HANDLE_VALUE);
        CeRapiUninit();
        QCOMPARE(CeFindNextFile(h, &data), 0);
        // The root still had a second entry to give, so the 0 comes from the handle having ended
        // with the connection, not from the end of the list.
        QCOMPARE(CeGetLastError(), CE_ERROR_INVALID_HANDLE);
    }

    void deletesAFileWithoutRegardToCase()
    {
        QCOMPARE(CeRapiInit(), 0);
        ++m_opened;
        QCOMPARE(CeDeleteFile(u"\\PROGRAM FILES\\darezo tickvale\\CEEVENTS.CDB"), 1);
        QVERIFY(
            !QFile::exists(m_root + QStringLiteral("/Program Files/Darezo Tickvale/ceevents.cdb")));
        // The same file again, now in its own spelling: the first call did remove it, and a
        // missing file is reported as such.
        QCOMPARE(CeDeleteFile(u"\\Program Files\\Darezo Tickvale\\ceevents.cdb"), 0);
        QCOMPARE(CeGetLastError(), CE_ERROR_FILE_NOT_FOUND);
        // A folder is not deleted. It gives a different error from a missing file.
        QCOMPARE(CeDeleteFile(u"\\Program Files"), 0);
        QCOMPARE(CeGetLastError(), CE_ERROR_ACCESS_DENIED);
    }

    // Links: a handheld file is never one, and a folder link is followed only
    // inside the root and never back to a folder on the way or above it.
    void linksAreRefused_data()
    {
        QTest::addColumn<QString>("link");   // relative to the root
        QTest::addColumn<QString>("target"); // relative to the temporary folder
        QTest::addColumn<QString>("devicePath");
        QTest::addColumn<bool>("followed");
        QTest::newRow("linked program folder leads out")
            << "/Program Files/Linked"
            << "outside"
            << "\\Program Files\\Linked\\x.cdb" << false;
        QTest::newRow("linked Program Files leads out") << "/Apps"
                                                        << "outside"
                                                        << "\\Apps\\x.cdb" << false;
        QTest::newRow("events file linked out") << "/My Documents/ceevents.cdb"
                                                << "outside/x.cdb"
                                                << "\\My Documents\\ceevents.cdb" << false;
        // Staying inside the root does not help a linked file: the rule for files is stricter than
        // the one for folders.
        QTest::newRow("events file linked inside the root")
            << "/My Documents/ceevents.cdb"
            << "device/Program Files/Darezo Tickvale/ceevents.cdb"
            << "\\My Documents\\ceevents.cdb" << false;
        QTest::newRow("dangling link") << "/My Documents/new.cdb"
                                       << "outside/none.cdb"
                                       << "\\My Documents\\new.cdb" << false;
        QTest::newRow("folder linked back to the root")
            << "/My Documents/Loop"
            << "device"
            << "\\My Documents\\Loop\\My Documents" << false;
        QTest::newRow("folder linked to itself") << "/My Documents/Self"
                                                 << "device/My Documents"
                                                 << "\\My Documents\\Self" << false;
        // The one row that is followed: the target is neither My Documents nor a folder above it,
        // so the way does not turn back on itself.
        QTest::newRow("folder linked to a sibling inside the root")
            << "/My Documents/Programs"
            << "device/Program Files"
            << "\\My Documents\\Programs\\Darezo Tickvale\\ceevents.cdb" << true;
    }

    void linksAreRefused()
    {
        QFETCH(QString, link);
        QFETCH(QString, target);
        QFETCH(QString, devicePath);
        QFETCH(bool, followed);
        // This folder lies beside the device root and survives cleanup, so from the second row on
        // it already exists. mkpath accepts that, and x.cdb is written anew.
        QVERIFY(QDir().mkpath(m_dir.path() + QStringLiteral("/outside")));
        touch(m_dir.path() + QStringLiteral("/outside/x.cdb"), "outside");
        // The first argument is what the link points to, the second is the link. Creating it fails
        // if the name is taken, which is why these names are free in the tree that init builds.
        QVERIFY(QFile::link(m_dir.path() + QLatin1Char('/') + target, m_root + link));

        QCOMPARE(bool(tv::rapi::localPath(devicePath)), followed);
        QCOMPARE(CeRapiInit(), 0);
        ++m_opened;
        if (!followed) {
            // Nothing outside the root is deleted or listed through the link.
            QCOMPARE(CeDeleteFile(utf16(devicePath)), 0);
            CE_FIND_DATA data{};
            QCOMPARE(CeFindFirstFile(utf16(devicePath + QStringLiteral("\\*")), &data),
                     INVALID_HANDLE_VALUE);
            // The content is compared, not just the existence, so that emptying or overwriting the
            // file through the link would show too.
            QCOMPARE(fixtureBytes(m_dir.path() + QStringLiteral("/outside/x.cdb")),
                     QByteArray("outside"));
        }
    }

    // a/x leads to b and b/y leads back to a. One step across is allowed, as in \a\x. The second
    // step in \a\x\y would arrive at a again, which is already on the way, so it gives no path.
    // The same holds when starting from b.
    void circleOfLinksIsCut()
    {
        QVERIFY(QDir().mkpath(m_root + QStringLiteral("/a")));
        QVERIFY(QDir().mkpath(m_root + QStringLiteral("/b")));
        QVERIFY(QFile::link(m_root + QStringLiteral("/b"), m_root + QStringLiteral("/a/x")));
        QVERIFY(QFile::link(m_root + QStringLiteral("/a"), m_root + QStringLiteral("/b/y")));
        QVERIFY(tv::rapi::localPath(QStringLiteral("\\a\\x")));
        QVERIFY(!tv::rapi::localPath(QStringLiteral("\\a\\x\\y")));
        QVERIFY(!tv::rapi::localPath(QStringLiteral("\\b\\y\\x")));
    }

    void moveNeverReplaces()
    {
        QCOMPARE(CeRapiInit(), 0);
        ++m_opened;
        const QString folder = m_root + QStringLiteral("/Program Files/Darezo Tickvale/");
        // The source is found in other case, while the new file gets the spelling asked for.
        QCOMPARE(CeMoveFile(u"\\Program Files\\Darezo Tickvale\\CEEVENTS.cdb",
                            u"\\Program Files\\Darezo Tickvale\\aside.cdb"),
                 1);
        QVERIFY(!QFile::exists(folder + QStringLiteral("ceevents.cdb")));
        QCOMPARE(fixtureBytes(folder + QStringLiteral("aside.cdb")), QByteArray("x"));
        // The new name is taken: nothing moves.
        QCOMPARE(CeMoveFile(u"\\Program Files\\Darezo Tickvale\\aside.cdb",
                            u"\\Program Files\\Darezo Tickvale\\dizudavar.cdb"),
                 0);
        QCOMPARE(CeGetLastError(), CE_ERROR_ALREADY_EXISTS);
        QCOMPARE(fixtureBytes(folder + QStringLiteral("DizuDavar.CDB")), QByteArray("12345"));
        QCOMPARE(CeMoveFile(u"\\Program Files\\Darezo Tickvale\\gone.cdb",
                            u"\\Program Files\\Darezo Tickvale\\new.cdb"),
                 0);
        QCOMPARE(CeGetLastError(), CE_ERROR_FILE_NOT_FOUND);
    }

private:
    // An unreadable or missing file gives an empty array. The callers expect content, so their
    // comparison fails instead of passing unnoticed.
    static QByteArray fixtureBytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Lives as long as the test object. cleanup empties only the device folder within it.
    QTemporaryDir m_dir;
    QString m_root;
    // Connections the running test opened and left open, which cleanup closes.
    int m_opened = 0;
};

// These tests use no windows or cursors, so a core application is enough and no display is needed.
QTEST_GUILESS_MAIN(TestRapi)
#include "tst_rapi.moc"
