#pragma once

#include "dialogs/dialogs.h"

namespace tv
{

// The command line's boxes: lines on standard error. A question is answered
// OK by `yes`; else it is asked on the terminal, and without one it is
// cancelled. Input boxes and file dialogs are cancelled.
class ConsoleDialogs : public Dialogs
{
public:
    explicit ConsoleDialogs(bool yes = false) : m_yes(yes) {}

    Answer message(const Message& m) override;
    std::optional<QString> input(const QString& prompt, const QString& title,
                                 const QString& defaultText) override;
    std::optional<QString> file(const FileRequest& r) override;

private:
    bool m_yes;
};

} // namespace tv
