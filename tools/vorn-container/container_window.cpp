/*
 * Builds a window around one control that is created at run time and driven through Qt's
 * meta-object calls and properties. The constructor lays out the widgets, loads the form, creates
 * the control, fills the boxes from it and only then connects the signals. From there a changed
 * check box or spin box goes to the control and is followed by a paint, which hands the control
 * the application text and the panel's paint target. Saving and restoring go through the form
 * file, which is read afresh each time.
 */
#include "tools/vorn-container/container_window.h"

#include "canvas/paint_target.h"
#include "components/form_loader.h"
#include "components/property_bag.h"
#include "dialogs/control_dialogs.h"
#include "dialogs/dialogs.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vorn_container
{

namespace
{

QSpinBox* twipsBox(QWidget* parent, const QString& name)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(name);
    // The range is that of a 16-bit signed integer, so the casts to short in the valueChanged
    // handlers lose nothing: 32767 stays 32767, where 32768 would turn into -32768.
    box->setRange(-32768, 32767);
    box->setSuffix(QStringLiteral(" twips"));
    return box;
}

} // namespace

ContainerWindow::ContainerWindow(const QString& formFile, QWidget* parent)
    : QWidget(parent), m_formFile(formFile)
{
    setObjectName(QStringLiteral("frmContainer"));
    setWindowTitle(QStringLiteral("Vorn Container"));

    m_controls = new QWidget(this);
    auto* row1 = new QHBoxLayout;
    auto* appLabel = new QLabel(QStringLiteral("&Application:"), m_controls);
    m_application = new QLineEdit(QStringLiteral("vorn-container"), m_controls);
    m_application->setObjectName(QStringLiteral("txtApplication"));
    appLabel->setBuddy(m_application);
    auto* choose = new QPushButton(QStringLiteral("&Choose Background..."), m_controls);
    choose->setObjectName(QStringLiteral("cmdChoose"));
    auto* paintButton = new QPushButton(QStringLiteral("&Paint"), m_controls);
    paintButton->setObjectName(QStringLiteral("cmdPaint"));
    auto* pages = new QPushButton(QStringLiteral("P&roperties..."), m_controls);
    pages->setObjectName(QStringLiteral("cmdProperties"));
    row1->addWidget(appLabel);
    row1->addWidget(m_application, 1);
    row1->addWidget(choose);
    row1->addWidget(paintButton);
    row1->addWidget(pages);

    auto* row2 = new QHBoxLayout;
    m_centre = new QCheckBox(QStringLiteral("C&entre picture"), m_controls);
    m_centre->setObjectName(QStringLiteral("chkCenter"));
    auto* widthLabel = new QLabel(QStringLiteral("Adjust &width:"), m_controls);
    m_adjWidth = twipsBox(m_controls, QStringLiteral("spnAdjWidth"));
    widthLabel->setBuddy(m_adjWidth);
    auto* heightLabel = new QLabel(QStringLiteral("Adjust &height:"), m_controls);
    m_adjHeight = twipsBox(m_controls, QStringLiteral("spnAdjHeight"));
    heightLabel->setBuddy(m_adjHeight);
    auto* save = new QPushButton(QStringLiteral("&Save Properties"), m_controls);
    save->setObjectName(QStringLiteral("cmdSave"));
    auto* restoreButton = new QPushButton(QStringLiteral("Res&tore Saved"), m_controls);
    restoreButton->setObjectName(QStringLiteral("cmdRestore"));
    row2->addWidget(m_centre);
    row2->addWidget(widthLabel);
    row2->addWidget(m_adjWidth);
    row2->addWidget(heightLabel);
    row2->addWidget(m_adjHeight);
    row2->addStretch(1);
    row2->addWidget(save);
    row2->addWidget(restoreButton);

    auto* controlsLayout = new QVBoxLayout(m_controls);
    controlsLayout->addLayout(row1);
    controlsLayout->addLayout(row2);

    m_background = new QWidget(this);
    m_background->setObjectName(QStringLiteral("picBackground"));
    m_background->setMinimumSize(320, 240);
    // paint and chooseBackground look this target up again from the widget. It is attached under
    // the object name, so the name has to be set first.
    tv::attachPaintTarget(m_background, m_background->objectName());

    auto* layout = new QVBoxLayout(this);
    // Without margins or spacing the panel fills the whole window once the controls are hidden, so
    // a screenshot of it has the size the window was given.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_controls);
    layout->addWidget(m_background, 1);

    // The control, as a form loads it: its saved properties when the form file has them.
    tv::FormData form;
    // The result decides nothing here: a form that fails to load still leads to createControl, and
    // only form.has settles whether saved properties are passed or a null pointer.
    form.load(m_formFile, &m_failure);
    const QString name = QString::fromLatin1(kControlName);
    const tv::PropertyBag bag = form.bag(name);
    m_control = tv::createControl(QString::fromLatin1(kProgId),
                                  tv::besideProgram(QStringLiteral("libVorn_Tilo.so")), this,
                                  form.has(name) ? &bag : nullptr, &m_failure);
    // Returning here leaves the signals unconnected and m_control null, so hasControl() tells the
    // caller that creation failed, and failure() gives out the reason.
    if (!m_control) {
        m_controls->setEnabled(false);
        return;
    }
    m_control->setObjectName(name);
    auto* dialogs = new tv::ControlDialogs(this);
    QMetaObject::invokeMethod(m_control, "SetMessageSink", Q_ARG(QObject*, dialogs));
    syncSettings();

    connect(choose, &QPushButton::clicked, this, &ContainerWindow::chooseBackground);
    connect(paintButton, &QPushButton::clicked, this, &ContainerWindow::paint);
    connect(pages, &QPushButton::clicked, this, &ContainerWindow::showPropertyPages);
    connect(save, &QPushButton::clicked, this, &ContainerWindow::saveProperties);
    connect(restoreButton, &QPushButton::clicked, this, &ContainerWindow::restoreProperties);
    connect(m_centre, &QCheckBox::toggled, this, [this](bool on) {
        setControlProperty("Center_Picture", on);
        paint();
    });
    connect(m_adjWidth, &QSpinBox::valueChanged, this, [this](int twips) {
        setControlProperty("Adj_Width", QVariant::fromValue(short(twips)));
        paint();
    });
    connect(m_adjHeight, &QSpinBox::valueChanged, this, [this](int twips) {
        setControlProperty("Adj_Height", QVariant::fromValue(short(twips)));
        paint();
    });
}

