// Renders the windows shown in the documentation from a sample store:
//   tickvale-screenshots OUTPUT_FOLDER [WIDTHxHEIGHT]
#include "clock.h"
#include "frmtickvale.h"
#include "schema.h"
#include "settingscontroller.h"
#include "settingspanel.h"
#include "storecommand.h"
#include "tableeditor.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFont>
#include <QTemporaryDir>
#include <cstdio>

namespace
{

void seed(const QString& store)
{
    const char* tasks[][2] = {{"Password reset", "45"},
                              {"Printer setup", "60"},
                              {"Software install", "75"},
                              {"Network check", "90"},
                              {"Advice by phone", "30"}};
    for (const auto& t : tasks)
        tv::store::runStoreCommand(store, QStringLiteral("insert into TaskID values (?, ?)"),
                                   {QString::fromUtf8(t[0]), QString::fromUtf8(t[1]).toDouble()});
    for (const char* r : {"Ann Baker", "Bob Chen", "Cleo Diaz"})
        tv::store::runStoreCommand(store, QStringLiteral("insert into Requester values (?)"),
                                   {QString::fromUtf8(r)});
    tv::store::runStoreCommand(
        store,
        QStringLiteral("insert into events (UserID, Task, DateComplete, TimeStart, TimeStop, "
                       "TotalMinutes, Notes, ReqBy, Hourly, Charge) values "
                       "('sam', 'Printer setup', '2026-12-15', '09:10:00', '09:40:00', 30, "
                       "'Added the second-floor printer', 'Ann Baker', 60, 30)"));
}

void save(QWidget* w, const QString& path)
{
    if (!w->grab().save(path))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(8.25);
    QApplication::setFont(font);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs");
    QDir().mkpath(out);

    QTemporaryDir data;
    tv::store::createMissingFiles(data.path(), {QStringLiteral("sam")});
    seed(QDir(data.path()).filePath(tv::store::kDesktopStoreFile));
    tv::store::pinClock(QDateTime(QDate(2026, 12, 15), QTime(10, 5, 0)));

    tv::ui::frmTickvale w(tv::ui::ProgramPaths{data.path()});
    w.load();
    w.subStartNewEntry();
    QSize size(1024, 768);
    if (argc > 2) {
        const QStringList parts = QString::fromLocal8Bit(argv[2]).split(QLatin1Char('x'));
        if (parts.size() == 2)
            size = QSize(parts[0].toInt(), parts[1].toInt());
    }
    w.setGeometry(QRect(QPoint(0, 0), size));
    const QString suffix = QStringLiteral("-%1x%2").arg(size.width()).arg(size.height());
    QApplication::processEvents();
    save(&w, out + QStringLiteral("/main-window") + suffix + QStringLiteral(".png"));

    w.menus().mnuEditActions->trigger();
    w.settingsController()->tableEditor()->choose(0);
    QApplication::processEvents();
    save(&w, out + QStringLiteral("/settings-panel-tasks.png"));
    return 0;
}
