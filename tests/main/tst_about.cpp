/*
 * Tests how the program finds and starts a system information tool, and how the About window
 * behaves when opened from the Help menu. SysInfoFixture swaps the registry file, PATH and the
 * program starter for its own, so no real tool is run and the command lines can be compared.
 * Registry text goes in first, then the lookup runs, then the recorded starts and the recorded
 * messages are checked. Messages go to a ScriptedDialogs object that is installed before each test
 * and taken out after it.
 */
#include "dialogs/dialogs.h"
#include "main/ui/frmabout.h"
#include "main/ui/frmtickvale.h"
#include "main/ui/sysinfo.h"
#include "store/schema.h"
#include "tests/main/menuclick.h"
#include "ui/twips.h"

#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace tv;
using namespace tv::ui;

namespace
{

const QString kUnavailable = QStringLiteral("System Information Is Unavailable At This Time");

// A registry file, an empty PATH folder for desktop tools, and a recording
// program starter.
struct SysInfoFixture {
    // Declared first because the paths below are built from it as the members are initialised. It
    // also goes last, after the destructor has put the environment back.
    QTemporaryDir dir;
    QString registry = dir.filePath(QStringLiteral("registry.reg"));
    QString bin = dir.filePath(QStringLiteral("bin"));
    // Read while the members are initialised, before the constructor body replaces PATH.
    QByteArray savedPath = qgetenv("PATH");
    QStringList started;
    // What the starter reports back. Set to false, a start is still recorded but counts as failed.
    bool startWorks = true;

    // Points registry lookup and PATH into the temporary folder. The registry file itself is not
    // made here, so a test that skips writeRegistry() runs without one.
    SysInfoFixture()
    {
        QDir().mkpath(bin);
        qputenv("TICKVALE_REGISTRY", registry.toUtf8());
        qputenv("PATH", bin.toUtf8());
        // The starter captures this object, so it must not outlive it; the destructor clears it.
        // Program and arguments are joined by spaces into one line for easy comparison.
        setProgramStarter([this](const QString& program, const QStringList& arguments) {
            started << (QStringList{program} + arguments).join(QLatin1Char(' '));
            return startWorks;
        });
    }
    ~SysInfoFixture()
    {
        setProgramStarter({});
        qunsetenv("TICKVALE_REGISTRY");
        qputenv("PATH", savedPath);
    }
    void writeRegistry(const QByteArray& text) const
    {
        QFile f(registry);
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
            qFatal("cannot write the registry file");
    }
    // Makes the missing folders too, so a path such as "msinfo/MSINFO32.EXE" can be given at once.
    // A file that has to be found through PATH needs the executable flag.
    QString addFile(const QString& path, bool executable = false) const
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        f.write("#!/bin/sh\n");
        f.close();
        if (executable)
            f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        return path;
    }
};

// Three cases for the reader: PATH ends in a 00 byte, Raw has no such end, and Number is not a
// string at all.
const QByteArray kKeys = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\n"
                         "\"PATH\"=hex(1):2f,74,2f,6d,73,69,6e,66,6f,00\n"
                         "\"Raw\"=hex(1):61,62\n"
                         "\"Number\"=dword:00000001\n";

} // namespace

class TestAbout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_dialogs.clear();
        setDialogs(&m_dialogs);
    }
    // The dialogs pointer leads to a member of this class, so it is withdrawn after each test.
    void cleanup() { setDialogs(nullptr); }

    void getKeyValueReadsStrings_data();
    void getKeyValueReadsStrings();
    void sysInfoStartsTheFirstToolFound_data();
    void sysInfoStartsTheFirstToolFound();
    void aboutFromTheHelpMenu();

private:
    ScriptedDialogs m_dialogs;
};

void TestAbout::getKeyValueReadsStrings_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QString>("text");
    const QString key = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
    QTest::newRow("value ending in NUL used without it") << key << "PATH" << true << "/t/msinfo";
    QTest::newRow("value without NUL used whole") << key << "Raw" << true << "ab";
    // A value of the wrong type counts as read, so the result is true, but the caller's text is
    // not touched. A missing value differs in both: false, and the text is emptied.
    QTest::newRow("value of another type leaves the text") << key << "Number" << true << "before";
    QTest::newRow("missing value gives false and empty") << key << "None" << false << "";
    QTest::newRow("missing key gives false and empty")
        << "SOFTWARE\\Microsoft\\Shared Tools Location"
        << "MSINFO" << false << "";
}

void TestAbout::getKeyValueReadsStrings()
{
    QFETCH(QString, key);
    QFETCH(QString, name);
    QFETCH(bool, read);
    QFETCH(QString, text);
    SysInfoFixture fx;
    fx.writeRegistry(kKeys);
    // A start value that is not empty tells "left alone" apart from "emptied".
    QString value = QStringLiteral("before");
    QCOMPARE(GetKeyValue(registry::Root::LocalMachine, key, name, value), read);
    QCOMPARE(value, text);
}

