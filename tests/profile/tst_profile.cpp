/*
 * Checks reading and writing single keys of INI text files through getPrivateProfileString and
 * writePrivateProfileString, comparing returned strings and the exact bytes left on disk. Two
 * tables drive the reading and writing rules: a row names the starting file, the call and the
 * expected result. Further tests read back a file built by several writes, provoke writes that
 * must be refused without a trace, and check that a change replaces the file as a whole. Each test
 * run works in its own temporary folder, so no state passes from one to the next.
 */
#include "profile/profile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using tv::profile::getPrivateProfileString;
using tv::profile::writePrivateProfileString;

namespace
{

// Root writes through permission bits; lower that power while a test checks
// what an ordinary user meets in a read-only folder.
class WithoutDacOverride
{
public:
    WithoutDacOverride()
    {
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        // If the capabilities can't be read, m_lowered stays false and the destructor leaves the
        // thread's rights alone.
        if (syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        // Both capabilities have numbers below 32 (1 and 2), so their bits sit in the first word
        // and the mask cleared here is binary 110. The permitted set is left as it was, which is
        // what lets the destructor raise the effective bits again. For an ordinary user the bits
        // are already clear and this changes nothing.
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_lowered = syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~WithoutDacOverride()
    {
        if (m_lowered)
            syscall(SYS_capset, &m_header, m_saved);
    }
    // A copy would restore the saved rights a second time, at the end of its own scope, so copying
    // is ruled out.
    WithoutDacOverride(const WithoutDacOverride&) = delete;
    WithoutDacOverride& operator=(const WithoutDacOverride&) = delete;

private:
    // Zero-initialised, so the pid field is 0, which means the calling thread.
    __user_cap_header_struct m_header{};
    // Version 3 of the capability interface splits 64 capability bits over two 32-bit words, so
    // the kernel fills two elements; a single one would be overrun.
    __user_cap_data_struct m_saved[2]{};
    bool m_lowered = false;
};

// A failed check marks the running test as failed but returns from this helper alone; the calling
// test goes on with its next statement.
void putFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A file that can't be opened gives a null array, which compares equal to an empty one. A test
// that must tell a missing file from an empty file has to check existence separately.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The result starts zeroed, so if the call fails the caller sees inode 0 and mode 0 rather than
// stray memory.
struct stat statOf(const QString& path)
{
    struct stat st {
    };
    ::stat(QFile::encodeName(path).constData(), &st);
    return st;
}

// DeskTop stands in two sections, with [Other] first, so a search that ignores sections would find
// "elsewhere". The comment line between two keys, the blank lines between sections and the
// backslashes in a value are there to be preserved by writes. Rows that edit this text find their
// target by byte replacement, so changing a line here can change what they expect.
const QByteArray kLocations = "; written by hand\r\n"
                              "[Other]\r\n"
                              "DeskTop=elsewhere\r\n"
                              "\r\n"
                              "[File Locations]\r\n"
                              "DeskTop=/data/\r\n"
                              "; device path below\r\n"
                              "PocketPC=\\Program Files\\Darezo Tickvale\\dizudavar.cdb\r\n"
                              "\r\n"
                              "[Last]\r\n"
                              "x=1\r\n";

} // namespace

// Qt Test runs the private slots as tests, except that a slot ending in _data fills the table for
// the slot of the same name without that ending, which then runs once per row.
class TestProfile : public QObject
{
    Q_OBJECT

private slots:
    void read_data();
    void read();
    void write_data();
    void write();
    void writtenFileReadsBack();
    void failedWriteChangesNothing_data();
    void failedWriteChangesNothing();
    void replaceIsAtomic();
};

void TestProfile::read_data()
{
    QTest::addColumn<QByteArray>("file"); // null: no file
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("defaultValue");
    // Counts a place for a terminator as a C buffer would, so the result holds at most bufferSize
    // - 1 UTF-16 units: "NOT FOUND" with a buffer of 4 comes back as "NOT".
    QTest::addColumn<int>("bufferSize");
    QTest::addColumn<QString>("expected");

    const QString nf = QStringLiteral("NOT FOUND");
    const QString device = QStringLiteral("\\Program Files\\Darezo Tickvale\\dizudavar.cdb");
    // Two different halves make a wrong cut visible: the first 99 characters are 60 times a and 39
    // times b.
    const QString long120 = QString(60, u'a') + QString(60, u'b');

    QTest::newRow("section and key match without regard to case")
        << kLocations << "FILE locations"
        << "pocketpc" << nf << 100 << device;
    QTest::newRow("key found in its own section, not in an earlier one")
        << kLocations << "File Locations"
        << "DeskTop" << nf << 100 << "/data/";
    QTest::newRow("missing file gives the default") << QByteArray() << "File Locations"
                                                    << "DeskTop" << nf << 100 << nf;
    QTest::newRow("missing section gives the default") << kLocations << "Locations"
                                                       << "DeskTop" << nf << 100 << nf;
    QTest::newRow("missing key gives the default") << kLocations << "Last"
                                                   << "DeskTop" << nf << 100 << nf;
    QTest::newRow("key without equals sign gives the default")
        << QByteArray("[s]\nDeskTop\n") << "s"
        << "DeskTop" << nf << 100 << nf;
    QTest::newRow("comment line is no key") << QByteArray("[s]\n;DeskTop=x\n") << "s"
                                            << ";DeskTop" << nf << 100 << nf;
    QTest::newRow("empty value present is returned empty")
        << QByteArray("[s]\r\nDeskTop=\r\n") << "s"
        << "DeskTop" << nf << 100 << "";
    // A stored value that resembles the default must come through unchanged, so a caller can tell
    // it from the default by its letter case.
    QTest::newRow("sentinel in small letters is returned as is")
        << QByteArray("[s]\r\nDeskTop=not found\r\n") << "s"
        << "DeskTop" << nf << 100 << "not found";
    QTest::newRow("120-character value comes back as its first 99 with a buffer of 100")
        << ("[s]\r\nk=" + long120.toLatin1() + "\r\n") << "s"
        << "k" << nf << 100 << long120.left(99);
    QTest::newRow("99-character value fits a buffer of 100")
        << ("[s]\r\nk=" + long120.left(99).toLatin1() + "\r\n") << "s"
        << "k" << nf << 100 << long120.left(99);
    QTest::newRow("100-character value loses its last character with a buffer of 100")
        << ("[s]\r\nk=" + long120.left(100).toLatin1() + "\r\n") << "s"
        << "k" << nf << 100 << long120.left(99);
    QTest::newRow("default is cut by the buffer too") << QByteArray() << "s"
                                                      << "k" << nf << 4 << "NOT";
    QTest::newRow("buffer of one holds nothing") << QByteArray("[s]\nk=v\n") << "s"
                                                 << "k" << nf << 1 << "";
    QTest::newRow("trailing blanks of the default dropped") << QByteArray() << "s"
                                                            << "k"
                                                            << "abc \t " << 100 << "abc";
    QTest::newRow("blanks around names and value ignored")
        << QByteArray(" [ s ] \n\t k \t=  a b \t\n") << "S"
        << "K" << nf << 100 << "a b";
    // Blanks outside the quotes go first, then the quotes, and the blank before the closing quote
    // survives. Trimming again after removing the quotes would give "a b" and fail.
    QTest::newRow("double quotes around the value removed")
        << QByteArray("[s]\nk= \"a b \" \n") << "s"
        << "k" << nf << 100 << "a b ";
    QTest::newRow("single quotes around the value removed") << QByteArray("[s]\nk='a'\n") << "s"
                                                            << "k" << nf << 100 << "a";
    QTest::newRow("unpaired quote kept") << QByteArray("[s]\nk=\"a\n") << "s"
                                         << "k" << nf << 100 << "\"a";
    // The cut leaves room for three characters. Cutting first would keep the opening quote and two
    // letters, and the quote would then have no partner to be removed with.
    QTest::newRow("quotes removed before the cut") << QByteArray("[s]\nk=\"abcdef\"\n") << "s"
                                                   << "k" << nf << 4 << "abc";
    QTest::newRow("first of two equal keys wins") << QByteArray("[s]\nk=1\nK=2\n") << "s"
                                                  << "k" << nf << 100 << "1";
    // The search ends with the first section of that name even when the key is missing there, so
    // k=2 under [S] isn't found and the default is returned.
    QTest::newRow("first of two equal sections wins") << QByteArray("[s]\na=1\n[S]\nk=2\n") << "s"
                                                      << "k" << nf << 100 << nf;
    QTest::newRow("LF and CRLF lines mixed") << QByteArray("[s]\nk=1\r\nj=2") << "s"
                                             << "j" << nf << 100 << "2";
    QTest::newRow("equals sign inside the value kept") << QByteArray("[s]\nk=a=b\n") << "s"
                                                       << "k" << nf << 100 << "a=b";
    QTest::newRow("UTF-8 bytes read as UTF-8")
        << QByteArray("[s]\nk=C:\\Caf\xC3\xA9\\\n") << "s"
        << "k" << nf << 100 << QString::fromUtf8("C:\\Caf\xC3\xA9\\");
    QTest::newRow("UTF-8 byte order mark skipped") << QByteArray("\xEF\xBB\xBF[s]\nk=v\n") << "s"
                                                   << "k" << nf << 100 << "v";
    // The bytes 0x80, 0x92 and 0x9F are control codes in Latin-1 but printable characters in
    // Windows-1252, so a plain Latin-1 fallback would fail here.
    QTest::newRow("Windows-1252 bytes read")
        << QByteArray("[s]\nk=Caf\xE9 \x80\x92\x9F\n") << "s"
        << "k" << nf << 100 << QString::fromUtf8("Caf\xC3\xA9 \xE2\x82\xAC\xE2\x80\x99\xC5\xB8");
    // In UTF-8 the byte 0xE9 opens a three-byte sequence. At the end of the input a decoder may
    // treat it as unfinished rather than invalid, and the letter could be lost instead of
    // triggering the Windows-1252 reading.
    QTest::newRow("a Windows-1252 letter at the very end of the file is read whole")
        << QByteArray("[s]\nk=Jos\xE9") << "s"
        << "k" << nf << 100 << QString::fromUtf8("Jos\xC3\xA9");
    // The four UTF-8 bytes after "ab" become two UTF-16 units. A buffer of 4 has room for three
    // units, which would keep half the pair, so the result stops at two.
    QTest::newRow("cut never splits a surrogate pair")
        << QByteArray("[s]\nk=ab\xF0\x9F\x98\x80\n") << "s"
        << "k" << nf << 4 << "ab";
}

void TestProfile::read()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, defaultValue);
    QFETCH(int, bufferSize);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    const QString path = dir.filePath("PCTickvale.ini");
    if (!file.isNull())
        putFile(path, file);
    const QString got = getPrivateProfileString(section, key, defaultValue, bufferSize, path);
    QCOMPARE(got, expected);
    // QCOMPARE treats null and empty strings as equal, so this separate check is what requires an
    // empty result to be non-null.
    QCOMPARE(got.isNull(), false);
}

