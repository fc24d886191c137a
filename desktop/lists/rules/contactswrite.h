#pragma once

#include <QStringList>

namespace tv::store
{
class DataSource;
}

namespace tv::lists
{

struct ContactsWriteResult {
    int added = 0;
    int failed = 0;
    bool cancelled = false;
};

// Adds each name, first to last, as a new record of `source` (its first field
// set to the name) through the source's record set. A name the table refuses
// reads the record set again and asks Yes (go on), No (go on without further
// prompts) or Cancel (stop; what was saved stays, the record set is not
// reopened). At the end the pending window events run and the record set is
// closed and opened again. Window repaints keep running while it writes.
// Throws StoreError when the source cannot be opened or read again.
ContactsWriteResult writeContacts(store::DataSource& source, const QStringList& names);

} // namespace tv::lists
