/*
 * Serves the handheld's C file calls from a desktop folder. A file call first checks the
 * connection, then maps its handheld path through localPath, and only then touches the disk;
 * failures leave a code for CeGetLastError. Connection count, last error and the set of open
 * listings are shared by the calls. CeRapiInit must succeed before files can be deleted, moved or
 * listed, and the last matching CeRapiUninit frees listings still open.
 */
#include "rapi/rapi.h"

#include "rapi/devicepath.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <set>
#include <unistd.h>

namespace
{

// An open listing: the folder and the names still to hand out.
struct Listing {
    QString folder;
    QStringList names;
    qsizetype next = 0;
};

// Successful CeRapiInit calls not yet matched by CeRapiUninit.
int g_connections = 0;
// Written on failure and cleared only by a successful CeRapiInit, so it tells something only right
// after a call has failed.
std::uint32_t g_lastError = 0;
// Owns the listings handed out as handles; a handle is valid just as long as its pointer is in
// here.
std::set<Listing*> g_listings;

// Looks at the folder again on each call, so a device root that disappears after CeRapiInit counts
// as not connected.
bool connected()
{
    if (g_connections > 0 && tv::rapi::deviceRootAvailable(tv::rapi::deviceRoot()))
        return true;
    g_lastError = CE_ERROR_DEVICE_NOT_CONNECTED;
    return false;
}

QString fromUtf16(const char16_t* text)
{
    // A null name becomes an empty path, which localPath maps to the root folder itself;
    // CeDeleteFile then refuses it as a folder.
    return text ? QString::fromUtf16(text) : QString();
}

CE_FILETIME toFileTime(const QDateTime& t)
{
    // 100-nanosecond steps since 1 January 1601.
    constexpr qint64 kEpochDifferenceMs = 11644473600000LL;
    // The Unix epoch gives 116444736000000000 ticks, split into high 0x019DB1DE and low
    // 0xD53E8000. An invalid time gives zero in both halves, as for a birth time the file system
    // does not record.
    const quint64 ticks =
        t.isValid() ? static_cast<quint64>(t.toMSecsSinceEpoch() + kEpochDifferenceMs) * 10000u
                    : 0u;
    return {static_cast<std::uint32_t>(ticks & 0xffffffffu),
            static_cast<std::uint32_t>(ticks >> 32)};
}

void fill(const QFileInfo& info, CE_FIND_DATA* data)
{
    *data = CE_FIND_DATA{};
    std::uint32_t attributes = 0;
    if (info.isDir())
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    else
        attributes |= FILE_ATTRIBUTE_ARCHIVE;
    if (!info.isWritable())
        attributes |= FILE_ATTRIBUTE_READONLY;
    if (info.fileName().startsWith(QLatin1Char('.')))
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    data->dwFileAttributes = attributes;
    data->ftCreationTime = toFileTime(info.birthTime());
    data->ftLastAccessTime = toFileTime(info.lastRead());
    data->ftLastWriteTime = toFileTime(info.lastModified());
    // A file of 5 GiB, 0x140000000 bytes, is reported as high 1 and low 0x40000000.
    const quint64 size = info.isDir() ? 0u : static_cast<quint64>(info.size());
    data->nFileSizeHigh = static_cast<std::uint32_t>(size >> 32);
    data->nFileSizeLow = static_cast<std::uint32_t>(size & 0xffffffffu);
    const QString name = info.fileName();
    // One unit stays free for the closing zero, so a name longer than 259 units is cut.
    const qsizetype units = std::min<qsizetype>(name.size(), CE_MAX_PATH - 1);
    std::copy_n(reinterpret_cast<const char16_t*>(name.utf16()), units, data->cFileName);
    data->cFileName[units] = u'\0';
}

// Hands out the next entry of a listing that still exists.
bool advance(Listing* listing, CE_FIND_DATA* data)
{
    // The names were collected when the listing began, so each is looked up again and those
    // deleted since are passed over. The link test keeps links whose target is gone, for which
    // exists() is false.
    while (listing->next < listing->names.size()) {
        const QFileInfo info(listing->folder + QLatin1Char('/') + listing->names[listing->next++]);
        if (info.exists() || info.isSymLink()) {
            fill(info, data);
            return true;
        }
    }
    g_lastError = CE_ERROR_NO_MORE_FILES;
    return false;
}

void closeAllListings()
{
    for (Listing* listing : g_listings)
        delete listing;
    g_listings.clear();
}

} // namespace

