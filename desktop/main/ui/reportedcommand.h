#pragma once

#include <exception>
#include <functional>

namespace tv::ui
{

// Runs the command of a click and shows its failure once, as the record
// commands do: "At end of file." when a current row was read while there was
// none, else "Data error " followed by the failure's description. False
// when the command failed.
bool runReported(const std::function<void()>& command);

// Shows a failure caught elsewhere (a data source's own read) as runReported
// does.
void reportFailure(std::exception_ptr error);

} // namespace tv::ui
