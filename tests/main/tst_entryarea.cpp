// The entry area as a person uses it: real clicks on what is drawn, typed
// keys, fresh data folders, more than one locale.
#include "dialogs/dialogs.h"
#include "main/ui/callentry.h"
#include "main/ui/criteriapanel.h"
#include "main/ui/entryarea.h"
#include "main/ui/frmtickvale.h"
#include "main/ui/program.h"
#include "main/ui/recordnavigator.h"
#include "store/clock.h"
#include "store/datasource.h"
#include "store/schema.h"
#include "store/storecommand.h"
#include "tests/main/windowcase.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <sqlite3.h>

using namespace tv;
using namespace tv::ui;

namespace
{

const QDateTime kNow(QDate(2026, 4, 3), QTime(14, 5, 9));

struct Window {
    QTemporaryDir dir;
    ProgramPaths paths{dir.path()};
    std::unique_ptr<frmTickvale> w;

    explicit Window(const QStringList& seed = {})
    {
        store::createMissingFiles(dir.path(), {QStringLiteral("alice")});
        run(QStringLiteral("insert into TaskID (task, defaulthourly) values ('Install', 60), "
                           "('Advice', 0)"));
        run(QStringLiteral("insert into Requester (requester) values ('Carl Jensen'), ('Bob'), "
                           "('ann')"));
        for (const QString& sql : seed)
            run(sql);
        w = std::make_unique<frmTickvale>(paths);
        w->load();
        w->subStartNewEntry();
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w.get()))
            qWarning("window not active");
    }
    void run(const QString& sql, const QVariantList& values = {}) const
    {
        store::runStoreCommand(paths.storePath(), sql, values);
    }
    EntryArea* e() const { return w->entry(); }

    // A left click at the centre of what the control shows, delivered to the
    // window, which hands it to whatever is drawn there.
    void click(QWidget* control) const
    {
        const QPoint centre = control->mapTo(w.get(), control->rect().center());
        QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, centre);
        QApplication::processEvents();
    }
    void type(const QString& text) const { QTest::keyClicks(QApplication::focusWidget(), text); }
    void key(Qt::Key k) const
    {
        QTest::keyClick(QApplication::focusWidget(), k);
        QApplication::processEvents();
    }
    // Click into a field and type over what it shows.
    void retype(QWidget* control, const QString& text) const
    {
        click(control);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        type(text);
    }
    QVariantMap lastCall() const
    {
        store::DataSource ds(QStringLiteral("check"));
        ds.setDatabasePath(paths.storePath());
        ds.setRecordSource(QStringLiteral("select * from events order by UniqueID desc"));
        ds.open();
        QVariantMap m;
        if (ds.recordCount() > 0)
            for (int c = 0; c < ds.fieldNames().size(); ++c)
                m.insert(ds.fieldNames().at(c), ds.value(0, c));
        return m;
    }
    int calls() const
    {
        store::DataSource ds(QStringLiteral("count"));
        ds.setDatabasePath(paths.storePath());
        ds.setRecordSource(QStringLiteral("select UniqueID from events"));
        ds.open();
        return ds.recordCount();
    }
};

QToolButton* navButton(const EntryArea* e, const char* tip)
{
    for (QToolButton* b : e->navigator()->findChildren<QToolButton*>())
        if (b->toolTip() == QLatin1String(tip))
            return b;
    qFatal("no navigator button %s", tip);
}

bool holdsFocus(QWidget* control)
{
    QWidget* f = QApplication::focusWidget();
    return f && (f == control || control->isAncestorOf(f));
}

} // namespace

class TestEntryArea : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // As at program start: the start-up criteria take no user yet.
    void init() { test::beginWindowCase(m_dialogs, kNow); }
    void cleanup() { test::endWindowCase(); }

    void newUserRecordsACall_data();
    void newUserRecordsACall();
    void clickFocusesEveryVisibleControl();
    void tabWalksTheEntryArea();
    void listsKeepWhatIsTyped_data();
    void listsKeepWhatIsTyped();
    void blankRowKeepsTypedTextAndFocus();
    void runningTimerLeavesTheStartAlone();
    void prefilledDateIsTodayInEveryLocale_data();
    void prefilledDateIsTodayInEveryLocale();
    void unreadDateIsADataError_data();
    void unreadDateIsADataError();
    void lockedStoreIsReportedWithinSeconds();
    void storedRateAndChargeShowAsComputed_data();
    void storedRateAndChargeShowAsComputed();
    void typedRateComputesTheCharge();
    void emptySelectionLeavesNoCallInTheFields();
    void listsShowWhatTheNextInsertStores_data();
    void listsShowWhatTheNextInsertStores();
    void callWithinAMinuteIsStored_data();
    void callWithinAMinuteIsStored();
    void leavingFieldsWritesNoTime();

