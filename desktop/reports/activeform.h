#pragma once

#include <QString>

namespace tv::reports
{

// Names the window whose focused date box the date picker fills:
// "frmGraph", "frmPrint", or anything else (empty at start) for the main window.
QString& strActiveForm();

inline const QString kGraphForm = QStringLiteral("frmGraph");
inline const QString kPrintForm = QStringLiteral("frmPrint");
inline const QString kMainForm = QStringLiteral("frmTickvale");

} // namespace tv::reports
