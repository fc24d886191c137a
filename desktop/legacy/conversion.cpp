#include "legacy/conversion.h"

#include "legacy/jetfile.h"
#include "legacy/mapping.h"
#include "store/buildfile.h"
#include "store/connection.h"
#include "store/datafiles.h"
#include "store/schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tv::legacy
{

namespace
{

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// The Jet file held against a second conversion of it by another start:
// the lock goes with the file it was taken on, so a start that waited finds
// the store in its place.
class ExclusiveLock
{
public:
    explicit ExclusiveLock(const QString& path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC))
    {
        // A file system without locks (some network shares) converts
        // unguarded: one start at a time is then the person's to keep.
        while (m_fd >= 0 && ::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~ExclusiveLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ExclusiveLock(const ExclusiveLock&) = delete;
    ExclusiveLock& operator=(const ExclusiveLock&) = delete;

    bool held() const { return m_fd >= 0; }
    // Whether `path` still names the file locked.
    bool names(const QString& path) const
    {
        struct stat mine = {}, now = {};
        return m_fd >= 0 && ::fstat(m_fd, &mine) == 0 &&
               ::stat(QFile::encodeName(path).constData(), &now) == 0 &&
               mine.st_dev == now.st_dev && mine.st_ino == now.st_ino;
    }

private:
    int m_fd;
};

bool sameFile(const QString& a, const QString& b)
{
    struct stat sa = {}, sb = {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

void syncPath(const QString& path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

[[noreturn]] void failWrite(const QString& what, const QString& path)
{
    throw store::StoreError(
        QStringLiteral("Cannot %1 \"%2\": %3; the Access file is unchanged.")
            .arg(what, shown(path), QString::fromLocal8Bit(std::strerror(errno))));
}

// The Jet file under a name beside it, byte for byte: a second name of the
// same file where the file system allows, else a copy. An earlier attempt
// cut short may have kept it already; a kept file of another conversion is
// never replaced.
QString keepOriginal(const QString& path)
{
    const QString first = keptName(path);
    const QFileInfo info(first);
    for (int n = 1;; ++n) {
        const QString name = n == 1 ? first
                                    : info.dir().filePath(QStringLiteral("%1-%2.%3")
                                                              .arg(info.completeBaseName())
                                                              .arg(n)
                                                              .arg(info.suffix()));
        if (sameFile(path, name))
            return name;
        if (QFileInfo::exists(name) || QFileInfo(name).isSymLink())
            continue;
        const QByteArray from = QFile::encodeName(path);
        const QByteArray to = QFile::encodeName(name);
        if (::link(from.constData(), to.constData()) == 0)
            return name;
        if (errno == EEXIST)
            continue;
        // No hard links here: a copy, finished before it takes its name.
        const QString part = name + QStringLiteral(".part");
        QFile::remove(part);
        if (!QFile::copy(path, part))
            failWrite(QStringLiteral("keep a copy of the Access file as"), name);
        syncPath(part, O_RDONLY);
        if (!store::moveInUnlessPresent(part, name)) {
            QFile::remove(part);
            continue;
        }
        return name;
    }
}

// Build files of conversions killed before they finished: only one
// conversion of a file runs at once (the lock), so these are nobody's.
void removeAbandonedBuilds(const QString& path)
{
    const QFileInfo info(path);
    const QStringList left =
        info.dir().entryList({info.fileName() + QStringLiteral(".*.converting*")}, QDir::Files);
    for (const QString& name : left)
        QFile::remove(info.dir().filePath(name));
}

struct Tally {
    qint64 rows = 0;
    qint64 minutes = 0;
    qint64 cents = 0;
    bool operator==(const Tally& o) const
    {
        return rows == o.rows && minutes == o.minutes && cents == o.cents;
    }
};

QString refusal(const QString& path, const QString& what, const QString& todo)
{
    return QStringLiteral("The file \"%1\" %2; nothing was changed. %3")
        .arg(shown(path), what, todo);
}

// Refuses what cannot be converted before anything is written.
void requireConvertible(const QString& path, FileKind kind)
{
    if (kind == FileKind::Jet4) {
        if (hasDatabasePassword(path))
            throw LegacyFileError(refusal(
                path, QStringLiteral("is an Access database protected by a database password"),
                QStringLiteral("Open it in Microsoft Access, remove the password (Unset "
                               "Database Password) and start Tickvale again.")));
    }
}

QString damagedText(const QString& path, const QString& detail, FileKind kind)
{
    if (kind == FileKind::Ace)
        return refusal(path,
                       QStringLiteral("is an Access 2007 or later database (.accdb) that "
                                      "Tickvale cannot read (%1)")
                           .arg(detail),
                       QStringLiteral("Save it from Microsoft Access in the Access 2002-2003 "
                                      "format (.mdb) under this name and start Tickvale again."));
    return refusal(path,
                   QStringLiteral("is an Access database of the earlier program that is "
                                  "damaged (%1)")
                       .arg(detail),
                   QStringLiteral("Repair it with Microsoft Access (Compact and Repair "
                                  "Database) or restore it from a backup, then start Tickvale "
                                  "again; or move it out of its folder so that Tickvale creates "
                                  "a new, empty one."));
}

// Fills the build file from the Jet file in one transaction and checks it.
qint64 fill(const JetFile& jet, const QString& build, const QString& fileName, qint64* listRows)
{
    store::ScopedConnection conn(build, store::ScopedConnection::ReadWrite);
    const QSqlDatabase db = conn.db();
    QSqlQuery q(db);
    // The build file is nobody's until it is moved in: it is synced once,
    // whole, before that.
    store::execPlain(db, q, QStringLiteral("PRAGMA synchronous = OFF"));
    store::beginTransaction(db);
    qint64 calls = 0;
    *listRows = 0;
    for (const TableMap& t : tablesFor(fileName)) {
        // The new file's own profile row gives way to the earlier program's.
        if (t.name == QLatin1String("UserID"))
            store::execPlain(db, q, QStringLiteral("DELETE FROM UserID"));
        QList<JetColumn> source = jet.columns(t.name);
        QStringList names;
        QList<ColumnType> types;
        QStringList marks;
        QStringList wanted;
        for (const ColumnMap& c : t.columns) {
            ColumnType type = ColumnType::Other;
            bool found = false;
            for (const JetColumn& s : source)
                if (s.name.compare(c.name, Qt::CaseInsensitive) == 0) {
                    type = s.type;
                    found = true;
                }
            // The outgoing list and the incoming copies keep no key of
            // their own: the store numbers them.
            if (!found && c.name.compare(QLatin1String("UniqueID"), Qt::CaseInsensitive) == 0)
                continue;
            if (!found)
                throw LegacyFileError(
                    refusal(jet.path(),
                            QStringLiteral("is an Access database whose table \"%1\" has no column "
                                           "\"%2\"")
                                .arg(t.name, c.name),
                            QStringLiteral("Put the earlier program's own file of this name in its "
                                           "place, or move this one out of its folder so that "
                                           "Tickvale creates a new, empty one.")));
            names << c.name;
            types << type;
            marks << QStringLiteral("?");
            wanted << c.name;
        }
        QSqlQuery insert(db);
        store::prepareStatement(
            db, insert,
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(t.name, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
        const int minutesAt = names.indexOf(QStringLiteral("TotalMinutes"));
        const int chargeAt = names.indexOf(QStringLiteral("Charge"));
        QList<StoreKind> kinds;
        for (const QString& n : names)
            for (const ColumnMap& c : t.columns)
                if (c.name == n)
                    kinds << c.kind;
        Tally read;
        jet.readRows(t.name, wanted, [&](const QVariantList& values) {
            for (int i = 0; i < values.size(); ++i) {
                QVariant v;
                try {
                    v = storeValue(kinds[i], types[i], values[i]);
                } catch (const std::invalid_argument& e) {
                    throw JetReadError(QStringLiteral("row %1 of \"%2\": %3")
                                           .arg(read.rows + 1)
                                           .arg(t.name, QString::fromStdString(e.what())));
                }
                if (i == minutesAt)
                    read.minutes += v.toLongLong();
                if (kinds[i] == StoreKind::Money && !v.isNull()) {
                    if (i == chargeAt)
                        read.cents += v.toLongLong();
                    v = double(v.toLongLong()) / 100.0;
                }
                insert.bindValue(i, v);
            }
            store::execPrepared(db, insert);
            ++read.rows;
        });
        // What was written is what was read.
        const bool events = t.name == QLatin1String("events");
        QSqlQuery check = store::execBound(
            db,
            events ? QStringLiteral("SELECT count(*), total(TotalMinutes), "
                                    "total(CAST(round(Charge * 100) AS INTEGER)) FROM events")
                   : QStringLiteral("SELECT count(*), 0, 0 FROM %1").arg(t.name),
            {});
        const bool got = check.next();
        const Tally written{got ? check.value(0).toLongLong() : -1,
                            got ? qint64(check.value(1).toDouble()) : -1,
                            got ? qint64(check.value(2).toDouble()) : -1};
        check.finish();
        if (!(written == read))
            throw store::StoreError(
                QStringLiteral("The converted table \"%1\" does not hold what was read "
                               "(%2 rows, %3 minutes, %4 cents read; %5, %6, %7 written); the "
                               "Access file is unchanged.")
                    .arg(t.name)
                    .arg(read.rows)
                    .arg(read.minutes)
                    .arg(read.cents)
                    .arg(written.rows)
                    .arg(written.minutes)
                    .arg(written.cents));
        if (events && names.contains(QStringLiteral("UniqueID"))) {
            // Keys given before the last calls were deleted are not given
            // again: the outgoing list and the handheld may still name them.
            const qint64 last = jet.lastAutoNumber(t.name);
            QSqlQuery seq(db);
            store::execPlain(db, seq,
                             QStringLiteral("INSERT INTO sqlite_sequence (name, seq) SELECT "
                                            "'events', 0 WHERE NOT EXISTS (SELECT 1 FROM "
                                            "sqlite_sequence WHERE name = 'events')"));
            store::execBound(db,
                             QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE "
                                            "name = 'events'"),
                             {last});
        }
        if (events)
            calls = read.rows;
        else
            *listRows += read.rows;
    }
    store::commitTransaction(db);
    QSqlQuery verify = store::execBound(db, QStringLiteral("PRAGMA quick_check"), {});
    if (!verify.next() || verify.value(0).toString() != QLatin1String("ok"))
        throw store::StoreError(QStringLiteral("The converted file does not pass SQLite's own "
                                               "check; the Access file is unchanged."));
    return calls;
}

} // namespace

QString keptName(const QString& path)
{
    const QFileInfo info(path);
    return info.dir().filePath(
        QStringLiteral("%1.jet-original.%2").arg(info.completeBaseName(), info.suffix()));
}

namespace
{

// A store built and checked beside its Jet file, not yet moved in; the Jet
// file stays locked until then. Gone without moving in, it leaves nothing.
struct Pending {
    std::unique_ptr<ExclusiveLock> lock;
    std::unique_ptr<store::BuildFile> build;
    Conversion done;
};

std::unique_ptr<Pending> prepare(const QString& path, const QString& fileName)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (fileKind(path) == FileKind::NotAccess)
            return nullptr;
        auto lock = std::make_unique<ExclusiveLock>(path);
        if (!lock->held())
            return nullptr; // gone, or unreadable: opening it says why
        // Another start converted it while this one waited: look again.
        if (!lock->names(path))
            continue;
        const FileKind kind = fileKind(path);
        if (kind == FileKind::NotAccess)
            return nullptr;
        requireConvertible(path, kind);
        removeAbandonedBuilds(path);

        auto pending = std::make_unique<Pending>();
        pending->lock = std::move(lock);
        pending->build = std::make_unique<store::BuildFile>(path, QStringLiteral(".converting"),
                                                            store::BuildFile::Reserve::NameOnly);
        pending->done.path = path;
        const QString& build = pending->build->path();
        try {
            const JetFile jet(path);
            QStringList missing;
            const QStringList present = jet.tables();
            for (const TableMap& t : tablesFor(fileName))
                if (!present.contains(t.name, Qt::CaseInsensitive))
                    missing << t.name;
            if (!missing.isEmpty())
                throw LegacyFileError(refusal(
                    path,
                    QStringLiteral("is an Access database without the table%1 Tickvale needs: "
                                   "%2")
                        .arg(missing.size() > 1 ? QStringLiteral("s") : QString(),
                             missing.join(QStringLiteral(", "))),
                    QStringLiteral("Put the earlier program's own \"%1\" in its place, or move "
                                   "this one out of its folder so that Tickvale creates a new, "
                                   "empty one.")
                        .arg(fileName)));
            if (!store::createFile(build, fileName, store::Profile{}))
                failWrite(QStringLiteral("build the new store beside"), path);
            pending->done.calls = fill(jet, build, fileName, &pending->done.listRows);
        } catch (const JetReadError& e) {
            throw LegacyFileError(damagedText(path, e.detail(), kind));
        }
        syncPath(build, O_RDONLY);
        return pending;
    }
    return nullptr;
}

// Keeps the Jet file, then moves the store in over it in one step.
Conversion moveIn(Pending& pending)
{
    const QString& path = pending.done.path;
    // The store is as private as the file it replaces.
    struct stat original = {};
    if (::stat(QFile::encodeName(path).constData(), &original) == 0)
        ::chmod(QFile::encodeName(pending.build->path()).constData(), original.st_mode & 07777);
    pending.done.keptAs = keepOriginal(path);
    const QString folder = QFileInfo(path).absolutePath();
    syncPath(folder, O_RDONLY | O_DIRECTORY);
    if (::rename(QFile::encodeName(pending.build->path()).constData(),
                 QFile::encodeName(path).constData()) != 0)
        failWrite(QStringLiteral("move the new store in as"), path);
    pending.build->setMoved();
    syncPath(folder, O_RDONLY | O_DIRECTORY);
    return pending.done;
}

} // namespace

std::optional<Conversion> convertIfLegacy(const QString& path, const QString& fileName)
{
    const std::unique_ptr<Pending> pending = prepare(path, fileName);
    if (!pending)
        return std::nullopt;
    return moveIn(*pending);
}

QList<Conversion> convertFolder(const QString& folder)
{
    // Every file is built and checked before the first is moved in: a file
    // refused leaves the others as they were too.
    std::vector<std::unique_ptr<Pending>> pending;
    for (const QString& name : store::desktopFileNames()) {
        const QString path = store::existingSpelling(QDir(folder).filePath(name));
        if (!QFileInfo(path).isFile())
            continue;
        if (auto p = prepare(path, name))
            pending.push_back(std::move(p));
    }
    QList<Conversion> done;
    for (const auto& p : pending)
        done.append(moveIn(*p));
    return done;
}

QString conversionNotice(const QList<Conversion>& done)
{
    if (done.isEmpty())
        return {};
    QStringList lines;
    for (const Conversion& c : done) {
        const QString what =
            c.calls > 0 || c.listRows == 0
                ? QStringLiteral("%1 call%2").arg(c.calls).arg(c.calls == 1 ? "" : "s")
                : QStringLiteral("%1 list row%2").arg(c.listRows).arg(c.listRows == 1 ? "" : "s");
        lines << QStringLiteral("\"%1\": %2 converted; the original is kept as \"%3\".")
                     .arg(shown(c.path), what, shown(c.keptAs));
    }
    return QStringLiteral("Tickvale converted the files of the earlier program to its own "
                          "format:\n%1")
        .arg(lines.join(QLatin1Char('\n')));
}

} // namespace tv::legacy
