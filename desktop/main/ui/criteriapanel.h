#pragma once

#include <QFrame>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace tv::ui
{

// The selection criteria panel `picCriteria` of the main window: date range,
// user name and the Refresh button.
class CriteriaPanel : public QFrame
{
    Q_OBJECT

public:
    explicit CriteriaPanel(QWidget* parent);

    QCheckBox* chkAllDates2() const { return m_allDates; }
    QCheckBox* chkAllUsers2() const { return m_allUsers; }
    QLineEdit* fromDate() const { return m_from; }
    QLineEdit* toDate() const { return m_to; }
    QLineEdit* txtUserName2() const { return m_user; }
    QPushButton* refreshButton() const { return m_refresh; }

private:
    QCheckBox* m_allDates;
    QCheckBox* m_allUsers;
    QLineEdit* m_from;
    QLineEdit* m_to;
    QLineEdit* m_user;
    QPushButton* m_refresh;
};

} // namespace tv::ui
