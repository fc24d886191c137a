#include "clicommands.h"
#include "clioptions.h"
#include "clipurge.h"
#include "connection.h"
#include "importcommand.h"
#include "messages.h"
#include "purge.h"
#include "reportlibrary.h"
#include "storeaddress.h"
#include "storeerror.h"
#include "valueerror.h"

#include <QCoreApplication>
#include <cstdio>
#include <memory>

namespace
{

// Opening the offscreen display warns of a missing XDG_RUNTIME_DIR, which a
// report run from cron has; it changes nothing, so it does not reach stderr.
QtMessageHandler standardMessages = nullptr;

void quietMessages(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtWarningMsg && text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR")))
        return;
    standardMessages(type, context, text);
}

void printError(const QString& text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

} // namespace

int main(int argc, char* argv[])
{
    using namespace tv::cli;

    // The arguments as given: QCoreApplication::arguments() would already have
    // changed bytes that are not UTF-8.
    QList<QByteArray> arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QByteArray(argv[i]);
    Invocation inv;
    const auto problem = parseArguments(arguments, inv);

    // The report draws text, which needs the graphical side of Qt, loaded
    // with the report library; it draws offscreen, so it runs without a
    // display (from cron, say).
    std::unique_ptr<QCoreApplication> app;
    if (!problem && inv.command == QLatin1String("report")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        standardMessages = qInstallMessageHandler(quietMessages);
        try {
            app.reset(reportApplicationMaker()(argc, argv));
        } catch (const UsageError& e) {
            printError(
                QStringLiteral("tickvale-cli: %1\nTry 'tickvale-cli --help'.").arg(e.message()));
            return ExitBadInput;
        } catch (const FileError& e) {
            printError(QStringLiteral("tickvale-cli: %1").arg(e.message()));
            return ExitStoreFailure;
        }
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("tickvale-cli"));

    if (problem) {
        printError(QStringLiteral("tickvale-cli: %1\nTry 'tickvale-cli --help'.").arg(*problem));
        return ExitBadInput;
    }
    if (inv.help) {
        std::fputs(helpText().toLocal8Bit().constData(), stdout);
        return ExitOk;
    }

    tv::store::setLockWaitLimit(kStoreWaitSeconds * 1000);
    try {
        Context c;
        c.locale = QLocale::system();
        if (inv.command == QLatin1String("copy-store")) {
            runCopyStore(c, inv);
            return ExitOk;
        }
        prepareStore(c, dataFolder(inv), inv.values.value(QStringLiteral("store")));
        if (inv.command == QLatin1String("add"))
            runAdd(c, inv);
        else if (inv.command == QLatin1String("update"))
            runUpdate(c, inv);
        else if (inv.command == QLatin1String("delete"))
            runDelete(c, inv);
        else if (inv.command == QLatin1String("purge"))
            runPurge(c, inv);
        else if (inv.command == QLatin1String("summary"))
            runSummary(c, inv);
        else if (inv.command == QLatin1String("import"))
            return runImport(c, inv);
        else if (inv.command == QLatin1String("list"))
            runList(c, inv);
        else
            runReport(c, inv);
    } catch (const UsageError& e) {
        printError(QStringLiteral("tickvale-cli: %1\nTry 'tickvale-cli --help'.").arg(e.message()));
        return ExitBadInput;
    } catch (const FileError& e) {
        printError(QStringLiteral("tickvale-cli: %1").arg(e.message()));
        return ExitStoreFailure;
    } catch (const tv::store::AddressError& e) {
        printError(QStringLiteral("tickvale-cli: %1").arg(e.description()));
        return ExitBadInput;
    } catch (const tv::lists::PurgeError& e) {
        printError(e.text());
        return ExitStoreFailure;
    } catch (const tv::store::EndOfFileError&) {
        printError(tv::logic::kEndOfFileMessage);
        return ExitStoreFailure;
    } catch (const tv::logic::ValueError& e) {
        printError(tv::logic::kDataErrorPrefix + e.description());
        return ExitBadInput;
    } catch (const tv::store::StoreError& e) {
        printError(tv::logic::kDataErrorPrefix + e.description());
        return ExitStoreFailure;
    }
    return ExitOk;
}
