/*
 * Finds, names, renames and deletes files on the handheld, above all the events files set aside
 * under a time-stamped name. Lookups go through handheldFiles, which yields bare names without
 * their folder. A failed rename or delete becomes an ExchangeError whose text why() words from the
 * handheld's error code.
 */
#include "exchange/setaside.h"

#include "exchange/conversionlibrary.h"
#include "exchange/handheldlisting.h"

#include <QDateTime>
#include <algorithm>

namespace tv::exchange
{

namespace
{

const QString kPrefix = QStringLiteral("ceevents-");
const QString kSuffix = QStringLiteral(".cdb");

} // namespace

QStringList handheldFiles(const QString& pattern)
{
    // The listing already stands on its first match once valid, so the name is read before next()
    // is called.
    HandheldListing listing(pattern);
    if (!listing.valid())
        return {};
    QStringList names;
    do {
        if (!listing.isFolder())
            names << listing.name();
    } while (listing.next());
    return names;
}

namespace
{

QString why(std::uint32_t error)
{
    switch (error) {
    case CE_ERROR_FILE_NOT_FOUND:
        return QStringLiteral("it is not there");
    case CE_ERROR_PATH_NOT_FOUND:
        return QStringLiteral("its folder is not there, or the path is a link or leads out of "
                              "Darezo PC");
    case CE_ERROR_ALREADY_EXISTS:
        return QStringLiteral("the new name is taken");
    case CE_ERROR_DEVICE_NOT_CONNECTED:
        return QStringLiteral("Darezo PC is not connected");
    default:
        return QStringLiteral("Darezo PC refused it (error %1)").arg(error);
    }
}

} // namespace

bool handheldFileExists(const QString& devicePath)
{
    // The path serves as the pattern, and a folder of that name does not count as a file.
    return !handheldFiles(devicePath).isEmpty();
}

QStringList setAsideFiles(const QString& deviceFolder)
{
    // The folder is joined as it stands, so deviceFolder must end in its separator.
    QStringList names = handheldFiles(deviceFolder + kPrefix + QLatin1Char('*') + kSuffix);
    // The names carry the time they were taken aside, so they sort by age.
    std::sort(names.begin(), names.end());
    QStringList paths;
    for (const QString& name : names)
        paths << deviceFolder + name;
    return paths;
}

QString newSetAsideName(const QString& deviceFolder)
{
    // UTC keeps a change to or from summer time from putting a later stamp before an earlier one.
    const QString stamp =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    QString name = deviceFolder + kPrefix + stamp + kSuffix;
    // A second file within the same millisecond gets "-2", the next "-3". The name is only
    // checked, not reserved.
    for (int n = 2; handheldFileExists(name); ++n)
        name = deviceFolder + kPrefix + stamp + QStringLiteral("-%1").arg(n) + kSuffix;
    return name;
}

void moveHandheldFile(const QString& from, const QString& to)
{
    // Zero means failure, and CeGetLastError then tells the cause. Passing all three texts to one
    // arg() keeps a "%2" inside a path from being replaced.
    if (CeMoveFile(deviceText(from), deviceText(to)) == 0)
        throw ExchangeError(QStringLiteral("The Darezo PC file %1 could not be renamed to %2: %3.")
                                .arg(from, to, why(CeGetLastError())));
}

void deleteHandheldFile(const QString& devicePath)
{
    if (CeDeleteFile(deviceText(devicePath)) == 0)
        throw ExchangeError(QStringLiteral("The Darezo PC file %1 could not be deleted: %2.")
                                .arg(devicePath, why(CeGetLastError())));
}

} // namespace tv::exchange
