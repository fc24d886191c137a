#include "exchange/transfer.h"

#include "adofiltr/adofiltr.h"
#include "adofiltr/handheld_files.h"
#include "dialogs/dialogs.h"
#include "exchange/conversionlibrary.h"
#include "exchange/setaside.h"
#include "legacy/conversion.h"
#include "rapi/devicepath.h"
#include "rapi/rapi.h"
#include "store/connection.h"
#include "store/datafiles.h"
#include "store/storeerror.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QStorageInfo>
#include <cerrno>
#include <unistd.h>

#ifndef TICKVALE_SUPPORT_MAIL
#error "TICKVALE_SUPPORT_MAIL must be set by the build"
#endif

namespace tv::exchange
{

namespace
{

using Icon = Dialogs::Icon;

const QString kErrorTitle = QStringLiteral("Error");

// The listed tables that the desktop file lacks, matched without regard to
// case; empty when the file cannot be read.
QStringList tablesMissingFrom(const QString& desktopFile, const QString& tableList)
{
    QStringList missing;
    try {
        const store::ScopedConnection connection(store::existingSpelling(desktopFile),
                                                 store::ScopedConnection::ReadOnly);
        QSqlQuery q(connection.db());
        q.prepare(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                                 "name = ? COLLATE NOCASE"));
        for (const QString& table : tableList.split(QStringLiteral(".."), Qt::SkipEmptyParts)) {
            q.addBindValue(table);
            if (q.exec() && q.next() && q.value(0).toInt() == 0)
                missing << table;
        }
    } catch (const store::StoreError&) {
    }
    return missing;
}

// The message that names a desktop file that does not read as a database;
// empty when it reads.
QString damagedDesktopFile(const QString& desktopFile)
{
    try {
        const store::ScopedConnection connection(store::existingSpelling(desktopFile),
                                                 store::ScopedConnection::ReadOnly);
        store::execBound(connection.db(), QStringLiteral("select count(*) from sqlite_master"), {});
    } catch (const store::DamagedFileError& e) {
        return e.description();
    } catch (const store::StoreError&) {
    }
    return {};
}

// Why a send failed on the handheld's side, where it can be told: its folder
// is read-only or full. Empty when not known.
QString sendFailureCause(const QString& desktopFile, const QString& deviceFile)
{
    const std::optional<QString> local = rapi::localPath(deviceFile);
    if (!local)
        return {};
    const QString folder = QFileInfo(*local).absolutePath();
    const QString shown = QDir::toNativeSeparators(folder);
    if (::access(QFile::encodeName(folder).constData(), W_OK) != 0 && errno == EROFS)
        return QStringLiteral("The Darezo PC folder %1 is on a read-only file system, so "
                              "nothing was sent.")
            .arg(shown);
    if (::access(QFile::encodeName(folder).constData(), W_OK) != 0)
        return QStringLiteral("The Darezo PC folder %1 is read-only, so nothing was sent.")
            .arg(shown);
    // The new file is built beside the old one: it needs at least the
    // desktop file's size.
    const QStorageInfo storage(folder);
    const qint64 needed = QFileInfo(store::existingSpelling(desktopFile)).size() + 64 * 1024;
    if (storage.isValid() && storage.bytesAvailable() < needed)
        return QStringLiteral("There is no space left in the Darezo PC folder %1, so nothing "
                              "was sent.")
            .arg(shown);
    return {};
}

void reportSendResult(std::int32_t result, const QString& desktopFile, const QString& deviceFile,
                      const QString& tableList)
{
    // A damaged desktop file is what failed, whatever the conversion said.
    if (result != adofiltr::kTransferComplete && result != adofiltr::kNotReachable) {
        if (const QString damaged = damagedDesktopFile(desktopFile); !damaged.isEmpty()) {
            dialogs().inform(damaged, kErrorTitle, Icon::Critical);
            return;
        }
    }
    switch (result) {
    case adofiltr::kTransferComplete:
        dialogs().inform(QStringLiteral("Transfer Complete."),
                         QStringLiteral("Tickvale Transfer Complete"), Icon::Information);
        break;
    case adofiltr::kTableExists:
        dialogs().inform(QStringLiteral("Destination table already exisit!"), QString(),
                         Icon::Warning);
        break;
    case adofiltr::kNoSuchTable: {
        // Only the desktop file is read by a send: name it and what it lacks.
        const QStringList missing = tablesMissingFrom(desktopFile, tableList);
        dialogs().inform(
            missing.isEmpty()
                ? QStringLiteral("Table doesn't exist on device")
                : QStringLiteral("The desktop file %1 has no table %2, so nothing "
                                 "was sent to Darezo PC.")
                      .arg(QDir::toNativeSeparators(store::existingSpelling(desktopFile)),
                           missing.join(QStringLiteral(", "))),
            QString(), Icon::Warning);
        break;
    }
    case adofiltr::kNotReachable:
        dialogs().inform(QStringLiteral("Could not connect.  ") + possibleReasonText(),
                         QStringLiteral("Please read"), Icon::Warning);
        break;
    default: {
        // The cause first, where it is known; the design's words after it.
        QString cause = sendFailureCause(desktopFile, deviceFile);
        if (!cause.isEmpty())
            cause += QStringLiteral("\n\n");
        dialogs().inform(cause + QStringLiteral("An error occurred transferring the data.  Make "
                                                "sure Darezo Tickvale is not running."),
                         kErrorTitle, Icon::Critical);
        break;
    }
    }
}

} // namespace

