// The handheld defaults file without widgets: a list replaced whole or not at
// all, and the send refusing a device location that names no handheld file.

#include "adofiltr/handheld_files.h"
#include "dialogs/dialogs.h"
#include "exchange/defaults/handhelddefaults.h"
#include "store/datasource.h"
#include "store/schema.h"
#include "store/storecommand.h"
#include "store/storeerror.h"
#include "tests/support/exchangetestsupport.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

using tv::test::queryRows;
using tv::test::RecordingConversionLibrary;
using tv::test::WatchingDialogs;
using namespace tv::exchange::defaults;

// Lets QTest keep a List in its data table: addColumn<List> and QFETCH pass the value through
// QVariant, which has to know the type.
Q_DECLARE_METATYPE(tv::exchange::defaults::List)

class TestHandheldDefaults : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and each data row, so every case starts from a new folder
    // whose TaskID table holds the two old rows.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        tv::store::createMissingFiles(m_dir->path(), {QStringLiteral("ann")});
        m_path = m_dir->filePath(tv::store::kDefaultsFile);
        tv::store::runStoreCommand(m_path,
                                   QStringLiteral("insert into TaskID (task, defaulthourly) values "
                                                  "('Old one', 10), ('Old two', 20)"));
        // The program is handed plain pointers, so the fixture owns both objects and keeps them
        // alive until cleanup has taken them out again.
        m_dialogs = std::make_unique<WatchingDialogs>();
        tv::setDialogs(m_dialogs.get());
        m_library = std::make_unique<RecordingConversionLibrary>();
        tv::exchange::setConversionLibrary(m_library.get());
    }

    void cleanup()
    {
        // Taken out before the next init replaces the objects; otherwise the program would hold
        // pointers to destroyed ones in between.
        tv::setDialogs(nullptr);
        tv::exchange::setConversionLibrary(nullptr);
        // Catches a test that leaves the hourglass up. The override cursor belongs to the
        // application, so it would carry over into the next test.
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        m_dir.reset();
    }

    void aListIsReplacedByTheRowsGiven()
    {
        // In the order given; quotes unchanged; an empty rate stays empty.
        replaceList(m_path, List::Tasks,
                    {{"Advice", 40.0}, {"Cable \"Cat 6\" run", 55.5}, {"Écran", QVariant()}});

        const auto rows = queryRows(
            m_path, QStringLiteral("select task, defaulthourly from TaskID order by rowid"));
        QCOMPARE(rows.size(), size_t(3));
        QCOMPARE(rows.at(0), (QVariantList{"Advice", 40.0}));
        QCOMPARE(rows.at(1), (QVariantList{"Cable \"Cat 6\" run", 55.5}));
        QCOMPARE(rows.at(2).at(0), QVariant(QStringLiteral("Écran")));
        // The empty rate has to come back as null, not as 0, which would be a real rate.
        QVERIFY(rows.at(2).at(1).isNull());
    }

    void anEmptyDesktopListEmptiesTheList()
    {
        // The two rows from init are there beforehand, so an empty result means they were deleted,
        // not that the table started empty.
        replaceList(m_path, List::Tasks, {});
        QVERIFY(queryRows(m_path, QStringLiteral("select * from TaskID")).empty());
    }

    void aCopyThatFailsHalfWayLeavesTheOldListWhole()
    {
        // The second row cannot be written (a task too long for its column).
        const QString tooLong(300, QLatin1Char('x'));
        // The bad row stands between two good ones: a copy that deleted first and wrote row by row
        // would leave only "New one", and one that skipped bad rows would leave two new ones.
        QVERIFY_THROWS_EXCEPTION(
            tv::store::StoreError,
            replaceList(m_path, List::Tasks,
                        {{"New one", 1.0}, {tooLong, 2.0}, {"New three", 3.0}}));

        const auto rows = queryRows(
            m_path, QStringLiteral("select task, defaulthourly from TaskID order by rowid"));
        QCOMPARE(rows.size(), size_t(2));
        QCOMPARE(rows.at(0), (QVariantList{"Old one", 10.0}));
        QCOMPARE(rows.at(1), (QVariantList{"Old two", 20.0}));
    }

    void eachListHasItsTableAndSource_data()
    {
        QTest::addColumn<List>("list");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("firstRow");
        // The values are given as strings, one for each column of the list; Tasks has two columns,
        // the others one.
        QTest::newRow("tasks") << List::Tasks << "TaskID" << QStringList{"a", "1"};
        QTest::newRow("requesters") << List::Requesters << "Requester" << QStringList{"b"};
        QTest::newRow("quick notes") << List::QuickNotes << "QuickNotes" << QStringList{"c"};
    }

    void eachListHasItsTableAndSource()
    {
        QFETCH(List, list);
        QFETCH(QString, table);
        QFETCH(QStringList, firstRow);
        QCOMPARE(tableName(list), table);
        QVariantList row;
        for (const QString& v : firstRow)
            row << v;
        // The same row goes in twice, so the count of 2 below also shows that equal rows are
        // neither merged nor refused.
        replaceList(m_path, list, {row, row});
        // The window's record source reads what the copy wrote, and the
        // rows of a record set are what the copy takes from the desktop.
        tv::store::DataSource source(QStringLiteral("source"));
        source.setDatabasePath(m_path);
        source.setRecordSource(recordSource(list));
        source.open();
        const QVector<QVariantList> read = sourceRows(source, int(columns(list).size()));
        QCOMPARE(read.size(), 2);
        QCOMPARE(read.at(0).size(), columns(list).size());
        QCOMPARE(read.at(0).at(0).toString(), firstRow.at(0));
    }

    void aSendNeedsADeviceLocationThatNamesAFile_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::newRow("empty")
            << ""
            << "You have not performed the setup routine to locate the file on the device.  "
               "Please do so now by selecting File from the main screen"
            << "Error";
        // The location has 6 characters and the file name dizudavar.cdb has 13, so no folder can
        // be cut off in front of the name.
        QTest::newRow("shorter than the file name")
            << "\\a.cdb"
            << "The Darezo PC database location \"\\a.cdb\" is too short to end in the file name "
               "dizudavar.cdb, so the folder of the Darezo PC files is not known.  Please select "
               "File and then DeskTop Defaults and fix the location of the Darezo PC database."
            << "Invalid Device Location";
    }

    void aSendNeedsADeviceLocationThatNamesAFile()
    {
        QFETCH(QString, device);
        QFETCH(QString, text);
        QFETCH(QString, title);
        QVERIFY(!sendDefaults(m_path, device));
        QCOMPARE(m_dialogs->messageTexts(), QStringList{text});
        QCOMPARE(m_dialogs->shown().at(0).message.title, title);
        // The refusal has to come before the library is called, so that no transfer is tried with
        // a location that cannot work.
        QVERIFY(m_library->calls.empty());
    }

    void aSendReplacesTheHandheldDatabase()
    {
        const QString device = QLatin1String(tv::handheld::kDefaultDeviceLocation);
        QVERIFY(sendDefaults(m_path, device));
        QCOMPARE(m_library->calls.size(), size_t(1));
        const RecordingConversionLibrary::Call& c = m_library->calls.at(0);
        QCOMPARE(c.function, tv::exchange::ConversionLibrary::Function::DesktopToDevice);
        QCOMPARE(c.desktopFile, m_path);
        QCOMPARE(c.deviceFile, device);
        // Each table name is followed by "..", the last one included, and the text is compared
        // with its letter case.
        QCOMPARE(c.tableList, QStringLiteral("taskid..quicknotes..userid..Requester.."));
        QCOMPARE(c.sync, 0);
        // Compared as an exact number: a plain true passed as 1 would fail here.
        QCOMPARE(c.overwrite, -1);
        QCOMPARE(m_dialogs->messageTexts(), QStringList{"Transfer Complete."});
        // The hourglass is still up while the closing message shows; cleanup then checks that it
        // was taken down afterwards.
        QCOMPARE(m_dialogs->hourglassWhileShown, std::vector<bool>{true});
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    std::unique_ptr<WatchingDialogs> m_dialogs;
    std::unique_ptr<RecordingConversionLibrary> m_library;
};

// The override cursor that cleanup reads belongs to a GUI application, so a main without one would
// not do here.
QTEST_MAIN(TestHandheldDefaults)
#include "tst_handhelddefaults.moc"