private:
    ScriptedDialogs m_dialogs;
};

void TestEntryArea::newUserRecordsACall_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("today"); // as the date box shows it
    QTest::addColumn<QString>("typedDate");
    QTest::newRow("en_US") << "en_US"
                           << "04-03-2026"
                           << "4/2/2026";
    QTest::newRow("en_GB") << "en_GB"
                           << "03-04-2026"
                           << "2/4/2026";
    QTest::newRow("de_DE") << "de_DE"
                           << "03-04-2026"
                           << "2.4.2026";
}

// A new user on a fresh data folder types a call and stores it: every typed
// value arrives in the store as typed.
void TestEntryArea::newUserRecordsACall()
{
    QFETCH(QString, locale);
    QFETCH(QString, today);
    QFETCH(QString, typedDate);
    QLocale::setDefault(QLocale(locale));
    Window fx;
    EntryArea* e = fx.e();
    QCOMPARE(e->text(2), today);
    QVERIFY(holdsFocus(e->cboReqBy()));

    fx.type(QStringLiteral("Carl")); // not "Carl Jensen"
    fx.click(e->cboAction());
    fx.type(QStringLiteral("Inst"));   // not "Install" with its rate
    fx.retype(e->field(2), typedDate); // the day before, in the locale's order
    fx.retype(e->field(3), QStringLiteral("9:10"));
    fx.retype(e->field(4), QStringLiteral("9:40"));
    fx.click(e->field(6));
    fx.type(QStringLiteral("Printer jam"));
    fx.click(e->field(9)); // the rate, by mouse
    QVERIFY(holdsFocus(e->field(9)));
    fx.type(QStringLiteral("45"));
    fx.click(e->field(8)); // leaving the rate computes the charge
    fx.type(QStringLiteral("Dept 4"));
    QCOMPARE(e->text(5), QStringLiteral("30"));
    QCOMPARE(e->text(10), QStringLiteral("22.50"));
    fx.click(e->cmdBtr(2));

    QVERIFY2(m_dialogs.shown().empty(), qPrintable(m_dialogs.messageTexts().join('|')));
    const QVariantMap call = fx.lastCall();
    QCOMPARE(call.value("UserID").toString(), QStringLiteral("alice"));
    QCOMPARE(call.value("ReqBy").toString(), QStringLiteral("Carl"));
    QCOMPARE(call.value("Task").toString(), QStringLiteral("Inst"));
    QCOMPARE(call.value("DateComplete").toString(), QStringLiteral("2026-04-02"));
    QCOMPARE(call.value("TimeStart").toString(), QStringLiteral("09:10:00"));
    QCOMPARE(call.value("TimeStop").toString(), QStringLiteral("09:40:00"));
    QCOMPARE(call.value("TotalMinutes").toInt(), 30);
    QCOMPARE(call.value("Notes").toString(), QStringLiteral("Printer jam"));
    QCOMPARE(call.value("UserField1").toString(), QStringLiteral("Dept 4"));
    QCOMPARE(call.value("Hourly").toDouble(), 45.0);
    QCOMPARE(call.value("Charge").toDouble(), 22.5);
}

// Every visible entry control takes the focus when its centre is clicked:
// nothing drawn over it takes the click.
void TestEntryArea::clickFocusesEveryVisibleControl()
{
    Window fx;
    EntryArea* e = fx.e();
    QList<QWidget*> controls{e->cboReqBy(), e->cboAction(), e->cboQuickNote()};
    for (int i : {0, 2, 3, 4, 5, 6, 7, 8, 9, 10})
        controls << e->field(i);
    for (QWidget* c : controls) {
        fx.click(e->cmdStartTimer(1)); // somewhere else first
        fx.click(c);
        QVERIFY2(holdsFocus(c),
                 qPrintable(c->objectName() + QLatin1Char(' ') + c->property("Index").toString()));
    }
}

