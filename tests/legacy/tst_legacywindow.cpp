// A person moving from the earlier program copies its files into the data
// folder and starts Tickvale: told once what was converted and where the
// originals are, they list a day of their calls as they were stored.
#include "dialogs/dialogs.h"
#include "main/ui/activitypanel.h"
#include "main/ui/frmtickvale.h"
#include "main/ui/program.h"
#include "store/clock.h"
#include "store/datasource.h"
#include "tests/legacy/legacyfixture.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace tv;
using namespace tv::ui;
using namespace legacy_fixture;

class TestLegacyWindow : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        store::pinClock(QDateTime(QDate(2027, 1, 3), QTime(9, 0)));
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        setDialogs(&m_dialogs);
        m_dialogs.clear();
    }
    void cleanup()
    {
        setDialogs(nullptr);
        QLocale::setDefault(QLocale::c());
    }

    void listsTheConvertedCalls();
    void refusedFileNamedAtStart();

private:
    ScriptedDialogs m_dialogs;
};

void TestLegacyWindow::listsTheConvertedCalls()
{
    QTemporaryDir dir;
    QVERIFY(layOut(QStringLiteral("store-2000"), dir.path()));
    ProgramPaths paths;
    QString notice;
    QCOMPARE(startupPaths({QStringLiteral("Tickvale"), QStringLiteral("--data-dir"), dir.path()},
                          paths, &notice),
             QString());
    QVERIFY2(
        notice.contains(QDir::toNativeSeparators(dir.filePath("PCDizudavar.mdb"))) &&
            notice.contains(QStringLiteral("1946 calls")) &&
            notice.contains(QDir::toNativeSeparators(dir.filePath("PCDizudavar.jet-original.mdb"))),
        qPrintable(notice));

    // The day of the profile's user with the most calls.
    QJsonArray expected;
    for (const QJsonValue& v :
         truth(QStringLiteral("store-2000"))["PCDizudavar.mdb"].toObject()["events"].toArray())
        if (v["UserID"] == QStringLiteral("jsmith") && v["DateComplete"] == "2003-12-26")
            expected.append(v);
    QCOMPARE(expected.size(), 14);

    frmTickvale w(paths);
    w.load();
    w.subStartNewEntry();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QMenuBar* bar = w.menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(w.menus().mnuActivity).center());
    ActivityPanel* panel = w.activity();
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->txtUserName()->text(), QStringLiteral("jsmith"));
    for (QLineEdit* box : {panel->fromDate(), panel->toDate()}) {
        QTest::mouseClick(box, Qt::LeftButton);
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("12-26-2003"));
    }
    QTest::mouseClick(panel->command(0), Qt::LeftButton); // Refresh
    QTableView* grid = panel->grid();
    QTRY_COMPARE(grid->model()->rowCount(), expected.size());
    // Each call as stored, in order of start: the listing orders by it.
    QList<QJsonObject> byStart;
    for (const QJsonValue& v : expected)
        byStart.append(v.toObject());
    std::sort(byStart.begin(), byStart.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return a["TimeStart"].toString() < b["TimeStart"].toString();
    });
    const auto cell = [&](int row, const char* column) {
        return grid->model()
            ->index(row, w.events()->fieldIndex(QString::fromLatin1(column)))
            .data(Qt::EditRole);
    };
    for (int r = 0; r < byStart.size(); ++r) {
        QCOMPARE(cell(r, "UniqueID").toLongLong(), byStart[r]["UniqueID"].toInteger());
        QCOMPARE(cell(r, "Task").toString(), byStart[r]["Task"].toString());
        QCOMPARE(cell(r, "TotalMinutes").toLongLong(), byStart[r]["TotalMinutes"].toInteger());
        QCOMPARE(cell(r, "Notes").toString(), byStart[r]["Notes"].toString());
    }
    QVERIFY(m_dialogs.shown().empty());

    // The next start finds the stores: nothing is said again.
    QString second;
    ProgramPaths again;
    QCOMPARE(startupPaths({QStringLiteral("Tickvale"), QStringLiteral("--data-dir"), dir.path()},
                          again, &second),
             QString());
    QCOMPARE(second, QString());
}

void TestLegacyWindow::refusedFileNamedAtStart()
{
    // A store cut short: the start names it and what to do, and nothing of
    // the folder changes (no new empty store either).
    QTemporaryDir dir;
    QVERIFY(layOut(QStringLiteral("store-2000"), dir.path()));
    const QString store = dir.filePath(QStringLiteral("PCDizudavar.mdb"));
    QVERIFY(writeFile(store, readFile(store).left(200 * 1024)));
    const QStringList before = QDir(dir.path()).entryList(QDir::Files);
    const QByteArray bytes = readFile(store);
    ProgramPaths paths;
    const QString problem =
        startupPaths({QStringLiteral("Tickvale"), QStringLiteral("--data-dir"), dir.path()}, paths);
    QVERIFY2(problem.contains(QStringLiteral("\"%1\"").arg(QDir::toNativeSeparators(store))) &&
                 problem.contains(QStringLiteral("is damaged")) &&
                 problem.contains(QStringLiteral("Compact and Repair")),
             qPrintable(problem));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), before);
    QCOMPARE(readFile(store), bytes);
}

QTEST_MAIN(TestLegacyWindow)
#include "tst_legacywindow.moc"
