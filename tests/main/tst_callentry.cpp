#include "dialogs/dialogs.h"
#include "main/timegrid/timegrid.h"
#include "main/ui/activitypanel.h"
#include "main/ui/callentry.h"
#include "main/ui/criteriapanel.h"
#include "main/ui/entryarea.h"
#include "main/ui/frmtickvale.h"
#include "main/ui/recordbuttons.h"
#include "main/ui/recordnavigator.h"
#include "store/clock.h"
#include "store/datasource.h"
#include "store/fieldvalues.h"
#include "store/schema.h"
#include "store/storecommand.h"
#include "tests/common/backends.h"
#include "tests/main/windowcase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace tv;
using namespace tv::ui;

namespace
{

// The numbers are what RecordButtons::click() receives, from Refresh at 0 to Delete at 4, so the
// order here has to follow the order of the buttons. The enum is unscoped: it turns into an int by
// itself, and the data tables carry it as an int and cast it back.
enum Button { Refresh = 0, Clear, Insert, Update, Delete };

// Gives a moment on 15 December 2026, the day the seeded calls of "today" carry. The text needs
// its seconds: "10:00" does not match the format and would give an invalid QTime.
QDateTime at(const QString& time)
{
    return QDateTime(QDate(2026, 12, 15), QTime::fromString(time, QStringLiteral("HH:mm:ss")));
}

// The order of the members matters. `paths` is built from `dir`, and since members are destroyed
// in reverse order the window goes first and the directory last, so the window never outlives the
// files it works on.
struct Fixture {
    QTemporaryDir dir;
    ProgramPaths paths{dir.path()};
    std::unique_ptr<frmTickvale> w;

    // `shared`: a shared store's address, for desktops working on one store.
    explicit Fixture(const std::function<void(Fixture&)>& seed = {}, const QString& shared = {})
    {
        // Runs for a shared store as well, so each desktop has a directory of its own;
        // `paths.store` is set afterwards, and the inserts and start() go by it. The name alice is
        // the one a fresh entry shows in field 0.
        store::createMissingFiles(dir.path(), {QStringLiteral("alice")});
        paths.store = shared;
        // A second desktop on a shared store finds it made and seeded.
        if (!shared.isEmpty() && !seed) {
            // Returning here keeps the two tasks below from being inserted a second time into a
            // store that both desktops use.
            start();
            return;
        }
        // One task with a rate and one with a rate of 0, so both kinds of charge can be tested.
        // Install goes in first, yet the task list shows Advice at 0 and Install at 1.
        store::runStoreCommand(paths.storePath(),
                               QStringLiteral("insert into TaskID (task, defaulthourly) values "
                                              "('Install', 60), ('Advice', 0)"));
        // The seed runs before start(), so load() already finds its rows; the startup test counts
        // them without pressing Refresh.
        if (seed)
            seed(*this);
        start();
    }
    // Shows the window on the store, as the program starts.
    void start()
    {
        // load() comes before subStartNewEntry(): the selection already stands on its first call
        // while the fields show a new one. That is the state the startup test describes.
        w = std::make_unique<frmTickvale>(paths);
        w->load();
        w->subStartNewEntry();
    }
    void addCall(const QString& user, const QString& date, const QString& start) const
    {
        // Fills just enough columns for a call to be selected and recognised; the note 'seeded' is
        // what tests look for to tell such a row from one the window wrote. The values are bound
        // in the order of the question marks.
        store::runStoreCommand(
            paths.storePath(),
            QStringLiteral("insert into events (UserID, DateComplete, TimeStart, "
                           "Notes) values (?,?,?, 'seeded')"),
            {user, date, start});
    }
    EntryArea* e() const { return w->entry(); }
    void click(Button b) const { w->recordButtons()->click(b); }
    void fill(const QStringList& texts) const // fields 0..12 in order
    {
        // A shorter list leaves the later fields as they are. Twelve texts set fields 0 to 11 and
        // do not touch the key in field 12.
        for (int i = 0; i < texts.size(); ++i)
            e()->setText(i, texts.at(i));
    }
    // Reads the table from the store with a separate data source, so the result does not depend on
    // the window's dates, position or unsaved fields. `columns` is put into the statement as it
    // is, so both a list of names and * work.
    QList<QVariantList> rows(const QString& columns) const
    {
        QList<QVariantList> out;
        store::DataSource ds(QStringLiteral("check"));
        ds.setDatabasePath(paths.storePath());
        // Ordering by the key makes the newest call the last row, which the charge test relies on
        // when it takes last().
        ds.setRecordSource(QStringLiteral("select %1 from events order by UniqueID").arg(columns));
        ds.open();
        for (int r = 0; r < ds.recordCount(); ++r) {
            QVariantList row;
            for (int c = 0; c < ds.fieldNames().size(); ++c)
                row << ds.value(r, c);
            out << row;
        }
        return out;
    }
};

} // namespace

