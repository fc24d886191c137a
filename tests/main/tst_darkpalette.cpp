// The main window under a dark colour scheme (Fusion with a dark palette):
// every label, the time strip's cells, the calendar and the listing read at
// 4.5:1 or more against what is drawn behind them, the wallpaper included,
// measured on the pixels drawn. With TICKVALE_SCREENSHOT_DIR set it saves the window
// there (main-window-dark.png).
#include "cedefaults/frmcedefaults.h"
#include "main/timegrid/timegrid.h"
#include "main/ui/activitylisting.h"
#include "main/ui/activitypanel.h"
#include "main/ui/defaultsopener.h"
#include "main/ui/entryarea.h"
#include "main/ui/frmabout.h"
#include "main/ui/frmtickvale.h"
#include "main/ui/mainmenus.h"
#include "reports/graph/frmgraph.h"
#include "store/clock.h"
#include "store/schema.h"
#include "store/storecommand.h"
#include "tests/main/freshwindow.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDir>
#include <QHash>
#include <QLabel>
#include <QMenuBar>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QTableView>
#include <QtTest>
#include <cmath>

using namespace tv;
using namespace tv::ui;

namespace
{

// Relative luminance as WCAG defines it, from 0 for black to 1 for white. Each channel is first
// brought from sRGB to linear light: values up to 10 of 255 take the straight part, as 10 / 255 is
// about 0.0392, and the others the curve. Alpha is ignored.
double luminance(QRgb c)
{
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

// The order of the two colours does not matter. Equal colours give 1, and black on white gives
// 1.05 / 0.05 = 21; the added 0.05 also keeps the divisor above zero.
double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of the text drawn in `rect` of `image`: the commonest colour
// there is what lies behind it, the colour farthest from it the text's own.
double textContrast(const QImage& image, const QRect& rect)
{
    QHash<QRgb, int> counts;
    // Clipping keeps pixel() inside the image. If nothing is left, no colour is counted and the
    // result is 1.0, so text lying outside the picture fails the 4.5 limit instead of slipping
    // through.
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000u];
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    // Smoothed letter edges are mixtures of text and background, so the farthest colour, not the
    // second commonest, is the one to take for the text.
    double best = 1.0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = std::max(best, contrast(background, it.key()));
    return best;
}

QPalette darkPalette()
{
    QPalette p;
    const QColor window(45, 45, 48);
    const QColor base(30, 30, 30);
    const QColor text(230, 230, 230);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(160, 160, 160));
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::HighlightedText, Qt::black);
    // setColor() without a group sets all the colour groups, so the disabled shades have to come
    // after the general ones. They are dimmer but still readable: 150 grey on the window colour
    // gives about 4.6:1, just over the limit, where the normal text has about 11:1.
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(150, 150, 150));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(150, 150, 150));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(150, 150, 150));
    return p;
}

// Checks that every visible label of `window` reads at 4.5:1 on the pixels
// drawn; gives the number of labels measured.
int labelsRead(QWidget* window)
{
    // One picture serves all the labels, so the window has to be shown and laid out before the
    // call. The picture is in device pixels while widgets give logical ones, hence the ratio.
    const QImage shot = window->grab().toImage();
    const qreal ratio = window->devicePixelRatioF();
    int labels = 0;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        // A hidden or blank label draws no text, so its contrast would come out near 1 and fail
        // for no reason.
        if (!label->isVisible() || label->text().trimmed().isEmpty())
            continue;
        ++labels;
        // Narrows the label to the place its text takes up, following its alignment. Measured
        // whole, a wide label could let a bright spot of wallpaper beside the words pass for the
        // text. The size is taken with mnemonics on, so an & that marks a shortcut adds no width.
        const QRect text = label->contentsRect().intersected(QStyle::alignedRect(
            label->layoutDirection(), label->alignment(),
            label->fontMetrics().size(Qt::TextShowMnemonic, label->text()), label->contentsRect()));
        // First from the label to the window, then to the picture: at a ratio of 2, the point (10,
        // 20) becomes (20, 40).
        const QRect mapped(label->mapTo(window, text.topLeft()), text.size());
        const double c = textContrast(shot, QRect((QPointF(mapped.topLeft()) * ratio).toPoint(),
                                                  (QSizeF(mapped.size()) * ratio).toSize()));
        const QString what = QStringLiteral("%1: %2:1").arg(label->text()).arg(c, 0, 'f', 2);
        // QVERIFY2 returns without a value and so cannot stand in a function that gives an int.
        // qVerify() records the failure and leaves the return to this code; it does not stop the
        // calling test.
        if (!QTest::qVerify(c >= 4.5, "c >= 4.5", qPrintable(what), __FILE__, __LINE__))
            return labels;
    }
    return labels;
}

} // namespace

