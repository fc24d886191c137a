#pragma once

#include "reports/report/pagedocument.h"

#include <QByteArray>

namespace tv::report
{

// A laid-out page kept in little memory for as long as a preview shows its
// report: its items written one after another as short numbers, each text
// in UTF-8 once a page (a name or date that comes again is a reference to
// the first), then compressed. A report of tens of thousands of pages fits
// in a few hundred megabytes; the page shown is unpacked when it is drawn.
class PackedPage
{
public:
    PackedPage() = default;
    explicit PackedPage(const Page& page);

    Page unpack() const;
    // The bytes it holds, for the benchmark's accounting.
    qsizetype bytes() const { return m_data.size(); }

private:
    QByteArray m_data;
};

} // namespace tv::report
