// The background chooser, called by name as a host calls it: the dialog it shows, what it
// remembers and where, invalid choices, cancels and the failures it reports.
#include "dialogs/control_dialogs.h"
#include "dialogs/dialogs.h"
#include "tests/wallpaper/recording_target.h"
#include "wallpaper/vorn_tilo.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// Runs the chooser against scripted dialogs and checks the picture it holds and the settings it
// leaves. A test queues answers with pushFile(), then calls choose(), which invokes
// GetNewWallpaper by name; m_dialogs gives the answers and records what was shown. remembered()
// then reads the store, where a target's name and index decide the section. The answers have to be
// queued before choose(), and init() gives every test an empty store, an empty script and a new
// control.
const QString kTitle = QStringLiteral("Locate a New Background");
const QString kFilter = QStringLiteral("Pictures (*.jpg *.gif *.bmp *.wmf *.emf)");
// Compared as a whole, including the two spaces between the sentences. The reason for a refusal
// follows it after an empty line.
const QString kInvalid = QStringLiteral("Invalid Picture Format.  Try a different Picture");

// A target with a window, as a form or a picture box has.
class WindowTarget : public RecordingTarget
{
    Q_OBJECT
    Q_PROPERTY(qulonglong hWnd READ hWnd)
public:
    using RecordingTarget::RecordingTarget;
    // Any fixed number will do, as the tests depend only on the property being there: a target
    // without it is reported as an error.
    qulonglong hWnd() const { return 0x2a; }
};

// Declares Index as a property, so that a lookup by name finds it. WindowTarget has none, which is
// how a control outside any array looks to the chooser.
class IndexedWindowTarget : public WindowTarget
{
    Q_OBJECT
    Q_PROPERTY(int Index READ index)
public:
    IndexedWindowTarget(const QString& name, int index) : WindowTarget(name), m_index(index) {}
    int index() const { return m_index; }

private:
    int m_index;
};

} // namespace

// The settings and pictures live in one temporary folder for the whole run, so tests that must not
// meet each other's pictures use subfolders of their own.
class TstWallpaperChooser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void choiceRemembersFileAndFolder();
    void folderCutAtFirstOccurrenceOfName();
    void invalidChoicesAskAgainAndOnlyValidIsSaved();
    void sectionPerArrayMember_data();
    void sectionPerArrayMember();
    void sameNameOnTwoWindowsSharesSection();
    void cancelChangesNothing();
    void emptyApplicationName_data();
    void emptyApplicationName();
    void targetWithoutNameFailsToCaller();
    void targetWithoutWindowReportsError();
    void unreadableChoiceIsRememberedHolderKept();
    void applicationNameStaysInsideStore();
    void loadWallpaperPaintsTheChoice();

private:
    int choose(const QVariant& app, QObject* target);
    QString picture(const QString& relative, QSize size, QColor colour = Qt::darkGreen);
    QString notPicture(const QString& relative);
    QVariant remembered(const QString& app, const QString& key) const;
    QList<tv::ScriptedDialogs::Shown> fileDialogs() const;

    QTemporaryDir m_dir;
    tv::ScriptedDialogs m_dialogs;
    tv::ControlDialogs m_bridge;
    // Declared last and therefore destroyed first, before the bridge it was given as its message
    // sink.
    std::unique_ptr<Vorn_TILO> m_control;
};

void TstWallpaperChooser::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Must come before the first QSettings is made, since the path has no effect on objects that
    // already exist. It also keeps the tests away from the user's own settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.filePath("store"));
}

void TstWallpaperChooser::init()
{
    // Most tests use the same application name, so a folder remembered by one would turn up as the
    // initial folder of the next. Some tests also check that no store was created at all. This
    // runs before each data row too.
    QDir(m_dir.filePath("store")).removeRecursively();
    m_dialogs.clear();
    tv::setDialogs(&m_dialogs);
    m_control = std::make_unique<Vorn_TILO>();
    // At 15 twips a pixel this is a screen of 1024 x 768, whatever the machine has.
    m_control->setScreenTwips({15360.0, 11520.0});
    m_control->setTwipsPerPixel({15.0, 15.0});
    QVERIFY(
        QMetaObject::invokeMethod(m_control.get(), "SetMessageSink", Q_ARG(QObject*, &m_bridge)));
}

