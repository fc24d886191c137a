#include "clock.h"
#include "dialogs.h"
#include "entryarea.h"
#include "frmtickvale.h"
#include "schema.h"
#include "settingscontroller.h"
#include "settingspanel.h"
#include "storecommand.h"
#include "tableeditor.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace tv;
using namespace tv::ui;

namespace
{

struct Fixture {
    QTemporaryDir dir;
    ProgramPaths paths{dir.path()};
    std::unique_ptr<frmTickvale> w;

    Fixture()
    {
        store::createMissingFiles(dir.path(), {QStringLiteral("alice")});
        w = std::make_unique<frmTickvale>(paths);
        w->load();
        w->subStartNewEntry();
    }
    SettingsPanel* panel() const { return w->settings(); }
    SettingsController* settings() const { return w->settingsController(); }
};

void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
}

} // namespace

class TestSettingsPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        store::pinClock(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
        setDialogs(&m_dialogs);
        m_dialogs.clear();
        strCurrentUser().clear();
    }
    void cleanup()
    {
        setDialogs(nullptr);
        qunsetenv("TICKVALE_DEVICE_ROOT");
    }

    void openingKeepsLocationsAndFillsEmptyOnes();
    void insertedTaskIsOfferedAfterClose();
    void saveWritesSettingsProfileAndCaptions();
    void desktopLocateTakesTheFolder();
    void deviceSearch_data();
    void deviceSearch();
    void deviceSearchWithoutHandheld();

private:
    ScriptedDialogs m_dialogs;
};

void TestSettingsPanel::openingKeepsLocationsAndFillsEmptyOnes()
{
    Fixture fx;
    fx.panel()->txtDesktopLocation()->setText(QStringLiteral("/srv/exchange/"));
    fx.panel()->txtDeviceLocation()->clear();
    fx.w->menus().mnuEditActions->trigger();
    QVERIFY(fx.panel()->isVisible());
    QCOMPARE(fx.panel()->txtDesktopLocation()->text(), QStringLiteral("/srv/exchange/"));
    QCOMPARE(fx.panel()->txtDeviceLocation()->text(),
             QStringLiteral("\\Program Files\\Darezo Tickvale\\dizudavar.cdb"));
    QCOMPARE(fx.panel()->txtUser()->text(), QStringLiteral("alice"));
}

void TestSettingsPanel::insertedTaskIsOfferedAfterClose()
{
    Fixture fx;
    fx.w->menus().mnuEditActions->trigger();
    fx.settings()->tableEditor()->choose(0);
    fx.settings()->tableEditor()->insertRow();
    QCOMPARE(fx.w->entry()->cboAction()->count(), 0); // not before Close
    fx.panel()->closeButton()->click();
    QVERIFY(!fx.panel()->isVisible());
    QCOMPARE(fx.w->entry()->cboAction()->count(), 1);
    QCOMPARE(fx.w->entry()->cboAction()->itemText(0), QStringLiteral("New Entry"));
}

void TestSettingsPanel::saveWritesSettingsProfileAndCaptions()
{
    Fixture fx;
    fx.w->menus().mnuEditActions->trigger();
    fx.panel()->txtUser()->setText(QStringLiteral("bob"));
    fx.panel()->txtUserID(1)->setText(QStringLiteral("Ticket"));
    fx.panel()->txtUserID(2)->setText(QStringLiteral("Site"));
    fx.panel()->txtDeviceLocation()->setText(QStringLiteral("\\My Documents\\dizudavar.cdb"));
    fx.panel()->saveButton()->click();
    QVERIFY(m_dialogs.shown().empty());
    QVERIFY(!fx.panel()->isVisible());
    QCOMPARE(fx.w->entry()->text(0), QStringLiteral("bob"));
    QCOMPARE(fx.w->entry()->lblUser1()->text(), QStringLiteral("Ticket"));
    QCOMPARE(fx.w->entry()->lblUser2()->text(), QStringLiteral("Site"));
    // The next start reads what was saved.
    frmTickvale again(fx.paths);
    again.load();
    again.subStartNewEntry();
    QCOMPARE(again.entry()->text(0), QStringLiteral("bob"));
    QCOMPARE(again.settings()->txtDeviceLocation()->text(),
             QStringLiteral("\\My Documents\\dizudavar.cdb"));
}

