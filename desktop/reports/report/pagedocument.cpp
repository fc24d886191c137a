#include "reports/report/pagedocument.h"

#include <QLocale>

namespace tv::report
{

QSize PageDocument::pageTwips() const
{
    const QSizeF inches = pageSize.size(QPageSize::Inch);
    const QSize portrait(qRound(inches.width() * 1440), qRound(inches.height() * 1440));
    return landscape ? portrait.transposed() : portrait;
}

QFont documentFont(const PageDocument& doc, bool bold, bool underline)
{
    QFont f(doc.fontFamily);
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(doc.fontTwips);
    // Unhinted, so that text measured when the report is laid out takes the
    // same room on the screen, on paper and in a PDF.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setBold(bold);
    f.setUnderline(underline);
    return f;
}

QPageSize defaultPageSize()
{
    return QLocale().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize(QPageSize::Letter)
                                                                      : QPageSize(QPageSize::A4);
}

} // namespace tv::report
