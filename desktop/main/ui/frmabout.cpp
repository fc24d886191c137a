#include "main/ui/frmabout.h"

#include "main/ui/program.h"
#include "main/ui/sysinfo.h"
#include "main/ui/wallpaperhost.h"
#include "ui/accessnames.h"
#include "ui/controls.h"
#include "ui/formbuild.h"
#include "ui/readablecolour.h"
#include "ui/twips.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace tv::ui
{

namespace
{

const QString kProgramTitle = QStringLiteral("Tickvale");

} // namespace

QString frmAbout::versionText()
{
    return QStringLiteral("Version ") + programVersion();
}

frmAbout::frmAbout(WallpaperHost* wallpaper, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(twips::toPixels(kWidth, this), twips::toPixels(kHeight, this));
    move(twips::toPixels(kLeft, this), twips::toPixels(kTop, this));

    auto* picIcon = new QLabel(this);
    setControlName(picIcon, QStringLiteral("picIcon"));
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull())
        icon = style()->standardIcon(QStyle::SP_ComputerIcon);
    const int iconSide = twips::toPixels(540, this);
    picIcon->setPixmap(icon.pixmap(iconSide, iconSide));
    twips::place(picIcon, 240, 240, 540, 540);

    m_lblTitle = addLabel(this, QStringLiteral("lblTitle"), -1,
                          QStringLiteral("Darezo PC Tickvale - Desktop Edition"), 1050, 240);
    setArialFont(m_lblTitle, 12, true);
    m_lblTitle->adjustSize();
    m_lblVersion = addLabel(this, QStringLiteral("lblVersion"), -1, QStringLiteral("Version"), 1050,
                            600, 3885, 225);
    m_lblDescription =
        addLabel(this, QStringLiteral("lblDescription"), -1,
                 QStringLiteral(
                     "Now you can have the best of both worlds with Tickvale Software.  Enter your "
                     "data on your Darezo PC and then transfer that data to your Desktop "
                     "version.  Run Reports, graghs and more."),
                 1050, 1080, 3885, 810);
    m_lblDescription->setWordWrap(true);
    m_lblDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The whole description shows in a larger font too: the label grows down
    // towards the buttons when its design height is too short.
    const int room = twips::toPixels(2625 - 1080 - 60, this);
    m_lblDescription->setFixedHeight(
        qBound(m_lblDescription->height(),
               m_lblDescription->heightForWidth(m_lblDescription->width()), room));

    m_cmdOK =
        addButton(this, QStringLiteral("cmdOK"), -1, QStringLiteral("OK"), 4245, 2625, 1260, 345);
    // OK is the default and the cancel button: Enter and Escape both close.
    m_cmdOK->setDefault(true);
    m_cmdOK->setAutoDefault(true);
    m_cmdSysInfo = addButton(this, QStringLiteral("cmdSysInfo"), -1,
                             QStringLiteral("&System Info..."), 4260, 3075, 1245, 345);
    m_cmdSysInfo->setAutoDefault(false);
    connect(m_cmdOK, &QPushButton::clicked, this, &QDialog::close);
    connect(m_cmdSysInfo, &QPushButton::clicked, this, [] { StartSysInfo(); });

    // The load: wallpaper, caption, version.
    if (wallpaper)
        wallpaper->paint(this);
    ui::keepLabelsReadable(this);
    setWindowTitle(QStringLiteral("About ") + kProgramTitle);
    m_lblVersion->setText(versionText());
    m_cmdOK->setFocus(Qt::OtherFocusReason);
    // Screen readers name each control after the label beside it.
    ui::tieLabels(this);
    // A screen reader opening the window reads its title and description
    // labels but passes the short version line by: the window says it.
    setAccessibleDescription(m_lblVersion->text());
}

} // namespace tv::ui
