/*
 * Checks the arguments of a conversion, finds the files behind them and starts the table copy.
 * Both directions parse the table list first, so a malformed list is reported before any file is
 * touched. Writing to the handheld goes through replaceFile, which works on a sibling file,
 * whereas writing to the desktop changes the file itself inside copyTables' transaction.
 */
#include "adofiltr/conversion.h"

#include "adofiltr/adofiltr.h"
#include "rapi/devicepath.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tv::adofiltr
{

namespace
{

const QString kTerminator = QStringLiteral("..");

bool isFile(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

} // namespace

std::optional<QStringList> parseTableList(const QString& list)
{
    if (list.isEmpty() || !list.endsWith(kTerminator))
        return std::nullopt;
    // Dropping the last ".." first avoids an empty entry at the end: "events..taskid.." becomes
    // "events..taskid" and splits in two. A bare ".." leaves one empty name, which is refused
    // below.
    QStringList tables = list.chopped(kTerminator.size()).split(kTerminator);
    for (const QString& table : tables)
        if (table.trimmed().isEmpty())
            return std::nullopt;
    return tables;
}

QString makeTableList(const QStringList& tables)
{
    QString list;
    for (const QString& table : tables)
        list += table + kTerminator;
    return list;
}

QString resolveDesktopFile(const QString& path)
{
    const QFileInfo info(path);
    // An exact match wins. Otherwise "Data.MDB" can find "data.mdb", and among several matches the
    // first by name is taken.
    if (info.exists())
        return path;
    const QDir folder = info.absoluteDir();
    const QStringList entries =
        folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& entry : entries)
        if (entry.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return folder.filePath(entry);
    return path;
}

QString damagedName(const QString& path)
{
    return path + QStringLiteral(".damaged-") +
           QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

std::int32_t desktopToDevice(const QString& desktopFile, const QString& tableList, bool overwrite,
                             const QString& deviceFile, const QString& deviceRoot)
{
    const std::optional<QStringList> tables = parseTableList(tableList);
    if (!tables)
        return kInvalidArgument;
    const QString source = resolveDesktopFile(desktopFile);
    if (desktopFile.isEmpty() || !isFile(source))
        return kNotReachable;
    const std::optional<QString> target = rapi::localPath(deviceRoot, deviceFile);
    if (deviceFile.isEmpty() || !target || QFileInfo(*target).isDir())
        return kNotReachable;
    // replaceFile starts from a copy of the old file, so a damaged one has to be moved away first
    // or the copy would inherit the damage.
    if (QFileInfo(*target).isFile() && !readableDatabase(*target) &&
        !QFile::rename(*target, damagedName(*target)))
        return kFailed;
    return replaceFile(*target, [&](const QString& newFile) {
        return copyTables(source, newFile, *tables, overwrite);
    });
}

std::int32_t deviceToDesktop(const QString& desktopFile, const QString& tableList, bool overwrite,
                             const QString& deviceFile, const QString& deviceRoot)
{
    const std::optional<QStringList> tables = parseTableList(tableList);
    if (!tables)
        return kInvalidArgument;
    const std::optional<QString> source = rapi::localPath(deviceRoot, deviceFile);
    if (deviceFile.isEmpty() || !source || !isFile(*source))
        return kNotReachable;
    const QString target = resolveDesktopFile(desktopFile);
    const QFileInfo targetInfo(target);
    // The file itself may be absent, since opening the destination creates it, but its folder must
    // exist.
    if (desktopFile.isEmpty() || targetInfo.isDir() || !targetInfo.absoluteDir().exists())
        return kNotReachable;
    return copyTables(*source, target, *tables, overwrite);
}

} // namespace tv::adofiltr
