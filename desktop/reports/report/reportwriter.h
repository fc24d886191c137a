#pragma once

#include "reports/report/pagedocument.h"

#include <QDate>
#include <QLocale>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QAbstractItemModel;

namespace tv::report
{

// The columns of a call line: the fields of `events` after UniqueID, in table
// order. A line may hold more texts; those after Charge are not printed.
enum Column {
    ColUserID,
    ColTask,
    ColDateComplete,
    ColTimeStart,
    ColTimeStop,
    ColTotalMinutes,
    ColNotes,
    ColUserField1,
    ColUserField2,
    ColReqBy,
    ColHourly,
    ColCharge,
    ColumnCount
};

// What the activity report is made of: the selected calls as the activity
// grid shows them (one line of display texts a call, in the selection's
// order), the user's captions of the two user-defined fields, the title and
// today's date. Charges are read, and the total of minutes written, by the
// locale.
struct ReportInput {
    std::vector<QStringList> lines;
    QString userField1Caption;
    QString userField2Caption;
    QString title;
    QDate today;
    QLocale locale;
    QPageSize pageSize = defaultPageSize();
};

// Layout of the report, in twips.
namespace layout
{
constexpr int kHeaderY = 400;
constexpr int kHeadsY = 700;
constexpr int kFirstLineY = 1000;
constexpr int kPitch = 250;
constexpr int kCellHeight = 275;
constexpr int kBreakAfterY = 9000; // a line below this begins a new page
constexpr int kTotalsHeight = 300;
constexpr int kLinesPerPage = (kBreakAfterY - kFirstLineY) / kPitch + 1; // 33

struct ColumnLayout {
    int headX;
    int cellX;
    int cellWidth;
    bool right;
};
const ColumnLayout& column(int c);
} // namespace layout

// The report's paper, orientation and font, without pages yet.
PageDocument format(const ReportInput& in);

// Lays the report out a call line at a time, handing on each page once it is
// full and the last one, with the totals, at finish(); what writeReport makes,
// for a selection read as it comes. The lines of the input are not read.
class ReportWriter
{
public:
    ReportWriter(const ReportInput& header, std::function<void(Page&&)> pageDone);
    ~ReportWriter();
    ReportWriter(const ReportWriter&) = delete;
    ReportWriter& operator=(const ReportWriter&) = delete;

    void addLine(const QStringList& line);
    void finish();

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

// Lays the report out: a landscape page for each 33 calls, each page with its
// header line (date, "Page: n" from 1, the title in bold) and the column heads
// underlined, the calls one a line, then the totals line in bold.
PageDocument writeReport(const ReportInput& input);

// The number forms of the totals line, those of the lines above them: minutes
// as the locale writes a number ("1,250"); charges, added in cents, to the
// cent with the locale's thousands separators and decimal point, and a
// leading blank when not negative (" 1,045.50", " 1.045,50").
QString minutesTotalText(double total, const QLocale& locale);
QString chargesTotalText(qint64 cents, const QLocale& locale);

// The number a text begins with, a period being the decimal point; 0 when it
// begins with none. Minutes that do not read as the locale's number count so.
double leadingNumber(const QString& text);

// The display texts of every row of a grid's model, columns 1 to the last
// (column 0 holds the key), reading all rows the model can fetch.
std::vector<QStringList> linesFromModel(QAbstractItemModel* model);

} // namespace tv::report