// The name a person would give the focused control: its name and index, a
// navigator button by its tip.
QString focusName()
{
    QWidget* f = QApplication::focusWidget();
    if (!f)
        return QStringLiteral("(none)");
    if (f->parentWidget() && f->parentWidget()->objectName() == QLatin1String("Events"))
        return QStringLiteral("Events: ") + f->toolTip();
    const QVariant index = f->property("Index");
    return index.isValid() ? QStringLiteral("%1(%2)").arg(f->objectName()).arg(index.toInt())
                           : f->objectName();
}

// Tab walks the window in the order a call is written down and comes back
// round to the user name; Shift+Tab walks the same way back. The calendar and
// the time grid are left to the mouse.
void TestEntryArea::tabWalksTheEntryArea()
{
    Window fx({QStringLiteral("insert into events (UserID, DateComplete, TimeStart) values "
                              "('bob', '2026-04-03', '09:00:00'), ('bob', '2026-04-03', "
                              "'10:00:00')")});
    const QStringList expected{
        "txtTickvale(0)",     "txtTickvale(2)",   "txtTickvale(3)",  "cmdStartTimer(0)",
        "txtTickvale(4)",     "cmdStartTimer(1)", "txtTickvale(5)",  "cboReqBy",
        "cboAction",          "txtTickvale(9)",   "txtTickvale(10)", "cboQuickNote",
        "txtTickvale(6)",     "txtTickvale(8)",   "txtTickvale(7)",  "cmdBtr(1)",
        "cmdBtr(2)",          "cmdBtr(3)",        "cmdBtr(4)",       "Events: Next call",
        "Events: Last call",  "chkAllDates2",     "chkAllUsers2",    "txtActivityDate(2)",
        "txtActivityDate(3)", "txtUserName2",     "cmdBtr(0)"};
    fx.click(fx.e()->field(0));
    QStringList forward;
    do {
        forward << focusName();
        fx.key(Qt::Key_Tab);
    } while (focusName() != expected.first() && forward.size() <= expected.size());
    QCOMPARE(forward, expected);
    QStringList back;
    do {
        fx.key(Qt::Key_Backtab);
        back.prepend(focusName());
    } while (focusName() != expected.first() && back.size() <= expected.size());
    QCOMPARE(back, expected);
    QVERIFY2(m_dialogs.shown().empty(), qPrintable(m_dialogs.messageTexts().join('|')));
}

void TestEntryArea::listsKeepWhatIsTyped_data()
{
    QTest::addColumn<int>("list"); // 0 Req By, 1 Task
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("leaveBy");   // the key that leaves or ends the typing
    QTest::addColumn<QString>("field"); // what the call's field holds
    QTest::newRow("a prefix of a requester") << 0 << "Carl" << int(Qt::Key_Tab) << "Carl";
    QTest::newRow("a prefix of a short requester") << 0 << "Bo" << int(Qt::Key_Tab) << "Bo";
    QTest::newRow("another letter case, Enter") << 0 << "Ann" << int(Qt::Key_Return) << "Ann";
    QTest::newRow("a prefix of a task") << 1 << "Inst" << int(Qt::Key_Tab) << "Inst";
    QTest::newRow("a task in no item, Enter")
        << 1 << "Site visit" << int(Qt::Key_Return) << "Site visit";
}

void TestEntryArea::listsKeepWhatIsTyped()
{
    QFETCH(int, list);
    QFETCH(QString, typed);
    QFETCH(int, leaveBy);
    QFETCH(QString, field);
    Window fx;
    EntryArea* e = fx.e();
    QComboBox* box = list == 0 ? e->cboReqBy() : e->cboAction();
    fx.click(box);
    fx.type(typed);
    fx.key(Qt::Key(leaveBy));
    QCOMPARE(box->currentText(), typed);
    QCOMPARE(e->text(list == 0 ? 11 : 1), field);
    if (list == 1)
        QCOMPARE(e->text(9), QString()); // no item's rate was chosen
    // Picking an item with the keyboard still takes it, with its rate.
    if (list == 1) {
        fx.click(box);
        box->showPopup();
        QApplication::processEvents();
        QTest::keyClick(box->view(), Qt::Key_Down);
        QTest::keyClick(box->view(), Qt::Key_Return);
        QApplication::processEvents();
        QCOMPARE(e->text(1), box->itemText(box->currentIndex()));
        QCOMPARE(e->text(9), box->currentText() == QLatin1String("Install") ? QStringLiteral("60")
                                                                            : QStringLiteral("0"));
    }
}

