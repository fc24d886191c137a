#pragma once

#include <QString>
#include <array>

namespace tv::logic
{

// The thirteen entry fields of a call, by index of the main window's
// `txtTickvale` array.
using EntryFields = std::array<QString, 13>;

enum Field : int {
    FieldUserID = 0,
    FieldTask = 1,
    FieldDateComplete = 2,
    FieldTimeStart = 3,
    FieldTimeStop = 4,
    FieldTotalMinutes = 5,
    FieldNotes = 6,
    FieldUserField2 = 7,
    FieldUserField1 = 8,
    FieldHourly = 9,
    FieldCharge = 10,
    FieldReqBy = 11,
    FieldUniqueID = 12
};

// Every double quote in every field becomes a single quote, so text written
// from the entry fields never holds a double quote.
void changeDoubleQuoteToSingle(EntryFields& fields);

// After an Insert: the next call starts when this one stopped, and the fields
// that describe the call are emptied. User, date, minutes and key stay.
void prepareNextCall(EntryFields& fields);

// Clear, before a new entry is started: the same emptying as after an Insert.
void clearEntry(EntryFields& fields);

} // namespace tv::logic
