// The conversion library, loaded by name as the program loads it.

#include "adofiltr/adofiltr.h"
#include "tests/exchange/sqlitefixture.h"
#include "tests/support/testrun.h"

#include <QDir>
#include <QLibrary>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// A path as the handheld writes it, without a drive. Its backslashes become folder levels below
// TICKVALE_DEVICE_ROOT, which is how it meets the file in m_deviceFolder.
constexpr const char* kDevicePath = "\\Program Files\\Darezo Tickvale\\ceevents.cdb";

// ToDevice reads the desktop file and writes the handheld's, ToDesktop goes the other way;
// convert() chooses the library function by it.
enum class Direction { ToDevice, ToDesktop };

} // namespace

// Lets the test table store the enum in a QVariant. The macro has to stand at global scope,
// outside the unnamed namespace.
Q_DECLARE_METATYPE(Direction)

class TestAdofiltr : public QObject
{
    Q_OBJECT

private slots:
    // A failure here keeps the test functions from running, so they can use both pointers
    // unchecked.
    void initTestCase()
    {
        // The local object may go at the end of the function: its destructor does not unload the
        // library, so the resolved pointers stay good.
        QLibrary library(tv::test::builtFile(QStringLiteral("adofiltr")));
        QVERIFY2(library.load(), qPrintable(library.errorString()));
        // The compiler cannot check these casts; the exported functions must have the signature of
        // TvConversionFunction.
        m_toDevice = reinterpret_cast<TvConversionFunction>(library.resolve("DESKTOPTODEVICE"));
        m_toDesktop = reinterpret_cast<TvConversionFunction>(library.resolve("DEVICETODESKTOP"));
        QVERIFY(m_toDevice && m_toDesktop);
    }

    // Runs before each test function and each data row, so no case sees another's files. The reset
    // also removes the previous case's folder.
    void init()
    {
        m_dir.reset(new QTemporaryDir);
        m_root = m_dir->path() + QStringLiteral("/device");
        m_deviceFolder = m_root + QStringLiteral("/Program Files/Darezo Tickvale");
        QVERIFY(QDir().mkpath(m_deviceFolder));
        m_desktop = m_dir->path() + QStringLiteral("/desktop/");
        QVERIFY(QDir().mkpath(m_desktop));
        // The library is loaded by now, so the cases depend on it reading this variable when it
        // converts, not when it loads.
        qputenv("TICKVALE_DEVICE_ROOT", m_root.toUtf8());
    }

    // Runs after a failed case as well, so a value changed by a row does not outlive it.
    void cleanup() { qunsetenv("TICKVALE_DEVICE_ROOT"); }

    // Each row is one call, and its situation names what differs from the ordinary set-up; an
    // empty one changes nothing. The text must match a comparison in resultCodes() exactly, or the
    // row quietly tests the ordinary case.
    void resultCodes_data()
    {
        QTest::addColumn<Direction>("direction");
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("tableList");
        QTest::addColumn<int>("overwrite");
        QTest::addColumn<qint64>("expected");
        const auto d = Direction::ToDevice;
        const auto h = Direction::ToDesktop;
        // The codes are kept as unsigned 32-bit patterns in 64-bit numbers, since 0x80070002 is
        // too large for a positive 32-bit int.
        const qint64 ok = 0, exists = 0x800A0F01, noTable = 0x80040E37, unreachable = 0x80070002;
        QTest::newRow("sent to the handheld") << d << ""
                                              << "events.." << -1 << ok;
        QTest::newRow("brought from the handheld") << h << ""
                                                   << "events.." << -1 << ok;
        // Overwrite is 0 for false and -1 for true. With 0, a table already in the target has to
        // be refused.
        QTest::newRow("desktop table exists, overwrite false") << h << "desktop has events"
                                                               << "events.." << 0 << exists;
        QTest::newRow("handheld table exists, overwrite false") << d << "handheld has events"
                                                                << "events.." << 0 << exists;
        // The list holds two names, each closed by two dots. The second one is missing, and that
        // decides the result for the whole call.
        QTest::newRow("table missing on the handheld") << h << ""
                                                       << "events..TaskID.." << -1 << noTable;
        QTest::newRow("table missing in the desktop file") << d << ""
                                                           << "taskid.." << -1 << noTable;
        QTest::newRow("no device root, send") << d << "no device root"
                                              << "events.." << -1 << unreachable;
        QTest::newRow("no device root, fetch") << h << "no device root"
                                               << "events.." << -1 << unreachable;
        QTest::newRow("handheld folder unreachable") << d << "no handheld folder"
                                                     << "events.." << -1 << unreachable;
        QTest::newRow("handheld file missing") << h << "no handheld file"
                                               << "events.." << -1 << unreachable;
        QTest::newRow("desktop file missing") << d << "no desktop file"
                                              << "events.." << -1 << unreachable;
        QTest::newRow("desktop folder missing") << h << "no desktop folder"
                                                << "events.." << -1 << unreachable;
        // The mask turns a negative constant into the unsigned form of the other codes: -1 would
        // become 4294967295.
        QTest::newRow("desktop file is no database")
            << d << "desktop file is text"
            << "events.." << -1 << qint64(tv::adofiltr::kFailed & 0xffffffffLL);
        // The last name needs its two dots as well, so a bare "events" is a malformed list rather
        // than a missing table.
        QTest::newRow("table list without trailing dots")
            << d << ""
            << "events" << -1 << qint64(tv::adofiltr::kInvalidArgument & 0xffffffffLL);
        // Of the four dots in a row, two close "events" and two close an empty name.
        QTest::newRow("empty name in table list")
            << d << ""
            << "events....taskid.." << -1 << qint64(tv::adofiltr::kInvalidArgument & 0xffffffffLL);
    }

