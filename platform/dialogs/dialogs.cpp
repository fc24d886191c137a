/*
 * Holds the installed-dialogs pointer, the shorthands that build a Message, and the scripted
 * dialogs. Each scripted call first records what was shown, then takes the oldest answer from its
 * own queue: one for messages, one for inputs, one for files. Answers must therefore be pushed in
 * the order the boxes of that kind appear.
 */
#include "dialogs/dialogs.h"

#include "dialogs/installeddialogs.h"

#include <QFileInfo>

namespace tv
{

namespace
{

// Not owned: whoever installs an object keeps it alive until another one or nullptr replaces it.
Dialogs* g_dialogs = nullptr;

} // namespace

QString titleOrApp(const QString& title)
{
    return title.isEmpty() ? QStringLiteral("Tickvale") : title;
}

Dialogs* installedDialogs()
{
    return g_dialogs;
}

void Dialogs::inform(const QString& text, const QString& title, Icon icon)
{
    message({text, title, Buttons::Ok, icon});
}

Dialogs::Answer Dialogs::ask(const QString& text, const QString& title, Buttons buttons, Icon icon)
{
    return message({text, title, buttons, icon});
}

Dialogs::Answer ScriptedDialogs::message(const Message& m)
{
    Shown s;
    s.kind = Shown::Kind::Message;
    s.message = m;
    s.message.title = titleOrApp(m.title);
    m_shown.push_back(s);
    if (!m_answers.empty()) {
        const Answer a = m_answers.front();
        m_answers.pop_front();
        return a;
    }
    // With the queue empty, YesNo and YesNoCancel give Yes, while Ok and OkCancel give Ok.
    return m.buttons == Buttons::YesNo || m.buttons == Buttons::YesNoCancel ? Answer::Yes
                                                                            : Answer::Ok;
}

std::optional<QString> ScriptedDialogs::input(const QString& prompt, const QString& title,
                                              const QString& defaultText)
{
    Shown s;
    s.kind = Shown::Kind::Input;
    s.message = {prompt, titleOrApp(title), Buttons::OkCancel, Icon::None};
    s.defaultText = defaultText;
    m_shown.push_back(s);
    return takeAnswer(m_inputs);
}

std::optional<QString> ScriptedDialogs::file(const FileRequest& r)
{
    Shown s;
    s.kind = Shown::Kind::File;
    s.message = {QString(), titleOrApp(r.title), Buttons::OkCancel, Icon::None};
    s.request = r;
    m_shown.push_back(s);
    return takeAnswer(m_files);
}

std::optional<QString> ScriptedDialogs::takeAnswer(std::deque<TextAnswer>& answers)
{
    if (answers.empty())
        return std::nullopt;
    // Copied before the pop, since pop_front destroys the element that front refers to.
    const TextAnswer a = answers.front();
    answers.pop_front();
    // The flag keeps a scripted cancel apart from an empty text, which is returned as a value.
    if (!a.given)
        return std::nullopt;
    return a.text;
}

QStringList ScriptedDialogs::messageTexts() const
{
    QStringList out;
    for (const auto& s : m_shown)
        if (s.kind == Shown::Kind::Message)
            out << s.message.text;
    return out;
}

// Drops unused answers as well as the record, so none leaks into the next scenario.
void ScriptedDialogs::clear()
{
    m_answers.clear();
    m_inputs.clear();
    m_files.clear();
    m_shown.clear();
}

QString existingFolder(const QStringList& candidates)
{
    for (const QString& folder : candidates)
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    // The fallback may be a folder that does not exist; an empty list gives a null string.
    return candidates.isEmpty() ? QString() : candidates.back();
}

void setDialogs(Dialogs* d)
{
    g_dialogs = d;
}

} // namespace tv
