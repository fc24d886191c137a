#include "calls/messages.h"
#include "calls/valueerror.h"
#include "cli/clicommands.h"
#include "cli/clioptions.h"
#include "cli/clipurge.h"
#include "cli/importcalls.h"
#include "cli/importcommand.h"
#include "cli/listoutput.h"
#include "cli/reportlibrary.h"
#include "exchange/callfiles/callimport.h"
#include "lists/purge/purge.h"
#include "store/connection.h"
#include "store/drivermessages.h"
#include "store/storeaddress.h"
#include "store/storeerror.h"

#include <QCoreApplication>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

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

// A standard stream the caller closed (tickvale-cli list >&-) would be the
// descriptor of the next file the program opens, and the output would land
// in that file. It is held by /dev/null, opened for reading only, so that
// writing to it still fails as it would closed.
void holdClosedStandardStreams()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int held = ::open("/dev/null", O_RDONLY);
        if (held >= 0 && held != fd) {
            ::dup2(held, fd);
            ::close(held);
        }
    }
}

// Output left in the buffer is written now, while a failure can still be
// reported.
int finishOutput(int code)
{
    try {
        tv::cli::flushOut(stdout);
    } catch (const tv::cli::OutputError& e) {
        printError(QStringLiteral("tickvale-cli: %1").arg(e.message()));
        return tv::cli::ExitStoreFailure;
    }
    return code;
}

} // namespace

int main(int argc, char* argv[])
{
    using namespace tv::cli;
    holdClosedStandardStreams();
    tv::store::quietDriverWarnings();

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
    if (!problem && !inv.help && !inv.version && inv.command == QLatin1String("report")) {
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

    Context c;
    tv::store::setLockWaitLimit(kStoreWaitSeconds * 1000);
    try {
        if (inv.help || inv.version) {
            printAll(stdout, (inv.help ? helpText(inv.command) : versionText()).toLocal8Bit());
            return ExitOk;
        }
        c.locale = QLocale::system();
        if (inv.command == QLatin1String("copy-store")) {
            runCopyStore(c, inv);
            return finishOutput(ExitOk);
        }
        try {
            prepareStore(c, dataFolder(inv), inv.values.value(QStringLiteral("store")));
        } catch (const tv::store::AddressError&) {
            throw;
        } catch (const tv::store::StoreError& e) {
            // Nothing was purged: the purge says so, and names the store.
            const QString store = c.storePath.isEmpty() ? c.profilePath : c.storePath;
            if (inv.command == QLatin1String("purge") && !store.isEmpty())
                throw tv::lists::PurgeError(tv::lists::PurgeError::Open, store, e.description());
            throw;
        }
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
            return finishOutput(runImport(c, inv));
        else if (inv.command == QLatin1String("import-calls"))
            runImportCalls(c, inv);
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
    } catch (const OutputError& e) {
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
    } catch (const tv::callfiles::FileFault& e) {
        printError(QStringLiteral("tickvale-cli: %1: %2 Nothing was imported.")
                       .arg(inv.argument, e.description()));
        return ExitBadInput;
    } catch (const tv::logic::ValueError& e) {
        printError(tv::logic::kDataErrorPrefix + e.description());
        return ExitBadInput;
    } catch (const tv::store::StoreError& e) {
        printError(tv::logic::kDataErrorPrefix + e.description());
        return ExitStoreFailure;
    }
    return finishOutput(ExitOk);
}
