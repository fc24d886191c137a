/*
 * Works out the data folder and the store option from the command line and environment, keeping no
 * state. Resolving only computes a path; ensure() is what creates the folder.
 */
#include "store/datafolder.h"

#include <QDir>
#include <QStandardPaths>

namespace tv::store
{

QString DataFolder::resolve(const QStringList& arguments)
{
    // The first usable option wins. A trailing --data-dir without a value is passed over, leaving
    // the choice to the environment.
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a == QLatin1String("--data-dir") && i + 1 < arguments.size())
            return QDir::cleanPath(QDir(arguments.at(i + 1)).absolutePath());
        // The prefix is 11 characters long, so --data-dir=/tmp/tv yields /tmp/tv.
        if (a.startsWith(QLatin1String("--data-dir=")))
            return QDir::cleanPath(QDir(a.mid(11)).absolutePath());
    }
    const QString home = qEnvironmentVariable("TICKVALE_HOME");
    if (!home.isEmpty())
        return QDir::cleanPath(QDir(home).absolutePath());
    QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    if (xdg.isEmpty())
        xdg = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(xdg + QStringLiteral("/Tickvale"));
}

QString DataFolder::storeOption(const QStringList& arguments)
{
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a == QLatin1String("--store") && i + 1 < arguments.size())
            return arguments.at(i + 1);
        if (a.startsWith(QLatin1String("--store=")))
            return a.mid(8);
    }
    return {};
}

bool DataFolder::ensure(const QString& folder)
{
    // mkpath also creates missing parents, and succeeds when the folder already exists.
    return QDir().mkpath(folder);
}

QString DataFolder::withSeparator(const QString& folder)
{
    // The root folder stays "/" instead of becoming "//".
    if (folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

} // namespace tv::store
