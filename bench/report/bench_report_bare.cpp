// The yardstick of the report benchmark: a bare program that draws 12 cells
// a line, 33 lines a page, with QPainter::drawText into 300 landscape pages of
// a QPdfWriter. Writes the file given as its argument.
#include <QGuiApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

// Numbers the calls 0 to 9899 (300 pages of 33 lines) and derives the texts from that number, so
// each run draws the same 118,800 cells.
int main(int argc, char* argv[])
{
    // Has to be set before QGuiApplication is constructed, which is when Qt picks its platform
    // plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2)
        return 2;
    QPdfWriter writer(QString::fromLocal8Bit(argv[1]));
    // At 1440 dots an inch a landscape Letter page is 15840 by 12240 units, and the font's 160
    // pixels are 8 points.
    writer.setResolution(1440);
    writer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0)));
    QPainter p(&writer);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(160);
    p.setFont(font);
    // xs, ws, right and texts share one index. The columns are not in order from left to right:
    // index 6, the note, is the rightmost, ending at 14500.
    const int xs[12] = {400, 1500, 3200, 4200, 5000, 5800, 12500, 6600, 8000, 9400, 10100, 11100};
    const int ws[12] = {1000, 1650, 1200, 950, 950, 500, 2000, 950, 950, 950, 1000, 1000};
    const bool right[12] = {false, false, false, false, false, true,
                            false, false, false, false, true,  true};
    int call = 0;
    for (int page = 0; page < 300; ++page) {
        // The writer starts with a page open; calling newPage for page 0 too would leave a blank
        // first page.
        if (page > 0)
            writer.newPage();
        for (int line = 0; line < 33; ++line, ++call) {
            const int y = 1000 + 250 * line;
            // The last call, 9899, gives user9, Task 19, 6/18/2023 (1 + 9899 / 550 = 18), 17:59 to
            // 18:59, 59 minutes and 44.25.
            const QString texts[12] = {
                QStringLiteral("user%1").arg(call % 10),
                QStringLiteral("Task %1").arg(call % 20),
                QStringLiteral("6/%1/2023").arg(1 + call / 550),
                QStringLiteral("%1:%2")
                    .arg(8 + call % 10, 2, 10, QLatin1Char('0'))
                    .arg(call % 60, 2, 10, QLatin1Char('0')),
                QStringLiteral("%1:%2")
                    .arg(9 + call % 10, 2, 10, QLatin1Char('0'))
                    .arg(call % 60, 2, 10, QLatin1Char('0')),
                QString::number(5 + call % 55),
                QStringLiteral("Note of call %1").arg(call),
                QStringLiteral("F1-%1").arg(call % 7),
                QStringLiteral("F2-%1").arg(call % 5),
                QStringLiteral("Requester %1").arg(call % 30),
                QString::number(40 + call % 4 * 5),
                QString::number((5 + call % 55) * 0.75),
            };
            for (int c = 0; c < 12; ++c)
                p.drawText(QRect(xs[c], y, ws[c], 275),
                           (right[c] ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop, texts[c]);
        }
    }
    // Ended by hand so that a failure to finish the PDF becomes the exit code, which bench_report
    // checks.
    return p.end() ? 0 : 1;
}