void ContainerWindow::setControlProperty(const char* name, const QVariant& value)
{
    // m_control is a QPointer, which turns null by itself when the object is destroyed, so this
    // test also covers a control deleted after the window was built.
    if (m_control)
        m_control->setProperty(name, value);
}

// Copies the control's three settings into the boxes. It uses m_control unchecked, so callers must
// have made sure that it is set, as the constructor and restore do.
void ContainerWindow::syncSettings()
{
    // The boxes show the control's values without writing them back.
    const QSignalBlocker centre(m_centre);
    // The blockers last until the function returns. Without them a box going from 0 to 40 would
    // emit valueChanged, whose handler writes 40 back to the control and paints, up to once for
    // each box.
    const QSignalBlocker width(m_adjWidth);
    const QSignalBlocker height(m_adjHeight);
    m_centre->setChecked(m_control->property("Center_Picture").toBool());
    m_adjWidth->setValue(m_control->property("Adj_Width").toInt());
    m_adjHeight->setValue(m_control->property("Adj_Height").toInt());
}

void ContainerWindow::restore(const QVariantMap& bag)
{
    if (!m_control)
        return;
    QMetaObject::invokeMethod(m_control, "ReadProperties", Q_ARG(QVariantMap, bag));
    // ReadProperties may have changed what the boxes show. Nothing is painted here:
    // restoreProperties and main call paint themselves.
    syncSettings();
}

