/*
 * Drives the settings panel inside a real main window: opening, editing, saving, locating the
 * desktop folder and searching the handheld for its database. Each test builds a fresh window on
 * its own data, acts through the menu, the panel's controls or the controller, and then checks the
 * panel, the entry area and the recorded dialogs. Tests of saving also start a second window on
 * the same paths to see what was stored. Replies, the locale and the device root have to be in
 * place before the step that uses them.
 */
#include "dialogs/dialogs.h"
#include "lists/tableeditor.h"
#include "main/ui/criteriapanel.h"
#include "main/ui/entryarea.h"
#include "main/ui/frmtickvale.h"
#include "main/ui/settingscontroller.h"
#include "main/ui/settingspanel.h"
#include "store/clock.h"
#include "store/schema.h"
#include "store/storecommand.h"
#include "tests/main/freshwindow.h"
#include "tests/main/menuclick.h"
#include "tests/main/windowcase.h"
#include "widgets/lookupgrid.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace tv;
using namespace tv::ui;

namespace
{

// Adds shortcuts to the panel and its controller; the window, its paths and its folder come from
// FreshWindow.
struct Fixture : FreshWindow {
    SettingsPanel* panel() const { return w->settings(); }
    SettingsController* settings() const { return w->settingsController(); }
};

void touch(const QString& path)
{
    // QFile does not create folders, so the parents are made first. The file stays empty, since
    // the search tests depend on names alone.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
}

} // namespace

class TestSettingsPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { test::beginWindowCase(m_dialogs, QDateTime(QDate(2026, 12, 15), QTime(9, 0))); }
    // The default locale and the environment belong to the whole process, so a value left by one
    // test would reach the next. QtTest calls this after a failed check as well.
    void cleanup()
    {
        setDialogs(nullptr);
        QLocale::setDefault(QLocale::c());
        qunsetenv("TICKVALE_DEVICE_ROOT");
    }

    void openingKeepsLocationsAndFillsEmptyOnes();
    void insertedTaskIsOfferedAfterClose();
    void saveWritesSettingsProfileAndCaptions();
    void saveOffersEveryRowOfLongLists();
    void desktopLocateTakesTheFolder();
    void saveSaysTheDesktopFolderIsMissing_data();
    void saveSaysTheDesktopFolderIsMissing();
    void everyCaptionIsReadWholeAt1024x768_data();
    void everyCaptionIsReadWholeAt1024x768();
    void deviceSearch_data();
    void deviceSearch();
    void deviceSearchWithoutHandheld();

private:
    ScriptedDialogs m_dialogs;
};

void TestSettingsPanel::openingKeepsLocationsAndFillsEmptyOnes()
{
    Fixture fx;
    // The fields are prepared before the menu action because opening is what fills them: a
    // location already there must survive, and an empty one gets the default path.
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
    // Table 0 is the task list, the same number the caption test uses for its Tasks row.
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
    // The edits touch the user, both captions and the device path. The desktop location is left
    // alone, so Save is expected to ask nothing.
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
    // This window is given nothing but the paths, so the check covers the way through the store
    // and not just the first window's fields.
    again.load();
    again.subStartNewEntry();
    QCOMPARE(again.entry()->text(0), QStringLiteral("bob"));
    QCOMPARE(again.settings()->txtDeviceLocation()->text(),
             QStringLiteral("\\My Documents\\dizudavar.cdb"));
}

void TestSettingsPanel::saveSaysTheDesktopFolderIsMissing_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("answer"); // to "Save this location all the same?"
    // True when the typed folder ends up stored. The panel closes in that same case, so the test
    // derives both expectations from this one flag.
    QTest::addColumn<bool>("kept");
    QTest::newRow("No keeps the panel open, en_US") << "en_US" << int(Dialogs::Answer::No) << false;
    QTest::newRow("Yes saves the folder all the same, de_DE")
        << "de_DE" << int(Dialogs::Answer::Yes) << true;
}

