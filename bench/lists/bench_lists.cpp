// Times "Write to File" of a contacts file of 10,000 names into Requester, on
// a panel with Requested By chosen (the grid bound to the table), and how long
// the event loop waited at most meanwhile (repaints of the main window).
#include "dialogs/dialogs.h"
#include "lists/contactsframe.h"
#include "lists/tableeditor.h"
#include "store/connection.h"
#include "store/datasource.h"
#include "store/schema.h"
#include "ui/twips.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{

constexpr int kNames = 10000;

// Whole milliseconds from one run: loading the file into the list, writing the list to the table,
// and the longest wait between timer ticks during that write.
struct Run {
    qint64 loadMs = 0;
    qint64 writeMs = 0;
    qint64 maxGapMs = 0;
};

// Four-character names: 10,000 of them with CR LF fit the 64000 bytes read.
QByteArray contactsFile()
{
    QByteArray bytes;
    for (int i = 0; i < kNames; ++i) {
        bytes += char('A' + i % 26);
        // i / 26 reaches 384 at most, so adding 100 always gives three digits. Name 0 is "A100",
        // name 27 is "B101" and the last is "P484"; no two are alike.
        bytes += QByteArray::number(i / 26 + 100).right(3);
        // No line end after the last name, so the file is 10,000 * 4 + 9,999 * 2 = 59,998 bytes.
        if (i + 1 < kNames)
            bytes += "\r\n";
    }
    return bytes;
}

// Builds a new store, panel and editor in a temporary folder for each run, so every write starts
// without the names of the run before. Loading and writing are timed apart, and a wrong count ends
// the process.
Run runOnce(const QByteArray& file)
{
    QTemporaryDir dir;
    tv::store::createMissingFiles(dir.path(), tv::store::Profile{QStringLiteral("bench")});
    const QString store = QDir(dir.path()).filePath(tv::store::kDesktopStoreFile);
    const QString path = dir.filePath(QStringLiteral("contacts.txt"));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size())
        qFatal("cannot write the contacts file");
    out.close();

    tv::store::DataSource actions(QStringLiteral("dtaActions"));
    tv::store::DataSource reqBy(QStringLiteral("DatReqBy"));
    tv::store::DataSource notes(QStringLiteral("dtaQuickNotes"));
    actions.setDatabasePath(store);
    actions.setRecordSource(QStringLiteral("select task,defaulthourly from TaskID order by task"));
    reqBy.setDatabasePath(store);
    reqBy.setRecordSource(QStringLiteral("select * from Requester order by requester"));
    notes.setDatabasePath(store);
    notes.setRecordSource(QStringLiteral("select * from quicknotes order by quicknote"));
    reqBy.open();

    tv::ScriptedDialogs dialogs;
    tv::setDialogs(&dialogs);
    QWidget panel;
    panel.resize(tv::twips::toPixels(11070), tv::twips::toPixels(7725));
    QMenu menu;
    auto* frame = new tv::lists::ContactsFrame(&panel, &reqBy);
    tv::lists::TableEditor editor(&panel, {&actions, &reqBy, &notes}, &menu,
                                  menu.addAction(QStringLiteral("&Insert")),
                                  menu.addAction(QStringLiteral("&Delete")), frame);
    panel.show();
    editor.choose(tv::lists::TableEditor::RequestedBy);
    // Lets the pending show and layout events run now, so that they do not fall within the timed
    // steps.
    QCoreApplication::processEvents();

    Run run;
    QElapsedTimer t;
    // The answer is queued before subImportContacts runs, which takes it in place of a person
    // choosing the file.
    dialogs.pushFile(path);
    t.start();
    frame->subImportContacts();
    run.loadMs = t.elapsed();
    if (frame->lstNewContacts()->count() != kNames)
        qFatal("loaded %d names", frame->lstNewContacts()->count());

    // A timer standing in for repaints: the longest wait between its ticks.
    QElapsedTimer sinceTick;
    // An elapsed timer has to be started before restart may be called on it.
    sinceTick.start();
    QTimer tick;
    tick.setInterval(10);
    // Ticks arrive only when events are processed on this thread, so they come during writeToFile
    // only as far as it lets the event loop run.
    QObject::connect(&tick, &QTimer::timeout,
                     [&] { run.maxGapMs = std::max(run.maxGapMs, sinceTick.restart()); });
    tick.start();
    // Restarted next to the write's own clock, so time spent setting up does not count as a wait.
    sinceTick.restart();
    t.restart();
    frame->writeToFile();
    run.writeMs = t.elapsed();
    // Counts the stretch after the last tick too. If no tick came at all, this is the whole length
    // of the write.
    run.maxGapMs = std::max(run.maxGapMs, sinceTick.elapsed());
    tick.stop();

    // The full count shows that no name was lost or merged; a second dialog would mean the write
    // had something to report.
    if (reqBy.recordCount() != kNames || dialogs.shown().size() != 1) // the file dialog only
        qFatal("wrote %d requesters", reqBy.recordCount());
    // `dialogs` is a local, so it is taken out of use before it is destroyed.
    tv::setDialogs(nullptr);
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform when the application object is made, so this has to come first; a
    // platform already chosen is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QByteArray file = contactsFile();
    if (file.size() > 64000)
        qFatal("the contacts file is over the read limit");

    std::vector<Run> runs;
    for (int i = 0; i < 3; ++i)
        runs.push_back(runOnce(file));
    // Takes the field to look at as a member pointer and sorts that field alone, so the three
    // figures printed may come from different runs. Writes of 120, 95 and 130 ms give 120.
    auto median = [&](qint64 Run::*field) {
        std::vector<qint64> v;
        for (const Run& r : runs)
            v.push_back(r.*field);
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("contacts_load_10k_ms: %lld\n", static_cast<long long>(median(&Run::loadMs)));
    std::printf("contacts_write_10k_ms: %lld\n", static_cast<long long>(median(&Run::writeMs)));
    std::printf("contacts_write_max_event_gap_ms: %lld\n",
                static_cast<long long>(median(&Run::maxGapMs)));
    return 0;
}
