#include "lists/purge/purge.h"

#include "store/connection.h"
#include "store/fieldvalues.h"
#include "store/filecopy.h"
#include "store/storeaddress.h"
#include "store/storeerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace tv::lists
{

namespace
{

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
           c == QLatin1Char('\r');
}

const QString kDeleteSql = QStringLiteral("delete from events where DateComplete < ?");
const QString kCountSql = QStringLiteral("select count(*) from events where DateComplete < ?");
const QString kAnySql =
    QStringLiteral("select exists (select 1 from events where DateComplete < ?)");

// "<base>-backup-yyyyMMdd-HHmmss[-n].<suffix>"; n tells apart copies made in
// the same second.
QRegularExpression backupPattern(const QFileInfo& store)
{
    return QRegularExpression(QStringLiteral("^%1-backup-(\\d{8}-\\d{6})(?:-(\\d+))?\\.%2$")
                                  .arg(QRegularExpression::escape(store.completeBaseName()),
                                       QRegularExpression::escape(store.suffix())));
}

// The copy a purge is writing, or one a killed purge left: the copy's name
// followed by ".part".
QRegularExpression partialPattern(const QFileInfo& store)
{
    return QRegularExpression(QStringLiteral("^%1-backup-\\d{8}-\\d{6}(?:-\\d+)?\\.%2\\.part$")
                                  .arg(QRegularExpression::escape(store.completeBaseName()),
                                       QRegularExpression::escape(store.suffix())));
}

// A purge killed while copying leaves its partial copy, as large as the
// store: the next purge removes it. One another purge is still writing is
// kept.
void removeAbandonedCopies(const QString& storePath)
{
    const QFileInfo store(storePath);
    const QRegularExpression pattern = partialPattern(store);
    const QStringList names = store.dir().entryList(QDir::Files | QDir::System | QDir::Hidden);
    for (const QString& name : names) {
        if (!pattern.match(name).hasMatch())
            continue;
        const QString path = store.dir().filePath(name);
        if (store::removeAbandonedCopy(path))
            QFile::remove(path + QStringLiteral("-journal"));
    }
}

QString backupName(const QFileInfo& store, const QDateTime& at, int n)
{
    QString name = store.completeBaseName() + QStringLiteral("-backup-") +
                   at.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    if (n > 1)
        name += QStringLiteral("-%1").arg(n);
    return name + QLatin1Char('.') + store.suffix();
}

QString freeBackupPath(const QString& storePath, const QDateTime& at)
{
    const QFileInfo store(storePath);
    for (int n = 1;; ++n) {
        const QString path = store.dir().filePath(backupName(store, at, n));
        if (!QFileInfo::exists(path))
            return path;
    }
}

void run(QSqlQuery& q, const QString& sql, const QString& storePath, PurgeError::Stage stage)
{
    if (!q.exec(sql))
        throw PurgeError(stage, storePath, q.lastError().databaseText());
}

// SQLite's own words for a store another connection keeps locked, and the
// store's message for a statement that waited for such a lock in vain.
bool isLockedText(const QString& detail)
{
    return detail.contains(QLatin1String("database is locked")) ||
           detail.contains(QLatin1String("database table is locked")) ||
           detail.contains(QLatin1String("keeps it locked"));
}

} // namespace

double leadingNumber(const QString& answer, const QLocale& locale)
{
    const QString point = locale.decimalPoint();
    const int n = answer.size();
    int i = 0;
    const auto skipBlanks = [&] {
        while (i < n && isBlank(answer.at(i)))
            ++i;
    };
    QByteArray number;
    skipBlanks();
    if (i < n && (answer.at(i) == QLatin1Char('-') || answer.at(i) == QLatin1Char('+')))
        number += answer.at(i++).toLatin1();
    bool digits = false;
    bool pointSeen = false;
    for (;;) {
        skipBlanks();
        if (i < n && answer.at(i).isDigit() && answer.at(i).unicode() < 128) {
            number += answer.at(i++).toLatin1();
            digits = true;
        } else if (!pointSeen && !point.isEmpty() && QStringView(answer).mid(i).startsWith(point)) {
            number += '.';
            i += point.size();
            pointSeen = true;
        } else {
            break;
        }
    }
    if (!digits)
        return 0;
    // An exponent counts only when a digit follows it.
    skipBlanks();
    if (i < n && (answer.at(i) == QLatin1Char('e') || answer.at(i) == QLatin1Char('E'))) {
        QByteArray exponent("e");
        int j = i + 1;
        while (j < n && isBlank(answer.at(j)))
            ++j;
        if (j < n && (answer.at(j) == QLatin1Char('-') || answer.at(j) == QLatin1Char('+')))
            exponent += answer.at(j++).toLatin1();
        bool expDigits = false;
        for (; j < n; ++j) {
            if (isBlank(answer.at(j)))
                continue;
            if (!answer.at(j).isDigit() || answer.at(j).unicode() >= 128)
                break;
            exponent += answer.at(j).toLatin1();
            expDigits = true;
        }
        if (expDigits)
            number += exponent;
    }
    return std::strtod(number.constData(), nullptr);
}