// Style, palette and clock are set once for the whole run, as they belong to the application; each
// test then opens a window of its own under them.
class TestDarkPalette : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Fusion paints from the palette, whereas a native style may take colours from the
        // platform and leave the dark ones unused.
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(darkPalette());
        // Fixes the month the calendar shows, so the same cells are measured on whatever day the
        // test runs. The call inserted below has the same date.
        store::pinClock(QDateTime(QDate(2026, 4, 3), QTime(14, 5, 9)));
    }
    void cleanupTestCase() { store::pinClock({}); }

    void everyTextReads();
    void graphWindowTextsRead();
    void aboutWindowTextsRead();
    void handheldDefaultsTextsRead();
};

void TestDarkPalette::everyTextReads()
{
    FreshWindow fx(true);
    frmTickvale* w = fx.w.get();
    // Added once the window is open; the listing is opened further down to show it. One minute at
    // 45.6 an hour is 45.6 / 60 = 0.76, so the row has fractions in both money columns.
    store::runStoreCommand(fx.paths.storePath(),
                           QStringLiteral("insert into events (UserID, DateComplete, TimeStart, "
                                          "TimeStop, TotalMinutes, Task, Hourly, Charge) values "
                                          "('alice','2026-04-03','09:00:00','09:01:00',1,"
                                          "'Advice',45.6,0.76)"));
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // Labels, check boxes, strip and calendar are all measured on this one picture, taken while
    // the listing has not yet been opened.
    const QImage shot = w->grab().toImage();
    if (const QString dir = qEnvironmentVariable("TICKVALE_SCREENSHOT_DIR"); !dir.isEmpty())
        QVERIFY(shot.save(QDir(dir).filePath(QStringLiteral("main-window-dark.png"))));
    const qreal ratio = w->devicePixelRatioF();
    // Turns a rectangle of any widget inside the window into pixels of the picture. For cells the
    // widget has to be the view's viewport, because visualRect() counts from there and not from
    // the view's frame.
    const auto inShot = [&](QWidget* widget, const QRect& r) {
        const QRect mapped(widget->mapTo(w, r.topLeft()), r.size());
        return QRect((QPointF(mapped.topLeft()) * ratio).toPoint(),
                     (QSizeF(mapped.size()) * ratio).toSize());
    };

    int labels = 0;
    for (QLabel* label : w->findChildren<QLabel*>()) {
        // findChildren() also reaches into windows owned by this one; their labels are not in the
        // picture and must be left out.
        if (!label->isVisible() || label->text().trimmed().isEmpty() || label->window() != w)
            continue;
        const QString name = label->objectName() + QLatin1Char(' ') + label->text();
        ++labels;
        // Only the part of the label its text covers.
        const QRect text = label->contentsRect().intersected(QStyle::alignedRect(
            label->layoutDirection(), label->alignment(),
            label->fontMetrics().size(Qt::TextShowMnemonic, label->text()), label->contentsRect()));
        const double c = textContrast(shot, inShot(label, text));
        QVERIFY2(c >= 4.5, qPrintable(QStringLiteral("%1: %2:1").arg(name).arg(c, 0, 'f', 2)));
    }
    // Without a least number the loop could find no labels at all and still pass.
    QVERIFY2(labels >= 10, qPrintable(QString::number(labels)));

    // The check boxes' captions, drawn over the wallpaper as the labels are.
    int boxes = 0;
    for (QCheckBox* box : w->findChildren<QCheckBox*>()) {
        if (!box->isVisible() || box->text().isEmpty() || box->window() != w)
            continue;
        ++boxes;
        QStyleOptionButton option;
        // The style needs an option filled in as the box itself would do it. The contents
        // rectangle it then gives leaves out the square, whose frame or tick could otherwise be
        // taken for the caption.
        option.initFrom(box);
        option.text = box->text();
        const QRect text = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
        const double c = textContrast(shot, inShot(box, text));
        QVERIFY2(c >= 4.5, qPrintable(QStringLiteral("%1 %2: %3:1")
                                          .arg(box->objectName(), box->text())
                                          .arg(c, 0, 'f', 2)));
    }
    QVERIFY(boxes >= 2);

    // The strip's ten-minute cells.
    auto* strip = static_cast<timegrid::TimeGrid*>(w->entry()->grdTime());
    // The strip may be scrolled, and a column out of view has no pixels in the picture, so the
    // cell is taken from the columns that are showing.
    const int first = strip->firstVisibleColumn();
    QVERIFY(first >= 0);
    const QRect cell = strip->visualRect(strip->model()->index(0, first));
    const double cellContrast = textContrast(shot, inShot(strip->viewport(), cell));
    QVERIFY2(cellContrast >= 4.5, qPrintable(QString::number(cellContrast)));

    // The calendar's heads and the month's days, the weekend's red ones
    // among them; the days of the months around it are dimmed on purpose.
    auto* days =
        w->entry()->calendar()->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    // The view is found by the object name Qt gives it inside QCalendarWidget; the check stops the
    // test before a null pointer is used.
    QVERIFY(days);
    int cells = 0;
    for (int row = 0; row < days->model()->rowCount(); ++row)
        for (int column = 0; column < days->model()->columnCount(); ++column) {
            const QModelIndex at = days->model()->index(row, column);
            const int day = at.data().toInt(); // a head is no number: 0
            // Row 0 has the names of the days and is measured in full. In row 1 a number above 7
            // belongs to the month before, and from row 5 on a number below 15 belongs to the
            // next. In April 2026, which starts on a Wednesday, that drops 30 and 31 March at the
            // top and the first days of May at the bottom.
            if (row > 0 && ((row == 1 && day > 7) || (row >= 5 && day < 15)))
                continue;
            ++cells;
            const double c = textContrast(shot, inShot(days->viewport(), days->visualRect(at)));
            QVERIFY2(c >= 4.5, qPrintable(QStringLiteral("calendar row %1 column %2 (%3): %4:1")
                                              .arg(row)
                                              .arg(column)
                                              .arg(at.data().toString())
                                              .arg(c, 0, 'f', 2)));
        }
    // Seven heads and at least 28 days, the length of the shortest month, so the rule above cannot
    // skip days of the month unnoticed.
    QVERIFY2(cells >= 7 + 28, qPrintable(QString::number(cells)));

    // The listing's rows.
    w->activityListing()->open();
    QTableView* grid = w->activity()->grid();
    // Waits for the rows, as they need not be there as soon as open() returns.
    QTRY_VERIFY(grid->model()->rowCount() > 0);
    // The first picture does not show the opened listing, so a second one is needed. inShot() only
    // works out positions and serves for both.
    const QImage listing = w->grab().toImage();
    for (int column = 0; column < grid->model()->columnCount(); ++column) {
        const QModelIndex at = grid->model()->index(0, column);
        // A hidden column has no area and an empty cell no text; either would measure as no
        // contrast at all.
        if (grid->isColumnHidden(column) || at.data().toString().isEmpty())
            continue;
        const double c = textContrast(listing, inShot(grid->viewport(), grid->visualRect(at)));
        QVERIFY2(c >= 4.5, qPrintable(QStringLiteral("column %1 (%2): %3:1")
                                          .arg(column)
                                          .arg(at.data().toString())
                                          .arg(c, 0, 'f', 2)));
    }
}