void TstWallpaperChooser::cleanup()
{
    // The script is a member of this object, so the program-wide pointer to it is taken back after
    // each test and cannot outlive it.
    tv::setDialogs(nullptr);
}

int TstWallpaperChooser::choose(const QVariant& app, QObject* target)
{
    // -1 remains if the call sets no result and -2 means that no such method could be invoked.
    // Neither can be mistaken for the 0 and 438 that the tests expect.
    int result = -1;
    if (!QMetaObject::invokeMethod(m_control.get(), "GetNewWallpaper", Q_RETURN_ARG(int, result),
                                   Q_ARG(QVariant, app), Q_ARG(QObject*, target)))
        return -2;
    return result;
}

QString TstWallpaperChooser::picture(const QString& relative, QSize size, QColor colour)
{
    const QString path = m_dir.filePath(relative);
    QDir().mkpath(QFileInfo(path).path());
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    // Only the suffix bmp selects BMP; any other name is written as JPEG. The tests compare sizes
    // and paths, not colours, so the loss in JPEG does no harm.
    image.save(path, QFileInfo(path).suffix() == "bmp" ? "BMP" : "JPG");
    return path;
}

QString TstWallpaperChooser::notPicture(const QString& relative)
{
    const QString path = m_dir.filePath(relative);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // The text starts with a real GIF signature, so a check of the first bytes alone would accept
    // it. It has to be refused because what follows is no picture.
    if (file.open(QIODevice::WriteOnly))
        file.write("GIF89a, or so it says\n");
    return path;
}

QVariant TstWallpaperChooser::remembered(const QString& app, const QString& key) const
{
    // Opens the store anew on each call, so it reads what was saved rather than what the control
    // has in memory. A key that was never written gives an invalid QVariant.
    QSettings store(QSettings::NativeFormat, QSettings::UserScope,
                    QString::fromLatin1(Vorn_TILO::kSettingsOrganization), app);
    return store.value(key);
}

QList<tv::ScriptedDialogs::Shown> TstWallpaperChooser::fileDialogs() const
{
    // Keeps the order in which the dialogs appeared and leaves out message boxes, so first() and
    // last() are the first and the latest file dialog.
    QList<tv::ScriptedDialogs::Shown> out;
    for (const auto& shown : m_dialogs.shown())
        if (shown.kind == tv::ScriptedDialogs::Shown::Kind::File)
            out << shown;
    return out;
}

void TstWallpaperChooser::choiceRemembersFileAndFolder()
{
    const QString sky = picture("pics/sky.jpg", {40, 30});
    WindowTarget target("frmMain");
    m_dialogs.pushFile(sky);
    QCOMPARE(choose("Tickle", &target), 0);

    // This list is a copy, so the references into it stay valid when choose() shows another dialog
    // further down.
    const auto dialogs = fileDialogs();
    QCOMPARE(dialogs.size(), 1);
    const auto& request = dialogs.first().request;
    QCOMPARE(dialogs.first().message.title, kTitle);
    QCOMPARE(request.filter, kFilter);
    QCOMPARE(request.folder, QString());
    QVERIFY(!request.save);
    QVERIFY(m_dialogs.messageTexts().isEmpty());
    QCOMPARE(m_control->picture().size(), QSize(40, 30));
    QCOMPARE(remembered("Tickle", "frmMain/Filename").toString(), sky);
    // The folder is saved with its closing slash and goes back to the dialog in the same form.
    QCOMPARE(remembered("Tickle", "frmMain/BackGround_Dir").toString(),
             m_dir.filePath("pics") + "/");
    QVERIFY(target.tiles.isEmpty()); // the chooser does not repaint

    // The next dialog for the same target opens in that folder.
    m_dialogs.pushFile(std::nullopt);
    QCOMPARE(choose("Tickle", &target), 0);
    QCOMPARE(fileDialogs().last().request.folder, m_dir.filePath("pics") + "/");
}

