#pragma once

#include <QLocale>
#include <QString>

namespace tv::cli
{

// A number given on the command line, read by one rule on every machine, so
// that a script means the same amount wherever it runs: a "." is always the
// decimal point (1234.5); a "," is read only where it means one number
// whatever the locale: as the decimal point when it cannot separate
// thousands (12,50 is 12.5) and as a thousands separator before a "."
// (1,234.5). A text read two ways (1,234: 1234 where "," separates
// thousands, 1.234 where it is the decimal point) or with a "." before a ","
// is refused with a UsageError naming the option and both readings. Returns
// the number written as `locale` writes it, without thousands separators,
// for the call's rules that read by the locale; a text that is no number at
// all is handed on as it is, for those rules to refuse.
QString commandLineNumber(const QString& option, const QString& text, const QLocale& locale);

} // namespace tv::cli
