#include "clipurge.h"

#include "clock.h"
#include "fieldvalues.h"
#include "purge.h"
#include "valueerror.h"

#include <QDir>

namespace tv::cli
{

void runPurge(const Context& c, const Invocation& inv)
{
    // Scripts get no guessing: the days must be a number, where the menu
    // reads the leading number of whatever was typed.
    const QString text = inv.values.value(QStringLiteral("older-than"));
    const auto number = tv::store::readNumber(text, c.locale);
    if (!number)
        throw tv::logic::ValueError(
            QStringLiteral("--older-than needs a number of days, not '%1'.").arg(text));
    const tv::lists::PurgeDays days = tv::lists::purgeDaysOf(*number);
    if (days.status != tv::lists::PurgeDays::Usable)
        throw tv::logic::ValueError(tv::lists::purgeDaysRefusal(text, days));

    const QDateTime now = tv::store::now();
    const QDate cutoff = tv::lists::purgeCutoff(now.date(), days.days);
    const QString before = tv::store::storedDate(cutoff);
    if (!inv.yes) {
        const qint64 n = tv::lists::countCallsBefore(c.storePath, cutoff);
        std::fprintf(c.out,
                     "%lld calls dated before %s would be deleted; run with --yes to "
                     "delete them.\n",
                     static_cast<long long>(n), qPrintable(before));
    } else {
        const tv::lists::PurgeResult r = tv::lists::purgeCallsBefore(c.storePath, cutoff, now);
        std::fprintf(c.out, "%lld calls dated before %s were deleted.\n",
                     static_cast<long long>(r.deleted), qPrintable(before));
        if (r.backupPath.isEmpty())
            std::fputs("Backup copy: none (a shared store is backed up by its server; the "
                       "calls were deleted in one transaction).\n",
                       c.out);
        else
            std::fprintf(c.out, "Backup copy: %s\n",
                         QDir::toNativeSeparators(r.backupPath).toLocal8Bit().constData());
    }
    std::fflush(c.out);
}

} // namespace tv::cli