class TestCallEntry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each row of a data table. The
    // tests count on 14:05:09 as the current time and on finding no message left over from the
    // test before.
    void init() { test::beginWindowCase(m_dialogs, at(QStringLiteral("14:05:09"))); }
    void cleanup() { setDialogs(nullptr); }

    void startupSelectsTodaysCallsOfEveryUser();
    void insertStoresTheCallAndPreparesTheNext();
    void insertWithBadValueWritesNothing_data();
    void insertWithBadValueWritesNothing();
    void commandsOnAnEmptySelection_data();
    void commandsOnAnEmptySelection();
    void deleteRemovesTheRowUnderTheNavigator();
    void clearKeepsTheKeySoUpdateWritesOverIt();
    void hostileTextComesBackByteForByte();
    void timerCountsMinuteBoundaries();
    void invalidStartIsReportedAndReplaced();
    void gridCellsGiveStartAndStop();
    void choosingATaskSetsRateAndCharge();
    void focusOnEmptySelectionAddsOneBlankRow();
    void computedChargeShowsWhatIsStored_data();
    void computedChargeShowsWhatIsStored();
    void refreshWithBadDateReportsDataError();
    void secondDesktopsUpdateOfAChangedCallIsRefused_data();
    void secondDesktopsUpdateOfAChangedCallIsRefused();

private:
    // Stands in for the real message boxes, which would wait for a person: shown() keeps the
    // messages with their titles and buttons, and pushAnswer() lays an answer ready for a coming
    // question.
    ScriptedDialogs m_dialogs;
};

void TestCallEntry::startupSelectsTodaysCallsOfEveryUser()
{
    Fixture fx([](Fixture& f) {
        f.addCall(QStringLiteral("bob"), QStringLiteral("2026-12-15"), QStringLiteral("09:00:00"));
        f.addCall(QStringLiteral("amy"), QStringLiteral("2026-12-15"), QStringLiteral("11:00:00"));
        f.addCall(QStringLiteral("amy"), QStringLiteral("2026-12-15"), QStringLiteral("08:00:00"));
        f.addCall(QStringLiteral("amy"), QStringLiteral("2026-12-14"), QStringLiteral("07:00:00"));
    });
    store::DataSource* ev = fx.w->events();
    QCOMPARE(ev->recordCount(), 3);
    QCOMPARE(ev->position(), 0);
    QStringList order;
    // The calls went in as bob 09:00, amy 11:00, amy 08:00 and must come out by user, then by
    // start, so insertion order cannot pass for the right one. The fourth call, of the day before,
    // must be missing.
    for (int r = 0; r < 3; ++r)
        order << ev->value(r, 1).toString() + QLatin1Char(' ') + ev->value(r, 4).toString();
    QCOMPARE(order, (QStringList{"amy 08:00:00", "amy 11:00:00", "bob 09:00:00"}));
    // The window starts on a fresh entry: nothing of the first call (another
    // person's) and not its key, only user, date and start of the new entry.
    const logic::EntryFields shown = fx.e()->texts();
    // The loop runs over the key field too. A key left over from the selected call would let an
    // Update meant for the new entry reach someone else's row.
    for (int i = 0; i < EntryArea::kFieldCount; ++i)
        if (i != logic::FieldUserID && i != logic::FieldDateComplete && i != logic::FieldTimeStart)
            QVERIFY2(shown[i].isEmpty(), qPrintable(QString::number(i) + ": " + shown[i]));
    QCOMPARE(fx.e()->text(0), QStringLiteral("alice"));
    QCOMPARE(fx.e()->text(3), QStringLiteral("14:05:09"));
    // Next shows the call under the navigator, the first.
    fx.e()->navigator()->move(RecordNavigator::Move::Next);
    QCOMPARE(fx.e()->text(6), QStringLiteral("seeded"));
    QCOMPARE(fx.e()->text(0), QStringLiteral("amy"));
}

