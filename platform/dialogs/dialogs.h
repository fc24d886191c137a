#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

class QFont;
class QWidget;

namespace tv
{

// Every message box, input box and file dialog of the program goes through this
// interface, so the real program shows Qt dialogs and tests answer them from a
// script and read back what was shown.
class Dialogs
{
public:
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
    enum class Icon { None, Information, Question, Warning, Critical };
    enum class Answer { Ok, Cancel, Yes, No };

    struct Message {
        QString text;
        QString title;
        Buttons buttons = Buttons::Ok;
        Icon icon = Icon::None;
        // Enter answers Cancel or No: for a question a shared mnemonic can
        // open by surprise, so a second Enter does nothing lasting.
        bool harmlessDefault = false;
    };

    struct FileRequest {
        QString title;
        QString folder;   // initial folder
        QString fileName; // initial name
        QString filter;   // Qt filter text, e.g. "Text files (*.txt)"
        bool save = false;
    };

    virtual ~Dialogs() = default;

    virtual Answer message(const Message& m) = 0;
    // Returns no value when the user cancelled.
    virtual std::optional<QString> input(const QString& prompt, const QString& title,
                                         const QString& defaultText) = 0;
    virtual std::optional<QString> file(const FileRequest& r) = 0;

    // Shorthand for a box with an OK button. An empty title shows the
    // application title "Tickvale".
    void inform(const QString& text, const QString& title = {}, Icon icon = Icon::None);
    Answer ask(const QString& text, const QString& title, Buttons buttons,
               Icon icon = Icon::Question);
};

// The real dialogs: modal Qt boxes over the given parent (in tv_dialogs, which
// links the widgets).
// The width in pixels a window's title bar needs to show `title` whole,
// with its icon and buttons, in the bold form of `font`.
int titleBarWidth(const QString& title, const QFont& font);

class QtDialogs : public Dialogs
{
public:
    explicit QtDialogs(QWidget* parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }

    Answer message(const Message& m) override;
    std::optional<QString> input(const QString& prompt, const QString& title,
                                 const QString& defaultText) override;
    std::optional<QString> file(const FileRequest& r) override;

private:
    QWidget* m_parent = nullptr;
};

// Answers from a script and records what was shown. A dialog shown with no
// scripted answer left gets the default (OK / first button, cancel for input
// and file dialogs), so a forgotten answer never blocks a test.
class ScriptedDialogs : public Dialogs
{
public:
    struct Shown {
        enum class Kind { Message, Input, File } kind = Kind::Message;
        Message message;     // for messages; title/text for input and file too
        QString defaultText; // input boxes
        FileRequest request; // file dialogs
    };

    void pushAnswer(Answer a) { m_answers.push_back(a); }
    // An answer without a value stands for Cancel.
    void pushInput(std::optional<QString> text) { m_inputs.push_back(toAnswer(text)); }
    void pushFile(std::optional<QString> path) { m_files.push_back(toAnswer(path)); }

    Answer message(const Message& m) override;
    std::optional<QString> input(const QString& prompt, const QString& title,
                                 const QString& defaultText) override;
    std::optional<QString> file(const FileRequest& r) override;

    const std::vector<Shown>& shown() const { return m_shown; }
    // Texts of the message boxes shown so far, in order.
    QStringList messageTexts() const;
    void clear();

private:
    std::deque<Answer> m_answers;
    struct TextAnswer {
        bool given = false;
        QString text;
    };
    static TextAnswer toAnswer(const std::optional<QString>& a)
    {
        return {a.has_value(), a.value_or(QString())};
    }
    static std::optional<QString> takeAnswer(std::deque<TextAnswer>& answers);

    std::deque<TextAnswer> m_inputs;
    std::deque<TextAnswer> m_files;
    std::vector<Shown> m_shown;
};

// The program-wide dialogs: the ones installed with setDialogs (tests install a
// ScriptedDialogs), else the program's own, chosen by the library it links:
// QtDialogs (tv_dialogs) or ConsoleDialogs (tv_consoledialogs).
Dialogs& dialogs();
void setDialogs(Dialogs* d); // nullptr restores the default

// Where a save dialog opens: the first of the folders given that exists, else
// the last one. A dialog given a folder that is not there offers its name as
// the file's ("Documents", and Enter writes ~/Documents.pdf).
QString existingFolder(const QStringList& candidates);

// RAII hourglass: the wait cursor is shown while the object lives and restored
// on every path out, failures included.
class WaitCursor
{
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace tv
