#pragma once

// The handheld's side of the link, played on a device root: its database of
// lists and profile, the calls its user records, and the tasks sent to it.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <stdexcept>
#include <vector>

namespace tv::handheld
{

class HandheldError : public std::runtime_error
{
public:
    explicit HandheldError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

// A table read back: column names and rows of values (NULL as invalid).
struct Table {
    QStringList columns;
    std::vector<QVariantList> rows;
};

struct Profile {
    QString user;
    QString field1Desc;
    QString field2Desc;
};

// One call as the handheld records it; an empty value takes its default.
struct Call {
    QString user, task, date, start, stop, minutes, notes, field1, field2, reqBy, hourly, charge;
};

struct Defaults {
    Table profile;
    Table tasks;
    Table requesters;
    Table quickNotes;
};

class Handheld
{
public:
    // `location` is the device path of the handheld database; the other
    // files lie in its folder.
    Handheld(QString root, QString location);

    // Lays out the handheld: the database with empty lists and one profile
    // row, and an empty events file. Existing files are kept unless `force`.
    // Returns the desktop paths written.
    QStringList init(const Profile& profile, bool force);
    // Appends a call to the events file; returns its UniqueID.
    qint64 record(const Call& call);

    Table events() const;
    // The tasks sent from the desktop; no rows when none were sent.
    Table tasks() const;
    Defaults defaults() const;

private:
    QString deviceFile(const char* name) const;
    QString existingFile(const char* name) const;

    QString m_root;
    QString m_location;
    QString m_folder;
};

} // namespace tv::handheld
