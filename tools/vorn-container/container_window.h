#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QCheckBox;
class QLineEdit;
class QSpinBox;

namespace vorn_container
{

// A window that holds one wallpaper control, reached only by its identifier and by name, as
// any host reaches it: the control paints the panel picBackground, and the buttons call its
// members, show its property pages and save or restore its properties in a form file.
class ContainerWindow : public QWidget
{
    Q_OBJECT

public:
    static constexpr const char* kProgId = "Vorn_WallPaper.Vorn_TILO";
    static constexpr const char* kControlName = "Vorn_Tilo1";

    // Creates the control, with the properties saved in formFile when it has them.
    ContainerWindow(const QString& formFile, QWidget* parent = nullptr);

    bool hasControl() const { return m_control != nullptr; }
    QString failure() const { return m_failure; }
    QObject* control() const { return m_control; }
    QWidget* background() const { return m_background; }

    // Restores the control's properties from a bag, as a form being loaded does.
    void restore(const QVariantMap& bag);
    void paint();
    void chooseBackground();
    void showPropertyPages();
    bool saveProperties();
    bool restoreProperties();
    // Only the painted panel, for screenshots.
    void showBackgroundOnly();
    void setApplication(const QString& name);

private:
    void setControlProperty(const char* name, const QVariant& value);
    void syncSettings();

    QString m_formFile;
    QString m_failure;
    QPointer<QObject> m_control;
    QWidget* m_controls = nullptr;
    QWidget* m_background = nullptr;
    QLineEdit* m_application = nullptr;
    QCheckBox* m_centre = nullptr;
    QSpinBox* m_adjWidth = nullptr;
    QSpinBox* m_adjHeight = nullptr;
};

} // namespace vorn_container
