#pragma once

#include "wallpaper/picture.h"
#include "wallpaper/vorn_export.h"

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QSizeF>
#include <QVariant>
#include <QVariantMap>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QSettings;
class QWidget;

namespace vorn
{
class PropertyPage1;
class StandardPicturePage;
} // namespace vorn

// The wallpaper control. It paints its picture over a target (a window or a panel) tiled
// across an area the size of the screen, or once, centred, and keeps its picture and layout
// in the host's saved form data.
//
// Hosts reach it late-bound, by name, through the meta-object system:
//   QMetaObject::invokeMethod(control, "LoadWallpaper", Q_ARG(QVariant, QString()),
//                             Q_ARG(QObject*, target));
// The target is used only through its members, by name: ScaleMode, AutoRedraw, Name, Index,
// Cls(), ScaleWidth, ScaleHeight, PaintPicture(picture, x, y), Picture. A target that lacks
// one of them skips that step.
//
// Saved properties go through InitProperties() for a new instance, ReadProperties(bag) when
// a form loads and WriteProperties() when it is saved; the bag is a key/value map from which
// values equal to their default are left out. Every property write emits
// propertyChanged(name) so the host knows to save its form again.
class VORN_EXPORT Vorn_TILO : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("ProgID", "Vorn_WallPaper.Vorn_TILO")
    Q_CLASSINFO("Description", "Vorn WallPaper")
    Q_PROPERTY(QPixmap Picture READ picture WRITE setPicture)
    Q_PROPERTY(bool Center_Picture READ centerPicture WRITE setCenterPicture)
    Q_PROPERTY(short Adj_Height READ adjHeight WRITE setAdjHeight)
    Q_PROPERTY(short Adj_Width READ adjWidth WRITE setAdjWidth)

public:
    // Receives the control's messages (text, title). The default shows a modal message box
    // with an OK button.
    using MessageSink = std::function<void(const QString& text, const QString& title)>;

    explicit Vorn_TILO(QObject* parent = nullptr);
    ~Vorn_TILO() override;

    // Paints the current picture, or the one remembered for this application and target,
    // over the target. An empty appname never touches the settings store.
    Q_INVOKABLE void LoadWallpaper(const QVariant& appname, QObject* frm);

    // Lets an end user choose a new background for this application and target: an open-file
    // dialog titled "Locate a New Background" in the folder chosen last time, until a valid
    // picture or a cancel. The picture goes into the holder (the caller repaints with
    // LoadWallpaper) and the file and its folder are remembered under the target's section.
    // Returns 0, or 438 when the target has no Name (nothing shown, nothing changed).
    Q_INVOKABLE int GetNewWallpaper(const QVariant& appname, QObject* frm);

    // The property pages a host may show, by name: the standard picture page and the About
    // page. CreatePropertyPage makes one (owned by parent), or null for an unknown name; a page
    // has ApplyChanges() and a changed() signal.
    Q_INVOKABLE QStringList PropertyPages() const;
    Q_INVOKABLE QWidget* CreatePropertyPage(const QString& name, QWidget* parent);

    // Host lifecycle: a new instance, a form being loaded, a form being saved.
    Q_INVOKABLE void InitProperties();
    Q_INVOKABLE void ReadProperties(const QVariantMap& bag);
    Q_INVOKABLE QVariantMap WriteProperties() const;

    // Sends messages to sink->message(QString text, QString title) instead of a message box,
    // and asks QVariant sink->openFile(QString title, QString folder, QString filter) for a
    // file (the full path, or a null variant when cancelled) when the sink has that method,
    // instead of showing a file dialog; for hosts that reach the control late-bound and show
    // dialogs their own way (tv::ControlDialogs). Null restores the control's own dialogs.
    Q_INVOKABLE void SetMessageSink(QObject* sink);

    QPixmap picture() const { return m_picture.pixmap; }
    void setPicture(const QPixmap& picture);
    // Puts a decoded picture with its file bytes into the holder (kept as they are on save).
    void assignPicture(const vorn::Picture& picture);
    bool centerPicture() const { return m_centerPicture; }
    void setCenterPicture(bool center);
    short adjHeight() const { return m_adjHeight; }
    void setAdjHeight(short twips);
    short adjWidth() const { return m_adjWidth; }
    void setAdjWidth(short twips);

    void setMessageSink(MessageSink sink);

    // Screen size in twips, by default the primary screen's size at its logical DPI.
    QSizeF screenTwips() const;
    void setScreenTwips(const QSizeF& twips);
    // Twips per pixel used to measure the picture, by default 1440 / the screen's logical DPI.
    QSizeF twipsPerPixel() const;
    void setTwipsPerPixel(const QSizeF& twips);

    // The pixels from a picture's top-left corner that painting can show: the screen's size
    // (as measured here) or the whole desktop's, whichever is larger. Vector pictures are
    // drawn only that far.
    QSize shownPixels() const;

    // The built-in picture: a 100 x 100 pixel GIF.
    static vorn::Picture defaultPicture();
    // Instances alive in this process, for unloading the library.
    static int liveInstances();

    static constexpr const char* kProgId = "Vorn_WallPaper.Vorn_TILO";
    static constexpr const char* kTitle = "Vorn_WallPaper";
    // Organisation under which the per-user application settings store keeps remembered
    // pictures: QSettings(NativeFormat, UserScope, kSettingsOrganization, appname).
    static constexpr const char* kSettingsOrganization = "Vorn_WallPaper";

signals:
    void propertyChanged(const QString& name);

private:
    enum class Lookup { Continue, InvalidPicture };
    Lookup lookUpRememberedPicture(const QString& appname, QObject* frm, QString* reason);
    void showWholeOn(QObject* frm);
    bool tile(QObject* frm, QSizeF pictureTwips);
    void centre(QObject* frm, QSizeF pictureTwips);
    friend class vorn::PropertyPage1;
    friend class vorn::StandardPicturePage;

    // A file chosen through the host's dialogs or the control's own; error is non-zero when
    // the dialog could not be shown.
    struct FileAnswer {
        std::optional<QString> chosen;
        int error = 0;
        QString description;
    };
    FileAnswer askForFile(QWidget* owner, const QString& title, const QString& folder,
                          const QString& filter);
    // Another instance (one of the control's pages) shows its messages the same way and
    // measures the same screen.
    void shareHostWith(Vorn_TILO& other) const;

    // An empty title shows the control's own.
    void showMessage(QObject* frm, const QString& text, const QString& title = {});
    // A message on a refused picture: its text, then why the picture was refused.
    static QString withReason(const QString& text, const QString& reason);
    static std::unique_ptr<QSettings> rememberedPictures(const QString& appname);

    vorn::Picture m_picture;
    bool m_centerPicture = false;
    short m_adjHeight = 0;
    short m_adjWidth = 0;
    MessageSink m_messageSink;
    QPointer<QObject> m_messageObject;
    QSizeF m_screenTwips;
    QSizeF m_twipsPerPixel;
};
