#pragma once

#include <QObject>

class QLineEdit;

namespace tv::ui
{

class frmTickvale;

// The main window's four date boxes `txtActivityDate(0)` to `(3)`: the
// listing's two and the criteria panel's two. A box that gets the focus names
// itself in strActiveForm; a double-click (or Alt+Down, or F4) opens the
// date picker beside it, which writes the chosen date into that box.
class DateBoxes : public QObject
{
    Q_OBJECT

public:
    explicit DateBoxes(frmTickvale& window);

    // The text a main-window date box stores in strActiveForm.
    static QString activeFormName(int index);

    // Opens the picker for txtActivityDate(index). Returns whether a date was written.
    bool showPicker(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* box(int index) const;

    frmTickvale& m_window;
};

} // namespace tv::ui