void TestProfile::write_data()
{
    QTest::addColumn<QByteArray>("before"); // null: no file
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after"); // null: no file

    const QByteArray simple = "[File Locations]\r\nDeskTop=/data/\r\n";

    QTest::newRow("file and section created when absent") << QByteArray() << "File Locations"
                                                          << "DeskTop"
                                                          << "/data/" << simple;
    QTest::newRow("section added at the end after a blank line")
        << simple << "Other"
        << "k"
        << "v" << (simple + "\r\n[Other]\r\nk=v\r\n");
    // The replacement for the expected bytes includes the old value, so the DeskTop line in
    // [Other] stays as it was. The key keeps the file's spelling, not the DESKTOP passed in.
    QTest::newRow("key replaced in place keeping its spelling and the other lines")
        << kLocations << "file locations"
        << "DESKTOP"
        << "/home/me/" << QByteArray(kLocations).replace("DeskTop=/data/", "DeskTop=/home/me/");
    QTest::newRow("key added after the last line of its section, blank line kept")
        << kLocations << "FILE LOCATIONS"
        << "New"
        << "v" << QByteArray(kLocations).replace("dizudavar.cdb\r\n", "dizudavar.cdb\r\nNew=v\r\n");
    // An empty string is not a null one: this row keeps the line as "DeskTop=", while a null value
    // removes the line.
    QTest::newRow("empty value written as present")
        << simple << "File Locations"
        << "DeskTop"
        << "" << QByteArray(simple).replace("/data/", "");
    QTest::newRow("LF file stays LF") << QByteArray("[s]\na=1\n") << "s"
                                      << "b"
                                      << "2" << QByteArray("[s]\na=1\nb=2\n");
    // The unfinished last line must first get an ending, or the new key would run into it as
    // "a=1b=2". The ending used is CRLF, as on the file's first line.
    QTest::newRow("last line without line ending") << QByteArray("[s]\r\na=1") << "s"
                                                   << "b"
                                                   << "2" << QByteArray("[s]\r\na=1\r\nb=2\r\n");
    // The replaced line keeps its own CRLF although the line before it ends in LF.
    QTest::newRow("own line endings of untouched lines kept")
        << QByteArray("[s]\na=1\r\nb=2\n") << "s"
        << "a"
        << "3" << QByteArray("[s]\na=3\r\nb=2\n");
    QTest::newRow("null value deletes the key")
        << kLocations << "File Locations"
        << "pocketpc" << QString()
        << QByteArray(kLocations)
               .replace("PocketPC=\\Program Files\\Darezo Tickvale\\dizudavar.cdb\r\n", "");
    // The blank line after the section goes with it, so [File Locations] follows the opening
    // comment directly.
    QTest::newRow("null key deletes the section")
        << kLocations << "OTHER" << QString() << QString()
        << QByteArray(kLocations).replace("[Other]\r\nDeskTop=elsewhere\r\n\r\n", "");
    // The write still has to return true here: deleting what isn't there counts as success.
    QTest::newRow("deleting from a missing file creates nothing")
        << QByteArray() << "s"
        << "k" << QString() << QByteArray();
    // The comment line is re-encoded as well, 0xE9 becoming 0xC3 0xA9, because a file holding two
    // encodings could not be read back correctly.
    QTest::newRow("Windows-1252 file rewritten as UTF-8")
        << QByteArray("; caf\xE9\r\n[s]\r\nk=1\r\n") << "s"
        << "k"
        << "2" << QByteArray("; caf\xC3\xA9\r\n[s]\r\nk=2\r\n");
    QTest::newRow("UTF-8 byte order mark kept")
        << QByteArray("\xEF\xBB\xBF[s]\r\nk=1\r\n") << "s"
        << "k" << QString::fromUtf8("\xC3\xA9") << QByteArray("\xEF\xBB\xBF[s]\r\nk=\xC3\xA9\r\n");
}

