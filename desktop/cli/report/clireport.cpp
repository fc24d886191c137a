// The report's laying out and drawing for tickvale-cli. Both need the
// graphical side of Qt (font metrics, the PDF writer), so they are a library
// of their own: only `report` loads it, and every other command starts
// without it.
#include "cli/report/reportjob.h"
#include "reports/report/pagefeed.h"
#include "reports/report/pagepainter.h"
#include "reports/report/reportwriter.h"

#include <QGuiApplication>
#include <optional>

extern "C" Q_DECL_EXPORT QCoreApplication* tvMakeReportApplication(int& argc, char** argv)
{
    return new QGuiApplication(argc, argv);
}

namespace
{

constexpr std::size_t kPagesAhead = 8;

tv::report::PdfInfo pdfInfo(const tv::cli::ReportJob& job)
{
    tv::report::PdfInfo info;
    info.title = job.title;
    info.author = job.author;
    info.subject = QStringLiteral("Activity report");
    info.language = tv::report::languageTag(job.locale);
    return info;
}

} // namespace

extern "C" Q_DECL_EXPORT QString tvWriteReport(const tv::cli::ReportJob& job)
{
    using namespace tv::report;
    ReportInput in;
    in.title = job.title;
    in.today = job.today;
    in.locale = job.locale;
    in.userField1Caption = job.userField1Caption;
    in.userField2Caption = job.userField2Caption;
    // The calls are read and laid out on a thread of their own while the
    // pages already laid out are drawn, a few pages ahead at most: the
    // report streams to the file in memory that does not grow with it.
    PageFeed feed(
        [&](const PageFeed::PageSink& sink) {
            ReportWriter writer(in, sink);
            job.forEachLine([&writer](QStringList&& line) { writer.addLine(line); });
            writer.finish();
        },
        {}, kPagesAhead);
    std::optional<Page> page;
    return writePdf(
        format(in),
        [&]() -> const Page* {
            page = feed.next();
            return page ? &*page : nullptr;
        },
        job.pdfPath, pdfInfo(job));
}
