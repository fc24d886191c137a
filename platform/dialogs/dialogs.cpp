#include "dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace tv
{

namespace
{

const QString kAppTitle = QStringLiteral("Tickvale");

QString titleOrApp(const QString& title)
{
    return title.isEmpty() ? kAppTitle : title;
}

Dialogs* g_dialogs = nullptr;

} // namespace

void Dialogs::inform(const QString& text, const QString& title, Icon icon)
{
    message({text, title, Buttons::Ok, icon});
}

Dialogs::Answer Dialogs::ask(const QString& text, const QString& title, Buttons buttons, Icon icon)
{
    return message({text, title, buttons, icon});
}

Dialogs::Answer QtDialogs::message(const Message& m)
{
    QMessageBox box(m_parent);
    box.setWindowTitle(titleOrApp(m.title));
    box.setText(m.text);
    switch (m.icon) {
    case Icon::None:
        break;
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case Icon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    switch (m.buttons) {
    case Buttons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case Buttons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case Buttons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Cancel:
        return Answer::Cancel;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Ok;
    }
}

std::optional<QString> QtDialogs::input(const QString& prompt, const QString& title,
                                        const QString& defaultText)
{
    bool ok = false;
    const QString text = QInputDialog::getText(m_parent, titleOrApp(title), prompt,
                                               QLineEdit::Normal, defaultText, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

std::optional<QString> QtDialogs::file(const FileRequest& r)
{
    QString start = r.folder;
    if (!r.fileName.isEmpty())
        start = start.isEmpty() ? r.fileName : start + QLatin1Char('/') + r.fileName;
    const QString path =
        r.save ? QFileDialog::getSaveFileName(m_parent, titleOrApp(r.title), start, r.filter)
               : QFileDialog::getOpenFileName(m_parent, titleOrApp(r.title), start, r.filter);
    if (path.isEmpty())
        return std::nullopt;
    return path;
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
    const TextAnswer a = answers.front();
    answers.pop_front();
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

void ScriptedDialogs::clear()
{
    m_answers.clear();
    m_inputs.clear();
    m_files.clear();
    m_shown.clear();
}

Dialogs& dialogs()
{
    static QtDialogs real;
    return g_dialogs ? *g_dialogs : real;
}

void setDialogs(Dialogs* d)
{
    g_dialogs = d;
}

namespace
{

// The command line runs the same commands without a window: no pointer to set.
bool hasPointer()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace

WaitCursor::WaitCursor()
{
    if (hasPointer())
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    if (hasPointer())
        QGuiApplication::restoreOverrideCursor();
}

} // namespace tv
