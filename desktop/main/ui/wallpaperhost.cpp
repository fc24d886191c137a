/*
 * Creates the wallpaper control once, at construction, and from then on calls it by method name
 * through Qt's meta-object system, so its class need not be known here. If creation fails the
 * pointer stays null and paint() does nothing. Messages travel the other way: the control is given
 * this object as its sink.
 */
#include "main/ui/wallpaperhost.h"

#include "canvas/paint_target.h"
#include "components/form_loader.h"
#include "components/property_bag.h"
#include "dialogs/dialogs.h"
#include "install/installpaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QWidget>

Q_LOGGING_CATEGORY(lcWallpaper, "tickvale.wallpaper")

namespace tv::ui
{

QString WallpaperHost::formDataPath()
{
    return tv::install::dataPath(QStringLiteral("forms/frmTickvale.json"));
}

WallpaperHost::WallpaperHost(QWidget* form) : QObject(form)
{
    FormData saved;
    QString reason;
    // Unread form data is only logged; the control is still asked for.
    if (!saved.load(formDataPath(), &reason))
        qCWarning(lcWallpaper) << "Saved form data not read:" << reason;
    const PropertyBag bag = saved.bag(QStringLiteral("WPR"));
    // The saved properties are passed only when the form data has an entry for the control, and
    // null otherwise.
    m_control = createControl(QString::fromLatin1(kProgId),
                              besideProgram(QStringLiteral("libVorn_Tilo.so")), this,
                              saved.has(QStringLiteral("WPR")) ? &bag : nullptr, &reason);
    if (!m_control) {
        qCWarning(lcWallpaper) << "Windows are shown without wallpaper:" << reason;
        return;
    }
    m_control->setObjectName(QStringLiteral("WPR"));
    QMetaObject::invokeMethod(m_control, "SetMessageSink", Q_ARG(QObject*, this));
}

void WallpaperHost::paint(QWidget* target)
{
    if (!m_control)
        return;
    // A widget painted before keeps its paint target; one is attached only the first time.
    QObject* surface = paintTargetOf(target);
    if (!surface) {
        // A widget without this property is attached with no index, since toInt() on the invalid
        // value would give 0, like a real index.
        const QVariant index = target->property("Index");
        surface =
            attachPaintTarget(target, target->objectName(),
                              index.isValid() ? std::optional<int>(index.toInt()) : std::nullopt);
    }
    QMetaObject::invokeMethod(m_control, "LoadWallpaper", Q_ARG(QVariant, QString()),
                              Q_ARG(QObject*, surface));
}

void WallpaperHost::message(const QString& text, const QString& title)
{
    dialogs().inform(text, title);
}

} // namespace tv::ui