void TestCallEntry::insertStoresTheCallAndPreparesTheNext()
{
    Fixture fx;
    // The texts follow the fields, not the table: field 7 goes to UserField2 and field 8 to
    // UserField1. Different words in the two show up a swap, which equal or empty ones would hide.
    fx.fill({"alice", "Install", "12-15-2026", "10:00", "10:30", "30", "Reset \"router\"",
             "field two", "field one", "60", "30.00", "O'Hara", ""});
    fx.click(Insert);
    QVERIFY2(m_dialogs.shown().empty(), qPrintable(m_dialogs.messageTexts().join('|')));
    const auto rows = fx.rows(QStringLiteral(
        "UserID, Task, DateComplete, TimeStart, TimeStop, TotalMinutes, Notes, UserField1, "
        "UserField2, ReqBy, Hourly, Charge"));
    QCOMPARE(rows.size(), 1);
    // The stored form differs from the typed one: 12-15-2026 becomes 2026-12-15, 10:00 gains its
    // seconds, and double quotes in the notes turn into single ones. The apostrophe in O'Hara
    // stays.
    QCOMPARE(rows[0],
             (QVariantList{"alice", "Install", "2026-12-15", "10:00:00", "10:30:00", 30,
                           "Reset 'router'", "field one", "field two", "O'Hara", 60.0, 30.0}));
    // The next call starts when this one stopped; user, date, minutes stay.
    QCOMPARE(fx.e()->text(3), QStringLiteral("10:30"));
    QCOMPARE(fx.e()->text(4), QString());
    QCOMPARE(fx.e()->text(5), QStringLiteral("30"));
    QCOMPARE(fx.e()->text(0), QStringLiteral("alice"));
    QCOMPARE(fx.e()->text(2), QStringLiteral("12-15-2026"));
    QCOMPARE(fx.e()->text(6), QString());
    QCOMPARE(fx.e()->text(11), QString());
}

void TestCallEntry::insertWithBadValueWritesNothing_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    // Each row names one field to spoil: 9 is the hourly rate, 2 the date and 5 the minutes.
    QTest::newRow("empty hourly") << 9 << "";
    QTest::newRow("date that is no date") << 2 << "31-31-2026";
    QTest::newRow("minutes that are no number") << 5 << "half an hour";
}

void TestCallEntry::insertWithBadValueWritesNothing()
{
    QFETCH(int, field);
    QFETCH(QString, text);
    Fixture fx;
    fx.fill({"alice", "Install", "12-15-2026", "10:00", "10:30", "30", "n", "", "", "60", "30.00",
             "Ann", ""});
    // Overwrites one value of a call that is otherwise complete, so the message can only come from
    // that field.
    fx.e()->setText(field, text);
    fx.click(Insert);
    QCOMPARE(m_dialogs.shown().size(), size_t(1));
    QVERIFY(m_dialogs.shown()[0].message.text.startsWith(QStringLiteral("Data error ")));
    QCOMPARE(m_dialogs.shown()[0].message.title, QStringLiteral("Error"));
    QCOMPARE(fx.rows(QStringLiteral("*")).size(), 0);
    QCOMPARE(fx.e()->text(4), QStringLiteral("10:30")); // fields not cleared
}

void TestCallEntry::commandsOnAnEmptySelection_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    // With no calls selected the two buttons stop for different reasons: Delete has no row to
    // stand on, Update has no key to look for. The update's text is compared by its beginning
    // only.
    QTest::newRow("delete: end of file") << int(Delete) << "At end of file."
                                         << "End of file";
    QTest::newRow("update: empty key") << int(Update) << "Data error "
                                       << "Error";
}

void TestCallEntry::commandsOnAnEmptySelection()
{
    QFETCH(int, button);
    QFETCH(QString, text);
    QFETCH(QString, title);
    Fixture fx;
    // The figures and the stop time are filled in because an empty rate is a data error of its own
    // on insert; with them in place the empty key is what remains.
    fx.e()->setText(9, QStringLiteral("1"));
    fx.e()->setText(10, QStringLiteral("1"));
    fx.e()->setText(5, QStringLiteral("1"));
    fx.e()->setText(4, QStringLiteral("10:00"));
    fx.click(Button(button));
    QCOMPARE(m_dialogs.shown().size(), size_t(1));
    QVERIFY(m_dialogs.shown()[0].message.text.startsWith(text));
    QCOMPARE(m_dialogs.shown()[0].message.title, title);
}