void TstWallpaperChooser::folderCutAtFirstOccurrenceOfName()
{
    // The folder bears the file's own name. Cutting the path at the first "sky.jpg" leaves the
    // temporary folder and a slash, not the inner folder that really holds the file.
    const QString path = picture("sky.jpg/sky.jpg", {10, 10});
    WindowTarget target("frmMain");
    m_dialogs.pushFile(path);
    QCOMPARE(choose("Tickle", &target), 0);
    QCOMPARE(remembered("Tickle", "frmMain/Filename").toString(), path);
    QCOMPARE(remembered("Tickle", "frmMain/BackGround_Dir").toString(), m_dir.path() + "/");
}

void TstWallpaperChooser::invalidChoicesAskAgainAndOnlyValidIsSaved()
{
    const QString notes = notPicture("first/notes.gif");
    QFile emf(QStringLiteral(VORN_FIXTURES "/shapes.emf"));
    QVERIFY(emf.open(QIODevice::ReadOnly));
    const QString cut = m_dir.filePath("first/cut.emf");
    QFile cutFile(cut);
    QVERIFY(cutFile.open(QIODevice::WriteOnly));
    // The first 300 bytes keep the start of a real metafile, so the file is recognised but ends
    // too early. It is closed before the chooser runs, or the data might still be in the buffer.
    cutFile.write(emf.readAll().left(300));
    cutFile.close();
    const QString valid = m_dir.filePath("second/shapes.wmf");
    QDir().mkpath(m_dir.filePath("second"));
    QVERIFY(QFile::copy(QStringLiteral(VORN_FIXTURES "/shapes.wmf"), valid));

    WindowTarget target("frmMain");
    // All three answers are used up by one call: a refused picture brings a message and then the
    // dialog again, until a choice is valid or the user cancels.
    m_dialogs.pushFile(notes);
    m_dialogs.pushFile(cut);
    m_dialogs.pushFile(valid);
    QCOMPARE(choose("Tickle", &target), 0);

    // Each refusal says why, after the message itself.
    const QString damaged =
        QStringLiteral("\n\nThe picture is damaged: its data is cut short or contradicts itself.");
    QCOMPARE(m_dialogs.messageTexts(), (QStringList{kInvalid + damaged, kInvalid + damaged}));
    const auto dialogs = fileDialogs();
    QCOMPARE(dialogs.size(), 3);
    for (const auto& shown : dialogs)
        QCOMPARE(shown.request.folder, QString()); // each time in the same initial folder
    // The size of the valid metafile, so neither refused file reached the holder. The saved folder
    // is likewise the one of the last choice.
    QCOMPARE(m_control->picture().size(), QSize(200, 150));
    QCOMPARE(remembered("Tickle", "frmMain/Filename").toString(), valid);
    QCOMPARE(remembered("Tickle", "frmMain/BackGround_Dir").toString(),
             m_dir.filePath("second") + "/");
}

void TstWallpaperChooser::sectionPerArrayMember_data()
{
    QTest::addColumn<int>("index"); // -1: not a control-array member
    QTest::addColumn<QString>("section");
    QTest::newRow("index 1 appends _01") << 1 << "picBox_01";
    QTest::newRow("index 2 appends _02") << 2 << "picBox_02";
    // Index 0 and no index lead to the same section, so member 0 of an array shares its memory
    // with a lone control of that name.
    QTest::newRow("index 0 uses the bare name") << 0 << "picBox";
    QTest::newRow("no index uses the bare name") << -1 << "picBox";
}