void ContainerWindow::paint()
{
    if (!m_control)
        return;
    QMetaObject::invokeMethod(m_control, "LoadWallpaper", Q_ARG(QVariant, m_application->text()),
                              Q_ARG(QObject*, tv::paintTargetOf(m_background)));
}

void ContainerWindow::chooseBackground()
{
    if (!m_control)
        return;
    int failure = 0;
    QObject* target = tv::paintTargetOf(m_background);
    QMetaObject::invokeMethod(m_control, "GetNewWallpaper", Q_RETURN_ARG(int, failure),
                              Q_ARG(QVariant, m_application->text()), Q_ARG(QObject*, target));
    if (failure != 0) {
        tv::dialogs().inform(
            QStringLiteral("The background could not be chosen (error %1).").arg(failure),
            windowTitle());
        return;
    }
    paint();
}

// Shows the pages the control offers in a modal dialog. Apply calls ApplyChanges on them and
// repaints while the dialog stays open; OK closes it and then does the same; Cancel only closes it
// and does not take back an earlier Apply.
void ContainerWindow::showPropertyPages()
{
    if (!m_control)
        return;
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("dlgPropertyPages"));
    dialog.setWindowTitle(QStringLiteral("Property Pages"));
    auto* tabs = new QTabWidget(&dialog);
    QStringList names;
    QMetaObject::invokeMethod(m_control, "PropertyPages", Q_RETURN_ARG(QStringList, names));
    QList<QWidget*> pages;
    for (const QString& name : names) {
        QWidget* page = nullptr;
        QMetaObject::invokeMethod(m_control, "CreatePropertyPage", Q_RETURN_ARG(QWidget*, page),
                                  Q_ARG(QString, name), Q_ARG(QWidget*, tabs));
        if (!page)
            continue;
        pages << page;
        tabs->addTab(page, page->windowTitle());
    }
    auto* buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, &dialog);
    // Captures pages by reference, which holds because the list and the dialog live in the same
    // call. All pages apply first, then a single paint shows the joint result.
    auto apply = [this, &pages] {
        for (QWidget* page : pages)
            QMetaObject::invokeMethod(page, "ApplyChanges");
        paint();
    };
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, &dialog, apply);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(tabs);
    layout->addWidget(buttons);
    if (dialog.exec() == QDialog::Accepted)
        apply();
}

// Loads the form before changing it, so that setBag works on the form as it is on disk and not on
// an empty one. A failure at any step shows its reason and returns false.
bool ContainerWindow::saveProperties()
{
    if (!m_control)
        return false;
    tv::PropertyBag bag;
    QString reason;
    tv::FormData form;
    // The || stops at a failed load: the control is then not asked for its properties and the file
    // is not written.
    if (!form.load(m_formFile, &reason) || !tv::saveControlProperties(m_control, &bag, &reason)) {
        tv::dialogs().inform(reason, windowTitle());
        return false;
    }
    form.setBag(QString::fromLatin1(kControlName), bag);
    if (!form.save(m_formFile, &reason)) {
        tv::dialogs().inform(reason, windowTitle());
        return false;
    }
    return true;
}

bool ContainerWindow::restoreProperties()
{
    tv::FormData form;
    QString reason;
    if (!form.load(m_formFile, &reason)) {
        tv::dialogs().inform(reason, windowTitle());
        return false;
    }
    // restore updates the boxes with their signals blocked, so no handler paints and the paint has
    // to be asked for here.
    restore(form.bag(QString::fromLatin1(kControlName)).values());
    paint();
    return true;
}

void ContainerWindow::showBackgroundOnly()
{
    m_controls->hide();
    // A screenshot is of the size asked for, however small: the minimum is for a person.
    m_background->setMinimumSize(1, 1);
}

void ContainerWindow::setApplication(const QString& name)
{
    m_application->setText(name);
}

} // namespace vorn_container