PurgeDays readPurgeDays(const QString& answer, const QLocale& locale)
{
    return purgeDaysOf(leadingNumber(answer, locale));
}

PurgeDays purgeDaysOf(double number)
{
    // The default rounding mode rounds halves to even.
    const double days = std::nearbyint(number);
    if (!(days <= kPurgeMaxDays))
        return {PurgeDays::TooLarge, 0};
    if (days < 0)
        return {PurgeDays::Negative, 0};
    return {PurgeDays::Usable, static_cast<int>(days)};
}

QString purgeDaysRefusal(const QString& answer, const PurgeDays& days)
{
    const QString range = QStringLiteral("Enter a whole number of days from 0 to %1.\n\n"
                                         "Nothing was deleted.")
                              .arg(kPurgeMaxDays);
    switch (days.status) {
    case PurgeDays::TooLarge:
        return QStringLiteral("\"%1\" is more days than the purge can count back. ")
                   .arg(answer.trimmed()) +
               range;
    case PurgeDays::Negative:
        return QStringLiteral("\"%1\" is a negative number of days; the purge counts back from "
                              "today. ")
                   .arg(answer.trimmed()) +
               range;
    case PurgeDays::Usable:
        break;
    }
    return {};
}

QDate purgeCutoff(const QDate& today, int days)
{
    return today.addDays(-days);
}

PurgeError::PurgeError(Stage stage, const QString& path, const QString& detail)
    : std::runtime_error(detail.toStdString()), m_stage(stage), m_path(path), m_detail(detail)
{
}

QString PurgeError::text() const
{
    const QString where = QDir::toNativeSeparators(m_path);
    QString what;
    switch (m_stage) {
    case Open:
        what = QStringLiteral("The store \"%1\" could not be opened for the purge:").arg(where);
        break;
    case Backup:
        what = QStringLiteral("The backup copy \"%1\" could not be made:").arg(where);
        break;
    case Delete:
        what = QStringLiteral("The old calls could not be deleted from \"%1\":").arg(where);
        break;
    }
    QString text = what + QLatin1Char('\n') + m_detail + QStringLiteral("\n\nNothing was deleted.");
    if (m_stage != Backup && isLockedText(m_detail))
        text += QStringLiteral(
            " Another program has the store open and locked: Tickvale, tickvale-cli or an "
            "SQLite tool (sqlite3, DB Browser). Close it, or let it finish its change, then "
            "purge again.");
    return text;
}

qint64 countCallsBefore(const QString& storePath, const QDate& cutoff)
{
    try {
        store::ScopedConnection conn(storePath, store::ScopedConnection::ReadOnly,
                                     store::ScopedConnection::kCommandTimeoutMs);
        QSqlQuery q = store::execBound(conn.db(), kCountSql, {store::storedDate(cutoff)}, true);
        return q.next() ? q.value(0).toLongLong() : 0;
    } catch (const store::StoreError& e) {
        throw PurgeError(PurgeError::Open, storePath, e.description());
    }
}

namespace
{

// A shared store has no file to copy: its calls go in one transaction, and
// the server's own backups are what undoes a purge.
// The purge's own connection to the store. Throws PurgeError (Open).
std::unique_ptr<store::ScopedConnection> openForPurge(const QString& storePath)
{
    try {
        return std::make_unique<store::ScopedConnection>(
            storePath, store::ScopedConnection::ReadWrite,
            store::ScopedConnection::kCommandTimeoutMs);
    } catch (const store::StoreError& e) {
        throw PurgeError(PurgeError::Open, storePath, e.description());
    }
}

PurgeResult purgeServerCallsBefore(const QString& storePath, const QDate& cutoff)
{
    const auto conn = openForPurge(storePath);
    QSqlDatabase db = conn->db();
    try {
        store::beginTransaction(db);
    } catch (const store::StoreError& e) {
        throw PurgeError(PurgeError::Open, storePath, e.description());
    }
    PurgeResult result;
    try {
        QSqlQuery del = store::execBound(db, kDeleteSql, {store::storedDate(cutoff)}, true);
        result.deleted = del.numRowsAffected();
        del.finish();
        store::commitTransaction(db);
    } catch (const store::StoreError& e) {
        store::rollBackTransaction(db);
        throw PurgeError(PurgeError::Delete, storePath, e.description());
    }
    return result;
}

} // namespace

