/*
 * Runs a command and turns a store or standard exception from it into one message box and a false
 * result. A failure caught elsewhere is thrown again inside such a command, so both take the same
 * handlers.
 */
#include "main/ui/reportedcommand.h"

#include "calls/messages.h"
#include "dialogs/dialogs.h"
#include "store/storeerror.h"

namespace tv::ui
{

bool runReported(const std::function<void()>& command)
{
    try {
        command();
        return true;
    } catch (const store::EndOfFileError&) {
        dialogs().inform(logic::kEndOfFileMessage, logic::kEndOfFileTitle);
    } catch (const store::StoreError& e) {
        dialogs().inform(logic::kDataErrorPrefix + e.description(), logic::kDataErrorTitle);
    } catch (const std::exception& e) {
        dialogs().inform(logic::kDataErrorPrefix + QString::fromUtf8(e.what()),
                         logic::kDataErrorTitle);
    }
    return false;
}

void reportFailure(std::exception_ptr error)
{
    // Null means nothing failed, and std::rethrow_exception must not be given null.
    if (error)
        runReported([error] { std::rethrow_exception(error); });
}

} // namespace tv::ui
