/*
 * Creates, fills and reads back the SQLite files that stand for a handheld's storage under a local
 * root folder. The public methods turn device paths into local ones through deviceFile, on which
 * existingFile builds, and open connections that last no longer than the call; the object itself
 * holds nothing but paths. init has to run first, since record, events and defaults throw when
 * their file is absent, while tasks answers with an empty table if just its own file is missing.
 * The file helpers report failure by throwing HandheldError, so their callers need no result
 * checks.
 */
#include "tools/handheld/handheld.h"

#include "adofiltr/adofiltr.h"
#include "adofiltr/conversion.h"
#include "adofiltr/handheld_files.h"
#include "adofiltr/sqliteconnection.h"
#include "rapi/devicepath.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTime>
#include <cmath>

namespace tv::handheld
{

namespace
{

// Longest value accepted by text(), counted in UTF-16 units as QString::size does. Notes are bound
// without going through text(), so this limit does not apply to them.
constexpr int kTextLimit = 255;

QString deviceFolderOf(const QString& location)
{
    if (location.size() < kDatabaseFileNameLength)
        throw HandheldError(QStringLiteral("the location \"%1\" does not end in %2")
                                .arg(location, QLatin1String(kDatabaseFileName)));
    // Only the file name is cut off. The separator before it has to stay, because deviceFile
    // appends a name to the folder without adding one.
    return location.chopped(kDatabaseFileNameLength);
}

// Makes each folder of a device path that is missing, reusing folders whose
// names differ only in letter case.
void makeDeviceFolder(const QString& root, const QString& folder)
{
    // mkpath also succeeds when the folder is already there, so running this again on a laid-out
    // root does no harm.
    if (!QDir().mkpath(root))
        throw HandheldError(QStringLiteral("cannot create the device root %1").arg(root));
    // Skipping empty parts drops what the leading and trailing backslashes would yield: "\A\B\"
    // gives just A and B.
    const QStringList parts = folder.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    QString prefix;
    for (const QString& part : parts) {
        prefix += QLatin1Char('\\') + part;
        // The path is resolved one level at a time. For "\A\B\" the first round resolves and makes
        // \A, so the second looks up \A\B with its parent already on disk.
        const std::optional<QString> local = rapi::localPath(root, prefix);
        if (!local || !QDir().mkpath(*local))
            throw HandheldError(QStringLiteral("cannot create the folder %1").arg(prefix));
    }
}

// Turns Qt's false return into an exception, so callers can run statements one after another and
// stop at the first that fails. Values must be prepared and bound beforehand.
void exec(QSqlQuery& q)
{
    if (!q.exec())
        throw HandheldError(q.lastError().text());
}

// For statements without bound values, such as the table definitions; the text is run as it
// stands.
void exec(QSqlQuery& q, const QString& sql)
{
    if (!q.exec(sql))
        throw HandheldError(q.lastError().text());
}

// The profile row the handheld uses: the last, the one the desktop's defaults
// editor shows and changes, so what was typed there is what it uses.
QString profileQuery(const QString& columns)
{
    // The column list is pasted into the SQL, since column names cannot be bound; pass only fixed
    // text from the code. With rowids 1, 2 and 5 the row with 5 is taken, and an empty table gives
    // no row, which callers have to allow for.
    return QStringLiteral("SELECT %1 FROM UserID ORDER BY rowid DESC LIMIT 1").arg(columns);
}

// Copies the whole result into memory, so the Table stays usable after the connection ends with
// this function.
Table readTable(const QString& file, const QString& sql)
{
    adofiltr::SqliteConnection connection(file);
    if (!connection.isOpen())
        throw HandheldError(connection.errorText());
    QSqlQuery q(connection.db());
    exec(q, sql);
    Table table;
    // The record describes the result's columns even when no row matched, so an empty table still
    // comes back with its column names.
    const QSqlRecord record = q.record();
    for (int i = 0; i < record.count(); ++i)
        table.columns << record.fieldName(i);
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < record.count(); ++i)
            row << q.value(i);
        table.rows.push_back(row);
    }
    return table;
}