DeviceConnection::DeviceConnection()
{
    CeRapiInit();
}

DeviceConnection::~DeviceConnection()
{
    close();
}

void DeviceConnection::close()
{
    if (m_open)
        CeRapiUninit();
    m_open = false;
}

QString supportMailAddress()
{
    return QStringLiteral(TICKVALE_SUPPORT_MAIL);
}

QString possibleReasonText()
{
    return QStringLiteral("A possible reason for this error is your Darezo PC database location "
                          "needs to be updated.  Please select File and then Edit Desktop "
                          "Defaults.  Then fix the location of the pocket pc databases.  If "
                          "this error continues after you have updated the location please "
                          "send an email to ") +
           supportMailAddress() + QLatin1Char('.');
}

QString setupNotPerformedText()
{
    return QStringLiteral("You have not performed the setup routine to locate the file on the "
                          "device.  Please do so now by selecting File from the main screen");
}

QString deviceFolder(const QString& deviceLocation)
{
    if (deviceLocation.size() < handheld::kDatabaseFileNameLength)
        throw ExchangeError(
            QStringLiteral("The Darezo PC database location \"%1\" is too short to end in the "
                           "file name %2, so the folder of the Darezo PC files is not known.  "
                           "Please select File and then DeskTop Defaults and fix the location "
                           "of the Darezo PC database.")
                .arg(deviceLocation, QLatin1String(handheld::kDatabaseFileName)));
    return deviceLocation.chopped(handheld::kDatabaseFileNameLength);
}

void subSendToDevice(const QString& desktopFile, const QString& deviceFile,
                     const QString& tableList)
{
    WaitCursor hourglass;
    // A file of the earlier program at the desktop location is converted as
    // the program's start converts those of the data folder.
    try {
        const QString local = store::existingSpelling(desktopFile);
        if (const auto done = legacy::convertIfLegacy(local, QFileInfo(desktopFile).fileName()))
            dialogs().inform(legacy::conversionNotice({*done}), QString(), Icon::Information);
    } catch (const store::StoreError& e) {
        dialogs().inform(e.description(), kErrorTitle, Icon::Critical);
        return;
    }
    DeviceConnection connection;
    // The handheld file is not deleted first: the conversion builds the new
    // file beside it and swaps it in only when complete, so a failed send
    // leaves the handheld its old file.
    // A handheld file that does not read is kept under a dated name and
    // replaced whole; the new name shows that it happened.
    const QString damagedPattern = deviceFile + QStringLiteral(".damaged-*");
    const QStringList damagedBefore = handheldFiles(damagedPattern);
    std::int32_t result = 0;
    QString damaged;
    try {
        result = desktopToDevice(desktopFile, tableList, deviceFile);
        for (const QString& name : handheldFiles(damagedPattern))
            if (!damagedBefore.contains(name))
                damaged = name;
    } catch (const ExchangeError& e) {
        connection.close();
        dialogs().inform(e.text(), kErrorTitle, Icon::Critical);
        return;
    }
    connection.close();
    reportSendResult(result, desktopFile, deviceFile, tableList);
    if (!damaged.isEmpty())
        dialogs().inform(QStringLiteral("The Darezo PC file %1 could not be read, so it was "
                                        "replaced whole.  The damaged file was kept beside it as "
                                        "%2.")
                             .arg(deviceFile, damaged),
                         QString(), Icon::Warning);
}

bool deviceLocationUsable(const QString& deviceLocation)
{
    if (deviceLocation.isEmpty()) {
        dialogs().inform(setupNotPerformedText(), kErrorTitle, Icon::Critical);
        return false;
    }
    try {
        deviceFolder(deviceLocation);
    } catch (const ExchangeError& e) {
        dialogs().inform(e.text(), QStringLiteral("Invalid Device Location"), Icon::Critical);
        return false;
    }
    return true;
}

void subClearDeviceEvents(const Locations& locations)
{
    if (!deviceLocationUsable(locations.device))
        return;
    subSendToDevice(locations.desktop + QStringLiteral("ceevents.mdb"),
                    deviceFolder(locations.device) + QLatin1String(handheld::kEventsFileName),
                    QStringLiteral("events.."));
}

bool FileExists(const QString& path)
{
    const QFileInfo info(path);
    const QString pattern = info.fileName();
    if (pattern.isEmpty())
        return false;
    // Without QDir::Hidden and QDir::System the listing leaves out dot files
    // and everything that is not a regular file (or a link to one).
    const QFileInfoList entries =
        QDir(info.path()).entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries)
        if (rapi::matchesPattern(pattern, entry.fileName()))
            return true;
    return false;
}

} // namespace tv::exchange
