/*
 * Queues the selected call for the handheld and later sends the whole queue there, with dialogs
 * for the outcome. Queueing copies the current row into a map by column name, has filledGaps
 * supply what is empty, saves that back to the row and hands the values to queueCall. Sending
 * checks the list, the device location and the desktop file in that order, then leaves the
 * transfer and its result message to subSendToDevice.
 */
#include "exchange/outgoing/exporttask.h"

#include "adofiltr/handheld_files.h"
#include "dialogs/dialogs.h"
#include "exchange/conversionlibrary.h"
#include "exchange/outgoing/outgoinglist.h"
#include "store/clock.h"
#include "store/datasource.h"
#include "store/schema.h"

namespace tv::exchange::outgoing
{

namespace
{

using Icon = Dialogs::Icon;
using Answer = Dialogs::Answer;

// A call of the store to stand on: not a blank row added for the entry fields.
bool standsOnStoredCall(const store::DataSource& events)
{
    return events.isOpen() && events.hasCurrent() && !events.isAdded(events.position());
}

} // namespace

// The extern declaration in the header gives this constant external linkage; a const at namespace
// scope would otherwise be private to this file.
const QString kNoCallToExportText =
    QStringLiteral("There is no call to export.  Please list your activity, select the call to "
                   "export and then click Export Task.");

QString purgeQuestion(int count)
{
    // The count keeps the blank of a number's sign position.
    return QLatin1Char(' ') + QString::number(count) +
           QStringLiteral(" records exist from previous exports.  Do you want to purge previous "
                          "records??");
}

void subExportTicket(store::DataSource& events, const QString& outgoingPath)
{
    if (!standsOnStoredCall(events)) {
        dialogs().inform(kNoCallToExportText, QStringLiteral("Nothing to export"), Icon::Warning);
        return;
    }
    // An empty list raises no question. Answering No keeps the queued rows, and the call below is
    // added to them.
    if (const int count = outgoingCount(outgoingPath); count > 0) {
        if (dialogs().ask(purgeQuestion(count), QStringLiteral("Please confirm"),
                          Dialogs::Buttons::YesNo) == Answer::Yes) {
            purgeOutgoing(outgoingPath);
            dialogs().inform(QStringLiteral("Previous records purged."),
                             QStringLiteral("Complete"));
        }
    }

    WaitCursor hourglass;
    const QStringList& columns = store::eventColumns();
    QVariantMap call;
    for (const QString& column : columns)
        call.insert(column, events.field(column));
    const QVariantMap filled = filledGaps(call, store::now().time());
    if (!filled.isEmpty()) {
        // The record set keeps no pending edits across moves: the filled
        // values are saved with the call now, so it matches its queued row.
        for (auto it = filled.cbegin(); it != filled.cend(); ++it) {
            events.setField(it.key(), it.value());
            call.insert(it.key(), it.value());
        }
        events.update();
    }
    // queueCall binds by position, while a QVariantMap iterates in key order, so the values are
    // laid out again in the order of eventColumns().
    QVariantList values;
    for (const QString& column : columns)
        values << call.value(column);
    queueCall(outgoingPath, values);
    dialogs().inform(QStringLiteral("Add any other tasks you wish to send.  When Complete Select "
                                    "button Send Tasks to send to Darezo PC."),
                     QStringLiteral("Task added to outgoing list for Darezo PC"),
                     Icon::Information);
}

void subSendCallsToPocketPC(const Locations& locations, const QString& outgoingPath)
{
    // The count comes from outgoingPath but the file sent is built from locations.desktop, so the
    // caller must pass paths that lead to the same list.
    if (outgoingCount(outgoingPath) == 0) {
        dialogs().inform(QStringLiteral("No records are in export file.  Please view your "
                                        "activity and select the row to export.  Then click the "
                                        "Export button."),
                         QStringLiteral("Nothing to export"), Icon::Warning);
        return;
    }
    // On false the person has already been told why. On true the location is long enough that
    // deviceFolder below does not throw.
    if (!deviceLocationUsable(locations.device))
        return;
    const QString desktopFile = locations.desktop + QStringLiteral("ceimport.mdb");
    const QString deviceFile =
        deviceFolder(locations.device) + QLatin1String(handheld::kTasksFileName);
    if (!FileExists(desktopFile)) {
        dialogs().inform(QStringLiteral("The directory to your data files is not correct.  Please "
                                        "open menu option for File then Desktop Defaults.  Change "
                                        "directory location and then try again."),
                         QStringLiteral("Invalid Directory Location"), Icon::Critical);
        return;
    }
    // The two dots end a table name in this list, so it names the one table events.
    subSendToDevice(desktopFile, deviceFile, QStringLiteral("events.."));
}

} // namespace tv::exchange::outgoing
