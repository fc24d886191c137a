#pragma once

#include "wallpaper/picture.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class Vorn_TILO;

namespace vorn
{

class PictureBox;

// The control's About page: its version, a note on distributing it and how to give a property
// page a wallpaper, over a picture box that its own instance of the control wallpapers each
// time the page is painted, exactly as the note says. It edits nothing.
class PropertyPage1 : public QWidget
{
    Q_OBJECT

public:
    static constexpr const char* kMaker = "Vorn Software";

    // The page's control takes its messages, screen and units from the control it describes.
    PropertyPage1(const Vorn_TILO& described, QWidget* parent = nullptr);

    Q_INVOKABLE void ApplyChanges() {}
    PictureBox* pictureBox() const { return m_picture1; }
    Vorn_TILO* wallpaper() const { return m_wallpaper; }

signals:
    void changed();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Vorn_TILO* m_wallpaper = nullptr;
    PictureBox* m_picture1 = nullptr;
    bool m_painting = false;
};

// The standard picture page: shows the control's Picture, lets the user browse for another
// picture file or clear it, and gives it to the control on ApplyChanges.
class StandardPicturePage : public QWidget
{
    Q_OBJECT

public:
    StandardPicturePage(Vorn_TILO& control, QWidget* parent = nullptr);

    Q_INVOKABLE void ApplyChanges();
    bool isChanged() const { return m_changed; }

signals:
    void changed();

private:
    void browse();
    void clear();
    void showPreview();

    QPointer<Vorn_TILO> m_control;
    Picture m_pending;
    bool m_changed = false;
    QLabel* m_preview = nullptr;
    QString m_folder;
};

} // namespace vorn
