#pragma once

#include <QFrame>

class QCheckBox;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class QTableView;

namespace tv::ui
{

// The activity listing panel `fraActivity`: its criteria controls are the ones
// the selection is built from; the grid `grdActivity` shows the selection.
class ActivityPanel : public QFrame
{
    Q_OBJECT

public:
    explicit ActivityPanel(QWidget* parent);

    QLineEdit* fromDate() const { return m_from; }
    QLineEdit* toDate() const { return m_to; }
    QLineEdit* txtUserName() const { return m_user; }
    QCheckBox* chkAllUsers() const { return m_allUsers; }
    QCheckBox* chkAllDates() const { return m_allDates; }
    QTableView* grid() const { return m_grid; }
    // cmdActivity(0) .. cmdActivity(6), and cmdActivity(7), which saves the
    // listed calls as a spreadsheet.
    static constexpr int kSpreadsheetCommand = 7;
    static constexpr int kLastCommand = kSpreadsheetCommand;
    QPushButton* command(int index) const;

protected:
    // Escape is Close, the listing's cancel button.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLineEdit* m_from;
    QLineEdit* m_to;
    QLineEdit* m_user;
    QCheckBox* m_allUsers;
    QCheckBox* m_allDates;
    QTableView* m_grid;
    QList<QPushButton*> m_commands;
};

} // namespace tv::ui
