// Every window read as a screen reader reads it, through the toolkit's
// accessibility interface: each visible control that takes the focus has a
// name, tables show their column heads, and the names follow the captions the
// profile gives the user fields.
#include "cedefaults/frmcedefaults.h"
#include "dialogs/dialogs.h"
#include "lists/tableeditor.h"
#include "main/ui/activitypanel.h"
#include "main/ui/defaultsopener.h"
#include "main/ui/entryarea.h"
#include "main/ui/frmabout.h"
#include "main/ui/frmtickvale.h"
#include "main/ui/graphwindow.h"
#include "main/ui/mainmenus.h"
#include "main/ui/program.h"
#include "main/ui/reportopener.h"
#include "main/ui/settingscontroller.h"
#include "main/ui/settingspanel.h"
#include "reports/graph/frmgraph.h"
#include "reports/picker/frmcalendar.h"
#include "reports/printwindow/frmprint.h"
#include "store/clock.h"
#include "store/storecommand.h"
#include "tests/accessibility/accessprobe.h"
#include "tests/accessibility/everywindow.h"
#include "ui/controls.h"
#include "wallpaper/property_pages.h"
#include "wallpaper/vorn_tilo.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace tv;
using namespace tv::ui;

namespace
{

// The same day as the call DataFolder inserts, some hours after that call ends at 09:30.
const QDateTime kNow(QDate(2026, 12, 15), QTime(14, 5, 9));

// A window that never shows yields an entry of its own instead of an empty list. unnamedControls
// skips invisible widgets, so without the wait such a window would pass with nothing checked.
QStringList unnamedIn(QWidget* window)
{
    if (!QTest::qWaitForWindowExposed(window))
        return {QStringLiteral("window not shown: ") + tv::test::describe(window)};
    return tv::test::unnamedControls(window);
}

} // namespace

// Qt Test calls the private slots by name: initTestCase once, then init and cleanup around each
// test and each of its data rows. The function ending in _data fills the table that
// everyControlHasAName runs through.
class TestAccessibility : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The wallpaper control remembers pictures per user: kept out of the real settings.
        QVERIFY(m_settings.isValid());
        // setPath does not reach QSettings objects that already exist, so this comes before any
        // test opens a window.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
    }
    // The scripted dialogs are one object shared by all tests and rows, so they are installed and
    // cleared anew before each.
    void init()
    {
        store::pinClock(kNow);
        setDialogs(&m_dialogs);
        m_dialogs.clear();
    }
    // Also runs after a failed test, so m_dialogs is not left installed between tests.
    void cleanup() { setDialogs(nullptr); }

    void everyControlHasAName_data();
    void everyControlHasAName();
    void userFieldNamesFollowTheirCaptions();

private:
    ScriptedDialogs m_dialogs;
    // Removed from disk with the test object, so it outlasts the windows, which live inside the
    // single tests.
    QTemporaryDir m_settings;
};

// Twelve windows with two rows each make 24 runs. A new value of Window needs a line here to be
// tested, besides its case in openWindow.
void TestAccessibility::everyControlHasAName_data()
{
    // Names and types must match the QFETCH lines of the test, and each row streams its values in
    // this order.
    QTest::addColumn<Window>("window");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("field1");
    QTest::addColumn<QString>("field2");
    const struct {
        const char* name;
        Window window;
    } windows[] = {{"main window", Window::Main},
                   {"activity listing", Window::ActivityListing},
                   {"settings panel, list editor, contacts", Window::SettingsPanel},
                   {"report window", Window::ReportWindow},
                   {"graph window", Window::GraphWindow},
                   {"date picker", Window::DatePicker},
                   {"handheld defaults", Window::HandheldDefaults},
                   {"about window", Window::About},
                   {"message box", Window::MessageBox},
                   {"wallpaper picture page", Window::WallpaperPicturePage},
                   {"wallpaper about page", Window::WallpaperAboutPage},
                   {"import calls", Window::ImportCalls}};
    for (const auto& w : windows) {
        // Empty captions make DataFolder skip its update, so this row shows the store's own. The
        // plain literal for the locale is stored as a QString, which fits its column.
        QTest::addRow("%s, en_US", w.name) << w.window << "en_US" << QString() << QString();
        // DataFolder looks only at field1 to decide on the update and then writes both captions,
        // so the two are given together.
        QTest::addRow("%s, de_DE, profile captions", w.name)
            << w.window << "de_DE" << QStringLiteral("Ticket No") << QStringLiteral("Site");
    }
}

