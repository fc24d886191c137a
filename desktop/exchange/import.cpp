#include "import.h"

#include "conversionlibrary.h"
#include "datafiles.h"
#include "dialogs.h"
#include "handheld_files.h"
#include "schema.h"
#include "storeerror.h"
#include "transfer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <exception>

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

QString handheldEventsFile(const QString& deviceLocation)
{
    if (deviceLocation.isEmpty())
        throw ExchangeError(setupNotPerformedText());
    return deviceFolder(deviceLocation) + QLatin1String(handheld::kEventsFileName);
}

void reportFailedConversion(std::int32_t result)
{
    dialogs().inform(QStringLiteral("An error occurred transferring the data") +
                         QString::number(result),
                     QString(), Icon::Critical);
    dialogs().inform(possibleReasonText(), QStringLiteral("Please read"), Icon::Warning);
}

// From the template copy on: every failure throws and ends the command.
void runImport(const ImportRequest& request)
{
    const QString copy = formImportCopy(request);
    copyTemplate(request.desktopLocation + store::kEventsTemplateFile, copy);

    const std::int32_t result =
        deviceToDesktop(copy, kEventsTableList, handheldEventsFile(request.deviceLocation));
    if (result != 0) {
        reportFailedConversion(result);
        return;
    }

    dialogs().inform(
        QStringLiteral("Tranfer Complete.  Click Ok to Import data into desktop database."),
        QStringLiteral("File Transfer Complete"), Icon::Information);
    subImportData(request.storePath, copy);
    dialogs().inform(QStringLiteral("Import complete. Darezo PC will be cleared for new entries"),
                     QStringLiteral("Clear Darezo PC"), Icon::Information);
    subClearDeviceEvents({request.desktopLocation, request.deviceLocation});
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

void importFromHandheld(const ImportRequest& request)
{
    if (dialogs().ask(QStringLiteral("Are you sure you wish to import from Darezo PC?"),
                      QStringLiteral("Please confirm"), Dialogs::Buttons::OkCancel) != Answer::Ok)
        return;
    if (dialogs().ask(
            QStringLiteral("Please Exit the Darezo PC Tickvale program before clicking OK."),
            QStringLiteral("Please Exit Darezo PC Tickvale"),
            Dialogs::Buttons::OkCancel) != Answer::Ok)
        return;

    WaitCursor hourglass;
    try {
        runImport(request);
    } catch (const ExchangeError& e) {
        showError(e.text());
    } catch (const store::StoreError& e) {
        showError(e.description());
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
    }
}

} // namespace tv::exchange
