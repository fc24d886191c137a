#include "dialogs/consoledialogs.h"

#include "dialogs/installeddialogs.h"

#include <QTextStream>
#include <cerrno>
#include <optional>
#include <unistd.h>

namespace tv
{

namespace
{

// A line typed at the terminal, without its line end; no value at the end of
// input. A line ended by Ctrl-D rather than Enter is still an answer. Read
// straight from the descriptor, so nothing typed after the line is taken
// away from the next question.
std::optional<QString> readAnswer()
{
    QByteArray line;
    for (;;) {
        char c = 0;
        const ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return line.isEmpty() ? std::nullopt
                                  : std::optional<QString>(QString::fromLocal8Bit(line));
        if (c == '\n')
            return QString::fromLocal8Bit(line);
        line += c;
    }
}

} // namespace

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
    const std::optional<QString> line = readAnswer();
    // End of input (Ctrl-D) is no answer: it cancels, and the next line of
    // the terminal starts below the question.
    if (!line) {
        err << '\n';
        return ok ? Answer::Cancel : Answer::No;
    }
    const QString answer = line->trimmed().toLower();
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
