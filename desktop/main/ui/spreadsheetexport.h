#pragma once

#include <QString>

namespace tv::store
{
class DataSource;
}

namespace tv::ui
{

// "Save as Spreadsheet": asks for an .xlsx file (in the folder of the last
// one, else the documents folder, else home) and writes the calls of the
// selection there, as stored and typed, with the user fields under the
// captions given. A file that cannot be written is said in a message; the
// store's failures are thrown, for the click's one error path.
void saveSelectionAsSpreadsheet(const store::DataSource& events, const QString& userField1Caption,
                                const QString& userField2Caption);

} // namespace tv::ui
