// A person who uses no mouse records a call with keys alone, from a fresh data
// folder, each key going to the control that has the focus.
#include "clock.h"
#include "dialogs.h"
#include "entryarea.h"
#include "frmtickvale.h"
#include "program.h"
#include "storecommand.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace tv;
using namespace tv::ui;

namespace
{

const QDateTime kNow(QDate(2026, 12, 15), QTime(14, 5, 9));

// Fails the test on any mouse event reaching a widget.
class NoMouse : public QObject
{
public:
    NoMouse() { qApp->installEventFilter(this); }
    ~NoMouse() override { qApp->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            ++count;
            break;
        default:
            break;
        }
        return false;
    }
};

QWidget* focused()
{
    QWidget* w = QApplication::focusWidget();
    return w ? w : QApplication::activeWindow();
}

void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    QTest::keyClick(focused(), k, m);
}

void type(const QString& text)
{
    QTest::keyClicks(focused(), text);
}

// Presses Tab (or Shift+Tab) until the focus is on the wanted control, at most
// a window's worth of presses.
bool tabTo(QWidget* target, bool backwards = false)
{
    for (int i = 0; i < 60 && QApplication::focusWidget() != target; ++i)
        key(backwards ? Qt::Key_Backtab : Qt::Key_Tab,
            backwards ? Qt::ShiftModifier : Qt::NoModifier);
    return QApplication::focusWidget() == target;
}

struct Fixture {
    QTemporaryDir dir;
    ProgramPaths paths{dir.filePath(QStringLiteral("data"))};
    Fixture() { QVERIFY2(prepareDataFolder(paths).isEmpty(), "data folder"); }

    QList<QStringList> calls() const
    {
        QList<QStringList> rows;
        const QString name = QStringLiteral("keyboard-read");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(paths.storePath());
            if (db.open()) {
                QSqlQuery q(QStringLiteral("select UserID, ReqBy, Task, DateComplete, TimeStart, "
                                           "TimeStop, TotalMinutes from events"),
                            db);
                while (q.next()) {
                    QStringList row;
                    for (int i = 0; i < 7; ++i)
                        row << q.value(i).toString();
                    rows << row;
                }
            }
        }
        QSqlDatabase::removeDatabase(name);
        return rows;
    }
};

} // namespace

class TestKeyboard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        store::pinClock(kNow);
        setDialogs(&m_dialogs);
        m_dialogs.clear();
    }
    void cleanup() { setDialogs(nullptr); }

    void aCallIsRecordedWithoutAMouse();

private:
    ScriptedDialogs m_dialogs;
};

void TestKeyboard::aCallIsRecordedWithoutAMouse()
{
    Fixture fx;
    NoMouse mouse;
    frmTickvale main(fx.paths);
    main.load();
    main.show();
    main.subStartNewEntry();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    EntryArea* entry = main.entry();

    // The new entry starts in Req By; the times are typed, not taken from the
    // calendar or the ten-minute cells.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(entry->cboReqBy()));
    type(QStringLiteral("Bob"));
    key(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(entry->cboAction()));
    type(QStringLiteral("Advice"));
    QVERIFY(tabTo(entry->field(3), true));
    key(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("09:00:00"));
    QVERIFY(tabTo(entry->field(4)));
    key(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("09:30:00"));
    QVERIFY(tabTo(entry->field(9)));
    type(QStringLiteral("60"));
    // Alt+I is also the menu's "&Import from Darezo PC": Tab reaches Insert.
    QVERIFY(tabTo(entry->cmdBtr(2)));
    key(Qt::Key_Space);
    QTRY_COMPARE(fx.calls().size(), 1);
    const QStringList call = fx.calls().first();
    QCOMPARE(call.mid(1, 2), (QStringList{"Bob", "Advice"}));
    QCOMPARE(call.mid(4, 3), (QStringList{"09:00:00", "09:30:00", "30"}));
    QVERIFY2(m_dialogs.messageTexts().isEmpty(), qPrintable(m_dialogs.messageTexts().join("\n")));

    QCOMPARE(mouse.count, 0);
}

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