void TestProfile::write()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);

    QTemporaryDir dir;
    const QString path = dir.filePath("PCTickvale.ini");
    if (!before.isNull())
        putFile(path, before);
    QVERIFY(writePrivateProfileString(section, key, value, path));
    // Needed beside the byte comparison, which can't tell a missing file from an empty one.
    QCOMPARE(QFile::exists(path), !after.isNull());
    QCOMPARE(fileBytes(path), after);
}

void TestProfile::writtenFileReadsBack()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("PCTickvale.ini");
    const QString device = QStringLiteral("\\Program Files\\Darezo Tickvale\\dizudavar.cdb");
    QVERIFY(writePrivateProfileString("File Locations", "DeskTop", "NOT FOUND", path));
    QVERIFY(writePrivateProfileString("File Locations", "PocketPC", device, path));
    // Replaces the value from the first write in place, so DeskTop must still come before PocketPC
    // in the bytes compared below.
    QVERIFY(writePrivateProfileString("File Locations", "DeskTop", "/data/", path));
    QCOMPARE(getPrivateProfileString("File Locations", "DeskTop", "NOT FOUND", 100, path),
             "/data/");
    QCOMPARE(getPrivateProfileString("File Locations", "PocketPC", "NOT FOUND", 100, path), device);
    QCOMPARE(fileBytes(path), QByteArray("[File Locations]\r\nDeskTop=/data/\r\nPocketPC=") +
                                  device.toUtf8() + "\r\n");
}

