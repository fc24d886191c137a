// vorn-container: try the wallpaper control by itself.
//   vorn-container [--form FILE]
//   vorn-container --picture FILE --size WxH [--center] --screenshot OUT.png
//   vorn-container --page PropertyPage1|StandardPicture --screenshot OUT.png
#include "tools/vorn-container/container_window.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Exit codes: 2 means that the arguments or the files they name cannot be used, 1 that the program
// could not do its work; success is 0.
constexpr int kBadInput = 2;
constexpr int kFailed = 1;

int fail(int code, const QString& message)
{
    std::fprintf(stderr, "vorn-container: %s\n", qPrintable(message));
    return code;
}

// Screenshots are painted offscreen on one screen of the window's size at 96 dpi, so that the
// tiled area (the screen) is the window, whatever machine makes them.
bool useOffscreenScreen(QSize size, const QTemporaryDir& dir)
{
    const QJsonObject screen{{"name", "Screenshot"},
                             {"x", 0},
                             {"y", 0},
                             {"width", size.width()},
                             {"height", size.height()},
                             {"logicalDpi", 96},
                             {"logicalBaseDpi", 96},
                             {"dpr", 1}};
    const QString path = dir.filePath(QStringLiteral("screen.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(QJsonObject{{"screens", QJsonArray{screen}}}).toJson());
    file.close();
    // Qt picks its platform plugin when the QApplication is constructed, so main must call this
    // before that. It replaces whatever value the variable had.
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + path).toLocal8Bit());
    return true;
}

// Pictures are regular files of a bounded size: a device or a pipe could give bytes without end
// or never answer. Opened without waiting, then checked.
constexpr qint64 kMaxPictureBytes = 32 * 1024 * 1024;

// Reads a picture through one descriptor, so that the file checked is the file read even if the
// path is pointed elsewhere in between. On failure why holds the message for the user and the
// result is false.
bool readPictureFile(const QString& path, QByteArray* bytes, QString* why)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *why = QStringLiteral("cannot read ") + path;
        return false;
    }
    struct stat status = {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        *why = path + QStringLiteral(" is not a regular file");
        return false;
    }
    QFile file;
    // The size is tested first, so a file that is too large never reaches QFile::open. Until that
    // open succeeds the descriptor belongs to this function; afterwards AutoCloseHandle makes file
    // close it, which is why the later failure does not.
    if (status.st_size > kMaxPictureBytes ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        *why = status.st_size > kMaxPictureBytes
                   ? path + QStringLiteral(" is larger than a picture may be (32 MiB)")
                   : QStringLiteral("cannot read ") + path;
        return false;
    }
    *bytes = file.read(kMaxPictureBytes + 1);
    // The read asked for one byte above the limit: a file that grew after fstat comes back as
    // 33554433 bytes and is refused, not silently cut at 33554432.
    if (file.error() != QFileDevice::NoError || bytes->size() > kMaxPictureBytes) {
        *why = QStringLiteral("cannot read ") + path;
        return false;
    }
    return true;
}

bool saveShot(QWidget* widget, const QString& path)
{
    return widget->grab().save(path, "PNG");
}

} // namespace

