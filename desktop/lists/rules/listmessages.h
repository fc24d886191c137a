#pragma once

#include <QString>

namespace tv::lists
{

// Error numbers shown by the table editor: no current record, a typed value
// that is not a number, and any other failure of the database engine.
inline constexpr int kNoCurrentRecord = 3021;
inline constexpr int kTypeMismatch = 13;
inline constexpr int kEngineError = -2147467259;

inline const QString kErrorTitle = QStringLiteral("Error");
inline const QString kNoRecordsText = QStringLiteral("No Records");
inline const QString kNoRecordsTitle = QStringLiteral("No records");
inline const QString kTypeMismatchText = QStringLiteral("Type mismatch");

inline const QString kImportHelpText = QStringLiteral(
    "In order to import your contacts to be reflected in the Request By you need to put them in "
    "text format with each name on a seperate line.");
inline const QString kImportHelpTitle = QStringLiteral("Import instructions");
inline const QString kImportFileTitle = QStringLiteral("Import File");

// "Error " + blank + number + " - " + description + ".  Please retry operation"
QString editErrorText(int number, const QString& description);

// The prompt after a contact that could not be written.
QString insertErrorText(const QString& name, const QString& description);

} // namespace tv::lists