PurgeResult purgeCallsBefore(const QString& storePath, const QDate& cutoff, const QDateTime& at)
{
    if (store::isServerAddress(storePath))
        return purgeServerCallsBefore(storePath, cutoff);
    const auto conn = openForPurge(storePath);
    QSqlDatabase db = conn->db();
    removeAbandonedCopies(storePath);
    PurgeResult result;
    {
        QSqlQuery q(db);
        // Settings of this connection only; the file is unchanged by them.
        // A purge of years dirties tens of megabytes: a cache of 2 MB would
        // spill them mid-delete, syncing the journal at every spill. Pages
        // freed by the delete are not overwritten with zeros (every call
        // deleted is in the copy), which spares writing each of them again;
        // deleted rows on the pages that stay are still cleared.
        run(q, QStringLiteral("pragma cache_size = -32768"), storePath, PurgeError::Open);
        run(q, QStringLiteral("pragma secure_delete = fast"), storePath, PurgeError::Open);
        // One read transaction from the copy to the delete: a call stored by
        // another writer after the copy cannot be committed before the delete
        // (or makes the delete fail), so every call deleted is in the copy.
        // The copy cannot be taken inside a write transaction.
        run(q, QStringLiteral("begin"), storePath, PurgeError::Open);
        // A purge that deletes nothing makes no copy: it would only crowd
        // out an older one that holds calls deleted before.
        bool any = false;
        try {
            QSqlQuery check = store::execBound(db, kAnySql, {store::storedDate(cutoff)}, true);
            any = check.next() && check.value(0).toBool();
        } catch (const store::StoreError& e) {
            q.exec(QStringLiteral("rollback"));
            throw PurgeError(PurgeError::Open, storePath, e.description());
        }
        if (!any) {
            run(q, QStringLiteral("rollback"), storePath, PurgeError::Open);
            return result;
        }
        try {
            result.backupPath = freeBackupPath(storePath, at);
            try {
                store::copyStoreFile(db, result.backupPath);
            } catch (const store::StoreError& e) {
                throw PurgeError(PurgeError::Backup, result.backupPath, e.description());
            }
            try {
                QSqlQuery del = store::execBound(db, kDeleteSql, {store::storedDate(cutoff)}, true);
                result.deleted = del.numRowsAffected();
            } catch (const store::StoreError& e) {
                throw PurgeError(PurgeError::Delete, storePath, e.description());
            }
            run(q, QStringLiteral("commit"), storePath, PurgeError::Delete);
        } catch (const PurgeError&) {
            QSqlQuery rollback(db);
            rollback.exec(QStringLiteral("rollback"));
            // Nothing was deleted, so the new copy would only crowd out an
            // older one.
            if (!result.backupPath.isEmpty())
                QFile::remove(result.backupPath);
            throw;
        }
    }
    const QStringList backups = purgeBackups(storePath);
    for (int i = kPurgeKeptBackups; i < backups.size(); ++i)
        QFile::remove(backups.at(i));
    return result;
}

QStringList purgeBackups(const QString& storePath)
{
    const QFileInfo store(storePath);
    const QRegularExpression pattern = backupPattern(store);
    struct Copy {
        QString stamp;
        int n;
        QString path;
    };
    std::vector<Copy> copies;
    const QStringList names = store.dir().entryList(QDir::Files);
    for (const QString& name : names) {
        const QRegularExpressionMatch m = pattern.match(name);
        if (m.hasMatch())
            copies.push_back({m.captured(1), m.captured(2).isEmpty() ? 1 : m.captured(2).toInt(),
                              store.dir().filePath(name)});
    }
    std::sort(copies.begin(), copies.end(), [](const Copy& a, const Copy& b) {
        return a.stamp != b.stamp ? a.stamp > b.stamp : a.n > b.n;
    });
    QStringList out;
    for (const Copy& c : copies)
        out << c.path;
    return out;
}

QString purgeCompleteText(const PurgeResult& result, const QString& storePath)
{
    const QString deleted = result.deleted == 1
                                ? QStringLiteral("1 call was deleted.")
                                : QStringLiteral("%1 calls were deleted.").arg(result.deleted);
    if (result.deleted == 0)
        return QStringLiteral("Purge Complete\n\nNo call is that old: nothing was deleted, and "
                              "no backup copy was made.");
    if (result.backupPath.isEmpty())
        return QStringLiteral("Purge Complete\n\n%1\n\nThe shared store keeps no copy of its "
                              "own: the calls were deleted in one transaction. The server's "
                              "backups (pg_dump) are what undoes a purge.")
            .arg(deleted);
    return QStringLiteral("Purge Complete\n\n%1\n\nThe store as it was before the purge is kept "
                          "in \"%2\". To undo the purge, close Tickvale and copy it back over "
                          "\"%3\".")
        .arg(deleted, QDir::toNativeSeparators(result.backupPath),
             QDir::toNativeSeparators(storePath));
}

} // namespace tv::lists