// Parses and checks the options first, then sets up the platform, then builds the window. Without
// --screenshot it runs the event loop; with it, it paints once, writes the file and returns
// without entering the loop.
int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Places the Vorn_Tilo wallpaper control on a window, as a host would."));
    parser.addHelpOption();
    const QCommandLineOption form({"f", "form"},
                                  "Form file that keeps the control's saved properties.", "FILE");
    const QCommandLineOption picture("picture", "Picture to paint, for a screenshot.", "FILE");
    const QCommandLineOption size("size", "Window size for a screenshot (e.g. 3840x2160).", "WxH");
    const QCommandLineOption center("center", "Paint the picture once, centred.");
    const QCommandLineOption page("page", "Property page to show, for a screenshot.", "NAME");
    const QCommandLineOption screenshot("screenshot", "Paint offscreen into OUT.png and exit.",
                                        "OUT.png");
    parser.addOptions({form, picture, size, center, page, screenshot});
    // parse() works on a list without an application object and reports an error by its result,
    // where process() would end the program itself.
    if (!parser.parse(arguments))
        return fail(kBadInput, parser.errorText());
    // The help needs no display and leaves nothing behind: it is printed
    // before the window system or a scratch folder is set up.
    if (parser.isSet(QStringLiteral("help"))) {
        QCoreApplication core(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("vorn-container"));
        std::fputs(qPrintable(parser.helpText()), stdout);
        // Flushing here brings out a failed write, such as to a full disk, while the exit code can
        // still show it.
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : kFailed;
    }

    QSize windowSize(800, 600);
    if (parser.isSet(size)) {
        const auto match =
            QRegularExpression(QStringLiteral("^(\\d{1,5})x(\\d{1,5})$")).match(parser.value(size));
        // At most five digits keep toInt in range, and the bounds then narrow it: 3840x2160
        // passes, 0x600 and 20000x600 do not.
        if (!match.hasMatch() || match.captured(1).toInt() < 1 || match.captured(2).toInt() < 1 ||
            match.captured(1).toInt() > 16384 || match.captured(2).toInt() > 16384)
            return fail(kBadInput, QStringLiteral("--size takes WxH, 1 to 16384 pixels each"));
        windowSize = QSize(match.captured(1).toInt(), match.captured(2).toInt());
    }
    const bool shooting = parser.isSet(screenshot);
    if (shooting && !parser.isSet(picture) && !parser.isSet(page))
        return fail(kBadInput, QStringLiteral("--screenshot needs --picture or --page"));
    if (!shooting && (parser.isSet(picture) || parser.isSet(page)))
        return fail(kBadInput, QStringLiteral("--picture and --page go with --screenshot"));

    // Declared before app and the window, so it is destroyed after them and its folder outlives
    // what uses the files in it.
    QTemporaryDir scratch;
    if (shooting && !useOffscreenScreen(windowSize, scratch))
        return fail(kFailed, QStringLiteral("cannot set up the offscreen screen"));

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vorn-container"));

    if (!shooting) {
        const QString formFile =
            parser.isSet(form)
                ? parser.value(form)
                : QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
                      .filePath(QStringLiteral("container-form.json"));
        vorn_container::ContainerWindow window(formFile);
        if (!window.hasControl())
            return fail(kFailed, window.failure());
        window.resize(windowSize);
        window.show();
        window.paint();
        return app.exec();
    }

    // Screenshots: a form that keeps nothing, and no remembered pictures.
    vorn_container::ContainerWindow window(scratch.filePath(QStringLiteral("form.json")));
    if (!window.hasControl())
        return fail(kFailed, window.failure());
    const QString out = parser.value(screenshot);

    // With both --page and --picture the page wins, as this branch returns before the picture is
    // read.
    if (parser.isSet(page)) {
        QWidget* shown = nullptr;
        QMetaObject::invokeMethod(window.control(), "CreatePropertyPage",
                                  Q_RETURN_ARG(QWidget*, shown), Q_ARG(QString, parser.value(page)),
                                  Q_ARG(QWidget*, nullptr));
        if (!shown)
            return fail(kBadInput, QStringLiteral("no property page named ") + parser.value(page));
        // The page was made without a parent. As a child of window it is freed with it, and
        // Qt::Window keeps it a window of its own; setParent hides a widget, hence the show.
        shown->setParent(&window, Qt::Window);
        shown->show();
        return saveShot(shown, out) ? 0 : fail(kFailed, QStringLiteral("cannot write ") + out);
    }

    QByteArray bytes;
    QString unread;
    if (!readPictureFile(parser.value(picture), &bytes, &unread))
        return fail(kBadInput, unread);
    window.restore({{QStringLiteral("Picture"), bytes},
                    {QStringLiteral("Center_Picture"), parser.isSet(center)}});
    // Reading the property back shows whether the control got a picture from the bytes; a null
    // pixmap ends with code 2 before anything is painted.
    if (window.control()->property("Picture").value<QPixmap>().isNull())
        return fail(kBadInput, parser.value(picture) + QStringLiteral(" is not a picture"));
    window.setApplication(QString());
    window.showBackgroundOnly();
    // The panel's 320x240 minimum has to be lifted first, by showBackgroundOnly: until then a
    // --size of 100x80 would be enlarged.
    window.resize(windowSize);
    window.show();
    // Showing the window lays it out, so the panel has its final size when the control paints.
    window.paint();
    return saveShot(window.background(), out)
               ? 0
               : fail(kFailed, QStringLiteral("cannot write ") + out);
}
