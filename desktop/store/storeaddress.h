#pragma once

#include "store/storeerror.h"

#include <QString>
#include <optional>

namespace tv::store
{

// Where the desktop store lives: the SQLite file in the data folder, or a
// PostgreSQL database shared by a team, named by a connection URI
// (postgresql://user@host:port/dbname, a Unix-socket folder as ?host=/path).
// Everything that opens the store takes its location as one text: a file
// path, or such an address.

// The key of the settings file that names a shared store.
inline const QString kStoreKey = QStringLiteral("Store");

// A store address that cannot be used, said with where it came from.
class AddressError : public StoreError
{
public:
    using StoreError::StoreError;
};

// A server address, read.
struct ServerAddress {
    QString user; // empty: the login name (libpq's default)
    // A host name or address, or a socket folder (starts with '/'); several
    // hosts tried in turn as libpq tries them: "h1,h2".
    QString host;
    int port = -1; // -1: the default
    // The ports of several hosts, one each in their order ("5432,5433", an
    // empty one the default), when they differ; else empty and `port` serves.
    QString ports;
    QString database; // empty: the user name (libpq's default)
    // Further libpq settings, "key=value;..." as the Qt driver takes them, a
    // value holding spaces, quotes or backslashes in libpq's quotes.
    QString options;
};

// Whether a store location is a server address rather than a file path.
bool isServerAddress(const QString& location);

// The libpq settings an address may carry besides its parts (user, host,
// port, dbname), for help texts too.
const QStringList& passedThroughSettings();

// Reads a postgresql:// (or postgres://) URI, as libpq documents it: several
// hosts each with its port (h1:5432,h2:5433), host= and port= lists, the
// settings `passedThroughSettings()` names. Passwords are never part of an
// address: they come from ~/.pgpass or PGPASSWORD, as libpq reads them.
// Returns the address, or sets `problem` to what is wrong and returns nothing.
std::optional<ServerAddress> parseServerAddress(const QString& url, QString* problem);

// The store location of a run: --store, else $TICKVALE_STORE, else the
// settings file's "Store" key, else the SQLite store `storeFile` in the data
// folder. A server address given in any of them is checked here; a bad one
// throws AddressError saying where it came from and what is wrong.
QString chooseStoreLocation(const QString& option, const QString& environment,
                            const QString& settingsValue, const QString& storeFile);

// The same, reading the environment and the settings file itself.
QString storeLocation(const QString& option, const QString& settingsPath, const QString& storeFile);

// Where a desktop's profile lives (the table UserID: the user name written
// into new calls and the captions of the two user fields): the store file in
// the data folder `folder`, a shared store's desktops included, since a team
// shares its calls, not who sits at each desktop.
QString profileLocation(const QString& folder);

// A location fit to show: a file path as the user writes it, an address as
// given, with any password in it masked.
QString displayLocation(const QString& location);

// Which store a window works on, in a few words for its title: the store
// file's path, or "database CALLS on HOST" for a shared store.
QString storeDescription(const QString& location);

// A server address with the password it holds (user:PASSWORD@, a '?' or
// '@' inside it too, or ?password= with its key in any letter case or
// percent-encoded) replaced by asterisks, so that no message ever shows it.
// In doubt more is masked, never less.
QString maskedAddress(const QString& address);

} // namespace tv::store
