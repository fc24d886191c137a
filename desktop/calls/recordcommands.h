#pragma once

#include "calls/entryfields.h"
#include "store/storeerror.h"

#include <QLocale>
#include <QString>
#include <QVariantList>
#include <array>

namespace tv::logic
{

// What a person calls each entry field, by field index, where a message
// refuses its value: the window's boxes, or the command line's options.
using FieldNames = std::array<QString, 13>;
// The main window's boxes by their labels ("The Hourly $ box").
const FieldNames& windowBoxes();

// Why the text of a field is refused, naming the box (or option) and what
// to type there: "The Hourly $ box is empty. Type the hourly rate as a
// number, such as 37.5."
QString refusal(int field, const QString& text, const FieldNames& names = windowBoxes(),
                const QLocale& locale = QLocale());

// The twelve values of a whole call in the column order of `events`
// (UserID .. Charge), read from the entry fields. Fields 8 and 7 cross:
// field 8 is UserField1 and field 7 is UserField2. Text fields may be empty;
// date, times, minutes, rate and charge must read as their kind (by the
// locale), dates are given as yyyy-MM-dd and times as HH:mm:ss.
// Throws ValueError naming the field that does not read, or a text longer
// than its column takes.
QVariantList callValues(const EntryFields& fields, const QLocale& locale = QLocale(),
                        const FieldNames& names = windowBoxes());

// The same, for values that were never typed (calls read from the
// handheld): a refusal names the column as the store does.
QVariantList storedCallValues(const EntryFields& fields, const QLocale& locale);

// The key of field 12 as a whole number. Throws ValueError otherwise.
qint64 entryKey(const QString& text, const QLocale& locale = QLocale(),
                const FieldNames& names = windowBoxes());

// Insert: one statement adding the call; returns the key the store gave it.
// Nothing is written when a value does not read. Throws StoreError.
qint64 insertCall(const QString& storePath, const EntryFields& fields,
                  const QLocale& locale = QLocale(), const FieldNames& names = windowBoxes());

// Update: one statement setting the twelve columns of the call whose key is
// field 12. A key that matches no row changes nothing. Returns the rows
// changed (0 or 1). Throws StoreError.
// Given the twelve values of the call as they were read (`asRead`), the row
// is changed only while it still holds them: when someone else changed it
// in between, nothing is written and CallChangedError says so, instead of
// their change being overwritten unseen; when someone else deleted it,
// CallDeletedError says so.
int updateCall(const QString& storePath, const EntryFields& fields,
               const QLocale& locale = QLocale(), const QVariantList& asRead = {},
               const FieldNames& names = windowBoxes());

// The call was changed by someone else since it was read.
class CallChangedError : public tv::store::StoreError
{
public:
    explicit CallChangedError(qint64 id);
};

// The call was deleted by someone else since it was read.
class CallDeletedError : public tv::store::StoreError
{
public:
    explicit CallDeletedError(qint64 id);
};

// The shared store's row-level security keeps this login from writing the
// call: it is another's.
class CallOfAnotherError : public tv::store::StoreError
{
public:
    explicit CallOfAnotherError(const QString& owner);
};

// Throws CallOfAnotherError when a write of the call with this key changed
// nothing because the store's row-level security refused it.
void refuseIfAnothersCall(const QString& storePath, qint64 id);

// Delete: one statement removing the call with this key. Returns the rows
// removed (0 or 1). Throws StoreError.
int deleteCall(const QString& storePath, qint64 id);

} // namespace tv::logic