// On a fresh store the first field clicked adds a blank row: what was typed
// before stays, and the focus stays where the person clicked.
void TestEntryArea::blankRowKeepsTypedTextAndFocus()
{
    Window fx;
    EntryArea* e = fx.e();
    fx.type(QStringLiteral("Carl"));
    fx.click(e->field(6));
    QVERIFY(holdsFocus(e->field(6)));
    fx.type(QStringLiteral("Printer jam"));
    fx.click(e->field(8));
    QVERIFY(holdsFocus(e->field(8)));
    QCOMPARE(e->text(6), QStringLiteral("Printer jam"));
    QCOMPARE(e->text(11), QStringLiteral("Carl"));
    QCOMPARE(e->text(0), QStringLiteral("alice"));
    QCOMPARE(e->text(3), QStringLiteral("14:05:09"));
    QCOMPARE(fx.w->events()->recordCount(), 1); // the one blank row
}

// While the timer runs the start can be corrected: ticks leave it alone.
void TestEntryArea::runningTimerLeavesTheStartAlone()
{
    Window fx;
    EntryArea* e = fx.e();
    fx.click(e->cmdStartTimer(0));
    QVERIFY(fx.w->callEntry()->timerRunning());
    fx.retype(e->field(3), QStringLiteral("13:5"));
    store::pinClock(kNow.addSecs(60));
    QTest::qWait(50);                             // ticks of the running timer
    QCOMPARE(e->text(3), QStringLiteral("13:5")); // half typed, not replaced
    QVERIFY(m_dialogs.shown().empty());
    fx.type(QStringLiteral("0"));
    QTest::qWait(50); // ticks of the running timer
    QCOMPARE(e->text(3), QStringLiteral("13:50"));
    QCOMPARE(e->text(4), QStringLiteral("14:06:09"));
    QCOMPARE(e->text(5), QStringLiteral("16"));
    fx.click(e->cmdStartTimer(1));
}

void TestEntryArea::prefilledDateIsTodayInEveryLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("shown");
    QTest::newRow("en_US") << "en_US"
                           << "04-03-2026";
    QTest::newRow("en_GB") << "en_GB"
                           << "03-04-2026";
    QTest::newRow("de_DE") << "de_DE"
                           << "03-04-2026";
    QTest::newRow("nl_NL") << "nl_NL"
                           << "03-04-2026";
    QTest::newRow("fr_FR") << "fr_FR"
                           << "03-04-2026";
}

// Today's date written by the window is read back as today: the start-up
// criteria select today's call and the prefilled entry is stored on today.
void TestEntryArea::prefilledDateIsTodayInEveryLocale()
{
    QFETCH(QString, locale);
    QFETCH(QString, shown);
    QLocale::setDefault(QLocale(locale));
    Window fx({QStringLiteral("insert into events (UserID, DateComplete, TimeStart) values "
                              "('bob', '2026-04-03', '09:00:00')")});
    QCOMPARE(fx.w->criteria()->fromDate()->text(), shown);
    QCOMPARE(fx.w->events()->recordCount(), 1);
    EntryArea* e = fx.e();
    QCOMPARE(e->text(2), shown);
    fx.retype(e->field(4), QStringLiteral("14:35"));
    fx.retype(e->field(9), QStringLiteral("60"));
    fx.click(e->field(6));
    fx.click(e->cmdBtr(2));
    QVERIFY2(m_dialogs.shown().empty(), qPrintable(m_dialogs.messageTexts().join('|')));
    QCOMPARE(fx.lastCall().value("DateComplete").toString(), QStringLiteral("2026-04-03"));
}

void TestEntryArea::unreadDateIsADataError_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed");
    QTest::newRow("month first under en_GB") << "en_GB"
                                             << "04-13-2026";
    QTest::newRow("a thirteenth month under de_DE") << "de_DE"
                                                    << "3.13.2026";
    QTest::newRow("month first under nl_NL") << "nl_NL"
                                             << "4/13/2026";
    QTest::newRow("a thirteenth month under en_US") << "en_US"
                                                    << "13/4/2026";
}