// A person types a desktop folder that does not exist and clicks Save: the
// panel says so at once, and keeps the folder only if the person insists.
void TestSettingsPanel::saveSaysTheDesktopFolderIsMissing()
{
    QFETCH(QString, locale);
    QFETCH(int, answer);
    QFETCH(bool, kept);
    // Set before the fixture, so that the window is built and loaded under this locale.
    QLocale::setDefault(QLocale(locale));
    Fixture fx;
    fx.w->show();
    QVERIFY(QTest::qWaitForWindowExposed(fx.w.get()));
    QVERIFY(clickMenuItem(fx.w->menuBar(), fx.w->menus().mnuFile, fx.w->menus().mnuEditActions));
    // Read after the panel has opened, because opening can itself fill an empty location.
    const QString before = fx.panel()->txtDesktopLocation()->text();
    // The fixture's folder is there but "nowhere" is never created in it. The closing slash is
    // part of the typed text and so of the expected question.
    const QString missing = fx.dir.filePath(QStringLiteral("nowhere")) + QLatin1Char('/');
    QLineEdit* box = fx.panel()->txtDesktopLocation();
    QTest::mouseClick(box, Qt::LeftButton);
    // Selecting everything first makes the typing replace the old location instead of adding to
    // it.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, missing);
    // Queued before the click, since the question is asked while Save is being handled.
    m_dialogs.pushAnswer(Dialogs::Answer(answer));
    QTest::mouseClick(fx.panel()->saveButton(), Qt::LeftButton);

    QCOMPARE(m_dialogs.shown().size(), size_t(1));
    const auto& asked = m_dialogs.shown().front().message;
    QCOMPARE(asked.text, QStringLiteral("The desktop folder \"%1\" does not exist, so the import "
                                        "will not find its files there.  Save this location all "
                                        "the same?")
                             .arg(missing));
    QCOMPARE(asked.buttons, Dialogs::Buttons::YesNo);
    QCOMPARE(fx.panel()->isVisible(), !kept);
    frmTickvale again(fx.paths);
    again.load();
    // After No the store must still hold the earlier location, although the panel goes on showing
    // the typed one.
    QCOMPARE(again.settings()->txtDesktopLocation()->text(), kept ? missing : before);

    // An existing folder is saved without a question.
    if (!kept) {
        // Forgets the first question, so that the check for no dialogs covers the second Save
        // alone. This part needs the panel still open, which is the case after No.
        m_dialogs.clear();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, fx.dir.path() + QLatin1Char('/'));
        QTest::mouseClick(fx.panel()->saveButton(), Qt::LeftButton);
        QVERIFY(m_dialogs.shown().empty());
        QVERIFY(!fx.panel()->isVisible());
    }
}

// A contacts import leaves more requesters than the window reads ahead, in no
// order: Save offers every one of them as people read them, each task with its
// own rate, and choosing the last fills the call's Req By.
void TestSettingsPanel::saveOffersEveryRowOfLongLists()
{
    Fixture fx;
    constexpr int kRequesters = 1234;
    const QString store = fx.paths.storePath();
    // In one statement each, as an import writes them.
    store::runStoreCommand(
        store,
        QStringLiteral(
            "with recursive n(i) as (select ? union all select i - 1 from n where i > 0) "
            "insert into Requester (requester) select case i % 2 when 1 then 'émile ' "
            "else 'Emile ' end || printf('%04d', i) from n"),
        {kRequesters - 1});
    // Gives 1100 tasks, 0 to 1099, also in reverse. Dividing by 4.0 keeps the fraction: task 3
    // costs 0.75 and task 1099 costs 274.75, so a rate paired with the wrong task shows up.
    store::runStoreCommand(
        store, QStringLiteral(
                   "with recursive n(i) as (select 1099 union all select i - 1 from n where i > "
                   "0) insert into TaskID (task, defaulthourly) select printf('Task %04d', i), "
                   "i / 4.0 from n"));
    fx.w->show();
    QVERIFY(QTest::qWaitForWindowExposed(fx.w.get()));
    QVERIFY(clickMenuItem(fx.w->menuBar(), fx.w->menus().mnuFile, fx.w->menus().mnuEditActions));
    // The rows were added behind the back of a window already loaded, so Save has to read the
    // lists again for them to appear.
    QTest::mouseClick(fx.panel()->saveButton(), Qt::LeftButton);
    QVERIFY(!fx.panel()->isVisible());

    QComboBox* reqBy = fx.w->entry()->cboReqBy();
    QCOMPARE(reqBy->count(), kRequesters);
    // The last four characters are the row's number, so this one comparison catches a missing,
    // repeated or misplaced name.
    for (int i = 0; i < kRequesters; ++i)
        QCOMPARE(reqBy->itemText(i).right(4).toInt(), i);
    QComboBox* tasks = fx.w->entry()->cboAction();
    QCOMPARE(tasks->count(), 1100);
    QCOMPARE(tasks->itemText(1099), QStringLiteral("Task 1099"));
    // Rates are looked up by the position in the task box, so both lists must keep the same order.
    QCOMPARE(fx.w->dblHourly(1099), 274.75);
    QCOMPARE(fx.w->dblHourly(3), 0.75);

    reqBy->setCurrentIndex(kRequesters - 1);
    // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex(), so
    // the test sends the signal itself.
    emit reqBy->activated(kRequesters - 1);
    QCOMPARE(fx.w->entry()->text(11), QStringLiteral("émile 1233"));
}