void TestSettingsPanel::desktopLocateTakesTheFolder()
{
    Fixture fx;
    const QString before = fx.panel()->txtDesktopLocation()->text();
    fx.settings()->cmdClick(2); // cancelled
    QCOMPARE(fx.panel()->txtDesktopLocation()->text(), before);
    m_dialogs.pushFile(QStringLiteral("/data/calls/PCDizuDavar.mdb"));
    fx.settings()->cmdClick(2);
    QCOMPARE(fx.panel()->txtDesktopLocation()->text(), QStringLiteral("/data/calls/"));
    const auto& shown = m_dialogs.shown().back();
    QCOMPARE(shown.message.title, QStringLiteral("Locate PCDizuDavar.mdb"));
    QCOMPARE(shown.request.fileName, QStringLiteral("PCDizuDavar.mdb"));
}

void TestSettingsPanel::deviceSearch_data()
{
    QTest::addColumn<QStringList>("files");   // device files, "/" between parts
    QTest::addColumn<QStringList>("folders"); // extra empty folders
    QTest::addColumn<QString>("expected");
    QTest::newRow("in my documents") << QStringList{"My Documents/dizudavar.cdb", "Zeta/other.txt"}
                                     << QStringList{"Windows"} << "\\My Documents\\dizudavar.cdb";
    QTest::newRow("first of two in listing order")
        << QStringList{"B/dizudavar.cdb", "A/Deep/dizudavar.cdb"} << QStringList{}
        << "\\A\\Deep\\dizudavar.cdb";
    QTest::newRow("other letter case keeps the handheld's")
        << QStringList{"Data/DizuDavar.CDB"} << QStringList{} << "\\Data\\DizuDavar.CDB";
    QTest::newRow("folder named like the database")
        << QStringList{"dizudavar.cdb/readme.txt"} << QStringList{} << "\\dizudavar.cdb";
    QTest::newRow("nowhere") << QStringList{"notes.txt"} << QStringList{"Empty"} << "Not Found";
}

void TestSettingsPanel::deviceSearch()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, folders);
    QFETCH(QString, expected);
    QTemporaryDir device;
    for (const QString& f : files)
        touch(device.filePath(f));
    for (const QString& f : folders)
        QDir().mkpath(device.filePath(f));
    qputenv("TICKVALE_DEVICE_ROOT", device.path().toUtf8());
    Fixture fx;
    fx.settings()->cmdClick(3);
    QCOMPARE(fx.panel()->txtDeviceLocation()->text(), expected);
    const QStringList expectedMessages = expected == QLatin1String("Not Found")
                                             ? QStringList{}
                                             : QStringList{QStringLiteral("File located")};
    QCOMPARE(m_dialogs.messageTexts(), expectedMessages);
    if (!expectedMessages.isEmpty())
        QCOMPARE(m_dialogs.shown()[0].message.title, QStringLiteral("Found"));
    QVERIFY(fx.w->cursor().shape() != Qt::WaitCursor);
}

void TestSettingsPanel::deviceSearchWithoutHandheld()
{
    QTemporaryDir gone;
    qputenv("TICKVALE_DEVICE_ROOT", gone.filePath(QStringLiteral("not-connected")).toUtf8());
    Fixture fx;
    fx.settings()->cmdClick(3);
    QCOMPARE(m_dialogs.messageTexts().size(), 1);
    QVERIFY(m_dialogs.messageTexts()[0].startsWith(
        QStringLiteral("*** CeRapiInit() failed. *** Last Error: ")));
    QCOMPARE(fx.panel()->txtDeviceLocation()->text(), QStringLiteral("Not Found"));
}

QTEST_MAIN(TestSettingsPanel)
#include "tst_settingspanel.moc"