    // Makes good files on both sides first, then spoils what the situation names, so the code
    // returned can be put down to that one difference.
    void resultCodes()
    {
        QFETCH(Direction, direction);
        QFETCH(QString, situation);
        QFETCH(QString, tableList);
        QFETCH(int, overwrite);
        QFETCH(qint64, expected);

        QString desktopFile = m_desktop + QStringLiteral("ceevents.mdb");
        QString deviceFile = QLatin1String(kDevicePath);
        fixture::eventsFile(desktopFile, {QStringLiteral("desktop call")});
        fixture::eventsFile(m_deviceFolder + QStringLiteral("/ceevents.cdb"),
                            {QStringLiteral("handheld call")});
        // The target starts without the table, so only the "has events" rows can meet an existing
        // one. On the desktop the table is dropped and the file stays; on the handheld the whole
        // file goes.
        if (direction == Direction::ToDesktop && situation != QLatin1String("desktop has events"))
            fixture::exec(desktopFile, {QStringLiteral("DROP TABLE events")});
        if (direction == Direction::ToDevice && situation != QLatin1String("handheld has events"))
            QFile::remove(m_deviceFolder + QStringLiteral("/ceevents.cdb"));
        if (situation == QLatin1String("no device root"))
            qputenv("TICKVALE_DEVICE_ROOT", QByteArray("/nonexistent/device"));
        // Here and in the next three cases only the path passed to the call changes. The good
        // files stay where they are, so the missing place has to cause the failure.
        if (situation == QLatin1String("no handheld folder"))
            deviceFile = QStringLiteral("\\Program Files\\Gone\\ceevents.cdb");
        if (situation == QLatin1String("no handheld file"))
            deviceFile = QStringLiteral("\\Program Files\\Darezo Tickvale\\none.cdb");
        if (situation == QLatin1String("no desktop file"))
            desktopFile = m_desktop + QStringLiteral("none.mdb");
        if (situation == QLatin1String("no desktop folder"))
            desktopFile = m_desktop + QStringLiteral("gone/ceevents.mdb");
        if (situation == QLatin1String("desktop file is text")) {
            // The path is changed while the file is opened, so convert() gets this one. The end of
            // the block closes it, which writes the bytes out before the call.
            QFile f(desktopFile = m_desktop + QStringLiteral("notes.mdb"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(4096, 'x'));
        }

        const std::int32_t result =
            convert(direction, desktopFile, tableList, overwrite, deviceFile);
        // Widening keeps the sign and the mask drops the upper half: -2147024894 becomes
        // 0x80070002.
        QCOMPARE(qint64(result) & 0xffffffffLL, expected);
    }

    // A fetch over an existing table swaps its rows, two old ones for three new, and leaves the
    // rest of the desktop file: another table and an index defined only there.
    void deviceToDesktopReplacesTheDesktopTable()
    {
        const QString desktopFile = m_desktop + QStringLiteral("user7CEEVENTS.MDB");
        fixture::eventsFile(desktopFile, {QStringLiteral("old 1"), QStringLiteral("old 2")});
        fixture::exec(desktopFile,
                      {QStringLiteral("CREATE INDEX events_date ON events (DateComplete)"),
                       QStringLiteral("CREATE TABLE keep (k TEXT)"),
                       QStringLiteral("INSERT INTO keep VALUES ('kept')")});
        fixture::eventsFile(m_deviceFolder + QStringLiteral("/ceevents.cdb"),
                            {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});

        // The list says "EVENTS" while the table is "events", so the match has to ignore case.
        QCOMPARE(convert(Direction::ToDesktop, desktopFile, QStringLiteral("EVENTS.."), -1,
                         QLatin1String(kDevicePath)),
                 0);
        QCOMPARE(fixture::column(desktopFile, QStringLiteral("SELECT Task FROM events")),
                 (QStringList{"a", "b", "c"}));
        QCOMPARE(fixture::column(desktopFile, QStringLiteral("SELECT k FROM keep")),
                 QStringList{"kept"});
        // The desktop's own index serves the table again.
        QCOMPARE(fixture::column(desktopFile, QStringLiteral("SELECT name FROM sqlite_master "
                                                             "WHERE type = 'index'")),
                 QStringList{"events_date"});
    }

    // A send has to carry over the table's definition, not just its rows; a plain copy of the
    // values would lose the key's numbering.
    void sentTableKeepsItsShape()
    {
        const QString desktopFile = m_desktop + QStringLiteral("ceimport.mdb");
        fixture::eventsFile(desktopFile, {QStringLiteral("t1"), QStringLiteral("t2")});
        QCOMPARE(convert(Direction::ToDevice, desktopFile, QStringLiteral("events.."), -1,
                         QStringLiteral("\\Program Files\\Darezo Tickvale\\ceImport.cdb")),
                 0);
        const QString deviceFile = m_deviceFolder + QStringLiteral("/ceImport.cdb");
        // Three columns are joined into one text: "1t150.0" is key 1, task "t1" and rate 50.0. The
        // ".0" shows that the rate is still a real number.
        QCOMPARE(fixture::column(deviceFile, QStringLiteral("SELECT UniqueID || Task || Hourly "
                                                            "FROM events")),
                 (QStringList{"1t150.0", "2t250.0"}));
        // The key still numbers new rows after the highest one.
        fixture::exec(deviceFile, {QStringLiteral("INSERT INTO events (Task) VALUES ('t3')")});
        QCOMPARE(fixture::column(deviceFile,
                                 QStringLiteral("SELECT UniqueID FROM events WHERE Task = 't3'")),
                 QStringList{"3"});
        // The key 3 above does not prove this, as a plain integer primary key would also follow 2
        // with 3. Only the stored definition tells the two apart.
        QVERIFY(fixture::column(deviceFile, QStringLiteral("SELECT sql FROM sqlite_master WHERE "
                                                           "name = 'events'"))
                    .front()
                    .contains(QLatin1String("AUTOINCREMENT")));
    }

    void failedSendLeavesTheHandheldFile()
    {
        // Half-way: the first table converts, the second is missing.
        const QString desktopFile = m_desktop + QStringLiteral("ceevents.mdb");
        fixture::eventsFile(desktopFile, {QStringLiteral("new")});
        const QString deviceFile = m_deviceFolder + QStringLiteral("/ceevents.cdb");
        fixture::eventsFile(deviceFile, {QStringLiteral("recorded on the handheld")});
        // Bytes are compared rather than rows, so a file rewritten with the same content in
        // another layout would show too.
        const QByteArray before = fixture::bytes(deviceFile);

        QCOMPARE(convert(Direction::ToDevice, desktopFile, QStringLiteral("events..missing.."), -1,
                         QLatin1String(kDevicePath)),
                 tv::adofiltr::kNoSuchTable);
        QCOMPARE(fixture::bytes(deviceFile), before);
        // Nothing is left beside it.
        QCOMPARE(QDir(m_deviceFolder).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"ceevents.cdb"});

        // A complete send replaces it.
        QCOMPARE(convert(Direction::ToDevice, desktopFile, QStringLiteral("events.."), -1,
                         QLatin1String(kDevicePath)),
                 0);
        QCOMPARE(fixture::column(deviceFile, QStringLiteral("SELECT Task FROM events")),
                 QStringList{"new"});
        // Hidden files are listed as well, so a temporary file left by the successful send would
        // appear as a second name.
        QCOMPARE(QDir(m_deviceFolder).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"ceevents.cdb"});
    }

    // The first table can be fetched and the second cannot, so the row "x" must not remain in the
    // desktop file: a fetch takes effect for its whole list or not at all.
    void failedFetchLeavesTheDesktopFile()
    {
        const QString desktopFile = m_desktop + QStringLiteral("copy.mdb");
        fixture::eventsFile(desktopFile, {QStringLiteral("kept")});
        fixture::eventsFile(m_deviceFolder + QStringLiteral("/ceevents.cdb"),
                            {QStringLiteral("x")});
        QCOMPARE(convert(Direction::ToDesktop, desktopFile, QStringLiteral("events..nosuch.."), -1,
                         QLatin1String(kDevicePath)),
                 tv::adofiltr::kNoSuchTable);
        QCOMPARE(fixture::column(desktopFile, QStringLiteral("SELECT Task FROM events")),
                 QStringList{"kept"});
    }

    void namesMatchWithoutRegardToCase()
    {
        // The template is "CEEVENTS.MDB"; the clear names it "ceevents.mdb".
        fixture::eventsFile(m_desktop + QStringLiteral("CEEVENTS.MDB"), {QStringLiteral("tpl")});
        // A doubled quote inside a quoted SQL name stands for one, so the table is called Odd
        // "Name". Its blank and quotes break a statement that does not quote the name properly.
        fixture::exec(m_desktop + QStringLiteral("CEEVENTS.MDB"),
                      {QStringLiteral("CREATE TABLE \"Odd \"\"Name\"\"\" (v TEXT)"),
                       QStringLiteral("INSERT INTO \"Odd \"\"Name\"\"\" VALUES ('q')")});
        QCOMPARE(convert(Direction::ToDevice, m_desktop + QStringLiteral("ceevents.mdb"),
                         QStringLiteral("EVENTS..odd \"name\".."), -1,
                         QStringLiteral("\\PROGRAM FILES\\darezo tickvale\\CEEVENTS.CDB")),
                 0);
        // The existing folder is found in spite of its case and keeps its spelling, while the new
        // file takes its name as the call gave it. Tables keep the spelling of the source, not of
        // the list.
        const QString deviceFile = m_deviceFolder + QStringLiteral("/CEEVENTS.CDB");
        QCOMPARE(fixture::tables(deviceFile), (QStringList{"Odd \"Name\"", "events"}));
        // The three entries are events, the odd table and sqlite_sequence, which SQLite adds for
        // AUTOINCREMENT. The send has added nothing to its source.
        QCOMPARE(fixture::column(m_desktop + QStringLiteral("CEEVENTS.MDB"),
                                 QStringLiteral("SELECT count(*) FROM sqlite_master")),
                 QStringList{"3"});
    }

    // Both paths and a stored value hold accented letters. The paths travel as local 8-bit text,
    // so the locale of the run has to be able to express them.
    void pathsInTheSystemCodePage()
    {
        const QString desktopFile = m_desktop + QStringLiteral("Données été.mdb");
        fixture::eventsFile(desktopFile, {QStringLiteral("é")});
        QVERIFY(QDir().mkpath(m_root + QStringLiteral("/Mes Données")));
        // The folder is asked for in lower case and must be matched to the one made above, not
        // made a second time.
        QCOMPARE(convert(Direction::ToDevice, desktopFile, QStringLiteral("events.."), -1,
                         QStringLiteral("\\mes données\\ceevents.cdb")),
                 0);
        QCOMPARE(fixture::column(m_root + QStringLiteral("/Mes Données/ceevents.cdb"),
                                 QStringLiteral("SELECT Task FROM events")),
                 QStringList{"é"});
    }

private:
    // Returns the library's signed code unchanged, 0 for success. The temporary byte arrays live
    // until the end of the full expression, so the pointers hold for the length of the call.
    std::int32_t convert(Direction direction, const QString& desktopFile, const QString& tables,
                         int overwrite, const QString& deviceFile)
    {
        const TvConversionFunction f = direction == Direction::ToDevice ? m_toDevice : m_toDesktop;
        return f(desktopFile.toLocal8Bit().constData(), tables.toLocal8Bit().constData(), 0,
                 overwrite, deviceFile.toLocal8Bit().constData());
    }

    // Both pointers are set once in initTestCase() and shared by the cases; the folder members
    // below are set anew by init().
    TvConversionFunction m_toDevice = nullptr;
    TvConversionFunction m_toDesktop = nullptr;
    std::unique_ptr<QTemporaryDir> m_dir;
    // m_desktop ends in a slash, so a file name is appended directly; the other two need one in
    // between.
    QString m_root, m_deviceFolder, m_desktop;
};

// Runs with a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestAdofiltr)
#include "tst_adofiltr.moc"
