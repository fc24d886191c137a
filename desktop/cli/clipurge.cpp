/*
 * Turns the days given to purge into a cutoff date, then counts the calls before it or deletes
 * them. Both ways share the same checks and the same cutoff calculation, and a number that cannot
 * be used throws before any call is counted or deleted.
 */
#include "cli/clipurge.h"

#include "calls/valueerror.h"
#include "cli/listoutput.h"
#include "lists/purge/purge.h"
#include "store/clock.h"
#include "store/fieldvalues.h"

#include <QDir>

namespace tv::cli
{

void runPurge(const Context& c, const Invocation& inv)
{
    // Scripts get no guessing: the days must be a number, where the menu
    // reads the leading number of whatever was typed.
    const QString text = inv.values.value(QStringLiteral("older-than"));
    // Read by the user's locale; a text that gives no number is refused, not taken as 0.
    const auto number = tv::store::readNumber(text, c.locale);
    if (!number)
        throw tv::logic::ValueError(
            QStringLiteral("--older-than needs a number of days, not '%1'.").arg(text));
    const tv::lists::PurgeDays days = tv::lists::purgeDaysOf(*number);
    if (days.status != tv::lists::PurgeDays::Usable)
        throw tv::logic::ValueError(tv::lists::purgeDaysRefusal(text, days));

    // The clock is read once for both the cutoff and the purge, so midnight cannot fall between
    // them.
    const QDateTime now = tv::store::now();
    const QDate cutoff = tv::lists::purgeCutoff(now.date(), days.days);
    const QString before = tv::store::storedDate(cutoff);
    // Returns before the purge call, so nothing is deleted without --yes.
    if (!inv.yes) {
        const qint64 n = tv::lists::countCallsBefore(c.storePath, cutoff);
        printAll(c.out, QStringLiteral("%1 calls dated before %2 would be deleted; run with --yes "
                                       "to delete them.\n")
                            .arg(n)
                            .arg(before)
                            .toLocal8Bit());
        return;
    }
    const tv::lists::PurgeResult r = tv::lists::purgeCallsBefore(c.storePath, cutoff, now);
    const QString deleted =
        QStringLiteral("%1 calls dated before %2 were deleted").arg(r.deleted).arg(before);
    QString copy;
    // Tested first, since an empty backup path would otherwise be reported as a shared store even
    // when there was simply nothing to delete.
    if (r.deleted == 0)
        copy = QStringLiteral("Backup copy: none (nothing was deleted).");
    else if (r.backupPath.isEmpty())
        copy = QStringLiteral("Backup copy: none (a shared store is backed up by its server; the "
                              "calls were deleted in one transaction).");
    else
        copy = QStringLiteral("Backup copy: %1").arg(QDir::toNativeSeparators(r.backupPath));
    printAll(c.out, (deleted + QStringLiteral(".\n") + copy + QLatin1Char('\n')).toLocal8Bit(),
             r.backupPath.isEmpty() ? deleted
                                    : QStringLiteral("%1 (backup copy: %2)")
                                          .arg(deleted, QDir::toNativeSeparators(r.backupPath)));
}

} // namespace tv::cli
