#include "exchange/import.h"

#include "adofiltr/adofiltr.h"
#include "adofiltr/handheld_files.h"
#include "dialogs/dialogs.h"
#include "exchange/conversionlibrary.h"
#include "exchange/handheldlisting.h"
#include "exchange/importcopy.h"
#include "exchange/setaside.h"
#include "exchange/transfer.h"
#include "legacy/conversion.h"
#include "rapi/rapi.h"
#include "store/datafiles.h"
#include "store/importlog.h"
#include "store/schema.h"
#include "store/storeerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <exception>
#include <optional>

namespace tv::exchange
{

namespace
{

using Icon = Dialogs::Icon;
using Answer = Dialogs::Answer;

const QString kErrorTitle = QStringLiteral("Error");
const QString kEventsTableList = QStringLiteral("EVENTS..");

QString notFound(const QString& path)
{
    return QStringLiteral("Could not find file '%1'.").arg(QDir::toNativeSeparators(path));
}

// The events template copied onto the import copy. The copy is written beside
// its final name and swapped in whole, so an earlier copy is replaced in one
// step and a failed copy leaves no half-written database behind.
void copyTemplate(const QString& templatePath, const QString& copyPath)
{
    QFile source(store::existingSpelling(templatePath));
    if (!QFileInfo(source.fileName()).isFile() || !source.open(QIODevice::ReadOnly))
        throw ExchangeError(notFound(templatePath));
    QSaveFile target(copyPath);
    const auto failed = [&](const QString& reason) {
        return ExchangeError(QStringLiteral("Could not write file '%1': %2")
                                 .arg(QDir::toNativeSeparators(copyPath), reason));
    };
    if (!target.open(QIODevice::WriteOnly))
        throw failed(target.errorString());
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = source.read(buffer, sizeof buffer);
        if (n < 0)
            throw failed(source.errorString());
        if (n == 0)
            break;
        if (target.write(buffer, n) != n)
            throw failed(target.errorString());
    }
    if (!target.commit())
        throw failed(target.errorString());
}

// Forms the import copy's path. An empty user name would name the template
// itself, which the next clear of the handheld sends out: it would carry the
// imported calls back to the handheld.
QString formImportCopy(const ImportRequest& request)
{
    if (fileNameSafeUser(request.userName).isEmpty())
        throw ExchangeError(
            QStringLiteral("No user name is set, so the import copy would overwrite the events "
                           "template %1.  Please select File and then Edit Desktop Defaults and "
                           "enter your user name.")
                .arg(QDir::toNativeSeparators(request.desktopLocation +
                                              store::kEventsTemplateFile)));
    return store::existingSpelling(importCopyPath(request.desktopLocation, request.userName));
}

QString handheldEventsFolder(const QString& deviceLocation)
{
    if (deviceLocation.isEmpty())
        throw ExchangeError(setupNotPerformedText());
    return deviceFolder(deviceLocation);
}

void reportFailedConversion(std::int32_t result)
{
    dialogs().inform(QStringLiteral("An error occurred transferring the data") +
                         QString::number(result),
                     QString(), Icon::Critical);
    dialogs().inform(possibleReasonText(), QStringLiteral("Please read"), Icon::Warning);
}

// A desktop file of the command's own beside the import copy, removed when
// the command ends.
class ScratchFile
{
public:
    explicit ScratchFile(const QString& copyPath)
        : m_file(QFileInfo(copyPath).absolutePath() + QStringLiteral("/.tickvale-import-XXXXXX"))
    {
        if (!m_file.open())
            throw ExchangeError(
                QStringLiteral("Could not write file '%1': %2")
                    .arg(QDir::toNativeSeparators(m_file.fileTemplate()), m_file.errorString()));
        m_file.close();
    }
    ~ScratchFile() { QFile::remove(m_file.fileName() + QStringLiteral("-journal")); }
    QString path() const { return m_file.fileName(); }

private:
    QTemporaryFile m_file;
};

// The calls of the handheld are taken aside, converted, read, appended and
// only then removed, so that:
// - calls recorded during the command go into a fresh events file that
//   nothing of this command touches again;
// - a call is removed from the handheld only after the store holds it, and
//   the import copy notes (in the same transaction) which file it came from,
//   so a file whose removal failed is removed next time, not imported again;
// - a call that does not read as Insert reads it goes back into the fresh
//   events file and is named, while the others are imported.
ImportOutcome runImport(const ImportRequest& request)
{
    const QString copy = formImportCopy(request);
    const QString folder = handheldEventsFolder(request.deviceLocation);
    const QString events = folder + QLatin1String(handheld::kEventsFileName);
    const QString templatePath =
        store::existingSpelling(request.desktopLocation + store::kEventsTemplateFile);
    // The earlier program's template, converted once where it lies.
    try {
        if (const auto done = legacy::convertIfLegacy(templatePath, store::kEventsTemplateFile))
            dialogs().inform(legacy::conversionNotice({*done}), QString(),
                             Dialogs::Icon::Information);
    } catch (const store::StoreError& e) {
        throw ExchangeError(e.description());
    }
    if (!QFileInfo(templatePath).isFile())
        throw ExchangeError(notFound(request.desktopLocation + store::kEventsTemplateFile) +
                            QStringLiteral("  The desktop folder holds it: please select File "
                                           "and then DeskTop Defaults, correct \"Database "
                                           "Location (Desktop):\" and click Save."));

    DeviceConnection link;
    // Files whose calls the store took last time, left by a failed removal:
    // removed first, before the import copy that names them is replaced. A
    // shared store names them itself too, in case the copy's note was lost.
    const QStringList setAside = setAsideFiles(folder);
    const QStringList appended =
        appendedFrom(copy) + store::importedFiles(request.storePath, request.userName, setAside);
    for (const QString& file : setAside)
        if (appended.contains(file))
            deleteHandheldFile(file);
    copyTemplate(templatePath, copy);

    QStringList pending = setAsideFiles(folder);
    QString takenNow;
    if (handheldFileExists(events)) {
        takenNow = newSetAsideName(folder);
        moveHandheldFile(events, takenNow);
        pending << takenNow;
    }
    // Puts the events file back when nothing of it reached the store.
    const auto putBack = [&] {
        if (!takenNow.isEmpty() && !handheldFileExists(events))
            CeMoveFile(deviceText(takenNow), deviceText(events));
    };

    if (pending.isEmpty()) {
        // No events file at all: the conversion says so in its own words.
        const std::int32_t result = deviceToDesktop(copy, kEventsTableList, events);
        reportFailedConversion(result == 0 ? adofiltr::kNotReachable : result);
        return ImportOutcome::Failed;
    }
    CopyCalls calls;
    const std::vector<LeftCall>& left = calls.left;
    try {
        for (qsizetype i = 0; i < pending.size(); ++i) {
            std::optional<ScratchFile> scratch;
            if (i > 0)
                scratch.emplace(copy);
            const std::int32_t result =
                deviceToDesktop(scratch ? scratch->path() : copy, kEventsTableList, pending[i]);
            if (result != 0) {
                putBack();
                reportFailedConversion(result);
                return ImportOutcome::Failed;
            }
            if (scratch)
                addCalls(copy, scratch->path());
        }
        calls = readCopyCalls(copy);

        // The fresh events file: the template, or the calls that stay.
        std::optional<ScratchFile> leftFile;
        if (!left.empty()) {
            leftFile.emplace(copy);
            QFile::resize(leftFile->path(), 0);
            moveCallsOut(copy, left, leftFile->path());
        }
        const QString fresh =
            leftFile ? leftFile->path() : request.desktopLocation + QStringLiteral("ceevents.mdb");
        if (const std::int32_t result = desktopToDevice(fresh, QStringLiteral("events.."), events);
            result != 0)
            throw ExchangeError(
                QStringLiteral("Darezo PC could not be given a fresh events file %1 (result %2), "
                               "so nothing was imported.  %3")
                    .arg(events)
                    .arg(result)
                    .arg(possibleReasonText()));
    } catch (...) {
        putBack();
        throw;
    }

    // The calls to append now lie in one file: the last one taken aside.
    const QString source = pending.last();
    if (!left.empty() || pending.size() > 1) {
        if (desktopToDevice(copy, QStringLiteral("events.."), source) != 0)
            throw ExchangeError(
                QStringLiteral("The calls taken aside could not be written back to the Darezo "
                               "PC file %1, so nothing was imported.  Import again.")
                    .arg(source));
        for (const QString& file : pending.mid(0, pending.size() - 1))
            deleteHandheldFile(file);
    }
    link.close();

    // What stays on the handheld is named first, before the messages that
    // say the import went through, so it is read rather than clicked away.
    if (!left.empty())
        dialogs().inform(leftCallsText(left), QStringLiteral("Calls left on Darezo PC"),
                         Icon::Warning);
    dialogs().inform(
        QStringLiteral("Tranfer Complete.  Click Ok to Import data into desktop database."),
        QStringLiteral("File Transfer Complete"), Icon::Information);
    try {
        subImportData(request.storePath, copy, calls.stored, source, request.userName);
    } catch (const store::StoreError& e) {
        // The handheld shows a fresh events file now; its calls wait, set
        // aside on it, for the next import.
        throw ExchangeError(e.description() +
                            QStringLiteral("  The calls of Darezo PC were not imported; they are "
                                           "kept on it, set aside, and will be imported next "
                                           "time."));
    }
    dialogs().inform(QStringLiteral("Import complete. Darezo PC will be cleared for new entries"),
                     QStringLiteral("Clear Darezo PC"), Icon::Information);

    // The clear removes exactly the file whose calls the store now holds.
    DeviceConnection clear;
    try {
        deleteHandheldFile(source);
    } catch (const ExchangeError& e) {
        dialogs().inform(e.text() + QStringLiteral("  Its calls are in the desktop store and will "
                                                   "not be imported again."),
                         kErrorTitle, Icon::Critical);
        return ImportOutcome::Failed;
    }
    clear.close();
    dialogs().inform(QStringLiteral("Transfer Complete."),
                     QStringLiteral("Tickvale Transfer Complete"), Icon::Information);
    return left.empty() ? ImportOutcome::Imported : ImportOutcome::CallsLeft;
}

void showError(const QString& description)
{
    dialogs().inform(QStringLiteral("Error ") + description, kErrorTitle, Icon::Critical);
}

} // namespace

