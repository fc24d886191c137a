#pragma once

#include <QSqlDatabase>
#include <QString>

namespace tv::adofiltr
{

// A SQLite connection of its own on one file, removed again when it goes.
class SqliteConnection
{
public:
    explicit SqliteConnection(const QString& file);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    bool isOpen() const { return m_open; }
    QString errorText() const { return m_error; }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
    QString m_error;
    bool m_open = false;
};

} // namespace tv::adofiltr
