// A host that knows the control only by its programmatic identifier: registration, creation
// through the component registry or beside the program, saved form data, late-bound calls.
#include "components/component_registry.h"
#include "components/form_loader.h"
#include "components/property_bag.h"
#include "tests/support/testrun.h"
#include "tests/wallpaper/recording_target.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>
#include <cstdint>

namespace
{

// The string stands in for the control's header: the tests reach the class through this
// identifier, and its methods and properties by name at run time.
const QString kProgId = QStringLiteral("Vorn_WallPaper.Vorn_TILO");

// Path of the library under test. Registration takes it, and several tests pass it as the fallback
// so that a control can be created without any registration.
QString builtLibrary()
{
    return tv::test::builtFile(QStringLiteral("libVorn_Tilo.so"));
}

} // namespace

class TstWallpaperHost : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void registrationWritesIdentifierAndPath();
    void createsRegisteredControlAndCallsItByName();
    void fallsBackToLibraryBesideProgram();
    void brokenRegistrationFallsBack();
    void failureGivesOneReason_data();
    void failureGivesOneReason();
    void restoresSavedPropertiesFromFormData();
    void newInstanceWithoutSavedData();
    void formDataRoundTrip();
    void propertyBagLeavesDefaultsOut();
    void unloadOnlyWithoutLiveControls();

private:
    // Holds the registry file and the saved forms; the directory is removed when the test object
    // is destroyed.
    QTemporaryDir m_dir;
    // Set once in initTestCase and exported through the environment, so a default-constructed
    // ComponentRegistry works on this file.
    QString m_registry;
};

// Runs once before the tests. The variable has to be set before anything asks for the default
// registry path, otherwise registrations would go to the registry of the user running the tests.
// The config directory is not created here, so writing the registry has to create it.
void TstWallpaperHost::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(QFileInfo::exists(builtLibrary()), qPrintable(builtLibrary()));
    m_registry = m_dir.filePath("config/components.ini");
    qputenv("TICKVALE_COMPONENT_REGISTRY", m_registry.toLocal8Bit());
    QCOMPARE(tv::ComponentRegistry::defaultPath(), m_registry);
}

// Qt Test calls this before every test function and data row, so none sees a registration left by
// another. The result of remove is ignored because the file often does not exist yet.
void TstWallpaperHost::init()
{
    QFile::remove(m_registry);
}

// The registry object is built before the unregistering and asked again after it, so its answer
// must follow the file rather than a copy read at construction. The stored path is the canonical
// one, with symbolic links resolved.
void TstWallpaperHost::registrationWritesIdentifierAndPath()
{
    QString reason;
    QVERIFY2(tv::registerServer(builtLibrary(), &reason), qPrintable(reason));
    const tv::ComponentRegistry registry;
    QCOMPARE(registry.libraryFor(kProgId), QFileInfo(builtLibrary()).canonicalFilePath());

    QVERIFY2(tv::unregisterServer(builtLibrary(), &reason), qPrintable(reason));
    QCOMPARE(registry.libraryFor(kProgId), QString());
}

// The empty fallback leaves the registration as the one source of the library. The form owns the
// control and deletes it on leaving scope, also when a check returns early.
void TstWallpaperHost::createsRegisteredControlAndCallsItByName()
{
    QVERIFY(tv::registerServer(builtLibrary()));
    QObject form;
    QString reason;
    QObject* control = tv::createControl(kProgId, QString(), &form, nullptr, &reason);
    QVERIFY2(control, qPrintable(reason));
    QCOMPARE(control->parent(), &form);
    QCOMPARE(control->metaObject()->className(), "Vorn_TILO");

    RecordingTarget target("frmTickvale");
    // A late-bound call finds the method by name and argument types, so the types given here must
    // match the declared ones; invokeMethod returns false if nothing matches.
    QVERIFY(QMetaObject::invokeMethod(control, "LoadWallpaper", Q_ARG(QVariant, QString()),
                                      Q_ARG(QObject*, &target)));
    // Checked first because first() on an empty list is not allowed; a failing QVERIFY leaves the
    // function here.
    QVERIFY(!target.tiles.isEmpty());
    QCOMPARE(target.tiles.first(), QPoint(0, 0));
    QCOMPARE(target.lastPictureSize, QSize(100, 100));
    QCOMPARE(target.log.last(), QStringLiteral("AutoRedraw=false"));
}