void TstWallpaperChooser::sectionPerArrayMember()
{
    QFETCH(int, index);
    QFETCH(QString, section);

    // Member 1 already has its own picture and folder; the others must not see them.
    {
        // The inner block matters: the store is written out when the object is destroyed, before
        // the chooser looks for the folder.
        QSettings store(QSettings::NativeFormat, QSettings::UserScope,
                        QString::fromLatin1(Vorn_TILO::kSettingsOrganization), "Tickle");
        store.setValue("picBox_01/BackGround_Dir", "/pictures/of/one/");
    }
    // A folder for each row, such as member2 or member-1, makes the saved folder differ from row
    // to row.
    const QString path = picture(QStringLiteral("member%1/tile.bmp").arg(index), {8, 8});
    std::unique_ptr<WindowTarget> target;
    if (index < 0)
        target = std::make_unique<WindowTarget>("picBox");
    else
        target = std::make_unique<IndexedWindowTarget>("picBox", index);
    m_dialogs.pushFile(path);
    QCOMPARE(choose("Tickle", target.get()), 0);

    // Only the row with index 1 reads the section filled above. The others start with no folder,
    // even though the base name is the same.
    QCOMPARE(fileDialogs().first().request.folder,
             index == 1 ? QStringLiteral("/pictures/of/one/") : QString());
    QCOMPARE(remembered("Tickle", section + "/Filename").toString(), path);
    QCOMPARE(remembered("Tickle", section + "/BackGround_Dir").toString(),
             QFileInfo(path).path() + "/");
    // For index 1 the seeded folder has just been replaced by the new one, so the check that it is
    // untouched applies only to the other rows.
    if (index != 1)
        QCOMPARE(remembered("Tickle", "picBox_01/BackGround_Dir").toString(),
                 QStringLiteral("/pictures/of/one/"));
}

void TstWallpaperChooser::sameNameOnTwoWindowsSharesSection()
{
    // Two picture boxes named Picture1 on different windows: one section, one memory.
    QObject firstWindow;
    QObject secondWindow;
    auto* first = new WindowTarget("Picture1", &firstWindow);
    auto* second = new WindowTarget("Picture1", &secondWindow);
    const QString one = picture("one/a.jpg", {10, 10});
    const QString two = picture("two/b.jpg", {12, 12});

    m_dialogs.pushFile(one);
    QCOMPARE(choose("Tickle", first), 0);
    m_dialogs.pushFile(two);
    QCOMPARE(choose("Tickle", second), 0);

    // The second window's dialog opens in the folder chosen for the first, and its file then
    // replaces the first one in the shared section.
    QCOMPARE(fileDialogs().last().request.folder, m_dir.filePath("one") + "/");
    QCOMPARE(remembered("Tickle", "Picture1/Filename").toString(), two);
}

void TstWallpaperChooser::cancelChangesNothing()
{
    WindowTarget target("frmMain");
    const QSize before = m_control->picture().size();
    m_dialogs.pushFile(std::nullopt);
    // A cancel returns 0 just as a choice does, so the result alone does not tell them apart and
    // the state has to be checked.
    QCOMPARE(choose("Tickle", &target), 0);
    QCOMPARE(fileDialogs().size(), 1);
    QVERIFY(m_dialogs.messageTexts().isEmpty());
    QCOMPARE(m_control->picture().size(), before);
    // init() removed the store folder, so its absence proves that nothing was written, not even an
    // empty section.
    QVERIFY(!QFileInfo::exists(m_dir.filePath("store")));
}

void TstWallpaperChooser::emptyApplicationName_data()
{
    QTest::addColumn<QVariant>("app");
    QTest::newRow("empty text") << QVariant(QString());
    // An invalid QVariant, as when a host passes nothing, is treated like empty text: a message,
    // no file dialog and a result of 0.
    QTest::newRow("nothing") << QVariant();
}

void TstWallpaperChooser::emptyApplicationName()
{
    QFETCH(QVariant, app);
    WindowTarget target("frmMain");
    QCOMPARE(choose(app, &target), 0);
    QCOMPARE(m_dialogs.messageTexts(),
             QStringList{"You must send a valid Application Name to change your background"});
    QVERIFY(fileDialogs().isEmpty());
    QVERIFY(!QFileInfo::exists(m_dir.filePath("store")));
}