void TestCallEntry::deleteRemovesTheRowUnderTheNavigator()
{
    Fixture fx([](Fixture& f) {
        f.addCall(QStringLiteral("amy"), QStringLiteral("2026-12-15"), QStringLiteral("08:00:00"));
        f.addCall(QStringLiteral("bob"), QStringLiteral("2026-12-15"), QStringLiteral("09:00:00"));
    });
    fx.w->events()->moveLast();
    fx.e()->setText(12, QStringLiteral("1")); // typed over: the navigator's row counts
    // A new store numbers its calls from 1, so bob's, added second, is call 2, and the question
    // must name it although field 12 now says 1. No answer was pushed, so the scripted dialogs'
    // own default lets the deletion go on.
    fx.click(Delete);
    // The one box is the question before the call goes.
    QCOMPARE(m_dialogs.messageTexts(), QStringList{QStringLiteral("Delete call 2?")});
    const auto left = fx.rows(QStringLiteral("UserID"));
    QCOMPARE(left.size(), 1);
    QCOMPARE(left[0][0].toString(), QStringLiteral("amy"));
    QCOMPARE(fx.w->events()->recordCount(), 1);
    // The deleted row was the last, at position 1, so the position has to step back to 0 to stay
    // on a call.
    QCOMPARE(fx.w->events()->position(), 0);
}

// Clear empties the key field along with the others, so an Update after it has no call to write
// to. The seeded row keeps amy, her note and 08:00:00 even though the fields hold a complete new
// call by then.
void TestCallEntry::clearKeepsTheKeySoUpdateWritesOverIt()
{
    Fixture fx([](Fixture& f) {
        f.addCall(QStringLiteral("amy"), QStringLiteral("2026-12-15"), QStringLiteral("08:00:00"));
    });
    fx.e()->navigator()->move(RecordNavigator::Move::Next);
    // A key must be showing before Clear is pressed; without this check, finding the field empty
    // afterwards would prove nothing.
    QVERIFY2(!fx.e()->text(12).isEmpty(), qPrintable(fx.e()->text(6) + "|" + fx.e()->text(0)));
    fx.click(Clear);
    QCOMPARE(fx.e()->text(12), QString());
    QCOMPARE(fx.e()->text(3), QStringLiteral("14:05:09"));
    fx.fill(
        {"alice", "Advice", "12-15-2026", "13:00", "13:20", "20", "done", "", "", "0", "0", "Ann"});
    fx.click(Update);
    // Update says there is no call to update, and writes nothing.
    QCOMPARE(m_dialogs.shown().size(), size_t(1));
    QVERIFY2(m_dialogs.shown()[0].message.text.contains(QLatin1String("No call is in the fields")),
             qPrintable(m_dialogs.messageTexts().join('|')));
    const auto rows = fx.rows(QStringLiteral("UserID, Notes, TimeStart"));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0], (QVariantList{"amy", "seeded", "08:00:00"}));
}

void TestCallEntry::hostileTextComesBackByteForByte()
{
    Fixture fx;
    // A quote that would end an SQL string, a character that takes two QChars, right-to-left text
    // and a very long text: each breaks a different kind of careless handling on the way to the
    // store and back.
    const QStringList hostile{QStringLiteral("'; DROP TABLE events;--"), QStringLiteral("😀 emoji"),
                              QStringLiteral("שלום עולם"), QString(10000, QLatin1Char('x'))};
    for (const QString& text : hostile) {
        // The same text goes into two columns: whole into the notes, and cut to at most 255
        // characters into the requester, which matters for the text of 10,000.
        fx.fill({"alice", "t", "12-15-2026", "10:00", "10:30", "30", text, "", "", "1", "1",
                 text.left(255), ""});
        fx.click(Insert);
    }
    QVERIFY2(m_dialogs.shown().empty(), qPrintable(m_dialogs.messageTexts().join('|')));
    fx.w->criteria()->chkAllDates2()->setChecked(true);
    fx.click(Refresh);
    store::DataSource* ev = fx.w->events();
    QCOMPARE(ev->recordCount(), hostile.size());
    QStringList notes;
    for (int r = 0; r < ev->recordCount(); ++r)
        notes << ev->value(r, ev->fieldIndex(QStringLiteral("Notes"))).toString();
    QCOMPARE(notes, hostile); // same user, date and start: in insertion order
    // Moving the data source itself, without the navigator, also fills the fields: row 1 is the
    // emoji call.
    ev->moveTo(1);
    QCOMPARE(fx.e()->text(6), hostile[1]);
}