// Builds a handheld file from its tables, in place of any old one.
void writeFile(const QString& path, const std::vector<TableSchema>& tables,
               const std::function<void(QSqlQuery&)>& fill)
{
    QString error;
    // The callback answers with a result code. A HandheldError raised while building is caught
    // inside it and its text kept in `error`, so it does not pass through replaceFile; the check
    // at the end throws it again with the path added.
    const std::int32_t result = adofiltr::replaceFile(path, [&](const QString& newFile) {
        // SQLite takes a file of zero length as a new, empty database, so the tables below are
        // created from scratch.
        QFile::resize(newFile, 0);
        // The connection and its query are local to the callback, so both are gone before
        // replaceFile carries on with the finished file.
        adofiltr::SqliteConnection connection(newFile);
        if (!connection.isOpen()) {
            error = connection.errorText();
            return adofiltr::kFailed;
        }
        QSqlQuery q(connection.db());
        try {
            // The tables come before `fill`, which inserts into them.
            for (const TableSchema& table : tables)
                exec(q, QLatin1String(table.create));
            if (fill)
                fill(q);
        } catch (const HandheldError& e) {
            error = QString::fromStdString(e.what());
            return adofiltr::kFailed;
        }
        return adofiltr::kTransferComplete;
    });
    if (result != adofiltr::kTransferComplete)
        throw HandheldError(QStringLiteral("cannot write %1: %2").arg(path, error));
}

// Hands the value back unchanged or throws, so it can wrap a value right where it is bound: 255
// characters pass, 256 do not. `option` is the command-line name shown in the message, without its
// dashes.
QString text(const QString& value, const char* option)
{
    if (value.size() > kTextLimit)
        throw HandheldError(QStringLiteral("--%1 takes at most %2 characters")
                                .arg(QLatin1String(option))
                                .arg(kTextLimit));
    return value;
}

// An empty value means that the option was not given and yields `fallback`. Otherwise the first
// matching format wins, so "09:05:30" and "9:05" are both taken; formats without seconds give
// second 0.
QTime readTime(const QString& value, const char* option, const QTime& fallback)
{
    if (value.isEmpty())
        return fallback;
    for (const char* format : {"HH:mm:ss", "HH:mm", "H:mm:ss", "H:mm"}) {
        const QTime t = QTime::fromString(value, QLatin1String(format));
        if (t.isValid())
            return t;
    }
    throw HandheldError(QStringLiteral("--%1 \"%2\" is not a time (HH:MM or HH:MM:SS)")
                            .arg(QLatin1String(option), value));
}

double readNumber(const QString& value, const char* option)
{
    bool ok = false;
    const double n = value.toDouble(&ok);
    if (!ok || !std::isfinite(n))
        throw HandheldError(
            QStringLiteral("--%1 \"%2\" is not a number").arg(QLatin1String(option), value));
    return n;
}

} // namespace

// m_folder is computed from m_location, not from the moved-from parameter, so m_location must stay
// declared before m_folder in the class. A location that is too short throws here, before any file
// is touched.
Handheld::Handheld(QString root, QString location)
    : m_root(std::move(root)), m_location(std::move(location)), m_folder(deviceFolderOf(m_location))
{
}

// A returned path does not mean that the file is there: init asks for paths it is about to write,
// and existingFile and tasks do their own check.
QString Handheld::deviceFile(const char* name) const
{
    const QString devicePath = m_folder + QLatin1String(name);
    const std::optional<QString> local = rapi::localPath(m_root, devicePath);
    if (!local)
        throw HandheldError(
            QStringLiteral("no handheld at %1 holds %2; run \"tickvale-handheld init\" first")
                .arg(m_root, devicePath));
    return *local;
}