// A typed date that no rule of the locale reads is never stored as another
// day: Insert says "Data error" and writes nothing.
void TestEntryArea::unreadDateIsADataError()
{
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QLocale::setDefault(QLocale(locale));
    Window fx;
    EntryArea* e = fx.e();
    fx.retype(e->field(2), typed);
    fx.retype(e->field(4), QStringLiteral("14:35"));
    fx.retype(e->field(9), QStringLiteral("60"));
    fx.click(e->field(6));
    fx.click(e->cmdBtr(2));
    QCOMPARE(m_dialogs.messageTexts().size(), 1);
    QVERIFY2(m_dialogs.messageTexts().first().startsWith(QStringLiteral("Data error ")),
             qPrintable(m_dialogs.messageTexts().first()));
    QCOMPARE(fx.calls(), 0);
    QCOMPARE(e->text(2), typed); // kept for the person to correct
}

// Another program holding the store locked: the window gives up after a few
// seconds with a "Data error" that says so, and writes nothing.
void TestEntryArea::lockedStoreIsReportedWithinSeconds()
{
    Window fx;
    EntryArea* e = fx.e();
    fx.retype(e->field(4), QStringLiteral("14:35"));
    fx.retype(e->field(9), QStringLiteral("60"));
    fx.click(e->field(6));
    sqlite3* other = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(fx.paths.storePath()).constData(), &other), SQLITE_OK);
    QCOMPARE(sqlite3_exec(other, "begin exclusive", nullptr, nullptr, nullptr), SQLITE_OK);
    fx.click(e->cmdBtr(2));
    sqlite3_exec(other, "rollback", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    QCOMPARE(m_dialogs.messageTexts().size(), 1);
    const QString text = m_dialogs.messageTexts().first();
    QVERIFY2(text.startsWith(QStringLiteral("Data error ")) &&
                 text.contains(QStringLiteral("in use by another program")),
             qPrintable(text));
    QCOMPARE(fx.calls(), 0);
    QCOMPARE(e->text(4), QStringLiteral("14:35")); // the entry is kept for another try
}

void TestEntryArea::storedRateAndChargeShowAsComputed_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("hourly");
    QTest::addColumn<double>("charge");
    QTest::addColumn<QString>("shownHourly"); // the shortest decimal, no group separator
    QTest::addColumn<QString>("shownCharge"); // ###.00
    QTest::newRow("thousands, en_US") << "en_US" << 1500.0 << 1000000.0 << "1500"
                                      << "1000000.00";
    QTest::newRow("thousands, de_DE") << "de_DE" << 1500.0 << 1000000.0 << "1500"
                                      << "1000000.00";
    QTest::newRow("fractions, en_GB") << "en_GB" << 37.5 << 0.5 << "37.5"
                                      << ".50";
    QTest::newRow("fractions, de_DE") << "de_DE" << 37.5 << 18.75 << "37,5"
                                      << "18.75";
}

// A stored call shows its rate and charge as the window writes them when it
// computes them, and an Update of what is shown stores the same numbers.
void TestEntryArea::storedRateAndChargeShowAsComputed()
{
    QFETCH(QString, locale);
    QFETCH(double, hourly);
    QFETCH(double, charge);
    QFETCH(QString, shownHourly);
    QFETCH(QString, shownCharge);
    QLocale::setDefault(QLocale(locale));
    Window fx;
    fx.run(QStringLiteral("insert into events (UserID, DateComplete, TimeStart, TimeStop, "
                          "TotalMinutes, Hourly, Charge) values ('bob', '2026-04-03', "
                          "'09:00:00', '09:00:00', 0, ?, ?)"),
           {hourly, charge});
    EntryArea* e = fx.e();
    fx.click(fx.w->criteria()->refreshButton());
    QCOMPARE(fx.w->events()->recordCount(), 1);
    QCOMPARE(e->text(9), shownHourly);
    QCOMPARE(e->text(10), shownCharge);
    fx.click(e->cmdBtr(3));
    QVERIFY2(m_dialogs.shown().empty(), qPrintable(m_dialogs.messageTexts().join('|')));
    QCOMPARE(fx.lastCall().value("Hourly").toDouble(), hourly);
    QCOMPARE(fx.lastCall().value("Charge").toDouble(), charge);
}