void TstWallpaperChooser::targetWithoutNameFailsToCaller()
{
    DrawOnlyTarget target;
    // A missing Name comes back as the result and shows nothing, unlike a missing hWnd, which is
    // shown in a message while the result stays 0.
    QCOMPARE(choose("Tickle", &target), 438);
    QVERIFY(m_dialogs.shown().empty());
}

void TstWallpaperChooser::targetWithoutWindowReportsError()
{
    RecordingTarget target("frmMain"); // a Name but no hWnd
    const QSize before = m_control->picture().size();
    QCOMPARE(choose("Tickle", &target), 0);
    // No answer was queued, and the one thing shown is the error message: the call fails before a
    // file dialog appears.
    QCOMPARE(m_dialogs.shown().size(), std::size_t(1));
    const auto& shown = m_dialogs.shown().front();
    QCOMPARE(shown.message.text,
             QStringLiteral("Error: 438 Object doesn't support this property or method"));
    QCOMPARE(shown.message.title, QStringLiteral("mnuFileOpenDialog_Click"));
    QCOMPARE(m_control->picture().size(), before);
    QVERIFY(!remembered("Tickle", "frmMain/Filename").isValid());
}

void TstWallpaperChooser::unreadableChoiceIsRememberedHolderKept()
{
    // A file gone between the dialog and the load: remembered, but the holder keeps its picture.
    WindowTarget target("frmMain");
    const QString gone = m_dir.filePath("gone/sky.jpg");
    m_dialogs.pushFile(gone);
    QCOMPARE(choose("Tickle", &target), 0);
    QVERIFY(m_dialogs.messageTexts().isEmpty());
    // The picture a new control starts with. A file that cannot be found thus differs from an
    // invalid one: no message, no second dialog, and its name is saved all the same.
    QCOMPARE(m_control->picture().size(), QSize(100, 100));
    QCOMPARE(remembered("Tickle", "frmMain/Filename").toString(), gone);
}

void TstWallpaperChooser::applicationNameStaysInsideStore()
{
    WindowTarget target("frmMain");
    m_dialogs.pushFile(picture("x/a.jpg", {4, 4}));
    QCOMPARE(choose("../../escaped", &target), 0);
    // Taken literally, the name would climb from store/Vorn_WallPaper to the temporary folder and
    // create escaped.conf there. The next check covers a climb of one level.
    QVERIFY(!QFileInfo::exists(m_dir.filePath("escaped.conf")));
    QVERIFY(!QFileInfo::exists(m_dir.filePath("store/escaped.conf")));
    QDir store(m_dir.filePath("store/Vorn_WallPaper"));
    // Exactly one file in the proper folder shows that the choice was still saved, not dropped
    // because of its name.
    QCOMPARE(store.entryList(QDir::Files).size(), 1);
}

void TstWallpaperChooser::loadWallpaperPaintsTheChoice()
{
    WindowTarget target("frmMain");
    m_dialogs.pushFile(picture("pics/sky.jpg", {40, 30}));
    QCOMPARE(choose("Tickle", &target), 0);

    // A fresh control (a later run) paints the remembered file for this application...
    Vorn_TILO later;
    later.setScreenTwips({15360.0, 11520.0});
    later.setTwipsPerPixel({15.0, 15.0});
    later.LoadWallpaper(QStringLiteral("Tickle"), &target);
    QCOMPARE(target.lastPictureSize, QSize(40, 30));
    // ...and the chooser's own control paints it without a name, from its holder.
    WindowTarget other("fraOther");
    // With an empty application name the store is not needed: the control paints the picture it
    // holds, here on a target that has never had a choice of its own.
    m_control->LoadWallpaper(QString(), &other);
    QCOMPARE(other.lastPictureSize, QSize(40, 30));
}

QTEST_MAIN(TstWallpaperChooser)
#include "tst_wallpaper_chooser.moc"