void TestCallEntry::timerCountsMinuteBoundaries()
{
    Fixture fx;
    // Three seconds pass between the two pinned times, but they cross 10:00:00, so the timer must
    // count 1 minute; rounding the three seconds would give 0. The clock is pinned before
    // startTimer(), because that call takes the start time from it.
    store::pinClock(at(QStringLiteral("09:59:58")));
    fx.w->callEntry()->startTimer();
    QVERIFY(fx.w->callEntry()->timerRunning());
    store::pinClock(at(QStringLiteral("10:00:01")));
    QTRY_COMPARE(fx.e()->text(4), QStringLiteral("10:00:01")); // the ticks follow the clock
    fx.w->callEntry()->stopTimer();
    QVERIFY(!fx.w->callEntry()->timerRunning());
    QCOMPARE(fx.e()->text(3), QStringLiteral("09:59:58"));
    QCOMPARE(fx.e()->text(5), QStringLiteral("1"));
}

void TestCallEntry::invalidStartIsReportedAndReplaced()
{
    Fixture fx;
    fx.e()->setText(3, QStringLiteral("teatime"));
    fx.e()->setText(4, QString());
    // Both times become the pinned 14:05:09, so the minutes come to 0. Only the unreadable start
    // is reported; the empty stop is filled in without a message.
    fx.w->callEntry()->subSetMinutes();
    QCOMPARE(m_dialogs.messageTexts(),
             QStringList{QStringLiteral("Invalid time.  Time will be changed to current time.")});
    QCOMPARE(m_dialogs.shown()[0].message.title, QStringLiteral("Invalid Time"));
    QCOMPARE(fx.e()->text(3), QStringLiteral("14:05:09"));
    QCOMPARE(fx.e()->text(4), QStringLiteral("14:05:09"));
    QCOMPARE(fx.e()->text(5), QStringLiteral("0"));
}

void TestCallEntry::gridCellsGiveStartAndStop()
{
    Fixture fx;
    auto* grid = fx.w->findChild<timegrid::TimeGrid*>(QStringLiteral("grdTime"));
    QVERIFY(grid);
    // A day has 24 × 6 = 144 steps of ten minutes, and the grid has one column more.
    QCOMPARE(grid->columnCount(), 145);
    // Emits the grid's signal directly, so this covers what the window does with a chosen span and
    // not how the mouse selects it. From 10:20 to 11:00 is 40 minutes.
    emit grid->cellsChosen(QStringLiteral("10:20"), QStringLiteral("11:00"));
    QCOMPARE(fx.e()->text(3), QStringLiteral("10:20"));
    QCOMPARE(fx.e()->text(4), QStringLiteral("11:00"));
    QCOMPARE(fx.e()->text(5), QStringLiteral("40"));
}

void TestCallEntry::choosingATaskSetsRateAndCharge()
{
    Fixture fx;
    fx.e()->setText(3, QStringLiteral("10:00"));
    fx.e()->setText(4, QStringLiteral("10:30"));
    QComboBox* tasks = fx.e()->cboAction();
    QCOMPARE(tasks->itemText(1), QStringLiteral("Install"));
    tasks->setCurrentIndex(1);
    // setCurrentIndex() does not emit activated(), which QComboBox keeps for a choice made by the
    // user, so the test sends it by hand. Half an hour at 60 then gives 30.00.
    emit tasks->activated(1);
    QCOMPARE(fx.e()->text(1), QStringLiteral("Install"));
    QCOMPARE(fx.e()->text(9), QStringLiteral("60"));
    QCOMPARE(fx.e()->text(10), QStringLiteral("30.00"));
    // A rate of 0 shows 0 and costs nothing, so the call can be stored.
    tasks->setCurrentIndex(0);
    emit tasks->activated(0);
    // The rate and the charge are written differently: a rate of nothing is "0", a charge of
    // nothing is ".00" without a leading zero.
    QCOMPARE(fx.e()->text(9), QStringLiteral("0"));
    QCOMPARE(fx.e()->text(10), QStringLiteral(".00"));
    // A typed task that is not chosen from the list is the task as typed; the
    // rate stays.
    tasks->setEditText(QStringLiteral("Something else"));
    QCOMPARE(fx.e()->text(1), QStringLiteral("Something else"));
    QCOMPARE(fx.e()->text(9), QStringLiteral("0"));
}

