#include "consoledialogs.h"

#include "installeddialogs.h"

#include <QTextStream>
#include <unistd.h>

namespace tv
{

Dialogs::Answer ConsoleDialogs::message(const Message& m)
{
    QTextStream err(stderr);
    err << titleOrApp(m.title) << ": " << m.text << '\n';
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
        return answer.isEmpty() || answer == QLatin1String("ok") || answer == QLatin1String("o") ||
                       answer == QLatin1String("y") || answer == QLatin1String("yes")
                   ? Answer::Ok
                   : Answer::Cancel;
    return answer == QLatin1String("y") || answer == QLatin1String("yes") ? Answer::Yes
                                                                          : Answer::No;
}

std::optional<QString> ConsoleDialogs::input(const QString&, const QString&, const QString&)
{
    return std::nullopt;
}

std::optional<QString> ConsoleDialogs::file(const FileRequest&)
{
    return std::nullopt;
}

// A program without windows: its boxes are lines on the terminal, and there
// is no pointer to show the hourglass on.
Dialogs& dialogs()
{
    static ConsoleDialogs console;
    Dialogs* installed = installedDialogs();
    return installed ? *installed : console;
}

WaitCursor::WaitCursor() = default;
WaitCursor::~WaitCursor() = default;

} // namespace tv
