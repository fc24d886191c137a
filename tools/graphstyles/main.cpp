// Draws each of the time graph's twelve styles for one set of totals:
//   tickvale-graph-styles OUTPUT_FOLDER [WIDTHxHEIGHT]
// writes graph-area-2d.png ... graph-step-3d.png.
#include "reports/graph/graphchart.h"
#include "reports/graphdata/chartstyles.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <cstdio>

using namespace tv::reports;

// One chart widget is filled once and then switched through the styles, with a picture grabbed
// after each switch. A file that cannot be written is reported and counted but does not stop the
// rest; the exit code is 0 only if all were written.
int main(int argc, char* argv[])
{
    // The help needs no display and makes no folder.
    if (argc > 1 && (qstrcmp(argv[1], "--help") == 0 || qstrcmp(argv[1], "-h") == 0)) {
        std::fputs("Usage: tickvale-graph-styles [OUTPUT_FOLDER [WIDTHxHEIGHT]]\n"
                   "Draws the time graph's twelve styles for one set of totals as\n"
                   "graph-area-2d.png ... graph-step-3d.png in OUTPUT_FOLDER (default: docs),\n"
                   "1100x620 pixels unless given.\n",
                   stdout);
        // Output is buffered, so a write error may show up only when it is flushed.
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    // Qt picks its platform plugin when QApplication is constructed, so this has to come first. A
    // value set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(9);
    QApplication::setFont(font);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs");
    QSize size(1100, 620);
    if (argc > 2) {
        const QStringList wh = QString::fromLocal8Bit(argv[2]).split(QLatin1Char('x'));
        // Any other number of parts leaves the default size in place.
        if (wh.size() == 2)
            size = QSize(wh[0].toInt(), wh[1].toInt());
    }
    // Creates missing parent folders too, and accepts a folder that already exists. The result is
    // not looked at: a failure shows when the first picture is saved.
    QDir().mkpath(out);

    // Eleven tasks in ascending order, as Get Data charts them.
    ChartData data;
    data.title = QStringLiteral("Time spent by Task");
    data.categoryCaption = QStringLiteral("Task");
    const std::pair<const char*, double> totals[] = {
        {"Advice by phone", 95},    {"Backup check", 40},   {"E-mail setup", 125},
        {"Laptop repair", 210},     {"Network check", 180}, {"New starter account", 60},
        {"Password reset", 35},     {"Printer setup", 150}, {"Software install", 240},
        {"Training session", 1305}, {"VPN access", 75}};
    for (const auto& [name, minutes] : totals)
        data.columns.push_back({QString::fromUtf8(name), minutes});

    GraphChart chart;
    chart.resize(size);
    chart.setData(data);
    chart.show();
    int failures = 0;
    for (int i = 0; i < kChartStyleCount; ++i) {
        const ChartStyle& style = chartStyle(i);
        chart.setChartType(style.typeCode);
        // Lets pending layout and paint events run before the grab.
        QApplication::processEvents();
        // A text such as "Area 2-D" becomes "area 2-d", then "area 2d", then "area-2d". The hyphen
        // before d goes first, because later a space turned into a hyphen could be matched as
        // well.
        const QString name = QStringLiteral("graph-%1.png")
                                 .arg(style.entry.toLower()
                                          .replace(QStringLiteral("-d"), QStringLiteral("d"))
                                          .replace(QLatin1Char(' '), QLatin1Char('-')));
        const QString path = QDir(out).filePath(name);
        if (!chart.grab().save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
