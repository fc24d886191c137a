/*
 * Installs a message handler that drops warnings starting with either of two driver prefixes and
 * hands other messages to the handler that was there before, or to standard error.
 */
#include "store/drivermessages.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <mutex>

namespace tv::store
{

namespace
{

QtMessageHandler g_before = nullptr;

bool isDriverWarning(QtMsgType type, const QString& text)
{
    return type == QtWarningMsg && (text.startsWith(QLatin1String("QPSQL")) ||
                                    text.startsWith(QLatin1String("Unable to free statement")));
}

void filtered(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (isDriverWarning(type, text))
        return;
    if (g_before) {
        g_before(type, context, text);
        return;
    }
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

} // namespace

void quietDriverWarnings()
{
    static std::once_flag once;
    // A second install would return filtered as g_before, and each passed message would recurse.
    std::call_once(once, [] { g_before = qInstallMessageHandler(&filtered); });
}

} // namespace tv::store
