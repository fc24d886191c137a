#include "main/ui/program.h"
#include "store/drivermessages.h"

#include <QApplication>
#include <QFont>
#include <QIcon>

int main(int argc, char* argv[])
{
    tv::store::quietDriverWarnings();
    // The usage, the version and a command line it does not take are answered
    // without a display, unless Qt's own options (which the application
    // takes out of the arguments) are among them.
    QStringList given;
    for (int i = 0; i < argc; ++i)
        given << QString::fromLocal8Bit(argv[i]);
    if (tv::ui::readWindowOptions(given).ask != tv::ui::WindowOptions::Window &&
        !tv::ui::holdsToolkitOption(given))
        return tv::ui::runProgram(given);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tickvale"));
    QApplication::setOrganizationName(QStringLiteral("Tickvale"));
    // Lets the desktop match the windows to the installed entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tickvale.Tickvale"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/tickvale/tickvale.png")));
    // The windows are laid out for a compact 8-point sans face.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(8.25);
    QApplication::setFont(font);
    return tv::ui::runProgram(QApplication::arguments());
}
