#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

struct sqlite3;

namespace tv::store
{

// Collations of the program's statements, never of anything kept in a file:
// "TVNOCASE": texts equal without regard to letter case in every alphabet
// (SQLite's own NOCASE folds ASCII only), ordered apple, Zebra; alice, Zed;
// Åsa beside Asa. "TVLOCALE": the order of the locale's collation with
// letter case ignored (QLocale() when the connection opens), for what is
// shown sorted. Stores of earlier versions named TVNOCASE in an index; a
// connection that meets one before it is brought up to date needs it.
void registerCollations(sqlite3* handle);

// Whether two texts are equal as TVNOCASE compares them.
bool equalIgnoringCase(const QString& a, const QString& b);

// Texts one after another as TVLOCALE orders them (in QLocale()), each
// strictly before the next.
bool inDisplayOrder(const QStringList& texts);

// Registers the collations on every SQLite connection this process opens
// from now on, whoever opens it (the conversion library, a benchmark).
// Opening a ScopedConnection does this first.
void registerCollationsForEveryConnection();

// The SQLite handle behind a Qt connection, or null.
sqlite3* sqliteHandle(const QSqlDatabase& db);

} // namespace tv::store
