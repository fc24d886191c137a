// Adds calls to a desktop store in a loop, printing "<id> <n>" for each call
// once its Insert has returned, until it is killed.
#include "entryfields.h"
#include "recordcommands.h"

#include <QCoreApplication>
#include <QLocale>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: tv_crash_adder STORE RUN\n");
        return 2;
    }
    const QString store = QString::fromLocal8Bit(argv[1]);
    const QString run = QString::fromLocal8Bit(argv[2]);
    tv::logic::EntryFields f;
    f[tv::logic::FieldUserID] = QStringLiteral("crash");
    f[tv::logic::FieldDateComplete] = QStringLiteral("2024-03-15");
    f[tv::logic::FieldTimeStart] = QStringLiteral("10:00");
    f[tv::logic::FieldTimeStop] = QStringLiteral("10:30");
    f[tv::logic::FieldTotalMinutes] = QStringLiteral("30");
    f[tv::logic::FieldHourly] = QStringLiteral("50");
    f[tv::logic::FieldCharge] = QStringLiteral("25.00");
    for (long n = 0;; ++n) {
        f[tv::logic::FieldNotes] = QStringLiteral("run %1 call %2").arg(run).arg(n);
        const qint64 id = tv::logic::insertCall(store, f, QLocale::c());
        std::printf("%lld %ld\n", static_cast<long long>(id), n);
        std::fflush(stdout);
    }
}