QString Handheld::existingFile(const char* name) const
{
    const QString path = deviceFile(name);
    if (!QFileInfo(path).isFile())
        throw HandheldError(
            QStringLiteral("the handheld has no %1%2; run \"tickvale-handheld init\" first")
                .arg(m_folder, QLatin1String(name)));
    return path;
}

QStringList Handheld::init(const Profile& profile, bool force)
{
    // The folder has to be made first, as deviceFile throws when the device path cannot be
    // resolved under the root.
    makeDeviceFolder(m_root, m_folder);
    const QString database = deviceFile(kDatabaseFileName);
    const QString events = deviceFile(kEventsFileName);
    // Both paths are checked before either file is written, so a refusal leaves the two of them as
    // they were.
    if (!force)
        for (const QString& path : {database, events})
            if (QFileInfo::exists(path))
                throw HandheldError(
                    QStringLiteral("%1 already exists; use --force to start the handheld afresh")
                        .arg(path));
    writeFile(database, {kDatabaseTables.begin(), kDatabaseTables.end()}, [&](QSqlQuery& q) {
        q.prepare(QStringLiteral(
            "INSERT INTO UserID (UserID, UserField1Desc, UserField2Desc) VALUES (?, ?, ?)"));
        // A value over the limit throws inside the writeFile callback, so the user sees "cannot
        // write" and the path, followed by the message naming the option.
        q.addBindValue(text(profile.user, "user"));
        q.addBindValue(text(profile.field1Desc, "field1-desc"));
        q.addBindValue(text(profile.field2Desc, "field2-desc"));
        exec(q);
    });
    // The empty function makes writeFile skip its fill step, leaving the events table without
    // rows.
    writeFile(events, {kEventsTable}, {});
    return {database, events};
}