void TestCallEntry::computedChargeShowsWhatIsStored_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("stop");
    QTest::addColumn<double>("stored");
    for (const char* l : {"en_US", "en_GB", "de_DE"}) {
        QTest::newRow(qPrintable(QStringLiteral("half an hour at 60, %1").arg(QLatin1String(l))))
            << QString::fromLatin1(l) << "10:30" << 30.0;
        QTest::newRow(qPrintable(QStringLiteral("7 minutes at 60, %1").arg(QLatin1String(l))))
            << QString::fromLatin1(l) << "10:07" << 7.0;
        // A stop earlier than the start belongs to the next day: from 10:00 to 00:15 is 14 hours
        // and 15 minutes, or 855 minutes, and at 60 an hour each minute costs 1.
        QTest::newRow(qPrintable(QStringLiteral("over midnight, %1").arg(QLatin1String(l))))
            << QString::fromLatin1(l) << "00:15" << 855.0;
    }
}

// The charge computed in the entry area is the one stored, in every locale,
// and reads the same when the stored call is shown again.
void TestCallEntry::computedChargeShowsWhatIsStored()
{
    QFETCH(QString, locale);
    QFETCH(QString, stop);
    QFETCH(double, stored);
    // The default locale is shared by the whole process and is set before the window is built, so
    // the window starts under it. German writes a decimal comma, which is where a charge could be
    // misread.
    QLocale::setDefault(QLocale(locale));
    Fixture fx;
    fx.e()->setText(3, QStringLiteral("10:00"));
    fx.e()->setText(4, stop);
    QComboBox* tasks = fx.e()->cboAction();
    tasks->setCurrentIndex(1);
    emit tasks->activated(1);
    const QString shown = fx.e()->text(10);
    // Reads the shown text by the rules of the current locale instead of comparing it with a fixed
    // text, as the decimal sign differs between the rows.
    QCOMPARE(store::readNumber(shown, QLocale()), std::optional<double>(stored));
    fx.click(Button::Insert);
    QVERIFY2(m_dialogs.shown().empty(), qPrintable(m_dialogs.messageTexts().join('|')));
    QCOMPARE(fx.rows(QStringLiteral("Charge")).last().value(0).toDouble(), stored);
    QLocale::setDefault(QLocale::c());
}

void TestCallEntry::focusOnEmptySelectionAddsOneBlankRow()
{
    Fixture fx;
    // A window that is not yet exposed may not receive focus, and the focus event is what this
    // test is about.
    QVERIFY(QTest::qWaitForWindowExposed(fx.w.get()));
    QCOMPARE(fx.w->events()->recordCount(), 0);
    fx.e()->cboReqBy()->setEditText(QStringLiteral("Carol")); // typed before any field
    fx.e()->field(6)->setFocus();
    QTRY_COMPARE(fx.w->events()->recordCount(), 1);
    QCOMPARE(fx.e()->text(0), QStringLiteral("alice"));
    QCOMPARE(fx.e()->text(11), QStringLiteral("Carol")); // the blank row wipes nothing
    fx.e()->field(9)->setFocus();
    // Waits until the focus has really moved; counting the rows sooner could miss a second blank
    // row added by this move.
    QTRY_VERIFY(fx.e()->field(9)->hasFocus());
    QCOMPARE(fx.w->events()->recordCount(), 1);
    QCOMPARE(fx.rows(QStringLiteral("*")).size(), 0); // nothing written
}

void TestCallEntry::refreshWithBadDateReportsDataError()
{
    Fixture fx;
    fx.w->criteria()->fromDate()->setText(QStringLiteral("someday"));
    fx.click(Refresh);
    QCOMPARE(m_dialogs.shown().size(), size_t(1));
    QVERIFY(m_dialogs.shown()[0].message.text.startsWith(QStringLiteral("Data error ")));
}