// The graph window, opened from the menu, draws its own white behind the
// wallpaper: its labels and menu read on it too.
void TestDarkPalette::graphWindowTextsRead()
{
    FreshWindow fx(true);
    frmTickvale* w = fx.w.get();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QMenuBar* bar = w->menuBar();
    // A real click at the item's place in the menu bar, so the way from the menu to the window is
    // tested along with the colours.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(w->menus().mnuCrpt).center());
    auto* graph = w->findChild<reports::frmGraph*>(QStringLiteral("frmGraph"));
    QVERIFY(graph);
    QVERIFY(QTest::qWaitForWindowExposed(graph));
    const QImage shot = graph->grab().toImage();
    const qreal ratio = graph->devicePixelRatioF();
    const auto inShot = [&](QWidget* widget, const QRect& r) {
        const QRect mapped(widget->mapTo(graph, r.topLeft()), r.size());
        return QRect((QPointF(mapped.topLeft()) * ratio).toPoint(),
                     (QSizeF(mapped.size()) * ratio).toSize());
    };
    QVERIFY2(labelsRead(graph) >= 6, "too few labels");
    // labelsRead() may have recorded a failure and still have counted enough labels, so the test
    // has to ask before going on to the menu.
    if (QTest::currentTestFailed())
        return;
    QMenuBar* menu = graph->menuBar();
    for (QAction* item : menu->actions()) {
        const double c = textContrast(shot, inShot(menu, menu->actionGeometry(item)));
        QVERIFY2(c >= 4.5,
                 qPrintable(QStringLiteral("%1: %2:1").arg(item->text()).arg(c, 0, 'f', 2)));
    }
    graph->close();
}

// The About window lays its title and description over the wallpaper.
void TestDarkPalette::aboutWindowTextsRead()
{
    FreshWindow fx(true);
    // A local object with a parent: it is declared after the main window's holder and so destroyed
    // first. The other way round, the parent would try to delete an object that lives on the
    // stack.
    frmAbout about(fx.w->wallpaper(), fx.w.get());
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QVERIFY2(labelsRead(&about) >= 3, "too few labels");
}

// The handheld defaults window, opened from the File menu, lays its
// captions and headings over the wallpaper too.
void TestDarkPalette::handheldDefaultsTextsRead()
{
    FreshWindow fx(true);
    frmTickvale* w = fx.w.get();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // Triggers the menu's action without opening the menu. The window is asked for afterwards,
    // since this is the step that opens it.
    w->menus().mnuPocketPCDefaults->trigger();
    QWidget* defaults = w->handheldDefaults()->window();
    QVERIFY(defaults);
    QVERIFY(QTest::qWaitForWindowExposed(defaults));
    QVERIFY2(labelsRead(defaults) >= 6, "too few labels");
    defaults->close();
}

QTEST_MAIN(TestDarkPalette)
#include "tst_darkpalette.moc"
