/*
 * Passes each call to whatever Dialogs object dialogs() returns at that moment, so an installed
 * script answers a control's boxes too.
 */
#include "dialogs/control_dialogs.h"

#include "dialogs/dialogs.h"

namespace tv
{

void ControlDialogs::message(const QString& text, const QString& title)
{
    dialogs().inform(text, title);
}

QVariant ControlDialogs::openFile(const QString& title, const QString& folder,
                                  const QString& filter)
{
    // The request's save flag keeps its default of false, which makes this an open dialog.
    Dialogs::FileRequest request;
    request.title = title;
    request.folder = folder;
    request.filter = filter;
    const std::optional<QString> chosen = dialogs().file(request);
    return chosen ? QVariant(*chosen) : QVariant();
}

} // namespace tv
