#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace tv::lists
{

// Purge of old calls: every call dated before a cutoff is deleted from the
// desktop store, after a backup copy of the whole store is made beside it.
// No widgets: the menu command and tickvale-cli share it.

inline const QString kPurgePrompt = QStringLiteral("Delete data older than this many days:");
inline const QString kPurgeTitle = QStringLiteral("Purge Data");
inline const QString kPurgeConfirmText = QStringLiteral("Are you sure you wish to proceed?");
inline const QString kPurgeConfirmTitle = QStringLiteral("Please confirm");
inline const QString kPurgeCompleteTitle = QStringLiteral("Complete");
constexpr int kPurgeDefaultDays = 30;
// The number of days is a 16-bit count back from today.
constexpr int kPurgeMaxDays = 32767;
// Backup copies kept beside the store; older ones are removed.
constexpr int kPurgeKeptBackups = 5;

// The leading number of a typed answer: blanks are skipped, the locale's
// decimal separator and an exponent are read; text that does not start with
// a number gives 0.
double leadingNumber(const QString& answer, const QLocale& locale = QLocale());

// The number of days an answer holds, rounded to the nearest whole day
// (halves to even), or why it cannot be used.
struct PurgeDays {
    enum Status { Usable, Negative, TooLarge } status = Usable;
    int days = 0;
};
PurgeDays readPurgeDays(const QString& answer, const QLocale& locale = QLocale());
PurgeDays purgeDaysOf(double number);

// What the user is told when an answer cannot be used ("" when it can).
QString purgeDaysRefusal(const QString& answer, const PurgeDays& days);

// Calls dated before this day go: today less the number of whole days.
QDate purgeCutoff(const QDate& today, int days);

// A failure of the purge. Nothing was deleted when it is thrown.
class PurgeError : public std::runtime_error
{
public:
    enum Stage { Open, Backup, Delete };
    PurgeError(Stage stage, const QString& path, const QString& detail);
    Stage stage() const { return m_stage; }
    // The file or folder the stage worked on.
    const QString& path() const { return m_path; }
    const QString& detail() const { return m_detail; }
    // The message for the user: what failed, why, and that nothing was deleted.
    QString text() const;

private:
    Stage m_stage;
    QString m_path;
    QString m_detail;
};

struct PurgeResult {
    qint64 deleted = 0;
    QString backupPath;
};

// Number of calls dated before the cutoff. Throws PurgeError (Open).
qint64 countCallsBefore(const QString& storePath, const QDate& cutoff);

// Copies the store beside itself, named with the time `at`
// ("PCDizudavar-backup-20260331-140509.mdb"), with SQLite's online backup so
// that a store in use is copied as one consistent state, then deletes every
// call dated before the cutoff, on a connection of its own, in the same
// transaction as the copy, so every call deleted is in the copy. The copy
// gets the store's permissions. Only the newest kPurgeKeptBackups copies are
// kept. When no call is that old, nothing is copied (backupPath stays empty),
// so the copies kept are always the last ones that hold deleted calls. A
// partial copy a killed purge left is removed. A shared store is not copied
// (backupPath stays empty): its calls are deleted in one transaction. Throws
// PurgeError; the store is unchanged then and no new copy is left.
PurgeResult purgeCallsBefore(const QString& storePath, const QDate& cutoff, const QDateTime& at);

// The backup copies of a store, newest first.
QStringList purgeBackups(const QString& storePath);

// "Purge Complete", with the number of calls deleted and where the copy is
// (or that none was needed).
QString purgeCompleteText(const PurgeResult& result, const QString& storePath);

} // namespace tv::lists