extern "C" {

std::int32_t CeRapiInit()
{
    if (!tv::rapi::deviceRootAvailable(tv::rapi::deviceRoot())) {
        g_lastError = CE_ERROR_DEVICE_NOT_CONNECTED;
        return CE_E_DEVICE_NOT_CONNECTED;
    }
    ++g_connections;
    g_lastError = 0;
    return 0;
}

std::int32_t CeRapiUninit()
{
    // The count is tested before it is lowered, so a surplus call leaves it at zero.
    if (g_connections > 0 && --g_connections == 0)
        closeAllListings();
    return 0;
}

std::int32_t CeDeleteFile(const char16_t* fileName)
{
    if (!connected())
        return 0;
    const std::optional<QString> path = tv::rapi::localPath(fromUtf16(fileName));
    if (!path) {
        g_lastError = CE_ERROR_PATH_NOT_FOUND;
        return 0;
    }
    const QFileInfo info(*path);
    // localPath also returns a path when just the last part is missing. Hence a missing folder
    // ends above as path not found, and a missing file here as file not found.
    if (!info.exists() && !info.isSymLink()) {
        g_lastError = CE_ERROR_FILE_NOT_FOUND;
        return 0;
    }
    if (info.isDir() || !QFile::remove(*path)) {
        g_lastError = CE_ERROR_ACCESS_DENIED;
        return 0;
    }
    return 1;
}

std::int32_t CeMoveFile(const char16_t* existingFileName, const char16_t* newFileName)
{
    if (!connected())
        return 0;
    const std::optional<QString> from = tv::rapi::localPath(fromUtf16(existingFileName));
    // Existing entries match without regard to case: with "Data.cdb" in the folder, the new name
    // "data.cdb" maps to that entry and counts as taken.
    const std::optional<QString> to = tv::rapi::localPath(fromUtf16(newFileName));
    if (!from || !to) {
        g_lastError = CE_ERROR_PATH_NOT_FOUND;
        return 0;
    }
    const QFileInfo info(*from);
    if (!info.exists()) {
        g_lastError = CE_ERROR_FILE_NOT_FOUND;
        return 0;
    }
    if (info.isDir()) {
        g_lastError = CE_ERROR_ACCESS_DENIED;
        return 0;
    }
    const QByteArray oldName = QFile::encodeName(*from);
    const QByteArray newName = QFile::encodeName(*to);
    // The new name is taken in one step only if free: a file the handheld
    // made there meanwhile is never replaced.
    int done =
        ::renameat2(AT_FDCWD, oldName.constData(), AT_FDCWD, newName.constData(), RENAME_NOREPLACE);
    // EINVAL is how a file system without support for the no-replace flag answers. A hard link
    // also fails with EEXIST when the name is taken, so this route keeps the same promise; a plain
    // rename would overwrite.
    if (done != 0 && errno == EINVAL) {
        done = ::link(oldName.constData(), newName.constData());
        if (done == 0)
            ::unlink(oldName.constData());
    }
    // errno still belongs to the call that failed last, the link if the fallback ran; another
    // system call before this point could change it.
    if (done != 0) {
        g_lastError = errno == EEXIST ? CE_ERROR_ALREADY_EXISTS : CE_ERROR_ACCESS_DENIED;
        return 0;
    }
    return 1;
}

void* CeFindFirstFile(const char16_t* fileName, CE_FIND_DATA* findData)
{
    if (!connected())
        return INVALID_HANDLE_VALUE;
    const QString pattern = fromUtf16(fileName);
    // "\Docs\*.cdb" is cut at 5 into the folder "\Docs\" and the name "*.cdb". Without a separator
    // the cut is -1: the whole text is the name and the folder is the root.
    const qsizetype cut =
        std::max(pattern.lastIndexOf(QLatin1Char('\\')), pattern.lastIndexOf(QLatin1Char('/')));
    const QString namePattern = pattern.mid(cut + 1);
    if (!findData || namePattern.isEmpty()) {
        g_lastError = CE_ERROR_INVALID_PARAMETER;
        return INVALID_HANDLE_VALUE;
    }
    const std::optional<QString> folder = tv::rapi::localPath(pattern.left(cut + 1));
    // localPath accepts a missing last part, so the folder itself has to be checked.
    if (!folder || !QFileInfo(*folder).isDir()) {
        g_lastError = CE_ERROR_PATH_NOT_FOUND;
        return INVALID_HANDLE_VALUE;
    }
    auto* listing = new Listing{*folder, {}, 0};
    const QStringList entries = QDir(*folder).entryList(QDir::AllEntries | QDir::Hidden |
                                                            QDir::System | QDir::NoDotAndDotDot,
                                                        QDir::Name | QDir::IgnoreCase);
    for (const QString& entry : entries)
        if (tv::rapi::matchesPattern(namePattern, entry))
            listing->names << entry;
    // advance has just set the no-more-files code; it is replaced afterwards because a first
    // search without a match reports file not found.
    if (!advance(listing, findData)) {
        delete listing;
        g_lastError = CE_ERROR_FILE_NOT_FOUND;
        return INVALID_HANDLE_VALUE;
    }
    g_listings.insert(listing);
    return listing;
}

std::int32_t CeFindNextFile(void* findHandle, CE_FIND_DATA* findData)
{
    auto* listing = static_cast<Listing*>(findHandle);
    // The set compares pointer values only, so a closed handle or INVALID_HANDLE_VALUE is turned
    // away without being dereferenced.
    if (!g_listings.count(listing) || !findData) {
        g_lastError = CE_ERROR_INVALID_HANDLE;
        return 0;
    }
    return advance(listing, findData) ? 1 : 0;
}

std::int32_t CeFindClose(void* findHandle)
{
    auto* listing = static_cast<Listing*>(findHandle);
    // Taking the handle out of the set before the delete makes a second close fail instead of
    // freeing twice.
    if (!g_listings.erase(listing)) {
        g_lastError = CE_ERROR_INVALID_HANDLE;
        return 0;
    }
    delete listing;
    return 1;
}

std::uint32_t CeGetLastError()
{
    return g_lastError;
}

} // extern "C"
