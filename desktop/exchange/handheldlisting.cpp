/*
 * Ties a find handle to an object's life, each read overwriting the same record.
 */
#include "exchange/handheldlisting.h"

namespace tv::exchange
{

QString entryName(const CE_FIND_DATA& data)
{
    int length = 0;
    // Testing the bound first keeps an unterminated name from being read past its end.
    while (length < CE_MAX_PATH && data.cFileName[length] != 0)
        ++length;
    return QString::fromUtf16(data.cFileName, length);
}

HandheldListing::HandheldListing(const QString& pattern)
    : m_handle(CeFindFirstFile(deviceText(pattern), &m_data))
{
}

HandheldListing::~HandheldListing()
{
    if (valid())
        CeFindClose(m_handle);
}

bool HandheldListing::next()
{
    return valid() && CeFindNextFile(m_handle, &m_data) != 0;
}

} // namespace tv::exchange
