#include "clicommands.h"
#include "clioptions.h"
#include "clipurge.h"
#include "messages.h"
#include "purge.h"
#include "storeerror.h"
#include "valueerror.h"

#include <QCoreApplication>
#include <cstdio>

namespace
{

void printError(const QString& text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tickvale-cli"));
    using namespace tv::cli;

    // The arguments as given: QCoreApplication::arguments() would already have
    // changed bytes that are not UTF-8.
    QList<QByteArray> arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QByteArray(argv[i]);
    Invocation inv;
    if (const auto problem = parseArguments(arguments, inv)) {
        printError(QStringLiteral("tickvale-cli: %1\nTry 'tickvale-cli --help'.").arg(*problem));
        return ExitBadInput;
    }
    if (inv.help) {
        std::fputs(helpText().toLocal8Bit().constData(), stdout);
        return ExitOk;
    }

    try {
        Context c;
        c.locale = QLocale::system();
        c.storePath = prepareStore(dataFolder(inv));
        if (inv.command == QLatin1String("add"))
            runAdd(c, inv);
        else if (inv.command == QLatin1String("update"))
            runUpdate(c, inv);
        else if (inv.command == QLatin1String("delete"))
            runDelete(c, inv);
        else if (inv.command == QLatin1String("purge"))
            runPurge(c, inv);
        else
            runList(c, inv);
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
