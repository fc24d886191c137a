#pragma once

// "&Import from Darezo PC": the calls recorded on the handheld are converted
// into a desktop copy of the events template, appended to the desktop store,
// and the handheld is then given a fresh events file.

#include <QString>
#include <QVariantList>
#include <vector>

namespace tv::exchange
{

// What the command reads from the main window, as plain values.
struct ImportRequest {
    QString desktopLocation; // txtDesktopLocation: a folder ending in "/"
    QString deviceLocation;  // txtDeviceLocation: the handheld path of "dizudavar.cdb"
    QString userName;        // txtUser of the settings panel
    QString storePath;       // the desktop store file
};

// How the command ended, for callers that report it further (the command line).
enum class ImportOutcome {
    Cancelled, // at one of the two questions
    Failed,    // an error was shown; every call is in the store once or on the handheld
    Imported,  // every call is in the store and off the handheld
    CallsLeft, // some calls did not read and stay on the handheld, named in a message
};

// The whole command: the two questions, the conversion into the import copy,
// the append to the store and the clearing of the handheld, each reported in
// its message box. Every failure is shown here; it never throws.
ImportOutcome importFromHandheld(const ImportRequest& request);

// Appends the twelve data columns of every call of the import copy's events
// table to the store's events table, each read with Insert's rules, and notes
// in the copy the handheld file they came from: all in one transaction, so
// every call or none is added. A shared store notes the file too, by the
// importer's name, and appends nothing for a file it noted before. Throws
// store::StoreError (logic::ValueError for a call that does not read).
void subImportData(const QString& storePath, const QString& importCopyPath,
                   const QString& handheldFile = {}, const QString& importer = {});

// The same with the copy's calls already read (readCopyCalls), so that the
// command reads each call once: `calls` are the twelve values of each, as
// the store takes them. Throws store::StoreError.
void subImportData(const QString& storePath, const QString& importCopyPath,
                   const std::vector<QVariantList>& calls, const QString& handheldFile,
                   const QString& importer = {});

// The user name as it may stand in a file name: path separators and control
// characters become "_", so the import copy always lies in the desktop folder.
QString fileNameSafeUser(const QString& userName);

// The import copy: desktop location + user name + "CEEVENTS.MDB".
QString importCopyPath(const QString& desktopLocation, const QString& userName);

} // namespace tv::exchange