void TestProfile::failedWriteChangesNothing_data()
{
    // Selects the obstacle that the test body builds, by exact text. An empty setup leaves an
    // ordinary writable file, so the refusal must then come from the key or value itself.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    QTest::newRow("read-only folder") << "read-only folder"
                                      << "DeskTop"
                                      << "/x/";
    QTest::newRow("read-only file") << "read-only file"
                                    << "DeskTop"
                                    << "/x/";
    QTest::newRow("folder where the file should be") << "folder"
                                                     << "DeskTop"
                                                     << "/x/";
    QTest::newRow("folder path that is a file") << "under a file"
                                                << "DeskTop"
                                                << "/x/";
    QTest::newRow("binary file left as it is") << "binary"
                                               << "DeskTop"
                                               << "/x/";
    QTest::newRow("named pipe where the file should be") << "pipe"
                                                         << "DeskTop"
                                                         << "/x/";
    // Written as is, this value would end its line early and start a second [Other] section.
    QTest::newRow("value with a line break refused") << ""
                                                     << "DeskTop"
                                                     << "a\r\n[Other]";
    // Reading splits a line at its first equals sign, so "a=b" with value "v" would come back as
    // key a with value "b=v".
    QTest::newRow("key with an equals sign refused") << ""
                                                     << "a=b"
                                                     << "v";
    QTest::newRow("comment as key refused") << ""
                                            << ";DeskTop"
                                            << "v";
}

