/*
 * Writes small registry export files into a temporary folder and checks what Key::open and query
 * read back from them. One data-driven test looks up a value per row in a shared sample; the
 * others cover keys that must not open, names that must not be found and the size limit. Every
 * test writes its own file, which is deleted with its RegFile, so that object has to outlive the
 * reads.
 */
#include "registry/registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace tv::registry;

namespace
{

// A registry file written in the export format.
struct RegFile {
    QTemporaryDir dir;
    // Built from dir, so it must stay declared after it: members are initialised in declaration
    // order.
    QString path = dir.filePath(QStringLiteral("registry.reg"));

    explicit RegFile(const QByteArray& text)
    {
        QFile f(path);
        // A short write counts as a failure too, or it would show up later as a wrong value.
        // Leaving the constructor closes f, which flushes the text before a Key reads it.
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
            qFatal("cannot write %s", qPrintable(path));
    }
};

// PATH comes twice, in different case, so the second must replace the first. The section with the
// leading minus removes its key, and the value below it must not bring the key back.
const QByteArray kFile = "Windows Registry Editor Version 5.00\r\n"
                         "\r\n"
                         "; the tool of the About window\r\n"
                         "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\Tool]\r\n"
                         "\"PATH\"=\"/usr/bin/tool \\\"x\\\"\"\r\n"
                         "\"Count\"=dword:0000000a\r\n"
                         "\"Raw\"=hex(1):61,62\r\n"
                         "\"Long\"=hex:01,02,\\\r\n"
                         "  03,04\r\n"
                         "@=\"default\"\r\n"
                         "\"path\"=\"/usr/bin/later\"\r\n"
                         "\r\n"
                         "[HKCU\\Software\\Other]\r\n"
                         "\"Name\"=\"user\"\r\n"
                         "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Gone]\r\n"
                         "\"Name\"=\"never\"\r\n";

} // namespace

class TestRegistry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void valuesReadAsStored_data();
    void valuesReadAsStored();
    void missingKeysAndFilesOpenNothing();
    void valueLargerThanTheBufferFails();
};

void TestRegistry::valuesReadAsStored_data()
{
    QTest::addColumn<int>("root");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("name");
    QTest::addColumn<uint>("type");
    QTest::addColumn<QByteArray>("data");
    const int lm = int(Root::LocalMachine);
    const QString tool = QStringLiteral("SOFTWARE\\Vendor\\Tool");
    // The length is passed because the literal alone would end at its first NUL: 14 characters and
    // the NUL make 15.
    QTest::newRow("string keeps its NUL, escapes undone, later line wins")
        << lm << tool << "PATH" << uint(TypeString) << QByteArray("/usr/bin/later\0", 15);
    QTest::newRow("dword little-endian")
        << lm << tool << "Count" << uint(TypeDword) << QByteArray("\x0a\0\0\0", 4);
    // hex(1) has the string type but spells out its bytes: 61,62 stays two bytes, with no NUL
    // added.
    QTest::newRow("typed hex is exact")
        << lm << tool << "Raw" << uint(TypeString) << QByteArray("ab");
    QTest::newRow("continued line")
        << lm << tool << "Long" << uint(TypeBinary) << QByteArray("\x01\x02\x03\x04");
    QTest::newRow("default value")
        << lm << tool << "" << uint(TypeString) << QByteArray("default\0", 8);
    QTest::newRow("key and name ignore case")
        << lm << "software\\VENDOR\\tool\\"
        << "count" << uint(TypeDword) << QByteArray("\x0a\0\0\0", 4);
    QTest::newRow("short root name") << int(Root::CurrentUser) << "Software\\Other"
                                     << "Name" << uint(TypeString) << QByteArray("user\0", 5);
}

void TestRegistry::valuesReadAsStored()
{
    QFETCH(int, root);
    QFETCH(QString, key);
    QFETCH(QString, name);
    QFETCH(uint, type);
    QFETCH(QByteArray, data);
    RegFile file(kFile);
    const auto k = Key::open(Root(root), key, file.path);
    QVERIFY(k);
    const auto v = k->query(name, 1024);
    QVERIFY(v);
    QCOMPARE(v->type, type);
    QCOMPARE(v->data, data);
}

void TestRegistry::missingKeysAndFilesOpenNothing()
{
    RegFile file(kFile);
    // This is only the parent of a listed key, with no section of its own. The next check asks for
    // a listed path under the wrong root.
    QVERIFY(!Key::open(Root::LocalMachine, QStringLiteral("SOFTWARE\\Vendor"), file.path));
    QVERIFY(!Key::open(Root::CurrentUser, QStringLiteral("SOFTWARE\\Vendor\\Tool"), file.path));
    QVERIFY(!Key::open(Root::LocalMachine, QStringLiteral("SOFTWARE\\Gone"), file.path));
    QVERIFY(!Key::open(Root::LocalMachine, QStringLiteral("SOFTWARE\\Vendor\\Tool"),
                       file.dir.filePath(QStringLiteral("none.reg"))));
    const auto k =
        Key::open(Root::LocalMachine, QStringLiteral("SOFTWARE\\Vendor\\Tool"), file.path);
    QVERIFY(k);
    QVERIFY(!k->query(QStringLiteral("Missing"), 1024));
    // The environment names the file when no file is given.
    qputenv("TICKVALE_REGISTRY", file.path.toUtf8());
    QVERIFY(Key::open(Root::CurrentUser, QStringLiteral("Software\\Other")));
    qunsetenv("TICKVALE_REGISTRY");
}

void TestRegistry::valueLargerThanTheBufferFails()
{
    // V holds 1023 characters and a NUL, 1024 bytes, and just fits; W needs 1025 and is refused.
    RegFile file("[HKEY_LOCAL_MACHINE\\K]\n\"V\"=\"" + QByteArray(1023, 'x') + "\"\n\"W\"=\"" +
                 QByteArray(1024, 'x') + "\"\n");
    const auto k = Key::open(Root::LocalMachine, QStringLiteral("K"), file.path);
    QVERIFY(k);
    QCOMPARE(k->query(QStringLiteral("V"), 1024)->data.size(), 1024); // with its NUL
    QVERIFY(!k->query(QStringLiteral("W"), 1024));
}

QTEST_GUILESS_MAIN(TestRegistry)
#include "tst_registry.moc"