void TestAccessibility::everyControlHasAName()
{
    QFETCH(Window, window);
    QFETCH(QString, locale);
    QFETCH(QString, field1);
    QFETCH(QString, field2);
    // The default holds for the whole process and does not change QLocale objects made earlier.
    // Each row therefore sets it before its windows are built.
    QLocale::setDefault(QLocale(locale));
    // Holds the data folder, the main window and the opened window until the test returns; the
    // pointer taken from it is valid only that long.
    const OpenedWindow opened(window, field1, field2);
    QWidget* shown = opened.shown;
    QVERIFY(shown);
    const QStringList unnamed = unnamedIn(shown);
    // The message lists all the nameless controls, one to a line, so a single run shows every gap
    // of the window.
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral("\n  "))));
    if (window == Window::MessageBox) {
        // Announced as a message box is.
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(shown);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::AlertMessage);
    }
}

// Follows one caption along its whole way: from the profile to the entry field, through a change
// while the window is open, and on to the report window.
void TestAccessibility::userFieldNamesFollowTheirCaptions()
{
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    // The captions must be in the store before the main window loads, as load() is the only step
    // between them and the checks below.
    DataFolder fx(QStringLiteral("Ticket No"), QStringLiteral("Site"));
    frmTickvale main(fx.paths);
    main.load();
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // The numbers run against the captions: field 8 goes with the first user field, field 7 with
    // the second.
    QCOMPARE(tv::test::accessibleName(main.entry()->field(8)), QStringLiteral("Ticket No"));
    QCOMPARE(tv::test::accessibleName(main.entry()->field(7)), QStringLiteral("Site"));
    // A caption changed later is what the reader says next.
    main.entry()->lblUser1()->setText(QStringLiteral("Contract"));
    // Nothing is called between the change and this check, so a name copied once from the label
    // would still be "Ticket No" and fail.
    QCOMPARE(tv::test::accessibleName(main.entry()->field(8)), QStringLiteral("Contract"));
    // The entry fields are named after their own labels, not a neighbour's.
    QCOMPARE(tv::test::accessibleName(main.entry()->field(2)), QStringLiteral("Date:"));
    QCOMPARE(tv::test::accessibleName(main.entry()->field(10)), QStringLiteral("Charge $:"));
    QCOMPARE(tv::test::accessibleName(main.entry()->field(5)), QStringLiteral("Minutes"));
    QCOMPARE(tv::test::accessibleName(main.entry()->cboReqBy()), QStringLiteral("Req By:"));
    QCOMPARE(tv::test::accessibleName(main.entry()->cmdStartTimer(0)),
             QStringLiteral("Start the timer"));
    // The report window's user-field boxes take the main window's captions too.
    reports::frmPrint* report = main.reports()->show();
    QVERIFY(QTest::qWaitForWindowExposed(report));
    // The report window is opened after the change, so its first box has to say "Contract"
    // although the store was given "Ticket No". The second caption was left alone and stays
    // "Site".
    QCOMPARE(tv::test::accessibleName(tv::ui::control<QLineEdit>(report, "txtUser1")),
             QStringLiteral("Contract"));
    QCOMPARE(tv::test::accessibleName(tv::ui::control<QLineEdit>(report, "txtUser2")),
             QStringLiteral("Site"));
}

// Supplies main() with a QApplication. The moc output is included below because the Q_OBJECT class
// is declared in this source and not in a header.
QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