// Settles each value first and inserts once at the end. A value that is refused, even by text()
// during binding, throws before the insert runs, so the events file gains no partial call.
qint64 Handheld::record(const Call& call)
{
    const QString database = existingFile(kDatabaseFileName);
    const QString events = existingFile(kEventsFileName);

    QString user = call.user;
    double hourly = 0;
    // Without a profile row the user stays empty and the call is still recorded.
    if (user.isEmpty()) {
        const Table profile = readTable(database, profileQuery(QStringLiteral("UserID")));
        if (!profile.rows.empty())
            user = profile.rows.front().value(0).toString();
    }
    // A given rate wins over the task's, even "0", which is not empty and so records a call free
    // of charge.
    if (!call.hourly.isEmpty()) {
        hourly = readNumber(call.hourly, "hourly");
    } else if (!call.task.isEmpty()) {
        // The task's default rate, as the handheld's task list fills it in.
        adofiltr::SqliteConnection connection(database);
        QSqlQuery q(connection.db());
        q.prepare(QStringLiteral("SELECT defaulthourly FROM TaskID WHERE task = ? LIMIT 1"));
        q.addBindValue(call.task);
        // A task that is not in the list leaves the rate at 0, so work outside the list can still
        // be recorded.
        if (connection.isOpen() && q.exec() && q.next())
            hourly = q.value(0).toDouble();
    }

    QDate date = QDate::currentDate();
    if (!call.date.isEmpty()) {
        // Impossible days such as 2026-02-30 are refused along with malformed text.
        date = QDate::fromString(call.date, Qt::ISODate);
        if (!date.isValid())
            throw HandheldError(
                QStringLiteral("--date \"%1\" is not a date (YYYY-MM-DD)").arg(call.date));
    }
    const QTime now = QTime::currentTime();
    // The current time is rebuilt without its milliseconds, in line with the whole seconds stored
    // below.
    const QTime start =
        readTime(call.start, "start", QTime(now.hour(), now.minute(), now.second()));
    // Falling back to the start gives a call without a stop time 0 minutes.
    const QTime stop = readTime(call.stop, "stop", start);
    // Minute boundaries crossed from start to stop, seconds ignored; a stop
    // before the start is on the next day.
    qint64 minutes = (stop.hour() * 60 + stop.minute()) - (start.hour() * 60 + start.minute());
    // From 23:50 to 00:10 the difference is 10 - 1430 = -1420, and adding 1440 gives 20. From
    // 09:00:59 to 09:01:00 it is 1, though only a second has passed.
    if (minutes < 0)
        minutes += 24 * 60;
    // Given minutes replace the computed ones for the total and the charge; the start and stop
    // times are stored as they are.
    if (!call.minutes.isEmpty()) {
        bool ok = false;
        minutes = call.minutes.toLongLong(&ok);
        if (!ok)
            throw HandheldError(
                QStringLiteral("--minutes \"%1\" is not a whole number").arg(call.minutes));
    }
    // Rounded to hundredths: 20 minutes at 50 an hour is 16.666..., times 100 rounds to 1667,
    // giving 16.67. A given charge is stored as typed, without rounding.
    const double charge =
        call.charge.isEmpty()
            ? std::round(static_cast<double>(minutes) * (hourly / 60.0) * 100.0) / 100.0
            : readNumber(call.charge, "charge");

    adofiltr::SqliteConnection connection(events);
    if (!connection.isOpen())
        throw HandheldError(connection.errorText());
    QSqlQuery q(connection.db());
    q.prepare(QStringLiteral("INSERT INTO events (UserID, Task, DateComplete, TimeStart, TimeStop, "
                             "TotalMinutes, Notes, UserField1, UserField2, ReqBy, Hourly, Charge) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // Values are bound by position, so these calls must keep the order of the column list above.
    q.addBindValue(text(user, "user"));
    q.addBindValue(text(call.task, "task"));
    q.addBindValue(date.toString(Qt::ISODate));
    q.addBindValue(start.toString(QStringLiteral("HH:mm:ss")));
    q.addBindValue(stop.toString(QStringLiteral("HH:mm:ss")));
    q.addBindValue(minutes);
    q.addBindValue(call.notes);
    q.addBindValue(text(call.field1, "field1"));
    q.addBindValue(text(call.field2, "field2"));
    q.addBindValue(text(call.reqBy, "reqby"));
    q.addBindValue(hourly);
    q.addBindValue(charge);
    exec(q);
    // The insert names no UniqueID; this is the rowid SQLite gave the new row.
    return q.lastInsertId().toLongLong();
}

Table Handheld::events() const
{
    return readTable(existingFile(kEventsFileName),
                     QStringLiteral("SELECT * FROM events ORDER BY rowid"));
}

Table Handheld::tasks() const
{
    const QString path = deviceFile(kTasksFileName);
    if (!QFileInfo(path).isFile()) {
        // A missing file is a normal state here, not an error. The result has column names but no
        // rows, the same shape as an empty table read from disk.
        Table none;
        none.columns << QStringLiteral("UniqueID");
        for (const char* column : kEventColumns)
            none.columns << QLatin1String(column);
        return none;
    }
    // The tasks file keeps its rows in a table called events too, so only the path differs from
    // events().
    return readTable(path, QStringLiteral("SELECT * FROM events ORDER BY rowid"));
}

// Each list is read by its own query on its own connection. The profile holds at most one row and
// may hold none.
Defaults Handheld::defaults() const
{
    const QString path = existingFile(kDatabaseFileName);
    Defaults d;
    d.profile = readTable(path, profileQuery(QStringLiteral("*")));
    d.tasks = readTable(path, QStringLiteral("SELECT * FROM TaskID ORDER BY task"));
    d.requesters = readTable(path, QStringLiteral("SELECT * FROM Requester ORDER BY requester"));
    d.quickNotes = readTable(path, QStringLiteral("SELECT * FROM QuickNotes ORDER BY quicknote"));
    return d;
}

} // namespace tv::handheld
