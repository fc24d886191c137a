#pragma once

namespace tv::ui
{

class frmTickvale;

// "&Summary & Graph": shows the graph window over the main window's shared
// selection, maximised, or brings it forward when it is open already.
void showGraphWindow(frmTickvale& main);

} // namespace tv::ui