void TestSettingsPanel::everyCaptionIsReadWholeAt1024x768_data()
{
    // The number of the editor's option to click; 1 is the one that brings up the contacts frame.
    QTest::addColumn<int>("table");
    QTest::newRow("Tasks") << 0;
    QTest::newRow("Requested By, with the contacts frame") << 1;
    QTest::newRow("Quick Notes") << 2;
}

// With the panel open at 1024 x 768 on a fresh data folder (empty tables):
// no caption lies under the contacts frame or is cut short, the panel covers
// the criteria below it whole or not at all, and the empty grid's columns are
// wide enough for their captions.
void TestSettingsPanel::everyCaptionIsReadWholeAt1024x768()
{
    QFETCH(int, table);
    Fixture fx;
    // Leaves any maximised state first, as a maximised window would not keep the size set next.
    fx.w->showNormal();
    fx.w->setGeometry(0, 0, 1024, 768);
    QVERIFY(QTest::qWaitForWindowExposed(fx.w.get()));
    QVERIFY(clickMenuItem(fx.w->menuBar(), fx.w->menus().mnuFile, fx.w->menus().mnuEditActions));
    lists::TableEditor* editor = fx.settings()->tableEditor();
    QTest::mouseClick(editor->option(table), Qt::LeftButton);
    SettingsPanel* panel = fx.panel();
    // Widgets have different parents, so their rectangles are compared only after being mapped to
    // the window's coordinates.
    const auto inWindow = [&](const QWidget* w) {
        return QRect(w->mapTo(fx.w.get(), QPoint(0, 0)), w->size());
    };
    QWidget* contacts = panel->findChild<QWidget*>(QStringLiteral("fraContacts"));
    QVERIFY(contacts);
    QCOMPARE(contacts->isVisible(), table == 1);

    for (QWidget* w : panel->findChildren<QWidget*>()) {
        // The frame and what lies inside it overlap the frame by nature, so they are left out of
        // the overlap check.
        if (!w->isVisible() || w == contacts || contacts->isAncestorOf(w))
            continue;
        QString text;
        if (auto* label = qobject_cast<QLabel*>(w))
            text = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            text = button->text();
        // Widgets other than labels and buttons leave the text empty and are skipped here too.
        if (text.isEmpty())
            continue;
        const QString name = w->objectName() + QLatin1String(": ") + text;
        if (contacts->isVisible())
            QVERIFY2(!inWindow(w).intersects(inWindow(contacts)), qPrintable(name));
        QVERIFY2(inWindow(panel).contains(inWindow(w)), qPrintable(name));
        // Measured as a single line against the room inside the label's margins. Buttons are
        // checked for position but not for text width.
        if (qobject_cast<QLabel*>(w))
            QVERIFY2(w->fontMetrics().horizontalAdvance(text) <= w->contentsRect().width(),
                     qPrintable(name));
    }
    for (QWidget* w : fx.w->criteria()->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(fx.w.get()))
            continue;
        const QRect r = inWindow(w);
        // A criteria widget partly under the panel would show a cut-off piece, so its rectangle
        // must lie fully inside the panel's or not touch it.
        QVERIFY2(inWindow(panel).contains(r) || !inWindow(panel).intersects(r),
                 qPrintable(w->objectName()));
    }
    lists::LookupGrid* grid = editor->grid();
    // With no rows, the column widths cannot owe anything to cell contents.
    QCOMPARE(grid->model()->rowCount(), 0);
    QHeaderView* header = grid->horizontalHeader();
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        // A hidden section reports a size of 0 and would fail the width check.
        if (grid->isColumnHidden(c))
            continue;
        const QString caption = grid->model()->headerData(c, Qt::Horizontal).toString();
        // Asks for 8 pixels beyond the text: a caption 60 pixels wide needs a column of at least
        // 68.
        QVERIFY2(header->sectionSize(c) >= header->fontMetrics().horizontalAdvance(caption) + 8,
                 qPrintable(caption));
    }
}