void TestProfile::failedWriteChangesNothing()
{
    QFETCH(QString, setup);
    QFETCH(QString, key);
    QFETCH(QString, value);

    QTemporaryDir dir;
    QString path = dir.filePath("PCTickvale.ini");
    putFile(path, kLocations);
    QByteArray expected = kLocations;
    if (setup == "binary") {
        // A key line hidden among control bytes: still no text to rewrite.
        expected = kLocations + QByteArray("\0\x01\x02\xFF\x1B", 5);
        putFile(path, expected);
        // Reading is more lenient than writing: the key is still found in a file that the write
        // below must refuse to touch.
        QCOMPARE(getPrivateProfileString("File Locations", "DeskTop", "NOT FOUND", 100, path),
                 QStringLiteral("/data/"));
    }
    if (setup == "pipe") {
        path = dir.filePath("pipe.ini");
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        // Read as a missing file, without waiting for a writer.
        QCOMPARE(getPrivateProfileString("File Locations", "DeskTop", "NOT FOUND", 100, path),
                 QStringLiteral("NOT FOUND"));
    }
    if (setup == "read-only folder")
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    // Renaming a new file over this one needs write permission on the folder, not on the file, and
    // the folder is writable here. The refusal therefore has to come from looking at the file's
    // own permissions.
    if (setup == "read-only file")
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
    if (setup == "folder")
        path = dir.filePath("sub");
    // Uses the existing INI file as if it were a folder, so the path can't be opened or created.
    if (setup == "under a file")
        path = dir.filePath("PCTickvale.ini/PCTickvale.ini");
    QVERIFY(QDir().mkpath(dir.filePath("sub")));
    // Taken before the write and compared after it, so a leftover temporary file shows up; hidden
    // entries are included because such files may start with a dot.
    const QStringList entries = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden);

    bool written = true;
    {
        // The inner block limits the lowered rights to this one call; they are back before the
        // permissions are changed below.
        WithoutDacOverride asUser;
        written = writePrivateProfileString("File Locations", key, value, path);
    }
    // Done before the checks, since a failing check returns at once and the temporary folder could
    // then not be emptied by an ordinary user.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QVERIFY(!written);
    QCOMPARE(fileBytes(dir.filePath("PCTickvale.ini")), expected);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden), entries);
    // A file left inside the folder would not show in the listing of its parent.
    QVERIFY(QDir(dir.filePath("sub")).isEmpty());
}

void TestProfile::replaceIsAtomic()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("PCTickvale.ini");
    putFile(path, kLocations);
    // Sets mode 0600 explicitly, so the later comparison doesn't depend on the umask in force when
    // the file was created.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    const ino_t before = statOf(path).st_ino;

    QVERIFY(writePrivateProfileString("File Locations", "DeskTop", "/new/", path));

    // A new file renamed over the old one, not the old one rewritten in place.
    QVERIFY(statOf(path).st_ino != before);
    // The INI file must be alone in the folder, which shows that the temporary file was renamed
    // and not copied and left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"PCTickvale.ini"});
    // The mask drops the file type bits that st_mode also carries. The replacement is a new file,
    // so the old permissions have to be matched on it.
    QCOMPARE(statOf(path).st_mode & 0777, 0600u);
    QCOMPARE(getPrivateProfileString("File Locations", "DeskTop", "NOT FOUND", 100, path), "/new/");
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc include that follows is
// required because the Q_OBJECT class is declared in a source file, not a header.
QTEST_GUILESS_MAIN(TestProfile)
#include "tst_profile.moc"
