#pragma once

// Listing a folder of the handheld through the link: one piece for every
// exchange that looks at the handheld's entries.

#include "rapi/rapi.h"

#include <QString>

namespace tv::exchange
{

// A text as the link takes it: UTF-16, ending in a zero unit. Valid while
// the text lives.
inline const char16_t* deviceText(const QString& text)
{
    return reinterpret_cast<const char16_t*>(text.utf16());
}

// The name of an entry: the record's name up to its first zero unit (all of
// it when the handheld filled every unit).
QString entryName(const CE_FIND_DATA& data);

// One listing of the handheld (CeFindFirstFile .. CeFindNextFile), closed
// however its reading ends. The connection must be open.
class HandheldListing
{
public:
    // `pattern` is a folder followed by a name that may hold '*' and '?'.
    explicit HandheldListing(const QString& pattern);
    ~HandheldListing();
    HandheldListing(const HandheldListing&) = delete;
    HandheldListing& operator=(const HandheldListing&) = delete;

    // False when nothing could be listed (no such folder, no match).
    bool valid() const { return m_handle != INVALID_HANDLE_VALUE; }
    // The entry read last.
    const CE_FIND_DATA& entry() const { return m_data; }
    QString name() const { return entryName(m_data); }
    bool isFolder() const { return (m_data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
    // Reads the next entry; false when there is none.
    bool next();

private:
    CE_FIND_DATA m_data{};
    void* m_handle;
};

} // namespace tv::exchange
