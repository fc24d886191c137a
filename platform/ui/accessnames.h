#pragma once

class QWidget;

namespace tv::ui
{

// Screen readers name a control after the label tied to it (its buddy), so
// the name follows the caption, also when a caption is changed later (the
// user-field labels take the profile's words). Each label of the form without
// a buddy is tied to the focusable control beside it on its right, else to
// the one just below it; a button showing only a picture is named after its
// tip. Run once a form or panel is built; labels tied by hand are kept.
void tieLabels(QWidget* form);

} // namespace tv::ui
