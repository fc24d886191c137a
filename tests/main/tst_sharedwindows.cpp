// Two desktops on one shared PostgreSQL store, as two people use them: each
// program started on a fresh data folder with --store, a call typed with the
// mouse and keys on one, seen on the other after Refresh, and changed on both.
// With TICKVALE_SCREENSHOT_DIR set it saves the second desktop's window there
// (docs/main-window-shared-store.png: USER=sam, QT_QPA_PLATFORM=xcb, under
// xvfb-run -s "-screen 0 1024x768x24").
#include "backends.h"
#include "clock.h"
#include "criteriapanel.h"
#include "datasource.h"
#include "dialogs.h"
#include "entryarea.h"
#include "frmtickvale.h"
#include "program.h"
#include "schema.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFont>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace tv;
using namespace tv::ui;

namespace
{

const QDateTime kNow(QDate(2026, 12, 15), QTime(14, 5, 9));

// One desktop: the program started as `Tickvale --data-dir FOLDER --store URL`.
struct Desktop {
    QTemporaryDir dir;
    ProgramPaths paths;
    std::unique_ptr<frmTickvale> w;

    explicit Desktop(const QString& store)
    {
        const QString problem =
            startupPaths({QStringLiteral("Tickvale"), QStringLiteral("--data-dir"), dir.path(),
                          QStringLiteral("--store"), store},
                         paths);
        if (!problem.isEmpty())
            qFatal("%s", qPrintable(problem));
        w = std::make_unique<frmTickvale>(paths);
        w->load();
        w->subStartNewEntry();
    }
    EntryArea* e() const { return w->entry(); }

    // The person turns to this desktop.
    bool activate() const
    {
        w->activateWindow();
        return QTest::qWaitForWindowActive(w.get());
    }
    // A left click at the centre of what the control shows, delivered to the
    // window, which hands it to whatever is drawn there.
    void click(QWidget* control) const
    {
        const QPoint centre = control->mapTo(w.get(), control->rect().center());
        QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, centre);
        QApplication::processEvents();
    }
    void type(const QString& text) const { QTest::keyClicks(QApplication::focusWidget(), text); }
    // Click into a field and type over what it shows.
    void retype(QWidget* control, const QString& text) const
    {
        click(control);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        type(text);
    }
    QWidget* refresh() const { return w->criteria()->refreshButton(); }
};

QString storedNotes(const QString& store)
{
    store::DataSource ds(QStringLiteral("check"));
    ds.setDatabasePath(store);
    ds.setRecordSource(QStringLiteral("select Notes from events"));
    ds.open();
    QStringList notes;
    for (int r = 0; r < ds.recordCount(); ++r)
        notes << ds.value(r, 0).toString();
    return notes.join(QLatin1Char('|'));
}

} // namespace

class TestSharedWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The program's own face, as it draws its windows.
        QFont font(QStringLiteral("Liberation Sans"));
        font.setStyleHint(QFont::SansSerif);
        font.setPointSizeF(8.25);
        QApplication::setFont(font);
    }
    void init()
    {
        store::pinClock(kNow);
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        setDialogs(&m_dialogs);
        m_dialogs.clear();
        strCurrentUser().clear(); // as at program start
    }
    void cleanup()
    {
        setDialogs(nullptr);
        QLocale::setDefault(QLocale::c());
        store::pinClock({});
    }

    void twoDesktopsShareTheirCalls();

private:
    ScriptedDialogs m_dialogs;
};

void TestSharedWindows::twoDesktopsShareTheirCalls()
{
    TV_REQUIRE_BACKEND(test::kPostgres);
    const QString store = test::sharedCluster().createDatabase();
    Desktop first(store);
    QCOMPARE(first.paths.storePath(), store);
    strCurrentUser().clear(); // the other desktop is a program of its own
    Desktop second(store);
    QCOMPARE(second.e()->text(12), QString()); // nothing stored yet

    // On the first desktop a call is typed and saved.
    QVERIFY(first.activate());
    EntryArea* e = first.e();
    first.click(e->cboReqBy());
    first.type(QStringLiteral("Carl Jensen"));
    first.click(e->cboAction());
    first.type(QStringLiteral("Printer setup"));
    first.retype(e->field(3), QStringLiteral("9:10"));
    first.retype(e->field(4), QStringLiteral("9:40"));
    first.click(e->field(6));
    first.type(QStringLiteral("Printer jam"));
    first.click(e->field(9));
    first.type(QStringLiteral("60"));
    first.click(e->field(8)); // leaving the rate computes the charge
    first.type(QStringLiteral("T-1041"));
    QCOMPARE(e->text(10), QStringLiteral("30.00"));
    first.click(e->cmdBtr(2)); // Insert
    QVERIFY2(m_dialogs.shown().empty(), qPrintable(m_dialogs.messageTexts().join('|')));
    QCOMPARE(storedNotes(store), QStringLiteral("Printer jam"));

    // The second desktop shows it after Refresh.
    QVERIFY(second.activate());
    second.click(second.refresh());
    QVERIFY2(m_dialogs.shown().empty(), qPrintable(m_dialogs.messageTexts().join('|')));
    QCOMPARE(second.w->events()->recordCount(), 1);
    QCOMPARE(second.e()->text(6), QStringLiteral("Printer jam"));
    QCOMPARE(second.e()->text(11), QStringLiteral("Carl Jensen"));
    QCOMPARE(second.e()->text(1), QStringLiteral("Printer setup"));
    QCOMPARE(second.e()->text(3), QStringLiteral("09:10:00"));
    QCOMPARE(second.e()->text(10), QStringLiteral("30.00"));
    if (const QString dir = qEnvironmentVariable("TICKVALE_SCREENSHOT_DIR"); !dir.isEmpty())
        QVERIFY(second.w->grab().save(
            QDir(dir).filePath(QStringLiteral("main-window-shared-store.png"))));

    // Both change it: the first desktop's change is saved...
    QVERIFY(first.activate());
    first.click(first.refresh());
    QCOMPARE(first.e()->text(6), QStringLiteral("Printer jam"));
    first.retype(first.e()->field(6), QStringLiteral("Printer jam, toner replaced"));
    first.click(first.e()->cmdBtr(3)); // Update
    QVERIFY2(m_dialogs.shown().empty(), qPrintable(m_dialogs.messageTexts().join('|')));

    // ...and the second's, made over the call as it read it, is refused.
    QVERIFY(second.activate());
    second.retype(second.e()->field(6), QStringLiteral("Printer jam, cable loose"));
    second.click(second.e()->cmdBtr(3)); // Update
    QCOMPARE(m_dialogs.shown().size(), size_t(1));
    const QString said = m_dialogs.shown().front().message.text;
    QVERIFY2(said.contains(QLatin1String("was changed by someone else since you read it")),
             qPrintable(said));
    QCOMPARE(storedNotes(store), QStringLiteral("Printer jam, toner replaced"));

    // Refreshed, the second desktop shows the first one's change and may
    // make its own over it.
    second.click(second.refresh());
    QCOMPARE(second.e()->text(6), QStringLiteral("Printer jam, toner replaced"));
    second.retype(second.e()->field(6), QStringLiteral("Printer jam, cable loose"));
    second.click(second.e()->cmdBtr(3));
    QCOMPARE(m_dialogs.shown().size(), size_t(1));
    QCOMPARE(storedNotes(store), QStringLiteral("Printer jam, cable loose"));
}

QTEST_MAIN(TestSharedWindows)
#include "tst_sharedwindows.moc"
