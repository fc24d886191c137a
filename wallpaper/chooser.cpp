// The background chooser: an end user picks a new picture for one target of one application.
#include "wallpaper/latebound.h"
#include "wallpaper/vorn_tilo.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>

namespace late = vorn::late;

namespace
{

const QString kDialogTitle = QStringLiteral("Locate a New Background");
// The one filter, with the patterns a user of the control has always been offered.
const QString kFilter = QStringLiteral("Pictures (*.jpg *.gif *.bmp *.wmf *.emf)");
const QString kNoApplication =
    QStringLiteral("You must send a valid Application Name to change your background");
const QString kInvalidChoice = QStringLiteral("Invalid Picture Format.  Try a different Picture");
const QString kDialogFailureTitle = QStringLiteral("mnuFileOpenDialog_Click");

constexpr int kNoSuchMember = 438;
const QString kNoSuchMemberText = QStringLiteral("Object doesn't support this property or method");
constexpr int kBadCall = 5;
const QString kBadCallText = QStringLiteral("Invalid procedure call or argument");

} // namespace

int Vorn_TILO::GetNewWallpaper(const QVariant& appname, QObject* frm)
{
    const QString application = appname.toString();
    if (application.isEmpty()) {
        showMessage(frm, kNoApplication);
        return 0;
    }
    // A target without a Name cannot say where its choice is remembered: the caller hears.
    const auto section = late::targetSection(frm);
    if (!section)
        return kNoSuchMember;
    const QString folder = rememberedPictures(application)
                               ->value(*section + QStringLiteral("/BackGround_Dir"))
                               .toString();

    QString path;
    for (;;) {
        // The dialog is modal to the target's window, so the target must have one.
        const FileAnswer answer =
            late::get(frm, "hWnd") ? askForFile(vorn::widgetOf(frm), kDialogTitle, folder, kFilter)
                                   : FileAnswer{std::nullopt, kNoSuchMember, kNoSuchMemberText};
        if (answer.error != 0) {
            showMessage(frm,
                        QStringLiteral("Error: %1 %2").arg(answer.error).arg(answer.description),
                        kDialogFailureTitle);
            return 0;
        }
        if (!answer.chosen)
            return 0; // cancelled
        const QString chosen = *answer.chosen;

        vorn::Picture loaded;
        QString reason;
        const vorn::LoadFailure result =
            vorn::loadPictureFile(chosen, &loaded, shownPixels(), &reason);
        if (result == vorn::LoadFailure::InvalidPicture) {
            showMessage(frm, withReason(kInvalidChoice, reason));
            continue; // the dialog again, in the same folder
        }
        if (result == vorn::LoadFailure::None)
            m_picture = loaded;
        // A file that could not be read is remembered all the same.
        path = chosen;
        break;
    }

    // The folder is the path up to the first occurrence of the file's name, exact case.
    const QString title = QFileInfo(path).fileName();
    const qsizetype at = path.indexOf(title, 0, Qt::CaseSensitive);
    const QString chosenFolder = at >= 0 ? path.left(at) : QString();
    // Failures from here on end the call silently; what was written stays.
    const auto store = rememberedPictures(application);
    store->setValue(*section + QStringLiteral("/Filename"), path);
    store->setValue(*section + QStringLiteral("/BackGround_Dir"), chosenFolder);
    store->sync();
    return 0;
}

Vorn_TILO::FileAnswer Vorn_TILO::askForFile(QWidget* owner, const QString& title,
                                            const QString& folder, const QString& filter)
{
    FileAnswer answer;
    if (m_messageObject &&
        m_messageObject->metaObject()->indexOfMethod("openFile(QString,QString,QString)") >= 0) {
        QVariant chosen;
        if (!late::call(m_messageObject, "openFile", {title, folder, filter}, &chosen)) {
            answer.error = kBadCall;
            answer.description = kBadCallText;
        } else if (!chosen.isNull() && !chosen.toString().isEmpty()) {
            answer.chosen = chosen.toString();
        }
    } else {
        const QString file = QFileDialog::getOpenFileName(owner, title, folder, filter);
        if (!file.isEmpty())
            answer.chosen = file;
    }
    return answer;
}

void Vorn_TILO::shareHostWith(Vorn_TILO& other) const
{
    other.m_messageSink = m_messageSink;
    other.m_messageObject = m_messageObject;
    other.m_screenTwips = m_screenTwips;
    other.m_twipsPerPixel = m_twipsPerPixel;
}
