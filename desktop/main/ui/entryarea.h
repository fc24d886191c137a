#pragma once

#include "calls/entryfields.h"

#include <QObject>
#include <array>

class QCalendarWidget;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTextEdit;
class QWidget;

namespace tv::ui
{

class RecordNavigator;

// The entry area of the main window: the thirteen bound fields `txtTickvale`,
// the three lookup lists, the timer buttons, the calendar, the time grid, the
// record buttons and the record navigator. The controls are children of the
// form surface, placed in the form's own twips.
class EntryArea : public QObject
{
    Q_OBJECT

public:
    static constexpr int kFieldCount = int(std::tuple_size_v<logic::EntryFields>);

    EntryArea(QWidget* surface, QWidget* timeGrid);

    // txtTickvale(i), i a logic::Field: text boxes, except Notes, which takes
    // several lines.
    QWidget* field(int index) const { return m_fields.at(index); }
    QString text(int index) const;
    // A text equal to the field's own is not written again: a screen reader
    // is told of every write, and a running timer writes 100 times a second.
    void setText(int index, const QString& text);
    logic::EntryFields texts() const;
    void setTexts(const logic::EntryFields& texts);

    // A list's text is copied into its field when the list is left only if
    // it was chosen or changed there: passing through an untouched list
    // (Shift+Tab back over Quick Notes) leaves what was typed in the field.
    static void noteFocusIn(QComboBox* list);
    static bool changedSinceFocusIn(const QComboBox* list);

    QComboBox* cboReqBy() const { return m_reqBy; }
    QComboBox* cboAction() const { return m_action; }
    QComboBox* cboQuickNote() const { return m_quickNote; }
    QPushButton* cmdStartTimer(int index) const { return m_timer.at(index); }
    QPushButton* cmdBtr(int index) const { return m_buttons.at(index - 1); } // 1..4
    QCalendarWidget* calendar() const { return m_calendar; }
    QWidget* grdTime() const { return m_timeGrid; }
    QLabel* lblUser1() const { return m_lblUser1; }
    QLabel* lblUser2() const { return m_lblUser2; }
    RecordNavigator* navigator() const { return m_navigator; }

private:
    void setTabOrder();

    std::array<QWidget*, kFieldCount> m_fields{};
    QComboBox* m_reqBy;
    QComboBox* m_action;
    QComboBox* m_quickNote;
    std::array<QPushButton*, 2> m_timer{};
    std::array<QPushButton*, 4> m_buttons{};
    QCalendarWidget* m_calendar;
    QWidget* m_timeGrid;
    QLabel* m_lblUser1;
    QLabel* m_lblUser2;
    RecordNavigator* m_navigator;
};

} // namespace tv::ui
