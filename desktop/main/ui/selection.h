#pragma once

class QWidget;

namespace tv::ui
{

class frmTickvale;

// Sets the main window's selection from the criteria controls of `window`
// (the main window or the report window "frmPrint"), read by name. Throws
// StoreError when a date does not read; the caller reports it.
void subApplyCriteria(frmTickvale& main, QWidget* window);

} // namespace tv::ui
