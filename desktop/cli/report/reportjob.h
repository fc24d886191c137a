#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <functional>

class QCoreApplication;

namespace tv::cli
{

// The report as tickvale-cli hands it to the report library, which lays it
// out and draws it: the heading's values, the selected calls' printed lines
// and the PDF file.
struct ReportJob {
    QString title;
    QString author; // whose calls: the criteria's user, else the profile's
    QDate today;
    QLocale locale;
    QString userField1Caption;
    QString userField2Caption;
    // Hands each selected call's printed line to `line`, in order; called on
    // the thread that lays the pages out. Throws what reading the store throws.
    std::function<void(const std::function<void(QStringList&&)>& line)> forEachLine;
    QString pdfPath;
};

// The library's functions, found by name. The application object draws text
// offscreen; the report returns why the file could not be written, or nothing,
// and passes on what forEachLine throws.
using MakeReportApplication = QCoreApplication* (*)(int& argc, char** argv);
using WriteReport = QString (*)(const ReportJob& job);

inline constexpr char kReportLibraryName[] = "libtv_clireport.so";
inline constexpr char kMakeReportApplicationName[] = "tvMakeReportApplication";
inline constexpr char kWriteReportName[] = "tvWriteReport";

} // namespace tv::cli