void TstWallpaperHost::fallsBackToLibraryBesideProgram()
{
    QCOMPARE(tv::ComponentRegistry().libraryFor(kProgId), QString());
    QString reason;
    QObject* control =
        tv::createControl(kProgId, tv::besideProgram("libVorn_Tilo.so"), this, nullptr, &reason);
    QVERIFY2(control, qPrintable(reason));
    // The parent is the test object, which outlives this test, so the control is deleted by hand.
    // One left alive would spoil the count in unloadOnlyWithoutLiveControls.
    delete control;
}

// The registered path lies in a directory that does not exist, so the lookup succeeds but the load
// cannot, and creation must go on to the fallback.
void TstWallpaperHost::brokenRegistrationFallsBack()
{
    QVERIFY(tv::ComponentRegistry().add(kProgId, m_dir.filePath("gone/libVorn_Tilo.so")));
    QString reason;
    QObject* control = tv::createControl(kProgId, builtLibrary(), this, nullptr, &reason);
    QVERIFY2(control, qPrintable(reason));
    delete control;
}

// The last column is a fragment the reason must contain: the path that was tried, the identifier
// that was asked for, or the missing registration.
void TstWallpaperHost::failureGivesOneReason_data()
{
    QTest::addColumn<QString>("progid");
    QTest::addColumn<QString>("fallback");
    QTest::addColumn<QString>("mentions");

    QTest::newRow("not registered, nothing beside") << kProgId << "/nonexistent/libVorn_Tilo.so"
                                                    << "/nonexistent/libVorn_Tilo.so";
    QTest::newRow("not registered, no fallback") << kProgId << ""
                                                 << "is not registered";
    QTest::newRow("library does not serve the class")
        << "Other.Control" << builtLibrary() << "does not serve Other.Control";
    // A source header exists but cannot be loaded as a library, which differs from the first row,
    // where the file is missing.
    QTest::newRow("not a library")
        << kProgId << QFINDTESTDATA("recording_target.h") << "recording_target.h";
}

void TstWallpaperHost::failureGivesOneReason()
{
    QFETCH(QString, progid);
    QFETCH(QString, fallback);
    QFETCH(QString, mentions);

    QString reason;
    QVERIFY(!tv::createControl(progid, fallback, this, nullptr, &reason));
    QVERIFY2(reason.contains(mentions), qPrintable(reason));
    QVERIFY(!reason.contains('\n'));
}

void TstWallpaperHost::restoresSavedPropertiesFromFormData()
{
    // 30 by 20 differs from the 100 by 100 picture of a new control, so the size read back shows
    // that the picture came from the bag.
    QPixmap small(30, 20);
    small.fill(Qt::magenta);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(small.save(&buffer, "PNG"));
    }
    tv::FormData form;
    form.setBag("WPR", tv::PropertyBag({{"Picture", png}, {"Adj_Width", 20}}));
    // Nothing here creates the forms directory, so save has to.
    const QString file = m_dir.filePath("forms/frmTickvale.json");
    QString error;
    QVERIFY2(form.save(file, &error), qPrintable(error));

    tv::FormData loaded;
    QVERIFY2(loaded.load(file, &error), qPrintable(error));
    const tv::PropertyBag bag = loaded.bag("WPR");
    QObject* control = tv::createControl(kProgId, builtLibrary(), this, &bag, &error);
    QVERIFY2(control, qPrintable(error));
    QCOMPARE(control->property("Adj_Width").toInt(), 20);
    // Center_Picture is not in the bag, so this reads the control's own default.
    QCOMPARE(control->property("Center_Picture").toBool(), false);
    QCOMPARE(control->property("Picture").value<QPixmap>().size(), QSize(30, 20));

    tv::PropertyBag saved;
    QVERIFY(tv::saveControlProperties(control, &saved));
    // Equality asks for two things: the picture is written back as the same PNG bytes, and
    // properties still at their defaults, such as Center_Picture, are left out.
    QCOMPARE(saved, bag);
    delete control;
}