// Two desktops show the same call; both change it. The second is told, and
// the first one's change stays until the second has read it.
void TestCallEntry::secondDesktopsUpdateOfAChangedCallIsRefused_data()
{
    tv::test::addBackendRows();
}

void TestCallEntry::secondDesktopsUpdateOfAChangedCallIsRefused()
{
    QFETCH(QString, backend);
    TV_REQUIRE_BACKEND(backend);
    // Declared before both fixtures, so the shared directory is still there when their windows
    // close.
    QTemporaryDir shared;
    store::createMissingFiles(shared.path(), {QStringLiteral("alice")});
    const QString location =
        tv::test::storeOf(backend, QDir(shared.path()).filePath(store::kDesktopStoreFile));
    // The first desktop gets a seed and the address, so it inserts the tasks and the call. The
    // second gets the address alone and takes the early return in the constructor.
    Fixture first(
        [](Fixture& f) {
            // Unlike addCall(), this also sets the task, the stop time, the minutes, the rate and
            // the charge, so that an Update from the fields has a complete call to write back.
            store::runStoreCommand(
                f.paths.storePath(),
                QStringLiteral("insert into events (UserID, Task, DateComplete, TimeStart, "
                               "TimeStop, TotalMinutes, Notes, UserField1, UserField2, ReqBy, "
                               "Hourly, Charge) values ('amy', 'Install', '2026-12-15', "
                               "'08:00:00', '08:30:00', 30, 'seeded', '', '', 'Ann', 60, 30)"));
        },
        location);
    strCurrentUser().clear(); // the other desktop is a program of its own
    Fixture second({}, location);
    // Both desktops must have read the call before either one writes; otherwise the second would
    // already hold the new state and have nothing to be refused for.
    for (Fixture* desktop : {&first, &second})
        desktop->e()->navigator()->move(RecordNavigator::Move::Next);
    QCOMPARE(second.e()->text(12), first.e()->text(12));

    first.e()->setText(6, QStringLiteral("first"));
    first.click(Update);
    QVERIFY2(m_dialogs.shown().empty(), qPrintable(m_dialogs.messageTexts().join('|')));
    // The first desktop may change its own change again.
    first.e()->setText(6, QStringLiteral("first, again"));
    // This works only if the first update also renews what the window remembers of the call.
    // Comparing with the state first read would take its own change for someone else's.
    first.click(Update);
    QVERIFY(m_dialogs.shown().empty());

    second.e()->setText(6, QStringLiteral("second"));
    second.click(Update);
    QCOMPARE(m_dialogs.shown().size(), size_t(1));
    QVERIFY2(
        m_dialogs.shown().front().message.text.contains(QLatin1String("changed by someone else")),
        qPrintable(m_dialogs.shown().front().message.text));
    // The refused update must leave the row alone: the store still has the first desktop's second
    // text.
    QCOMPARE(first.rows(QStringLiteral("Notes")), (QList<QVariantList>{{"first, again"}}));

    // Refreshed, the second desktop sees the change and may make its own;
    // asked first, it discards what it typed.
    m_dialogs.clear();
    // The answer is laid ready before the click, because the question comes up while Refresh is
    // still running. No gives up the typed "second", so the stored text can take its place in the
    // field.
    m_dialogs.pushAnswer(Dialogs::Answer::No);
    second.click(Refresh);
    QCOMPARE(m_dialogs.shown().size(), size_t(1));
    QCOMPARE(m_dialogs.shown().front().message.buttons, Dialogs::Buttons::YesNoCancel);
    // Forgets the question just checked, so that the empty list further down speaks for the last
    // update alone.
    m_dialogs.clear();
    QCOMPARE(second.e()->text(6), QStringLiteral("first, again"));
    second.e()->setText(6, QStringLiteral("second"));
    second.click(Update);
    QVERIFY2(m_dialogs.shown().empty(), qPrintable(m_dialogs.messageTexts().join('|')));
    QCOMPARE(first.rows(QStringLiteral("Notes")), (QList<QVariantList>{{"second"}}));
}

// The test class is declared in a .cpp, so the code moc generates for it has to be included here,
// after the class.
QTEST_MAIN(TestCallEntry)
#include "tst_callentry.moc"