void TestSettingsPanel::desktopLocateTakesTheFolder()
{
    Fixture fx;
    const QString before = fx.panel()->txtDesktopLocation()->text();
    // No file has been queued, which stands for a cancelled dialog, and the field must keep its
    // text.
    fx.settings()->cmdClick(2); // cancelled
    QCOMPARE(fx.panel()->txtDesktopLocation()->text(), before);
    m_dialogs.pushFile(QStringLiteral("/data/calls/PCDizuDavar.mdb"));
    fx.settings()->cmdClick(2);
    // Only the folder is taken from the chosen file, and its closing slash stays.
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
    // The match in B is less deep and its file is created first, yet the one in A is expected:
    // folders go by name, and A is searched to the bottom before B is entered.
    QTest::newRow("first of two in listing order")
        << QStringList{"B/dizudavar.cdb", "A/Deep/dizudavar.cdb"} << QStringList{}
        << "\\A\\Deep\\dizudavar.cdb";
    // The name matches regardless of case, but the path shown keeps the spelling found on the
    // device.
    QTest::newRow("other letter case keeps the handheld's")
        << QStringList{"Data/DizuDavar.CDB"} << QStringList{} << "\\Data\\DizuDavar.CDB";
    // The match here is a folder, which touch() creates as the parent of readme.txt.
    QTest::newRow("folder named like the database")
        << QStringList{"dizudavar.cdb/readme.txt"} << QStringList{} << "\\dizudavar.cdb";
    // This text is what the field shows after a search without a match; the test also uses it to
    // tell that no message is expected.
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
    // The temporary folder plays the handheld's root, and the variable is set before the window is
    // built and the search started.
    qputenv("TICKVALE_DEVICE_ROOT", device.path().toUtf8());
    Fixture fx;
    fx.settings()->cmdClick(3);
    QCOMPARE(fx.panel()->txtDeviceLocation()->text(), expected);
    // A hit is announced in a box, while a miss is told by the field alone.
    const QStringList expectedMessages = expected == QLatin1String("Not Found")
                                             ? QStringList{}
                                             : QStringList{QStringLiteral("File located")};
    QCOMPARE(m_dialogs.messageTexts(), expectedMessages);
    if (!expectedMessages.isEmpty())
        QCOMPARE(m_dialogs.shown()[0].message.title, QStringLiteral("Found"));
    // Checked for hits and misses alike, so the search must put the pointer back on either way
    // out.
    QVERIFY(fx.w->cursor().shape() != Qt::WaitCursor);
}

void TestSettingsPanel::deviceSearchWithoutHandheld()
{
    QTemporaryDir gone;
    // The temporary folder exists but this entry in it is never created, so the device root points
    // nowhere.
    qputenv("TICKVALE_DEVICE_ROOT", gone.filePath(QStringLiteral("not-connected")).toUtf8());
    Fixture fx;
    fx.settings()->cmdClick(3);
    QCOMPARE(m_dialogs.messageTexts().size(), 1);
    // Only the start is compared, leaving the error details after it free to vary.
    QVERIFY(m_dialogs.messageTexts()[0].startsWith(
        QStringLiteral("*** CeRapiInit() failed. *** Last Error: ")));
    // The field reads the same as after a fruitless search; the message is what tells the two
    // cases apart.
    QCOMPARE(fx.panel()->txtDeviceLocation()->text(), QStringLiteral("Not Found"));
}

// Supplies main() with an application object. The .moc include has to follow because a Q_OBJECT
// class defined in a .cpp file needs its generated code in the same unit.
QTEST_MAIN(TestSettingsPanel)
#include "tst_settingspanel.moc"
