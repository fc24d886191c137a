// The background chooser: an end user picks a new picture for one target of one application.
#include "latebound.h"
#include "vorn_tilo.h"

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

struct Failure {
    int number;
    QString description;
};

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
        std::optional<QString> chosen;
        std::optional<Failure> failure;
        if (!late::get(frm, "hWnd")) {
            failure = Failure{kNoSuchMember, kNoSuchMemberText};
        } else if (m_messageObject && m_messageObject->metaObject()->indexOfMethod(
                                          "openFile(QString,QString,QString)") >= 0) {
            QVariant answer;
            if (!late::call(m_messageObject, "openFile", {kDialogTitle, folder, kFilter}, &answer))
                failure = Failure{kBadCall, kBadCallText};
            else if (!answer.isNull() && !answer.toString().isEmpty())
                chosen = answer.toString();
        } else {
            const QString file =
                QFileDialog::getOpenFileName(vorn::widgetOf(frm), kDialogTitle, folder, kFilter);
            if (!file.isEmpty())
                chosen = file;
        }
        if (failure) {
            showMessage(
                frm, QStringLiteral("Error: %1 %2").arg(failure->number).arg(failure->description),
                kDialogFailureTitle);
            return 0;
        }
        if (!chosen)
            return 0; // cancelled

        vorn::Picture loaded;
        const vorn::LoadFailure result = vorn::loadPictureFile(*chosen, &loaded);
        if (result == vorn::LoadFailure::InvalidPicture) {
            showMessage(frm, kInvalidChoice);
            continue; // the dialog again, in the same folder
        }
        if (result == vorn::LoadFailure::None)
            m_picture = loaded;
        // A file that could not be read is remembered all the same.
        path = *chosen;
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