// With a null bag the control starts from its defaults, including a built-in picture of 100 by
// 100.
void TstWallpaperHost::newInstanceWithoutSavedData()
{
    QString reason;
    QObject* control = tv::createControl(kProgId, builtLibrary(), this, nullptr, &reason);
    QVERIFY2(control, qPrintable(reason));
    QCOMPARE(control->property("Picture").value<QPixmap>().size(), QSize(100, 100));
    QCOMPARE(control->property("Adj_Height").toInt(), 0);
    delete control;
}

void TstWallpaperHost::formDataRoundTrip()
{
    tv::FormData form;
    // The length 5 is given because the data begins with a NUL; without it QByteArray would stop
    // there and hold nothing.
    form.setBag("WPR", tv::PropertyBag({{"Picture", QByteArray("\x00\x01GIF", 5)},
                                        {"Center_Picture", true},
                                        {"Adj_Height", -40}}));
    form.setBag("Other", tv::PropertyBag({{"Caption", "Über"}}));
    const QString file = m_dir.filePath("round.json");
    QVERIFY(form.save(file));

    tv::FormData loaded;
    QVERIFY(loaded.load(file));
    const tv::PropertyBag wpr = loaded.bag("WPR");
    QCOMPARE(wpr.read("Picture").toByteArray(), QByteArray("\x00\x01GIF", 5));
    QCOMPARE(wpr.read("Center_Picture").toBool(), true);
    QCOMPARE(wpr.read("Adj_Height").toInt(), -40);
    QCOMPARE(loaded.bag("Other").read("Caption").toString(), QStringLiteral("Über"));
    QVERIFY(!loaded.has("Missing"));

    tv::FormData missing;
    // A form without a saved file is not an error, whereas a file that cannot be parsed is, and
    // its message must name the file.
    QVERIFY(missing.load(m_dir.filePath("no-such-form.json")));
    QFile broken(m_dir.filePath("broken.json"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("{ not json");
    broken.close();
    QString error;
    QVERIFY(!missing.load(broken.fileName(), &error));
    QVERIFY(error.contains("broken.json"));
}

// The third argument of write is the default. A value equal to it is not stored, and writing it
// over a stored value removes the entry, so the bag ends empty and read returns the default it is
// handed.
void TstWallpaperHost::propertyBagLeavesDefaultsOut()
{
    tv::PropertyBag bag;
    bag.write("Adj_Width", 0, 0);
    bag.write("Center_Picture", true, false);
    QCOMPARE(bag.values().keys(), QStringList{"Center_Picture"});
    bag.write("Center_Picture", false, false);
    QVERIFY(bag.isEmpty());
    QCOMPARE(bag.read("Adj_Width", 7).toInt(), 7);
}

void TstWallpaperHost::unloadOnlyWithoutLiveControls()
{
    QLibrary library(builtLibrary());
    QVERIFY(library.load());
    using Entry = std::int32_t (*)();
    const auto canUnload = reinterpret_cast<Entry>(library.resolve("DllCanUnloadNow"));
    QVERIFY(canUnload);
    // 0 means the library may be unloaded, 1 that a control is still alive. The first check also
    // relies on the earlier tests having deleted their controls.
    QCOMPARE(canUnload(), 0);
    QObject* control = tv::createControl(kProgId, builtLibrary(), this, nullptr);
    QVERIFY(control);
    QCOMPARE(canUnload(), 1);
    delete control;
    QCOMPARE(canUnload(), 0);
}

QTEST_MAIN(TstWallpaperHost)
#include "tst_wallpaper_host.moc"