// The rows follow the order of the search: the path in the registry, the tool in the registry's
// folder, then the desktop tools on PATH. The second row offers both a registry path and hardinfo,
// and the registry has to win.
void TestAbout::sysInfoStartsTheFirstToolFound_data()
{
    QTest::addColumn<QByteArray>("registry");
    QTest::addColumn<QString>("msinfo32"); // a file made in the fixture folder
    QTest::addColumn<QString>("onPath");   // a program made in the PATH folder
    QTest::addColumn<bool>("startWorks");
    QTest::addColumn<QString>("started"); // @ stands for the fixture folder
    QTest::newRow("no tool: the message, nothing started") << QByteArray() << ""
                                                           << "" << true << "";
    QTest::newRow("registry path, before any desktop tool") << kKeys << ""
                                                            << "hardinfo" << true << "/t/msinfo";
    QTest::newRow("registry folder holding the tool")
        << QByteArray("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools Location]\n"
                      "\"MSINFO\"=\"@/msinfo\"\n")
        << "msinfo/MSINFO32.EXE"
        << "" << true << "@/msinfo/MSINFO32.EXE";
    QTest::newRow("registry folder without the tool: desktop tool")
        << QByteArray("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools Location]\n"
                      "\"MSINFO\"=\"@/msinfo\"\n")
        << ""
        << "kinfocenter" << true << "@/bin/kinfocenter";
    QTest::newRow("desktop tool with its arguments")
        << QByteArray() << ""
        << "gnome-control-center" << true << "@/bin/gnome-control-center info-overview";
    QTest::newRow("a tool that does not start: the message") << kKeys << ""
                                                             << "" << false << "/t/msinfo";
}

void TestAbout::sysInfoStartsTheFirstToolFound()
{
    QFETCH(QByteArray, registry);
    QFETCH(QString, msinfo32);
    QFETCH(QString, onPath);
    QFETCH(bool, startWorks);
    QFETCH(QString, started);
    SysInfoFixture fx;
    fx.startWorks = startWorks;
    // Puts the real folder in place of @, as is done for the expected command line further down.
    // The folder's name is new in each run and cannot stand in the data rows.
    if (!registry.isEmpty())
        fx.writeRegistry(registry.replace('@', fx.dir.path().toUtf8()));
    if (!msinfo32.isEmpty())
        fx.addFile(fx.dir.filePath(msinfo32));
    if (!onPath.isEmpty())
        fx.addFile(QDir(fx.bin).filePath(onPath), true);
    StartSysInfo();
    started.replace(QLatin1Char('@'), fx.dir.path());
    QCOMPARE(fx.started, started.isEmpty() ? QStringList() : QStringList{started});
    // The message is due in two cases: nothing was found, or the tool found did not start. In the
    // second the start is recorded as well, so both lists are filled.
    const bool message = started.isEmpty() || !startWorks;
    QCOMPARE(m_dialogs.messageTexts(), message ? QStringList{kUnavailable} : QStringList());
    if (message) {
        QCOMPARE(m_dialogs.shown().front().message.title, QStringLiteral("Tickvale"));
        QCOMPARE(m_dialogs.shown().front().message.buttons, Dialogs::Buttons::Ok);
    }
}

void TestAbout::aboutFromTheHelpMenu()
{
    QTemporaryDir data;
    store::createMissingFiles(data.path(), {QStringLiteral("alice")});
    // Made before the window, so it is destroyed after it and the recording starter stays in place
    // as long as the window exists.
    SysInfoFixture fx;
    fx.writeRegistry(kKeys);
    frmTickvale w(ProgramPaths{data.path()});
    w.load();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    QVERIFY(clickMenuItem(w.menuBar(), w.menus().mnuHelp, w.menus().mnuAbout));
    // A QPointer turns null when the window is deleted, which is how the test sees below that
    // closing also destroys it.
    QPointer<frmAbout> about = w.findChild<frmAbout*>();
    QVERIFY(about);
    QVERIFY(QTest::qWaitForWindowExposed(about));
    QVERIFY(!about->isModal());
    QCOMPARE(about->windowTitle(), QStringLiteral("About Tickvale"));
    QVERIFY(QRegularExpression(QStringLiteral("^Version \\d+\\.\\d+\\.\\d+$"))
                .match(about->lblVersion()->text())
                .hasMatch());
    QCOMPARE(about->lblTitle()->text(), QStringLiteral("Darezo PC Tickvale - Desktop Edition"));
    QVERIFY(
        about->lblDescription()->text().endsWith(QStringLiteral("Run Reports, graghs and more.")));
    // The whole description shows, whatever the font.
    QLabel* description = about->lblDescription();
    // heightForWidth() gives the height the wrapped text needs at the label's present width, so
    // the check does not depend on a certain font.
    QVERIFY(description->height() >= description->heightForWidth(description->width()));
    QCOMPARE(about->size(), QSize(twips::toPixels(5730), twips::toPixels(3555)));
    QCOMPARE(about->cmdOK()->geometry(), QRect(twips::toPixels(4245), twips::toPixels(2625),
                                               twips::toPixels(1260), twips::toPixels(345)));
    QVERIFY(about->cmdOK()->isDefault());

    // Asking again shows the same window.
    w.menus().mnuAbout->trigger();
    // Counts the children of the main window: a second About window would show up here even if it
    // covered the first.
    QCOMPARE(w.findChildren<frmAbout*>().size(), 1);

    QTest::mouseClick(about->cmdSysInfo(), Qt::LeftButton);
    QCOMPARE(fx.started, QStringList{QStringLiteral("/t/msinfo")});
    QVERIFY(m_dialogs.shown().empty());
    // Alt+S is the button's key.
    QCOMPARE(about->cmdSysInfo()->shortcut(), QKeySequence(QStringLiteral("Alt+S")));

    QTest::mouseClick(about->cmdOK(), Qt::LeftButton);
    // Waits, because the deletion may come later through the event loop and not during the click.
    QTRY_VERIFY(!about);

    // Escape closes it as OK does.
    QVERIFY(clickMenuItem(w.menuBar(), w.menus().mnuHelp, w.menus().mnuAbout));
    // The old window is gone and the pointer null, so the new one has to be looked up again.
    about = w.findChild<frmAbout*>();
    QVERIFY(about);
    QVERIFY(QTest::qWaitForWindowExposed(about));
    QTest::keyClick(about, Qt::Key_Escape);
    QTRY_VERIFY(!about);
}

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