QString fileNameSafeUser(const QString& userName)
{
    QString safe = userName;
    for (QChar& c : safe)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    return safe;
}

QString importCopyPath(const QString& desktopLocation, const QString& userName)
{
    return desktopLocation + fileNameSafeUser(userName) + store::kEventsTemplateFile;
}

ImportOutcome importFromHandheld(const ImportRequest& request)
{
    // Alt+I is also Insert's: pressed twice it lands here, and Enter then
    // must not import.
    Dialogs::Message confirm{QStringLiteral("Are you sure you wish to import from Darezo PC?"),
                             QStringLiteral("Please confirm"), Dialogs::Buttons::OkCancel,
                             Dialogs::Icon::Question};
    confirm.harmlessDefault = true;
    if (dialogs().message(confirm) != Answer::Ok)
        return ImportOutcome::Cancelled;
    if (dialogs().ask(
            QStringLiteral("Please Exit the Darezo PC Tickvale program before clicking OK."),
            QStringLiteral("Please Exit Darezo PC Tickvale"),
            Dialogs::Buttons::OkCancel) != Answer::Ok)
        return ImportOutcome::Cancelled;

    WaitCursor hourglass;
    try {
        return runImport(request);
    } catch (const ExchangeError& e) {
        showError(e.text());
    } catch (const store::StoreError& e) {
        showError(e.description());
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
    }
    return ImportOutcome::Failed;
}

} // namespace tv::exchange
