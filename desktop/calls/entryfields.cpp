#include "calls/entryfields.h"

namespace tv::logic
{

void changeDoubleQuoteToSingle(EntryFields& fields)
{
    for (QString& f : fields)
        f.replace(QLatin1Char('"'), QLatin1Char('\''));
}

void prepareNextCall(EntryFields& fields)
{
    fields[FieldTimeStart] = fields[FieldTimeStop];
    // Emptied in this order; the window writes each into its bound field.
    for (int i : {FieldTimeStop, FieldReqBy, FieldTask, FieldHourly, FieldNotes, FieldUserField1,
                  FieldUserField2, FieldCharge})
        fields[i].clear();
}

void clearEntry(EntryFields& fields)
{
    prepareNextCall(fields);
}

} // namespace tv::logic
