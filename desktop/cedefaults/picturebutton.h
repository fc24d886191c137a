#pragma once

#include <QPushButton>

namespace tv::exchange::defaults
{

// A button in the graphical style: its picture at the left, its caption
// beside it wrapped onto as many lines as the width needs (a caption longer
// than one line is not cut off, as a plain push button would do).
class PictureButton : public QPushButton
{
    Q_OBJECT

public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tv::exchange::defaults