// A rate typed by hand computes the charge when its box is left, so Insert
// takes the call.
void TestEntryArea::typedRateComputesTheCharge()
{
    Window fx;
    EntryArea* e = fx.e();
    fx.retype(e->field(3), QStringLiteral("10:00"));
    fx.retype(e->field(4), QStringLiteral("10:45"));
    fx.retype(e->field(9), QStringLiteral("40"));
    QCOMPARE(e->text(10), QString());
    fx.key(Qt::Key_Tab);
    QCOMPARE(e->text(10), QStringLiteral("30.00"));
    fx.click(e->cmdBtr(2));
    QVERIFY2(m_dialogs.shown().empty(), qPrintable(m_dialogs.messageTexts().join('|')));
    QCOMPARE(fx.lastCall().value("Charge").toDouble(), 30.0);
}

// A re-query that selects no call leaves no call in the fields: an Update
// then writes nothing and says why, the call shown before stays as stored.
void TestEntryArea::emptySelectionLeavesNoCallInTheFields()
{
    Window fx({QStringLiteral("insert into events (UserID, DateComplete, TimeStart, Notes) "
                              "values ('bob', '2026-04-03', '09:00:00', 'seeded')")});
    EntryArea* e = fx.e();
    fx.click(navButton(e, "Next call")); // the window starts on a fresh entry
    QCOMPARE(e->text(6), QStringLiteral("seeded"));
    QVERIFY(!e->text(12).isEmpty());
    CriteriaPanel* c = fx.w->criteria();
    fx.retype(c->fromDate(), QStringLiteral("2026-04-01"));
    fx.retype(c->toDate(), QStringLiteral("2026-04-01"));
    fx.click(c->refreshButton());
    QVERIFY2(m_dialogs.shown().empty(), qPrintable(m_dialogs.messageTexts().join('|')));
    QCOMPARE(fx.w->events()->recordCount(), 0);
    for (int i = 0; i < EntryArea::kFieldCount; ++i)
        QVERIFY2(e->text(i).isEmpty(), qPrintable(QString::number(i) + ": " + e->text(i)));
    fx.click(e->field(6));
    fx.type(QStringLiteral("typed over"));
    fx.click(e->cmdBtr(3));
    QCOMPARE(m_dialogs.messageTexts().size(), 1);
    QVERIFY2(m_dialogs.messageTexts().first().startsWith(QStringLiteral("Data error ")),
             qPrintable(m_dialogs.messageTexts().first()));
    QCOMPARE(fx.lastCall().value("Notes").toString(), QStringLiteral("seeded"));
}

void TestEntryArea::listsShowWhatTheNextInsertStores_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("en_US") << "en_US";
    QTest::newRow("de_DE") << "de_DE";
}

// After Insert and after Clear the Req By, Task and Quick Notes lists show
// what their fields hold, which the next Insert stores: nothing of the last
// call is left on show.
void TestEntryArea::listsShowWhatTheNextInsertStores()
{
    QFETCH(QString, locale);
    QLocale::setDefault(QLocale(locale));
    Window fx;
    EntryArea* e = fx.e();
    const auto enterCall = [&](const QString& requester, const QString& task) {
        fx.click(e->cboReqBy());
        fx.type(requester);
        fx.click(e->cboAction());
        fx.type(task);
        fx.click(e->cboQuickNote());
        fx.type(QStringLiteral("Called back"));
        fx.retype(e->field(3), QStringLiteral("9:10"));
        fx.retype(e->field(4), QStringLiteral("9:40"));
        fx.retype(e->field(9), QStringLiteral("45"));
        fx.click(e->field(8));
    };
    const auto listsShowNothing = [&] {
        QCOMPARE(e->cboReqBy()->currentText(), QString());
        QCOMPARE(e->cboAction()->currentText(), QString());
        QCOMPARE(e->cboQuickNote()->currentText(), QString());
        QCOMPARE(e->text(11), QString());
        QCOMPARE(e->text(1), QString());
        QCOMPARE(e->text(6), QString());
    };

    enterCall(QStringLiteral("Carl"), QStringLiteral("Site visit"));
    fx.click(e->cmdBtr(2));
    QVERIFY2(m_dialogs.shown().empty(), qPrintable(m_dialogs.messageTexts().join('|')));
    QCOMPARE(fx.lastCall().value("ReqBy").toString(), QStringLiteral("Carl"));
    QCOMPARE(fx.lastCall().value("Task").toString(), QStringLiteral("Site visit"));
    listsShowNothing();

    enterCall(QStringLiteral("Bob"), QStringLiteral("Advice given"));
    fx.click(e->cmdBtr(1));
    listsShowNothing();

    // Stored as shown: an empty requester and task.
    fx.retype(e->field(4), QStringLiteral("9:50"));
    fx.retype(e->field(9), QStringLiteral("45"));
    fx.click(e->field(8));
    fx.click(e->cmdBtr(2));
    QVERIFY2(m_dialogs.shown().empty(), qPrintable(m_dialogs.messageTexts().join('|')));
    QCOMPARE(fx.calls(), 2);
    QCOMPARE(fx.lastCall().value("ReqBy").toString(), e->cboReqBy()->currentText());
    QCOMPARE(fx.lastCall().value("Task").toString(), e->cboAction()->currentText());
}

