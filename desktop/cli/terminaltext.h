#pragma once

#include <QString>

namespace tv::cli
{

// A stored text as a terminal may show it: control characters (C0, DEL, C1,
// an escape sequence's ESC among them) and the marks that turn the direction
// of what follows are written as visible escapes (\t, \n, \r, \e, \x7F,
// \u202E), so a name cannot move the cursor, recolour the terminal or turn
// the lines after it. Other text is kept as it is.
QString terminalText(const QString& text);

// The columns a text takes on a terminal: East Asian wide and full-width
// characters (and emoji) take two, combining marks and zero-width characters
// none, the rest one.
int displayWidth(const QString& text);

// The text padded with blanks to `width` columns, on the right (left-aligned)
// or on the left (right-aligned).
QString padded(const QString& text, int width, bool alignRight = false);

} // namespace tv::cli
