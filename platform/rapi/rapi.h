#pragma once

// Remote API of the handheld link. The handheld is reached through its device
// root: a desktop folder that holds the handheld's file system (a mounted
// device or the handheld emulator's folder). The C calls keep the names,
// argument order and results the program has always relied on.

#include <cstdint>

#if defined(TV_RAPI_BUILD)
#define TV_RAPI_API __attribute__((visibility("default")))
#else
#define TV_RAPI_API
#endif

#ifndef FILE_ATTRIBUTE_READONLY
#define FILE_ATTRIBUTE_READONLY 0x01u
#endif
#ifndef FILE_ATTRIBUTE_HIDDEN
#define FILE_ATTRIBUTE_HIDDEN 0x02u
#endif
#ifndef FILE_ATTRIBUTE_DIRECTORY
#define FILE_ATTRIBUTE_DIRECTORY 0x10u
#endif
#ifndef FILE_ATTRIBUTE_ARCHIVE
#define FILE_ATTRIBUTE_ARCHIVE 0x20u
#endif
#ifndef FILE_ATTRIBUTE_NORMAL
#define FILE_ATTRIBUTE_NORMAL 0x80u
#endif
#ifndef INVALID_HANDLE_VALUE
#define INVALID_HANDLE_VALUE (reinterpret_cast<void*>(static_cast<std::intptr_t>(-1)))
#endif

// Length of a name in a find-data record, in UTF-16 code units.
constexpr int CE_MAX_PATH = 260;

// Last-error codes of the link.
constexpr std::uint32_t CE_ERROR_FILE_NOT_FOUND = 2;
constexpr std::uint32_t CE_ERROR_PATH_NOT_FOUND = 3;
constexpr std::uint32_t CE_ERROR_ACCESS_DENIED = 5;
constexpr std::uint32_t CE_ERROR_INVALID_HANDLE = 6;
constexpr std::uint32_t CE_ERROR_NO_MORE_FILES = 18;
constexpr std::uint32_t CE_ERROR_INVALID_PARAMETER = 87;
constexpr std::uint32_t CE_ERROR_ALREADY_EXISTS = 183;
// No device root, or a call made while no connection is open.
constexpr std::uint32_t CE_ERROR_DEVICE_NOT_CONNECTED = 1167;

// Result of CeRapiInit when there is no handheld to connect to: the failure
// code of CE_ERROR_DEVICE_NOT_CONNECTED.
constexpr std::int32_t CE_E_DEVICE_NOT_CONNECTED = static_cast<std::int32_t>(0x8007048Fu);

extern "C" {

struct CE_FILETIME {
    std::uint32_t dwLowDateTime;
    std::uint32_t dwHighDateTime;
};

// One directory entry of the handheld.
struct CE_FIND_DATA {
    std::uint32_t dwFileAttributes; // FILE_ATTRIBUTE_DIRECTORY marks a folder
    CE_FILETIME ftCreationTime;
    CE_FILETIME ftLastAccessTime;
    CE_FILETIME ftLastWriteTime;
    std::uint32_t nFileSizeHigh;
    std::uint32_t nFileSizeLow;
    std::uint32_t dwOID;
    char16_t cFileName[CE_MAX_PATH]; // ends at the first zero unit
};

// Opens the connection: 0 on success, a failure code when no handheld can be
// reached (CeGetLastError then tells why).
TV_RAPI_API std::int32_t CeRapiInit();
// Closes the connection and every listing left open. Returns 0.
TV_RAPI_API std::int32_t CeRapiUninit();
// Deletes a file on the handheld: non-zero on success.
TV_RAPI_API std::int32_t CeDeleteFile(const char16_t* fileName);
// Renames a file on the handheld; fails when the new name is taken, so it
// never replaces a file. Non-zero on success.
TV_RAPI_API std::int32_t CeMoveFile(const char16_t* existingFileName, const char16_t* newFileName);
// Begins a listing: the pattern is a folder followed by a name that may hold
// '*' and '?'. Fills the record with the first entry and returns a handle, or
// INVALID_HANDLE_VALUE when nothing can be listed.
TV_RAPI_API void* CeFindFirstFile(const char16_t* fileName, CE_FIND_DATA* findData);
// Fills the record with the next entry: non-zero while there is one.
TV_RAPI_API std::int32_t CeFindNextFile(void* findHandle, CE_FIND_DATA* findData);
// Ends a listing: non-zero on success.
TV_RAPI_API std::int32_t CeFindClose(void* findHandle);
// The last error of the handheld side.
TV_RAPI_API std::uint32_t CeGetLastError();

} // extern "C"
