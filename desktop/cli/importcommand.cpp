#include "importcommand.h"

#include "connection.h"
#include "datafolder.h"
#include "devicepath.h"
#include "dialogs.h"
#include "filelocations.h"
#include "import.h"
#include "storeerror.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTextStream>
#include <cstdio>
#include <unistd.h>

namespace tv::cli
{

namespace
{

// The command's boxes as lines on standard error. A question is answered OK
// by --yes; else it is asked on the terminal, and without one it is cancelled.
class ConsoleDialogs : public Dialogs
{
public:
    explicit ConsoleDialogs(bool yes) : m_yes(yes) {}

    Answer message(const Message& m) override
    {
        QTextStream err(stderr);
        const QString title = m.title.isEmpty() ? QStringLiteral("Tickvale") : m.title;
        err << title << ": " << m.text << '\n';
        if (m.buttons == Buttons::Ok)
            return Answer::Ok;
        const bool ok = m.buttons == Buttons::OkCancel;
        if (m_yes)
            return ok ? Answer::Ok : Answer::Yes;
        if (!::isatty(STDIN_FILENO)) {
            err << "Not answered: no terminal to ask on; give --yes to answer OK.\n";
            return ok ? Answer::Cancel : Answer::No;
        }
        err << (ok ? "[OK/cancel] " : "[yes/no] ");
        err.flush();
        const QString answer = QTextStream(stdin).readLine().trimmed().toLower();
        if (ok)
            return answer.isEmpty() || answer == QLatin1String("ok") ||
                           answer == QLatin1String("o") || answer == QLatin1String("y") ||
                           answer == QLatin1String("yes")
                       ? Answer::Ok
                       : Answer::Cancel;
        return answer == QLatin1String("y") || answer == QLatin1String("yes") ? Answer::Yes
                                                                              : Answer::No;
    }

    std::optional<QString> input(const QString&, const QString&, const QString&) override
    {
        return std::nullopt;
    }
    std::optional<QString> file(const FileRequest&) override { return std::nullopt; }

private:
    bool m_yes;
};

// The profile's user name, which names the import copy; empty without a
// profile row (the import then says how to set one).
QString profileUser(const QString& storePath)
{
    const store::ScopedConnection connection(storePath, store::ScopedConnection::ReadOnly);
    QSqlQuery q(connection.db());
    if (q.exec(QStringLiteral("select UserID from UserID limit 1")) && q.next())
        return q.value(0).toString();
    return {};
}

} // namespace

int runImport(const Context& c, const Invocation& inv)
{
    const QString folder = QFileInfo(c.storePath).absolutePath();
    const QString withSeparator = store::DataFolder::withSeparator(folder);
    rapi::setDataFolder(folder);
    // The file locations as the window reads them at start.
    store::FileLocations locations =
        store::readFileLocations(QDir(folder).filePath(store::kSettingsFile), withSeparator);
    store::fillEmptyLocations(locations, withSeparator);

    ConsoleDialogs console(inv.yes);
    setDialogs(&console);
    const exchange::ImportOutcome outcome = exchange::importFromHandheld(
        {locations.desktop, locations.device, profileUser(c.storePath), c.storePath});
    setDialogs(nullptr);
    return outcome == exchange::ImportOutcome::Imported ? ExitOk : ExitStoreFailure;
}

} // namespace tv::cli
