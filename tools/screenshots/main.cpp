// Renders the windows shown in the documentation from a sample store:
//   tickvale-screenshots OUTPUT_FOLDER [WIDTHxHEIGHT]
#include "cedefaults/frmcedefaults.h"
#include "lists/tableeditor.h"
#include "main/ui/activitypanel.h"
#include "main/ui/defaultsopener.h"
#include "main/ui/entryarea.h"
#include "main/ui/frmtickvale.h"
#include "main/ui/reportopener.h"
#include "main/ui/settingscontroller.h"
#include "main/ui/settingspanel.h"
#include "reports/graph/frmgraph.h"
#include "reports/picker/frmcalendar.h"
#include "reports/printwindow/frmprint.h"
#include "store/clock.h"
#include "store/fieldvalues.h"
#include "store/schema.h"
#include "store/storecommand.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFont>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cstdio>

namespace
{

// Fills the lists and adds one finished call. It needs the tables that createMissingFiles makes,
// and main runs it before the window loads the store.
void seed(const QString& store)
{
    const char* tasks[][2] = {{"Password reset", "45"},
                              {"Printer setup", "60"},
                              {"Software install", "75"},
                              {"Network check", "90"},
                              {"Advice by phone", "30"}};
    // The insert names no columns, so the values must follow the table's own order: the task, then
    // its rate as a number.
    for (const auto& t : tasks)
        tv::store::runStoreCommand(store, QStringLiteral("insert into TaskID values (?, ?)"),
                                   {QString::fromUtf8(t[0]), QString::fromUtf8(t[1]).toDouble()});
    for (const char* r : {"Ann Baker", "Bob Chen", "Cleo Diaz"})
        tv::store::runStoreCommand(store, QStringLiteral("insert into Requester values (?)"),
                                   {QString::fromUtf8(r)});
    // The figures are written out by hand and have to agree: 09:10 to 09:40 is 30 minutes, which
    // at 60 an hour costs 30.
    tv::store::runStoreCommand(
        store,
        QStringLiteral("insert into events (UserID, Task, DateComplete, TimeStart, TimeStop, "
                       "TotalMinutes, Notes, ReqBy, Hourly, Charge) values "
                       "('sam', 'Printer setup', '2026-12-15', '09:10:00', '09:40:00', 30, "
                       "'Added the second-floor printer', 'Ann Baker', 60, 30)"));
}

// The rest of a working day, for the activity listing.
void seedDay(const QString& store)
{
    // One row per call; `ticket` is stored in UserField1 and the charge is worked out on
    // insertion. The times fit around the call from seed and the one typed into the entry form, so
    // the day shows no overlap with either recorded call.
    const struct {
        const char *start, *stop;
        int minutes;
        const char *task, *reqBy, *notes, *ticket;
        double hourly;
    } calls[] = {
        {"08:05:00", "08:20:00", 15, "Password reset", "Bob Chen", "Locked out after holiday",
         "T-1041", 45},
        {"09:45:00", "10:30:00", 45, "Software install", "Cleo Diaz", "Drawing package, licence 2",
         "T-1043", 75},
        {"10:40:00", "10:55:00", 15, "Advice by phone", "Ann Baker", "Mail rules", "", 30},
        {"11:00:00", "12:15:00", 75, "Network check", "Bob Chen", "Switch in room 12 replaced",
         "T-1044", 90},
        {"13:30:00", "13:50:00", 20, "Printer setup", "Cleo Diaz", "Toner and test page", "", 60},
        {"14:00:00", "15:30:00", 90, "Software install", "Ann Baker", "Accounts update 4.2",
         "T-1047", 75},
        {"15:40:00", "15:52:30", 12, "Password reset", "Ann Baker", "", "", 45},
        {"16:10:00", "17:00:00", 50, "Network check", "Cleo Diaz", "Slow VPN from home", "T-1049",
         90},
    };
    // The charge is rate times minutes over 60: 45 minutes at 75 gives 56.25. The minutes come
    // from the table above, not from the times, so change both together; 15:40:00 to 15:52:30
    // counts as 12.
    for (const auto& c : calls)
        tv::store::runStoreCommand(
            store,
            QStringLiteral("insert into events (UserID, Task, DateComplete, TimeStart, TimeStop, "
                           "TotalMinutes, Notes, UserField1, ReqBy, Hourly, Charge) values "
                           "('sam', ?, '2026-12-15', ?, ?, ?, ?, ?, ?, ?, ?)"),
            {QString::fromUtf8(c.task), QString::fromLatin1(c.start), QString::fromLatin1(c.stop),
             c.minutes, QString::fromUtf8(c.notes), QString::fromUtf8(c.ticket),
             QString::fromUtf8(c.reqBy), c.hourly, c.hourly * c.minutes / 60.0});
}

// Draws the widget into an image and writes it in the format its file extension names. A failed
// write is reported on stderr and the run goes on to the remaining pictures.
void save(QWidget* w, const QString& path)
{
    if (!w->grab().save(path))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

} // namespace

int main(int argc, char* argv[])
{
    // The help needs no display and makes no folder.
    if (argc > 1 && (qstrcmp(argv[1], "--help") == 0 || qstrcmp(argv[1], "-h") == 0)) {
        std::fputs("Usage: tickvale-screenshots [OUTPUT_FOLDER [WIDTHxHEIGHT]]\n"
                   "Renders the windows shown in the documentation from a sample store into\n"
                   "OUTPUT_FOLDER (default: docs), the main window 1024x768 unless given.\n",
                   stdout);
        // The text may still sit in the buffer after fputs, so a write error can show up only at
        // the flush; the exit status follows that.
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    // Qt picks its platform plugin while QApplication is being constructed, so this must come
    // first. A platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The same pictures on every machine: dates and numbers as in the United States.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Text widths drive the layouts, so the font is fixed for the whole application before any
    // window is built.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(8.25);
    QApplication::setFont(font);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs");
    QDir().mkpath(out);

    // The sample store lives in a folder that is deleted when main ends. It is declared before the
    // windows, so they are destroyed first and the folder goes last.
    QTemporaryDir data;
    // The order matters from here on: create the files, seed them, pin the clock, and only then
    // build and load the main window.
    tv::store::createMissingFiles(data.path(), {QStringLiteral("sam")});
    seed(QDir(data.path()).filePath(tv::store::kDesktopStoreFile));
    // Pinned to the day of the seeded calls, so a new entry started below begins at 10:05 on that
    // day in every run.
    tv::store::pinClock(QDateTime(QDate(2026, 12, 15), QTime(10, 5, 0)));

    tv::ui::frmTickvale w(tv::ui::ProgramPaths{data.path()});
    w.load();
    w.subStartNewEntry();
    QSize size(1024, 768);
    if (argc > 2) {
        // "1280x800" gives a window of that size. An argument that does not split into exactly two
        // parts leaves the default of 1024 by 768.
        const QStringList parts = QString::fromLocal8Bit(argv[2]).split(QLatin1Char('x'));
        if (parts.size() == 2)
            size = QSize(parts[0].toInt(), parts[1].toInt());
    }
    // A call being written down: timed from 10:05 to 10:35 at the task's rate.
    {
        // The fields are filled with finished values, so they must agree with each other and with
        // the pinned start: 10:05 to 10:35 is 30 minutes, and half an hour at 75 is 37.50.
        tv::ui::EntryArea* e = w.entry();
        e->setText(tv::logic::FieldReqBy, QStringLiteral("Cleo Diaz"));
        e->setText(tv::logic::FieldTask, QStringLiteral("Software install"));
        e->setText(tv::logic::FieldTimeStop, QStringLiteral("10:35:00"));
        e->setText(tv::logic::FieldTotalMinutes, QStringLiteral("30"));
        e->setText(tv::logic::FieldHourly, QStringLiteral("75"));
        e->setText(tv::logic::FieldCharge, QStringLiteral("37.50"));
        e->setText(tv::logic::FieldNotes, QStringLiteral("Drawing package on the new laptop"));
        // Points both combo boxes at the entry whose text equals the field just set. The names
        // must be among those seeded, since findText returns -1 for others and that clears the
        // selection.
        for (QComboBox* list : {e->cboReqBy(), e->cboAction()}) {
            list->setCurrentIndex(list->findText(
                e->text(list == e->cboReqBy() ? tv::logic::FieldReqBy : tv::logic::FieldTask)));
        }
    }
    w.setGeometry(QRect(QPoint(0, 0), size));
    // The size becomes part of the file name, as in main-window-1024x768.png, so runs at different
    // sizes do not overwrite these pictures.
    const QString suffix = QStringLiteral("-%1x%2").arg(size.width()).arg(size.height());
    // Lets pending layout and repaint events run before the window is grabbed. The later pictures
    // do the same after their last change.
    QApplication::processEvents();
    save(&w, out + QStringLiteral("/main-window") + suffix + QStringLiteral(".png"));

    // Opened through the menu action, as a user would, so the window goes through its ordinary
    // steps.
    w.menus().mnuEditActions->trigger();
    w.settingsController()->tableEditor()->choose(0);
    QApplication::processEvents();
    save(&w, out + QStringLiteral("/settings-panel-tasks.png"));
    // The main window is photographed again below, so the settings are closed first.
    w.settingsController()->close();

    // Added only now, so that the main window picture is taken with the single seeded call, and
    // before the action below opens the activity listing that is to show the full day.
    seedDay(QDir(data.path()).filePath(tv::store::kDesktopStoreFile));
    w.menus().mnuActivity->trigger();
    QApplication::processEvents();
    save(&w, out + QStringLiteral("/activity-listing") + suffix + QStringLiteral(".png"));

    // The handheld defaults window on a file holding the desktop's lists.
    {
        using tv::exchange::defaults::List;
        const QString defaults = QDir(data.path()).filePath(tv::store::kDefaultsFile);
        // The same tasks and rates as in seed, put in alphabetical order. The three lists are
        // written before the defaults window is opened on them.
        tv::exchange::defaults::replaceList(defaults, List::Tasks,
                                            {{"Advice by phone", 30.0},
                                             {"Network check", 90.0},
                                             {"Password reset", 45.0},
                                             {"Printer setup", 60.0},
                                             {"Software install", 75.0}});
        tv::exchange::defaults::replaceList(defaults, List::Requesters,
                                            {{"Ann Baker"}, {"Bob Chen"}, {"Cleo Diaz"}});
        tv::exchange::defaults::replaceList(
            defaults, List::QuickNotes, {{"Called back"}, {"Fixed on site"}, {"Left a message"}});
    }
    w.menus().mnuPocketPCDefaults->trigger();
    // If the action opened no window, this picture is skipped and the rest still follow.
    if (QWidget* defaultsWindow = w.handheldDefaults()->window()) {
        QApplication::processEvents();
        save(defaultsWindow, out + QStringLiteral("/handheld-defaults.png"));
        defaultsWindow->close();
    }

    // Starts from the activity panel's from-date, so it has to come after the listing was opened.
    // show() returns at once, which lets main go on to take the picture.
    tv::reports::frmCalendar picker(w.activity()->fromDate());
    picker.show();
    QApplication::processEvents();
    save(&picker, out + QStringLiteral("/date-picker.png"));
    // The report window: the report of the sample call previewed, with the
    // criteria frame shown over it.
    tv::reports::frmPrint* report = w.reports()->show();
    // Leaves any maximised or minimised state first, so that the geometry set next is the size
    // actually shown.
    report->showNormal();
    report->setGeometry(QRect(QPoint(0, 0), size));
    // The range covers the whole month around the seeded day and has to be set before the preview.
    // programDate supplies the dates as text in the program's own form.
    report->txtActivityDate(0)->setText(tv::store::programDate(QDate(2026, 12, 1)));
    report->txtActivityDate(1)->setText(tv::store::programDate(QDate(2026, 12, 31)));
    report->cmdPreview();
    report->mnuSelectData();
    QApplication::processEvents();
    save(report, out + QStringLiteral("/report-window.png"));

    // The graph window over the day's calls, at the same size. Its chart's
    // height follows the screen, so take it on a screen of that size, e.g.
    // QT_QPA_PLATFORM=offscreen:configfile=FILE with a 1024 x 768 screen.
    w.menus().mnuCrpt->trigger();
    // The graph window is looked up by its object name among the main window's children; if there
    // is none, its picture is left out.
    if (auto* graph = w.findChild<tv::reports::frmGraph*>(QStringLiteral("frmGraph"))) {
        // Clears the window state for the same reason as with the report, so the geometry below
        // takes effect.
        graph->setWindowState(Qt::WindowNoState);
        graph->setGeometry(QRect(QPoint(0, 0), size));
        // The user name matches the one stored with the seeded calls and is set before getData is
        // called.
        graph->txtUserName()->setText(QStringLiteral("sam"));
        graph->getData();
        graph->cboChartType()->setCurrentIndex(8); // Bar 3-D
        QApplication::processEvents();
        save(graph, out + QStringLiteral("/graph-window") + suffix + QStringLiteral(".png"));
    }
    return 0;
}
