#pragma once

#include <QString>

namespace tv::logic
{

// Texts of the message boxes shown by call timing and the record commands.
inline const QString kInvalidTimeMessage =
    QStringLiteral("Invalid time.  Time will be changed to current time.");
inline const QString kInvalidTimeTitle = QStringLiteral("Invalid Time");

// A record command failure: this prefix followed by the error's description.
inline const QString kDataErrorPrefix = QStringLiteral("Data error ");
inline const QString kDataErrorTitle = QStringLiteral("Error");

inline const QString kEndOfFileMessage = QStringLiteral("At end of file.");
inline const QString kEndOfFileTitle = QStringLiteral("End of file");

// The activity listing's Edit and Delete with no call chosen in its grid.
// The activity grid's tip on a call of a shared store: the login that last
// wrote it, as the server noted it.
inline const QString kLastWriterTip = QStringLiteral("Last saved by %1");
inline const QString kSelectToEditMessage =
    QStringLiteral("You must select data before you can edit");
inline const QString kSelectToDeleteMessage =
    QStringLiteral("You must select data before you can delete.");

} // namespace tv::logic
