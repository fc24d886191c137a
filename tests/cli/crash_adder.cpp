// Adds calls to a desktop store in a loop until it is killed. Each call is
// one Insert, and "<id> <n>" is printed once it has returned; with "batch",
// fifty calls go in one transaction and "<n>" is printed once it committed.
#include "calls/entryfields.h"
#include "calls/recordcommands.h"
#include "store/connection.h"

#include <QCoreApplication>
#include <QLocale>
#include <cstdio>
#include <cstring>

// Exits with 2 when STORE or RUN is missing and with 1 when a transaction cannot be started or
// committed. Otherwise the loops have no end of their own.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: tv_crash_adder STORE RUN [batch]\n");
        return 2;
    }
    const QString store = QString::fromLocal8Bit(argv[1]);
    const QString run = QString::fromLocal8Bit(argv[2]);
    const bool batch = argc > 3 && std::strcmp(argv[3], "batch") == 0;
    // Filled once, as the loops change only the notes. The values agree with each other: 30
    // minutes at 50 an hour make 25.00.
    tv::logic::EntryFields f;
    f[tv::logic::FieldUserID] = QStringLiteral("crash");
    f[tv::logic::FieldDateComplete] = QStringLiteral("2024-03-15");
    f[tv::logic::FieldTimeStart] = QStringLiteral("10:00");
    f[tv::logic::FieldTimeStop] = QStringLiteral("10:30");
    f[tv::logic::FieldTotalMinutes] = QStringLiteral("30");
    f[tv::logic::FieldHourly] = QStringLiteral("50");
    f[tv::logic::FieldCharge] = QStringLiteral("25.00");
    if (batch) {
        // One connection serves the whole loop, because the inserts belong to a transaction only
        // on the connection that began it.
        tv::store::ScopedConnection conn(store);
        QSqlDatabase db = conn.db();
        for (long n = 0;; ++n) {
            if (!db.transaction())
                return 1;
            for (int i = 0; i < 50; ++i) {
                // All fifty rows of a batch share one note, so counting rows by note shows whether
                // a batch is there whole (50) or not at all (0).
                f[tv::logic::FieldNotes] = QStringLiteral("run %1 batch %2").arg(run).arg(n);
                QVariantList values = tv::logic::callValues(f, QLocale::c());
                tv::store::execBound(
                    db,
                    QStringLiteral("insert into events (UserID, Task, DateComplete, TimeStart, "
                                   "TimeStop, TotalMinutes, Notes, UserField1, UserField2, "
                                   "ReqBy, Hourly, Charge) values (?,?,?,?,?,?,?,?,?,?,?,?)"),
                    values);
            }
            if (!db.commit())
                return 1;
            // Printed after the commit and flushed at once, since output to a pipe is buffered and
            // a kill would lose it. A printed number therefore means a committed batch; the last
            // committed batch may still go unprinted.
            std::printf("%ld\n", n);
            std::fflush(stdout);
        }
    }
    for (long n = 0;; ++n) {
        f[tv::logic::FieldNotes] = QStringLiteral("run %1 call %2").arg(run).arg(n);
        const qint64 id = tv::logic::insertCall(store, f, QLocale::c());
        std::printf("%lld %ld\n", static_cast<long long>(id), n);
        std::fflush(stdout);
    }
}
