#include "devicesearch.h"

#include "rapi.h"

namespace tv::exchange
{

namespace
{

QString entryName(const CE_FIND_DATA& data)
{
    int length = 0;
    while (length < CE_MAX_PATH && data.cFileName[length] != 0)
        ++length;
    return QString::fromUtf16(data.cFileName, length);
}

// Lists of one folder are closed however the search of it ends.
class Listing
{
public:
    Listing(const QString& pattern, CE_FIND_DATA* data)
        : m_handle(CeFindFirstFile(reinterpret_cast<const char16_t*>(pattern.utf16()), data))
    {
    }
    ~Listing()
    {
        if (valid())
            CeFindClose(m_handle);
    }
    Listing(const Listing&) = delete;
    Listing& operator=(const Listing&) = delete;
    bool valid() const { return m_handle != INVALID_HANDLE_VALUE; }
    bool next(CE_FIND_DATA* data) { return CeFindNextFile(m_handle, data) != 0; }

private:
    void* m_handle;
};

} // namespace

std::optional<QString> subSearchDevice(const QString& folder)
{
    CE_FIND_DATA data{};
    Listing listing(folder + QLatin1Char('*'), &data);
    if (!listing.valid())
        return std::nullopt;
    do {
        const QString name = entryName(data);
        // No handheld path is longer than CE_MAX_PATH: deeper is a loop.
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
            folder.size() + name.size() + 2 < CE_MAX_PATH) {
            if (auto inside = subSearchDevice(folder + name + QLatin1Char('\\')))
                return inside;
        }
        if (name.toUpper() == kDeviceDatabaseName)
            return folder + name;
    } while (listing.next(&data));
    return std::nullopt;
}

} // namespace tv::exchange
