#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

// The earlier program's stores (written by an independent Jet writer, with
// truth.json listing every row as written), kept compressed in fixtures/.
namespace legacy_fixture
{

inline const QStringList& desktopFiles()
{
    static const QStringList names{QStringLiteral("PCDizudavar.mdb"),
                                   QStringLiteral("CEImport.mdb"), QStringLiteral("CEEVENTS.MDB"),
                                   QStringLiteral("dizudavar.mdb")};
    return names;
}

inline QString fixture(const QString& relative)
{
    return QDir(QStringLiteral(TV_LEGACY_FIXTURES)).filePath(relative);
}

// The bytes of a fixture, decompressed by the stock xz.
inline QByteArray fixtureBytes(const QString& relative)
{
    const QString path = fixture(relative);
    if (!path.endsWith(QLatin1String(".xz"))) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QProcess xz;
    xz.start(QStringLiteral("xz"), {QStringLiteral("-dc"), path});
    if (!xz.waitForFinished(60000) || xz.exitCode() != 0)
        return {};
    return xz.readAllStandardOutput();
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QByteArray sha256(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// Lays the four desktop files of a fixture store into `folder`; false when
// one is missing.
inline bool layOut(const QString& store, const QString& folder)
{
    for (const QString& name : desktopFiles()) {
        const QByteArray bytes = fixtureBytes(store + QLatin1Char('/') + name + ".xz");
        if (bytes.isEmpty() || !writeFile(QDir(folder).filePath(name), bytes))
            return false;
    }
    return true;
}

inline QJsonObject truth(const QString& store)
{
    return QJsonDocument::fromJson(fixtureBytes(store + QStringLiteral("/truth.json.xz"))).object();
}

// What the stock sqlite3 shell says of `pragma integrity_check`.
inline QString integrityCheck(const QString& file)
{
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty())
        return QStringLiteral("no sqlite3 shell");
    QProcess p;
    p.start(shell, {file, QStringLiteral("pragma integrity_check;")});
    if (!p.waitForFinished(60000))
        return QStringLiteral("sqlite3 did not finish");
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
}

} // namespace legacy_fixture
