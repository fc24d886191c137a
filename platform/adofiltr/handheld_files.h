#pragma once

// The handheld's files: where they lie and the tables the handheld program
// keeps in them. Shared by the desktop exchange and the handheld emulator.

#include <array>

namespace tv::handheld
{

// Full device path of the handheld database when the user has not located it.
inline constexpr const char* kDefaultDeviceLocation =
    "\\Program Files\\Darezo Tickvale\\dizudavar.cdb";
// The handheld database's file name; the device folder is the device location
// less this many characters.
inline constexpr const char* kDatabaseFileName = "dizudavar.cdb";
inline constexpr int kDatabaseFileNameLength = 13;
// Beside the handheld database: the tasks sent from the desktop and the calls
// recorded on the handheld.
inline constexpr const char* kTasksFileName = "ceImport.cdb";
inline constexpr const char* kEventsFileName = "ceevents.cdb";

struct TableSchema {
    const char* name;
    const char* create;
};

// The handheld database: its lists and its profile.
inline constexpr std::array<TableSchema, 4> kDatabaseTables{{
    {"TaskID", "CREATE TABLE TaskID (task TEXT, defaulthourly REAL)"},
    {"Requester", "CREATE TABLE Requester (requester TEXT)"},
    {"QuickNotes", "CREATE TABLE QuickNotes (quicknote TEXT)"},
    {"UserID", "CREATE TABLE UserID (UserID TEXT, UserField1Desc TEXT, UserField2Desc TEXT)"},
}};

// The calls, in the events file and in the tasks file.
inline constexpr TableSchema kEventsTable{
    "events",
    "CREATE TABLE events (UniqueID INTEGER PRIMARY KEY AUTOINCREMENT, UserID TEXT, Task TEXT, "
    "DateComplete TEXT, TimeStart TEXT, TimeStop TEXT, TotalMinutes INTEGER, Notes TEXT, "
    "UserField1 TEXT, UserField2 TEXT, ReqBy TEXT, Hourly REAL, Charge REAL)"};

// The twelve data columns of a call, in the order every whole-call write uses.
inline constexpr std::array<const char*, 12> kEventColumns{
    "UserID", "Task",       "DateComplete", "TimeStart", "TimeStop", "TotalMinutes",
    "Notes",  "UserField1", "UserField2",   "ReqBy",     "Hourly",   "Charge"};

} // namespace tv::handheld
