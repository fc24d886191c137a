#pragma once

namespace tv::store
{

// Keeps the Qt PostgreSQL driver's own warnings ("Unable to free statement",
// "QPSQLDriver::...") off standard error: what failed reaches the person once,
// as the store's error. Other messages go where they went. Called once by a
// program at its start.
void quietDriverWarnings();

} // namespace tv::store
