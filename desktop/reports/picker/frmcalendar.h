#pragma once

#include <QDialog>
#include <QPoint>
#include <QPointer>
#include <optional>

class QCalendarWidget;
class QLineEdit;

namespace tv::reports
{

// The date picker "Calendar": one month calendar opening on today's date. A
// date clicked, or the highlighted day confirmed with Enter, is written into
// the box the picker was opened for as the date fields show dates (the
// locale's short form, shownDate), and the picker closes. Closed any other way it writes nothing;
// it never writes into any control but that box.
class frmCalendar : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kWidthTwips = 2745;
    static constexpr int kHeightTwips = 2400;

    explicit frmCalendar(QLineEdit* box);

    QCalendarWidget* calendar() const { return m_calendar; }
    // Places the window's top-left corner at a screen position in twips.
    void moveToTwips(const QPoint& topLeft);

private:
    void choose(const QDate& date);

    QPointer<QLineEdit> m_box;
    QCalendarWidget* m_calendar;
};

// Opens the picker modally for `box`, which is also what the picker fills.
// `topLeft` is a screen position in twips; without it the picker opens at its
// window's default place. Returns whether a date was written.
//
// Callers set strActiveForm() to their window's name first, so that what was
// last picked for is known program-wide.
bool pickDate(QLineEdit* box, const std::optional<QPoint>& topLeft = std::nullopt);

} // namespace tv::reports
