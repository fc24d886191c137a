#pragma once

// Sending desktop tables to the handheld, clearing the handheld's events, and
// the naming of the exchange files from the two file locations.

#include <QString>

namespace tv::exchange
{

// The two file locations of the main window: the desktop folder of the
// exchange files (ending in "/") and the full handheld path of the handheld
// database.
struct Locations {
    QString desktop;
    QString device;
};

// The connection to the handheld for the length of one exchange. Opening
// and closing report nothing: an unreachable handheld shows in the
// conversion result.
class DeviceConnection
{
public:
    DeviceConnection();
    ~DeviceConnection();
    DeviceConnection(const DeviceConnection&) = delete;
    DeviceConnection& operator=(const DeviceConnection&) = delete;
    void close();

private:
    bool m_open = true;
};

// The device folder: the device location less its last 13 characters (the
// length of "dizudavar.cdb"), so it keeps its trailing backslash. Throws
// ExchangeError, worded for the user, when the location is shorter.
QString deviceFolder(const QString& deviceLocation);

// Replaces tables of a file on the handheld by those of a desktop file, under
// the hourglass, and reports the outcome in one message box. The table list
// names each table followed by "..". Reports and returns; it never throws.
void subSendToDevice(const QString& desktopFile, const QString& deviceFile,
                     const QString& tableList);

// Whether the device location can name the handheld's files. When it cannot,
// shows why once (an empty location: the setup message; one too short to end
// in "dizudavar.cdb": the import's message) and returns false, so that no
// send goes to a meaningless path.
bool deviceLocationUsable(const QString& deviceLocation);

// Gives the handheld a fresh events file: the desktop events template
// (desktop location + "ceevents.mdb") sent as the device folder's
// "ceevents.cdb". An empty or too short device location is reported and
// nothing reaches the handheld.
void subClearDeviceEvents(const Locations& locations);

// True when the path (whose name may hold '*' and '?') names at least one
// ordinary file: read-only files count; hidden (dot) files, special files and
// folders do not. Names match without regard to case.
bool FileExists(const QString& path);

// Texts shared with the other exchanges.
QString supportMailAddress();
// "A possible reason for this error is ... send an email to <address>."
QString possibleReasonText();
// The message for an empty device location.
QString setupNotPerformedText();

} // namespace tv::exchange
