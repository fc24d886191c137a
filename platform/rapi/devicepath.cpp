#include "rapi/devicepath.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace tv::rapi
{

namespace
{

QString g_dataFolder;

// The entry of a folder that a handheld name stands for: the exact spelling
// when it exists, else the first entry equal without regard to case.
std::optional<QString> findEntry(const QString& folder, const QString& name)
{
    if (QFileInfo::exists(folder + QLatin1Char('/') + name))
        return name;
    const QStringList entries = QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    return std::nullopt;
}

// True when a link's target lies inside the device root (the first walked
// folder) and is neither one of the walked folders nor above one of them.
bool followsInside(const QStringList& walked, const QString& target)
{
    if (target.isEmpty() || walked.isEmpty() || walked.front().isEmpty() ||
        !target.startsWith(walked.front() + QLatin1Char('/')))
        return false;
    for (const QString& folder : walked)
        if (folder == target || folder.startsWith(target + QLatin1Char('/')))
            return false;
    return true;
}

bool matchFrom(QStringView pattern, QStringView name)
{
    // Iterative matcher with one backtrack point for the last '*'.
    qsizetype p = 0, n = 0, starP = -1, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == QLatin1Char('?') ||
                    pattern.mid(p, 1).compare(name.mid(n, 1), Qt::CaseInsensitive) == 0)) {
            ++p;
            ++n;
        } else if (starP >= 0) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == QLatin1Char('*'))
        ++p;
    return p == pattern.size();
}

} // namespace

void setDataFolder(const QString& folder)
{
    g_dataFolder = folder;
}

QString dataFolder()
{
    return g_dataFolder;
}

QString deviceRootFor(const QString& dataFolder)
{
    const QString fromEnv = qEnvironmentVariable("TICKVALE_DEVICE_ROOT");
    if (!fromEnv.isEmpty())
        return fromEnv;
    if (dataFolder.isEmpty())
        return {};
    return QDir(dataFolder).filePath(QStringLiteral("device"));
}

QString deviceRoot()
{
    return deviceRootFor(g_dataFolder);
}

bool deviceRootAvailable(const QString& root)
{
    return !root.isEmpty() && QFileInfo(root).isDir();
}

std::optional<QString> localPath(const QString& root, const QString& devicePath)
{
    if (!deviceRootAvailable(root))
        return std::nullopt;
    static const QRegularExpression separators(QStringLiteral("[\\\\/]"));
    const QStringList parts = devicePath.split(separators, Qt::SkipEmptyParts);
    QString current = QDir::cleanPath(root);
    // The real folders walked so far: a link may lead to none of them nor to
    // a folder above them, or a listing of it would run in circles.
    QStringList walked{QFileInfo(current).canonicalFilePath()};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        if (part == QLatin1String(".") || part == QLatin1String("..") || part.contains(QChar(0)))
            return std::nullopt;
        const bool last = i + 1 == parts.size();
        const std::optional<QString> entry = findEntry(current, part);
        if (!entry) {
            if (!last)
                return std::nullopt;
            return current + QLatin1Char('/') + part;
        }
        current += QLatin1Char('/') + *entry;
        const QFileInfo info(current);
        if (info.isSymLink()) {
            // A handheld file is never a link; a folder link must stay in the root.
            if (!info.isDir() || !followsInside(walked, info.canonicalFilePath()))
                return std::nullopt;
        }
        if (!last && !info.isDir())
            return std::nullopt;
        if (info.isDir())
            walked << info.canonicalFilePath();
    }
    return current;
}

std::optional<QString> localPath(const QString& devicePath)
{
    return localPath(deviceRoot(), devicePath);
}

bool matchesPattern(const QString& pattern, const QString& name)
{
    if (pattern == QLatin1String("*.*"))
        return true;
    return matchFrom(pattern, name);
}

} // namespace tv::rapi