void TestEntryArea::callWithinAMinuteIsStored_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("emptyHourly"); // the refusal of an empty rate
    QTest::newRow("en_US") << "en_US"
                           << "Data error The Hourly $ box is empty. Type the hourly rate as a "
                              "number, such as 37.5.";
    QTest::newRow("de_DE") << "de_DE"
                           << "Data error The Hourly $ box is empty. Type the hourly rate as a "
                              "number, such as 37,5.";
}

// A timed call that starts and stops within one minute is stored with 0
// minutes at no charge; a call without a rate is refused with a message that
// names the box and says what to type.
void TestEntryArea::callWithinAMinuteIsStored()
{
    QFETCH(QString, locale);
    QFETCH(QString, emptyHourly);
    QLocale::setDefault(QLocale(locale));
    Window fx;
    EntryArea* e = fx.e();
    fx.type(QStringLiteral("Carl"));
    fx.click(e->cmdStartTimer(0));
    fx.click(e->cboAction());
    fx.type(QStringLiteral("Phone"));
    fx.retype(e->field(9), QStringLiteral("60"));
    fx.click(e->field(6));
    store::pinClock(kNow.addSecs(40));                    // 14:05:49, the same minute
    QTRY_COMPARE(e->text(4), QStringLiteral("14:05:49")); // the running timer's stop time
    fx.click(e->cmdStartTimer(1));
    QCOMPARE(e->text(4), QStringLiteral("14:05:49"));
    QCOMPARE(e->text(5), QStringLiteral("0"));
    QCOMPARE(e->text(10), QStringLiteral(".00"));
    fx.click(e->cmdBtr(2));
    QVERIFY2(m_dialogs.shown().empty(), qPrintable(m_dialogs.messageTexts().join('|')));
    QCOMPARE(fx.calls(), 1);
    QCOMPARE(fx.lastCall().value("TotalMinutes").toInt(), 0);
    QCOMPARE(fx.lastCall().value("Charge").toDouble(), 0.0);
    QCOMPARE(fx.lastCall().value("TimeStart").toString(), QStringLiteral("14:05:09"));
    QCOMPARE(fx.lastCall().value("TimeStop").toString(), QStringLiteral("14:05:49"));

    // The next call has no rate yet: Insert says which box and what to type.
    fx.retype(e->field(4), QStringLiteral("14:30"));
    fx.click(e->field(6));
    fx.click(e->cmdBtr(2));
    QCOMPARE(m_dialogs.messageTexts(), QStringList{emptyHourly});
    QCOMPARE(m_dialogs.shown().at(0).message.title, QStringLiteral("Error"));
    QCOMPARE(fx.calls(), 1);
}

// Passing through fields with the mouse on an empty selection writes no
// time: the stop time and the minutes stay empty until a time is touched.
void TestEntryArea::leavingFieldsWritesNoTime()
{
    Window fx;
    EntryArea* e = fx.e();
    QCOMPARE(fx.w->events()->recordCount(), 0);
    store::pinClock(kNow.addSecs(2));
    for (QWidget* c : {e->field(6), e->field(9), e->field(8), e->field(7), e->field(10),
                       static_cast<QWidget*>(e->cboQuickNote()), e->field(0), e->field(2),
                       static_cast<QWidget*>(e->cboReqBy()), e->field(6)}) {
        fx.click(c);
        QVERIFY2(e->text(4).isEmpty(), qPrintable(c->objectName() + ": " + e->text(4)));
        QVERIFY2(e->text(5).isEmpty(), qPrintable(c->objectName() + ": " + e->text(5)));
    }
    QCOMPARE(e->text(3), QStringLiteral("14:05:09")); // the new entry's start, as it was
    QVERIFY2(m_dialogs.shown().empty(), qPrintable(m_dialogs.messageTexts().join('|')));
}

QTEST_MAIN(TestEntryArea)
#include "tst_entryarea.moc"
