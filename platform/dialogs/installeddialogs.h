#pragma once

#include <QString>

namespace tv
{

class Dialogs;

// What the program's own dialogs (the Qt boxes, or lines on the terminal)
// share with the interface: the dialogs a test or command installed, if any,
// and the title a box without one shows.
Dialogs* installedDialogs();
QString titleOrApp(const QString& title);

} // namespace tv
